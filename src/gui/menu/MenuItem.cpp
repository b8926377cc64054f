/*
 * Holds one menu item's caption, command, marks and shortcut text, and keeps a localized caption
 * in step. Each setter that can change the caption calls refreshText, which overwrites the literal
 * text with the localizer's text whenever a text id and a localizer are both set. The factories
 * take an item from the pool and configure it.
 */
#include "gui/menu/MenuItem.h"

#include "lang/Localizer.h"

#include <utility>

namespace s::gui::menuitem {

void MenuItem::setLocalizer(lang::Localizer* localizer)
{
    m_localizer = localizer;
    refreshText();
}

void MenuItem::setText(std::string text)
{
    m_text = std::move(text);
    refreshText();
}

void MenuItem::setTextId(std::int32_t textId)
{
    // Any negative id collapses to -1, so refreshText treats every negative value as no text id.
    m_textId = textId < 0 ? -1 : textId;
    refreshText();
}

void MenuItem::refreshText()
{
    if (m_textId >= 0 && m_localizer != nullptr && !m_separator)
        m_text = m_localizer->getText(m_textId);
}

void MenuItem::setSeparator(bool separator)
{
    m_separator = separator;
    if (separator) {
        // Clearing the text id also keeps a later refreshText or language change from filling in a
        // caption for the separator.
        m_text.clear();
        m_textId = -1;
        m_commandId = -1;
    }
}

void MenuItem::reset()
{
    m_localizer = nullptr;
    m_text.clear();
    m_textId = -1;
    m_commandId = -1;
    m_checked = false;
    m_radioChecked = false;
    m_separator = false;
    m_tag = 0;
    m_shortcut.clear();
}

MenuItem* makeMenuItemById(std::int32_t textId, lang::Localizer* localizer, std::int32_t commandId, bool checked)
{
    MenuItem* item = thread::take<MenuItem>();
    // The localizer goes in before the text id, so setTextId's refresh finds it and fetches the
    // caption at once.
    item->setLocalizer(localizer);
    item->setTextId(textId);
    item->setCommandId(commandId);
    item->setChecked(checked);
    return item;
}

MenuItem* makeMenuItem(std::string text, std::int32_t commandId)
{
    MenuItem* item = thread::take<MenuItem>();
    item->setText(std::move(text));
    item->setCommandId(commandId);
    return item;
}

MenuItem* makeSeparator()
{
    MenuItem* item = thread::take<MenuItem>();
    item->setSeparator(true);
    return item;
}

}  // namespace s::gui::menuitem
