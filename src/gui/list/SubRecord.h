#pragma once

#include "foundation/ClassPool.h"
#include "foundation/IPoolable.h"
#include "gui/list/CellValue.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace s::gui::listbox2 {

class Record;

// One cell of a row: a value, how to show it (the text is made on first need and kept until the
// value changes) and its icon.
class SubRecord final : public thread::IPoolable {
public:
    static constexpr int kPoolCapacity = 1000;
    // The cell's icon has not been looked up yet (see IconCache).
    static constexpr std::int32_t kIconUnresolved = -1;

    struct LinkRect {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    SubRecord() = default;
    ~SubRecord() { reset(); }
    SubRecord(const SubRecord&) = delete;
    SubRecord& operator=(const SubRecord&) = delete;

    Record* getRow() const { return m_row; }
    std::int32_t getIndex() const { return m_index; }
    void attach(Record* row, std::int32_t index);

    CellValue getValue() const { return m_value; }
    // Releases the old value through the cleaner, stores the new one and drops the cached text.
    void setValue(CellValue value);
    IValueCleaner* getCleaner() const { return m_cleaner; }
    void setCleaner(IValueCleaner* cleaner) { m_cleaner = cleaner; }
    TextMaker getTextMaker() const { return m_textMaker; }
    void setTextMaker(TextMaker maker);

    // The display text, made now when absent.
    const std::string& getText();
    bool hasText() const { return m_hasText; }
    void dropText();

    const std::string& getIconRef() const { return m_iconRef; }
    // An empty text leaves the cell without icon.
    void setIconRef(std::string_view text);
    // The icon is the one of the file type of the icon reference (a file name) rather than the
    // image or icon the reference names.
    bool isIconByType() const { return m_iconByType; }
    void setIconByType(bool byType);
    // Where the icon cache found this cell's icon; kept on the list's thread only.
    std::int32_t getIconSlot() const { return m_iconSlot; }
    void setIconSlot(std::int32_t slot) { m_iconSlot = slot; }

    // 0 no check glyph, 1 and 2 its two states.
    int getGlyphState() const { return m_glyphState; }
    void setGlyphState(int state) { m_glyphState = state; }
    // 0 no expand glyph, 1 expanded, 2 collapsed.
    int getExpandState() const { return m_expandState; }
    void setExpandState(int state) { m_expandState = state; }
    const LinkRect& getLinkRect() const { return m_link; }
    void setLinkRect(const LinkRect& link) { m_link = link; }

    void recycle() override { thread::giveBack(this); }
    void reset() override;

private:
    void releaseValue();

    Record* m_row = nullptr;
    std::int32_t m_index = -1;
    std::int32_t m_iconSlot = kIconUnresolved;
    CellValue m_value;
    IValueCleaner* m_cleaner = nullptr;
    TextMaker m_textMaker = nullptr;
    std::string m_text;
    std::string m_iconRef;
    LinkRect m_link;
    int m_glyphState = 0;
    int m_expandState = 0;
    bool m_hasText = false;
    bool m_iconByType = false;
};

// A cell from the cell pool with the value, its cleaner (may be null) and its text maker (null
// shows nothing); no cached text, no icon, glyph and expand states 0.
SubRecord* makeCell(CellValue value, IValueCleaner* cleaner, TextMaker textMaker);
// Releases the old icon reference and stores the text; empty means no icon.
void setIconRef(SubRecord& cell, std::string_view text);

}  // namespace s::gui::listbox2
