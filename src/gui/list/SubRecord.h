#pragma once

#include "foundation/RefCounted.h"
#include "gui/list/CellValue.h"
#include "gui/list/SharedText.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace s::gui::listbox2 {

// One cell of a row: a value, how to show it and its icon. Cells live inside their row (see
// Record), so a cell costs no allocation of its own; its text is made whenever it is needed
// (painting makes it into a buffer it reuses) and never kept, so a row's texts cost nothing
// until they are shown and nothing after.
class SubRecord {
public:
    // The cell's icon has not been looked up yet (see IconCache).
    static constexpr std::int32_t kIconUnresolved = -1;

    SubRecord() = default;
    SubRecord(CellValue value, IValueCleaner* cleaner, TextMaker textMaker)
        : m_value(value), m_cleaner(cleaner), m_textMaker(textMaker)
    {
    }
    ~SubRecord() { reset(); }
    SubRecord(const SubRecord&) = delete;
    SubRecord& operator=(const SubRecord&) = delete;
    // The value (and what its cleaner must release) moves with the cell.
    SubRecord(SubRecord&& other) noexcept;
    SubRecord& operator=(SubRecord&& other) noexcept;

    CellValue getValue() const { return m_value; }
    // Releases the old value through the cleaner (unless it is the same value) and stores the new.
    void setValue(CellValue value);
    IValueCleaner* getCleaner() const { return m_cleaner; }
    void setCleaner(IValueCleaner* cleaner) { m_cleaner = cleaner; }
    TextMaker getTextMaker() const { return m_textMaker; }
    void setTextMaker(TextMaker maker) { m_textMaker = maker; }

    // Writes the display text into the buffer (emptied first; its room is reused), in the
    // localizer's language where the text has words.
    void makeText(std::string& text, lang::Localizer* localizer = nullptr) const;
    // The display text in a string of its own.
    std::string getText(lang::Localizer* localizer = nullptr) const;

    // Empty for none.
    std::string_view getIconRef() const { return m_iconRef ? m_iconRef->view() : std::string_view(); }
    // An empty text leaves the cell without icon.
    void setIconRef(std::string_view text);
    // The same, sharing a text that other cells may name too.
    void setIconRef(base::Ref<const SharedText> text);
    // The icon is the one of the file type of the icon reference (a file name) rather than the
    // image or icon the reference names.
    bool isIconByType() const { return m_iconByType; }
    void setIconByType(bool byType);
    // Where the icon cache found this cell's icon; kept on the list's thread only.
    std::int32_t getIconSlot() const { return m_iconSlot; }
    void setIconSlot(std::int32_t slot) { m_iconSlot = slot; }

    // 0 no check glyph, 1 and 2 its two states.
    int getGlyphState() const { return m_glyphState; }
    void setGlyphState(int state) { m_glyphState = static_cast<std::int8_t>(state); }
    // 0 no expand glyph, 1 expanded, 2 collapsed.
    int getExpandState() const { return m_expandState; }
    void setExpandState(int state) { m_expandState = static_cast<std::int8_t>(state); }

    // Releases the value and forgets everything: an empty cell.
    void reset();

private:
    void releaseValue();

    CellValue m_value;
    IValueCleaner* m_cleaner = nullptr;
    TextMaker m_textMaker = nullptr;
    base::Ref<const SharedText> m_iconRef;
    std::int32_t m_iconSlot = kIconUnresolved;
    std::int8_t m_glyphState = 0;
    std::int8_t m_expandState = 0;
    bool m_iconByType = false;
};

// A cell with the value, its cleaner (may be null) and its text maker (null shows nothing); no
// icon, glyph and expand states 0. It holds the value until it is added to a row (addCell).
SubRecord makeCell(CellValue value, IValueCleaner* cleaner, TextMaker textMaker);
// Releases the old icon reference and stores the text; empty means no icon.
void setIconRef(SubRecord& cell, std::string_view text);

}  // namespace s::gui::listbox2
