/*
 * Defines pooled columns from literal or localized texts: defineById subscribes the column to the
 * localizer, each language event fetches its texts again, and reset unsubscribes and restores the
 * defaults before every new definition.
 */
#include "gui/list/DataType.h"

#include "lang/Localizer.h"

namespace s::gui::listbox2 {

void DataType::define(std::string_view title, const ColumnOptions& options)
{
    // Drops a listener left by an earlier defineById, so a reused column does not later overwrite
    // its literal title.
    reset();
    m_title.assign(title);
    m_options = options;
    setWidth(options.width);
    fetchTexts();
}

void DataType::defineById(lang::Localizer* localizer, std::int32_t textId, const ColumnOptions& options)
{
    reset();
    m_options = options;
    setWidth(options.width);
    m_textId = textId;
    m_localizer = localizer;
    // With a null localizer the title stays empty.
    if (localizer != nullptr)
        localizer->addListener(this);
    fetchTexts();
}

int DataType::onEvent(base::IObject*, int)
{
    fetchTexts();
    return 0;
}

void DataType::fetchTexts()
{
    // Cleared first so that repeated language changes do not pile up widest texts.
    m_widestTexts.clear();
    if (!m_options.widestText.empty())
        m_widestTexts.emplace_back(m_options.widestText);
    if (m_localizer == nullptr)
        return;
    m_title = m_localizer->getText(m_textId);
    for (const std::int32_t id : m_options.widestTextIds)
        m_widestTexts.push_back(m_localizer->getText(id));
}

void DataType::reset()
{
    if (m_localizer != nullptr)
        m_localizer->removeListener(this);
    m_localizer = nullptr;
    m_title.clear();
    m_widestTexts.clear();
    m_textId = 0;
    m_options = ColumnOptions();
}

}  // namespace s::gui::listbox2
