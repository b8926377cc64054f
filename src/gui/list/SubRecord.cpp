/*
 * Manages the life of one cell's value: the cleaner releases it, and reset, setValue and both
 * moves see to it that a value reaches the cleaner through one cell only. A moved-from cell is
 * left empty with a null cleaner, so its destructor's reset releases nothing. Every icon change
 * sets m_iconSlot back to kIconUnresolved so the icon cache looks again.
 */
#include "gui/list/SubRecord.h"

#include <utility>

namespace s::gui::listbox2 {

// Every field is taken from other and other is left as an empty cell, so its destructor releases
// nothing this cell now holds.
SubRecord::SubRecord(SubRecord&& other) noexcept
    : m_value(std::exchange(other.m_value, CellValue())),
      m_cleaner(std::exchange(other.m_cleaner, nullptr)),
      m_textMaker(std::exchange(other.m_textMaker, nullptr)),
      m_iconRef(std::move(other.m_iconRef)),
      m_iconSlot(std::exchange(other.m_iconSlot, kIconUnresolved)),
      m_glyphState(std::exchange(other.m_glyphState, 0)),
      m_expandState(std::exchange(other.m_expandState, 0)),
      m_iconByType(std::exchange(other.m_iconByType, false))
{
}

SubRecord& SubRecord::operator=(SubRecord&& other) noexcept
{
    if (this != &other) {
        // reset releases this cell's own value first; the self check keeps it from releasing the
        // value it is about to take.
        reset();
        m_value = std::exchange(other.m_value, CellValue());
        m_cleaner = std::exchange(other.m_cleaner, nullptr);
        m_textMaker = std::exchange(other.m_textMaker, nullptr);
        m_iconRef = std::move(other.m_iconRef);
        m_iconSlot = std::exchange(other.m_iconSlot, kIconUnresolved);
        m_glyphState = std::exchange(other.m_glyphState, 0);
        m_expandState = std::exchange(other.m_expandState, 0);
        m_iconByType = std::exchange(other.m_iconByType, false);
    }
    return *this;
}

void SubRecord::releaseValue()
{
    // With no cleaner the value is simply forgotten.
    if (m_cleaner != nullptr)
        m_cleaner->release(m_value);
    m_value = CellValue();
}

void SubRecord::setValue(CellValue value)
{
    // Without this check, storing the same value again would release it and then keep the released
    // value.
    if (value == m_value)
        return;
    releaseValue();
    m_value = value;
}

void SubRecord::makeText(std::string& text, lang::Localizer* localizer) const
{
    text.clear();
    // A null maker leaves the buffer empty.
    if (m_textMaker != nullptr)
        m_textMaker(m_value, localizer, text);
}

std::string SubRecord::getText(lang::Localizer* localizer) const
{
    std::string text;
    makeText(text, localizer);
    return text;
}

void SubRecord::setIconRef(std::string_view text)
{
    setIconRef(text.empty() ? base::Ref<const SharedText>() : SharedText::make(text));
}

void SubRecord::setIconRef(base::Ref<const SharedText> text)
{
    // An empty shared text counts as no icon, as with the view overload; either way the slot goes
    // back to unresolved so the cache looks the icon up again.
    m_iconRef = text && !text->view().empty() ? std::move(text) : base::Ref<const SharedText>();
    m_iconSlot = kIconUnresolved;
}

void SubRecord::setIconByType(bool byType)
{
    // The kind of lookup changed, so the slot found before no longer applies.
    m_iconByType = byType;
    m_iconSlot = kIconUnresolved;
}

void SubRecord::reset()
{
    releaseValue();
    m_cleaner = nullptr;
    m_textMaker = nullptr;
    m_iconRef = base::Ref<const SharedText>();
    m_iconSlot = kIconUnresolved;
    m_glyphState = 0;
    m_expandState = 0;
    m_iconByType = false;
}

SubRecord makeCell(CellValue value, IValueCleaner* cleaner, TextMaker textMaker)
{
    return SubRecord(value, cleaner, textMaker);
}

void setIconRef(SubRecord& cell, std::string_view text)
{
    cell.setIconRef(text);
}

}  // namespace s::gui::listbox2
