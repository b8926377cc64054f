#pragma once

#include "gui/component/IComponent.h"
#include "gui/widgets/Captioned.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Spacer.h"

#include <algorithm>
#include <string>
#include <vector>

// Whether a window's captions fit their boxes: every shown button, check box and label with a
// text keeps the width its caption needs (its preferred width; an eliding one, which ends its
// text with "…" where it is narrower, its minimum width) and its height inside every box that
// holds it; and whether every control lies whole inside its boxes and the window.
namespace s::gui::testing {

inline platform::Rect screenRectOf(const IComponent& c)
{
    return platform::Rect::fromSize(c.getScreenX(), c.getScreenY(), c.getWidth(), c.getHeight());
}

// The part of the component its boxes and the window leave visible.
inline platform::Rect visiblePart(const IComponent& c)
{
    platform::Rect visible = screenRectOf(c);
    for (const IComponent* parent = c.getParent(); parent != nullptr; parent = parent->getParent())
        visible = visible.intersect(screenRectOf(*parent));
    return visible;
}

// The text of a button, check box or label; empty for other components.
inline std::string captionOf(const IComponent& c)
{
    if (const auto* captioned = dynamic_cast<const win::Captioned*>(&c))
        return captioned->getText();
    if (const auto* label = dynamic_cast<const win::Label*>(&c))
        return label->getText();
    return {};
}

// Whether the component ends its text with an ellipsis where it is narrower than the text.
inline bool elides(const IComponent& c)
{
    if (const auto* label = dynamic_cast<const win::Label*>(&c))
        return label->getFont().isEndEllipsis();
    if (const auto* box = dynamic_cast<const win::CheckBox*>(&c))
        return box->getFont().isEndEllipsis();
    return false;
}

inline bool shownWithAncestors(const IComponent& c)
{
    for (const IComponent* p = &c; p != nullptr; p = p->getParent()) {
        if (!p->isVisible())
            return false;
    }
    return true;
}

// "caption: shown W × H of needed W × H" for each caption cut.
inline void collectCutCaptions(const IComponent& c, std::vector<std::string>& cut)
{
    const std::string text = captionOf(c);
    if (!text.empty() && text.front() != '#' && shownWithAncestors(c)) {
        const platform::Rect visible = visiblePart(c);
        // The whole width its caption and paddings take; the height it was given (a fixed-height
        // button keeps less than its paddings above and below), unless a box cuts it.
        const int needWidth = elides(c) ? c.getMinWidth() : c.getContentPrefWidth();
        const int needHeight = std::min(c.getContentPrefHeight(), c.getHeight());
        if (visible.width() < needWidth || visible.height() < needHeight)
            cut.push_back(text + ": shown " + std::to_string(visible.width()) + " x " + std::to_string(visible.height()) +
                          " of " + std::to_string(needWidth) + " x " + std::to_string(needHeight));
    }
    for (const IComponent* child : c.getChildren())
        collectCutCaptions(*child, cut);
}

inline std::vector<std::string> cutCaptions(const IComponent& root)
{
    std::vector<std::string> cut;
    collectCutCaptions(root, cut);
    return cut;
}

// "class "text": at x, y, W x H of the window's W x H" for each shown control (a component without
// children, other than a spacer, with room) that its boxes or the window do not show whole.
inline void collectHiddenControls(const IComponent& c, std::vector<std::string>& hidden)
{
    const bool control = c.getChildren().empty() && dynamic_cast<const win::Spacer*>(&c) == nullptr &&
                         c.getWidth() > 0 && c.getHeight() > 0;
    if (control && shownWithAncestors(c) && visiblePart(c) != screenRectOf(c)) {
        const IComponent* top = &c;
        while (top->getParent() != nullptr)
            top = top->getParent();
        const platform::Rect r = screenRectOf(c);
        hidden.push_back(std::string(c.getClassName()) + " \"" + captionOf(c) + "\": at " + std::to_string(r.left - top->getScreenX()) +
                         ", " + std::to_string(r.top - top->getScreenY()) + ", " + std::to_string(r.width()) + " x " +
                         std::to_string(r.height()) + " of the window's " + std::to_string(top->getWidth()) + " x " +
                         std::to_string(top->getHeight()));
    }
    for (const IComponent* child : c.getChildren())
        collectHiddenControls(*child, hidden);
}

inline std::vector<std::string> hiddenControls(const IComponent& root)
{
    std::vector<std::string> hidden;
    collectHiddenControls(root, hidden);
    return hidden;
}

}  // namespace s::gui::testing
