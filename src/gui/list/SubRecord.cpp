#include "gui/list/SubRecord.h"

namespace s::gui::listbox2 {

void SubRecord::attach(Record* row, std::int32_t index)
{
    m_row = row;
    m_index = index;
}

void SubRecord::releaseValue()
{
    if (m_cleaner != nullptr)
        m_cleaner->release(m_value);
    m_value = CellValue();
}

void SubRecord::setValue(CellValue value)
{
    if (value == m_value)
        return dropText();
    releaseValue();
    m_value = value;
    dropText();
}

void SubRecord::setTextMaker(TextMaker maker)
{
    m_textMaker = maker;
    dropText();
}

const std::string& SubRecord::getText()
{
    if (!m_hasText) {
        m_text.clear();
        if (m_textMaker != nullptr)
            m_textMaker(m_value, m_text);
        m_hasText = true;
    }
    return m_text;
}

void SubRecord::dropText()
{
    m_hasText = false;
    m_text.clear();
}

void SubRecord::setIconRef(std::string_view text)
{
    m_iconRef.assign(text);
    m_iconSlot = kIconUnresolved;
}

void SubRecord::setIconByType(bool byType)
{
    m_iconByType = byType;
    m_iconSlot = kIconUnresolved;
}

void SubRecord::reset()
{
    releaseValue();
    m_row = nullptr;
    m_index = -1;
    m_iconSlot = kIconUnresolved;
    m_cleaner = nullptr;
    m_textMaker = nullptr;
    // A pooled cell keeps no large buffer.
    std::string().swap(m_text);
    std::string().swap(m_iconRef);
    m_link = LinkRect();
    m_glyphState = 0;
    m_expandState = 0;
    m_hasText = false;
    m_iconByType = false;
}

SubRecord* makeCell(CellValue value, IValueCleaner* cleaner, TextMaker textMaker)
{
    SubRecord* cell = thread::take<SubRecord>();
    cell->setValue(value);
    cell->setCleaner(cleaner);
    cell->setTextMaker(textMaker);
    return cell;
}

void setIconRef(SubRecord& cell, std::string_view text)
{
    cell.setIconRef(text);
}

}  // namespace s::gui::listbox2
