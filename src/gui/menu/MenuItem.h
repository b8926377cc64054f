#pragma once

#include "foundation/ClassPool.h"
#include "foundation/IObject.h"
#include "foundation/IPoolable.h"

#include <cstdint>
#include <string>

namespace s::lang {
class Localizer;
}

namespace s::gui::menuitem {

// One entry of a menu: a caption (literal, or a language-pack text that follows the language),
// the command it sends, its check and radio marks, or a separator.
class MenuItem final : public base::IObject, public thread::IPoolable {
public:
    static constexpr int kPoolCapacity = 1000;

    MenuItem() = default;
    ~MenuItem() override = default;
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    // Not owned. With a text id, the caption is the localizer's text for it.
    void setLocalizer(lang::Localizer* localizer);
    lang::Localizer* getLocalizer() const { return m_localizer; }

    const std::string& getText() const { return m_text; }
    // Kept only while the item has no text id (the localizer's text wins).
    void setText(std::string text);
    std::int32_t getTextId() const { return m_textId; }
    // -1 for none; otherwise the caption becomes the localizer's text at once.
    void setTextId(std::int32_t textId);
    // Takes the localizer's text again (after a language change); nothing without a text id.
    void refreshText();

    // -1 for none.
    std::int32_t getCommandId() const { return m_commandId; }
    void setCommandId(std::int32_t commandId) { m_commandId = commandId; }

    bool isChecked() const { return m_checked; }
    void setChecked(bool checked) { m_checked = checked; }
    // The chosen item of a radio group.
    bool isRadioChecked() const { return m_radioChecked; }
    void setRadioChecked(bool checked) { m_radioChecked = checked; }

    // A separator has no text and no command.
    bool isSeparator() const { return m_separator; }
    void setSeparator(bool separator);

    // The keys that do the same, shown right-aligned beside the caption ("Ctrl+E"); empty for
    // none. Only shown: the window's key handling does the rest.
    const std::string& getShortcutText() const { return m_shortcut; }
    void setShortcutText(std::string text) { m_shortcut = std::move(text); }

    // A value the item can also be found by (0 when not set).
    std::int32_t getTag() const { return m_tag; }
    void setTag(std::int32_t tag) { m_tag = tag; }

    // Whether choosing this item sends a command: not a separator, and an id of 0 or more.
    bool hasCommand(std::int32_t commandId) const { return !m_separator && commandId >= 0 && m_commandId == commandId; }

    const char* getClassName() const override { return "s_gui_menuitem_MenuItem"; }
    base::IObject* newInstance() const override { return thread::take<MenuItem>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override;

private:
    lang::Localizer* m_localizer = nullptr;
    std::string m_text;
    std::int32_t m_textId = -1;
    std::int32_t m_commandId = -1;
    bool m_checked = false;
    bool m_radioChecked = false;
    bool m_separator = false;
    std::int32_t m_tag = 0;
    std::string m_shortcut;
};

// Factories; each item comes from the item pool and is owned by the menu it is added to.
MenuItem* makeMenuItemById(std::int32_t textId, lang::Localizer* localizer, std::int32_t commandId, bool checked);
MenuItem* makeMenuItem(std::string text, std::int32_t commandId);
MenuItem* makeSeparator();

}  // namespace s::gui::menuitem
