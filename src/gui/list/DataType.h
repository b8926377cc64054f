#pragma once

#include "foundation/ClassPool.h"
#include "foundation/IEventListener.h"
#include "foundation/IPoolable.h"
#include "gui/list/CellValue.h"

#include <cstdint>
#include <string>
#include <span>
#include <string_view>
#include <vector>

namespace s::lang {
class Localizer;
}

namespace s::gui::listbox2 {

enum class Alignment : std::int32_t { Left = 0, Centre = 1, Right = 2 };

// How a column is made; the defaults are a plain left-aligned column that does not sort.
struct ColumnOptions {
    int width = 0;
    Alignment alignment = Alignment::Left;
    bool sortable = false;
    Comparator comparator = nullptr;
    bool ascending = true;
    bool showsIcons = false;
    bool glyphColumn = false;
    bool editable = false;
    bool treeColumn = false;
    // Texts read left to right whatever their script (paths, names of files).
    bool leftToRight = false;
    // The widest texts the column's cells show, if they have such: a literal (kept by the column
    // as it is) and texts of the localizer by id (a static table; fetched again on every language
    // change). The column is never narrower than any of them in the row font, at any scale.
    std::string_view widestText = {};
    std::span<const std::int32_t> widestTextIds = {};
};

// A column: its title (literal, or a text of the localizer fetched again on every language
// change), how its cells are laid out, and how they sort.
class DataType final : public gui::events::IEventListener, public thread::IPoolable {
public:
    static constexpr int kPoolCapacity = 1000;

    DataType() = default;
    ~DataType() override { reset(); }
    DataType(const DataType&) = delete;
    DataType& operator=(const DataType&) = delete;

    // A column titled by a literal text.
    void define(std::string_view title, const ColumnOptions& options);
    // A column titled by the localizer's text textId; it listens to the localizer until reset.
    void defineById(lang::Localizer* localizer, std::int32_t textId, const ColumnOptions& options);

    const std::string& getTitle() const { return m_title; }
    std::int32_t getTextId() const { return m_textId; }
    lang::Localizer* getLocalizer() const { return m_localizer; }
    Alignment getAlignment() const { return m_options.alignment; }
    // Pixels; 0 means automatic.
    int getWidth() const { return m_options.width; }
    void setWidth(int width) { m_options.width = width < 0 ? 0 : width; }
    bool isSortable() const { return m_options.sortable; }
    bool isEditable() const { return m_options.editable; }
    bool showsIcons() const { return m_options.showsIcons; }
    bool isGlyphColumn() const { return m_options.glyphColumn; }
    bool isTreeColumn() const { return m_options.treeColumn; }
    bool isLeftToRight() const { return m_options.leftToRight; }
    // The widest texts of its cells in the current language (empty when it names none).
    const std::vector<std::string>& getWidestTexts() const { return m_widestTexts; }
    Comparator getComparator() const { return m_options.comparator; }
    bool isAscending() const { return m_options.ascending; }
    void setAscending(bool ascending) { m_options.ascending = ascending; }

    // The localizer's language changed: the title is fetched again.
    int onEvent(base::IObject* source, int code) override;

    void recycle() override { thread::giveBack(this); }
    void reset() override;

private:
    void fetchTexts();

    std::string m_title;
    std::vector<std::string> m_widestTexts;
    std::int32_t m_textId = 0;
    lang::Localizer* m_localizer = nullptr;
    ColumnOptions m_options;
};

}  // namespace s::gui::listbox2
