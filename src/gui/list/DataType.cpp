#include "gui/list/DataType.h"

#include "lang/Localizer.h"

namespace s::gui::listbox2 {

void DataType::define(std::string_view title, const ColumnOptions& options)
{
    reset();
    m_title.assign(title);
    m_options = options;
    setWidth(options.width);
}

void DataType::defineById(lang::Localizer* localizer, std::int32_t textId, const ColumnOptions& options)
{
    reset();
    m_options = options;
    setWidth(options.width);
    m_textId = textId;
    m_localizer = localizer;
    if (localizer != nullptr) {
        m_title = localizer->getText(textId);
        localizer->addListener(this);
    }
}

int DataType::onEvent(base::IObject*, int)
{
    if (m_localizer == nullptr)
        return 0;
    m_title = m_localizer->getText(m_textId);
    return 0;
}

void DataType::reset()
{
    if (m_localizer != nullptr)
        m_localizer->removeListener(this);
    m_localizer = nullptr;
    m_title.clear();
    m_textId = 0;
    m_options = ColumnOptions();
}

}  // namespace s::gui::listbox2
