#pragma once

#include <optional>

namespace s::gui::win {

class ScrollBar;

namespace scrollbar {

enum class Axis : int { Horizontal = 0, Vertical = 1 };

// What a scrolled component tells of one axis, in pixels of the display.
struct ScrollExtent {
    int view = 0;
    int content = 0;
    // The position keeps to whole lines of this height (the list's rows); 0 for none.
    int lineHeight = 0;
    // One line step (lineUp, lineDown).
    int lineStep = 60;
};

// The component a ScrollInfo scrolls.
class IScrollTarget {
public:
    virtual ScrollExtent scrollExtent(Axis axis) const = 0;
    // The axis's position changed: what is shown moves.
    virtual void scrollPositionChanged(Axis axis, int position) = 0;

protected:
    ~IScrollTarget() = default;
};

// The scroll model of one axis of one scrolled component: position, content and view extents,
// whether scrolling is needed, and the bar that shows it. The position stays within
// 0 .. content - view, and on an axis with a line height on whole lines.
class ScrollInfo {
public:
    static constexpr int kLineStep = 60;

    explicit ScrollInfo(Axis axis = Axis::Vertical) : m_axis(axis) {}

    Axis getAxis() const { return m_axis; }
    int getPosition() const { return m_position; }
    int getContent() const { return m_content; }
    int getView() const { return m_view; }
    int getLineHeight() const { return m_lineHeight; }
    // The furthest position: content - view, 0 when everything fits.
    int getMaxPosition() const { return m_content > m_view ? m_content - m_view : 0; }
    bool isNeeded() const { return m_needed; }
    bool isEnabled() const { return m_enabled; }
    bool isSuppressed() const { return m_suppressed; }
    // The bar shows the axis while scrolling is needed, enabled and not suppressed.
    bool wantsBar() const { return m_needed && m_enabled && !m_suppressed; }

    ScrollBar* getBar() const { return m_bar; }
    void setBar(ScrollBar* bar)
    {
        m_bar = bar;
        m_barLook.reset();
    }

    // Reads the extents again, keeps the position in range and shows or hides the bar, which is
    // painted again when what it shows changed. An update asked for during one (the bar's
    // container laid out again) is ignored.
    void update(IScrollTarget& target);
    // Moves the position by pixels (kept in range, then down to a whole line), then updates.
    void scrollBy(IScrollTarget& target, int pixels);
    void scrollTo(IScrollTarget& target, int position) { scrollBy(target, position - m_position); }
    void lineUp(IScrollTarget& target) { scrollBy(target, -m_lineStep); }
    void lineDown(IScrollTarget& target) { scrollBy(target, m_lineStep); }
    void pageUp(IScrollTarget& target) { scrollBy(target, -m_view); }
    void pageDown(IScrollTarget& target) { scrollBy(target, m_view); }
    void setEnabled(IScrollTarget& target, bool enabled);
    void setSuppressed(IScrollTarget& target, bool suppressed);

    // Position 0, nothing known, enabled, no bar.
    void reset();

private:
    // What the bar draws of the model.
    struct BarLook {
        int position = 0;
        int content = 0;
        int view = 0;
        bool needed = false;
        bool enabled = true;
        bool suppressed = false;

        bool operator==(const BarLook&) const = default;
    };

    void read(const IScrollTarget& target);
    BarLook barLook() const { return {m_position, m_content, m_view, m_needed, m_enabled, m_suppressed}; }

    Axis m_axis;
    int m_position = 0;
    int m_content = 0;
    int m_view = 0;
    int m_lineHeight = 0;
    int m_lineStep = kLineStep;
    bool m_needed = false;
    bool m_enabled = true;
    bool m_suppressed = false;
    ScrollBar* m_bar = nullptr;
    // What the bar was last told to show: a row change that leaves it the same (the horizontal
    // bar when rows are hidden) does not paint it, nor the window around both bars with it.
    // What the bar was last told to show; none before the bar's first update.
    std::optional<BarLook> m_barLook;
    int m_updating = 0;
};

}  // namespace scrollbar
}  // namespace s::gui::win
