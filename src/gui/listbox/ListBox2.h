#pragma once

#include "foundation/ClassPool.h"
#include "foundation/ListenerList.h"
#include "gui/component/ComponentRouter.h"
#include "gui/component/Container.h"
#include "gui/drawer/DrawerSlot.h"
#include "gui/drawer/IListBoxDrawer.h"
#include "gui/list/IconCache.h"
#include "gui/list/List.h"
#include "gui/list/RowOperation.h"
#include "gui/list/RowOperationQueue.h"
#include "gui/list/SelectionGestures.h"
#include "gui/listbox/ColumnSpan.h"
#include "gui/component/IPopupMenu.h"
#include "gui/listbox/ScrollInfo.h"
#include "gui/text/Font.h"

#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace s::lang {
class Localizer;
}

namespace s::gui::win {

class ListHeader;
class ScrollBar;

// The list control: rows of cells under a header of columns, painted by the list itself in the
// colours of the skin. Only the rows that meet the damaged area are painted, so a repaint costs
// the same for 100 rows as for 20,000. Rows are added, taken out and sorted from any thread: the
// operations go to the list's thread (at once, or, while a thread other than the list's holds
// redraw, in batches when it lets go), in the order each thread made them.
//
// Reading the model (row count, rows, selection, activated row, column order) from another
// thread is allowed only under a lock of the caller's own that also covers its changes; the
// read guard tells whether the calling thread holds it, and the reads assert it.
class ListBox2 final : public Container,
                       private listbox2::IRowOpHost,
                       private scrollbar::IScrollTarget {
public:
    static constexpr int kPoolCapacity = 1000;
    enum Event : int {
        kRowSelected = 1,
        kRowDeselected = 2,
        kColumnClicked = 6,
        kBeforeMenu = 7,
        kKeyPressed = 8,
        kFirstSelected = 20,
        kSelectionEmptied = 21,
        kActivated = 22,
        kSorted = 26,
        kColumnClick = 32,
        // The user dragged a column to another place (getColumnOrder gives the new order).
        kColumnsReordered = 40,
    };
    // 96-DPI pixels: the wheel's distance per line, and the shortest row (room for the icon).
    static constexpr int kWheelPixelsPerLine = 15;
    static constexpr int kMinRowHeight = 17;

    ListBox2();
    ~ListBox2() override;

    // Columns.
    int addColumnById(lang::Localizer* localizer, int textId, int width, int alignment, bool sortable,
                      listbox2::Comparator comparator, bool ascending, bool showsIcons, bool glyphColumn,
                      bool editable, bool treeColumn);
    int addColumn(std::string_view title, int width, int alignment, bool sortable, listbox2::Comparator comparator,
                  bool ascending, bool showsIcons, bool glyphColumn, bool editable, bool treeColumn);
    // A column with all its options.
    int addColumn(listbox2::DataType* column);
    int getColumnCount() const { return m_list.getColumnCount(); }
    listbox2::DataType* getColumn(int index) const { return m_list.getColumn(index); }
    // Ignored unless it is a permutation of the column indices.
    void setColumnOrder(const std::vector<int>& order);
    std::vector<int> getColumnOrder() const;

    // The model, for reading on the list's thread (comparisons, benchmarks).
    const listbox2::List& model() const { return m_list; }

    // Rows; from any thread. A row belongs to its maker: taking it out leaves it alive, the
    // release forms give it back to the row pool.
    void addRow(listbox2::Record* row);
    void insertRow(int index, listbox2::Record* row);
    void removeRow(listbox2::Record* row, std::int64_t serial);
    void removeAndRelease(listbox2::Record* row, std::int64_t serial);
    void clear();
    void clearAndRelease();
    // Many rows in one go (one lock and one queue entry each, not a call each): appended, or
    // hidden by a filter: a hidden row leaves the list as with removeRow, keeping its selected
    // state, and its focus when it had it, for when it is added again. None may be null; the rows
    // are the caller's (made and not given back).
    void addRows(std::span<listbox2::Record* const> rows);
    void hideRows(std::span<listbox2::Record* const> rows);
    void removeSelected();
    void setCellValue(listbox2::Record* row, std::int64_t serial, int column, listbox2::CellValue value);
    void refreshCell(listbox2::Record* row, std::int64_t serial, int column);
    void refreshColumn(int column);
    void ensureVisible(listbox2::Record* row, std::int64_t serial);
    void sortBy(int column);
    void sort();
    // Held: changes made meanwhile are not painted one by one (from another thread they travel
    // together when it is let go); let go, the whole list is painted again.
    void setRedrawSuspended(bool on);
    bool isRedrawSuspended() const { return m_suspended; }

    int getRowCount() const;
    listbox2::Record* getRow(int index) const;
    listbox2::Record* firstRow() const { return getRow(0); }
    // The neighbour in display order (sent to the list's thread like the changes).
    listbox2::Record* nextRow(listbox2::Record* row, std::int64_t serial, bool wrap);
    listbox2::Record* previousRow(listbox2::Record* row, std::int64_t serial, bool wrap);

    // Selection and activation.
    int getSelectedCount() const;
    // False past the end.
    bool getSelected(int index, listbox2::Record** row, std::int64_t* serial) const;
    void sortSelection();
    listbox2::Record* getActivatedRow() const;
    void selectRow(listbox2::Record* row, std::int64_t serial);
    void deselectAll();
    // Selects every row in display order, as Ctrl+A does. On the list's thread.
    void selectAll();

    // Size rules; each lays the parent out again.
    void setPercentWidth(int percent);
    void setPercentHeight(int percent);

    // Options.
    void setMultiSelect(bool on) { m_multiSelect = on; }
    bool isMultiSelect() const { return m_multiSelect; }
    void setHeaderVisible(bool on);
    bool isHeaderVisible() const { return m_headerVisible; }
    void setFullRowSelect(bool on);
    bool isFullRowSelect() const { return m_fullRowSelect; }
    void setAlternateRows(bool on);
    bool isAlternateRows() const { return m_alternateRows; }
    // Presses where no row is go on to what lies beneath the list (after the selection is
    // cleared); middle presses always do.
    void setPassEmptyAreaClicks(bool on) { m_passEmptyAreaClicks = on; }
    bool isPassEmptyAreaClicks() const { return m_passEmptyAreaClicks; }
    void setResortAfterAdd(bool on) { m_resortAfterAdd = on; }
    // Forces the rows' height (96-DPI pixels); 0 or less: from the row font.
    void setRowHeight(int height);
    // Shown below the pointer on a right click on selected rows, and from the keyboard (Shift+F10,
    // the Menu key) below the focused row; the list asks it for the command chosen. Not owned.
    void setContextMenu(IPopupMenu* menu) { m_contextMenu = menu; }
    IPopupMenu* getContextMenu() const { return m_contextMenu; }
    ListHeader* getHeader() const { return m_header; }
    // The bars that show this list's scroll state (makeListBoxEx gives them); null for none.
    void attachScrollBars(ScrollBar* vertical, ScrollBar* horizontal);
    scrollbar::ScrollInfo& verticalScroll() { return m_vertical; }
    scrollbar::ScrollInfo& horizontalScroll() { return m_horizontal; }
    // Tells whether the calling thread holds the lock its reads of the model need (see above).
    void setReadGuard(std::function<bool()> heldByCaller) { m_readGuard = std::move(heldByCaller); }
    // The icons of cells that show them; the theme is the desktop's unless named here.
    void setIconTheme(std::string themeName);
    // Icons from this source instead of the desktop's theme; taken before the first icon is asked.
    void setIconSource(std::unique_ptr<platform::IIconSource> source);
    // The drawer of the list's rows; null for the skin's.
    void setDrawer(drawer::IListBoxDrawer* drawer, bool owned);
    drawer::IListBoxDrawer& getDrawer() const { return m_drawer.get(); }
    const Font& getRowFont() const { return m_rowFont; }

    // Listener families (every listener gets onEvent(list, code)).
    void addSelectListener(events::IEventListener* l) { m_selectListeners.add(l); }
    void addDeselectListener(events::IEventListener* l) { m_deselectListeners.add(l); }
    void addColumnClickedListener(events::IEventListener* l) { m_columnClickedListeners.add(l); }
    void addBeforeMenuListener(events::IEventListener* l) { m_beforeMenuListeners.add(l); }
    void addKeyListener(events::IEventListener* l) { m_keyListeners.add(l); }
    void addFirstSelectedListener(events::IEventListener* l) { m_firstSelectedListeners.add(l); }
    void addSelectionEmptiedListener(events::IEventListener* l) { m_emptiedListeners.add(l); }
    void addActivateListener(events::IEventListener* l) { m_activateListeners.add(l); }
    void addSortedListener(events::IEventListener* l) { m_sortedListeners.add(l); }
    void addColumnClickListener(events::IEventListener* l) { m_columnClickListeners.add(l); }
    void addColumnsReorderedListener(events::IEventListener* l) { m_reorderedListeners.add(l); }
    // The key of the last key event, and, from a key listener, keeping the list from handling it.
    int getLastKey() const { return m_lastKey; }
    void markKeyHandled() { m_keyHandled = true; }
    // The column of the last header click.
    int getClickedColumn() const { return m_clickedColumn; }

    // Geometry, in the list's pixels.
    int rowHeight() const;
    int rowsTop() const;
    // The row index at a y of the list (-1 where no row is).
    int rowAt(int y) const;
    std::vector<ColumnSpan> columnSpans() const;
    int columnPixelWidth(int column) const;
    // The vertical distance a wheel turn scrolls (negative towards the top).
    int wheelDistance(int delta) const;

    // What the header reports.
    void headerClicked(int column);
    void headerResized(int column, int pixels);
    void headerAutoFit(int column);
    void headerReordered(const std::vector<int>& order);

    int hitTest(platform::Point local) const override;
    platform::LResult handleMessage(unsigned code, platform::WParam wParam, platform::LParam lParam) override;
    bool takeWheel(platform::Point screen, int delta) override;
    bool isFocusable() const override { return isShown() && isEnabled(); }
    bool takeKey(unsigned code, platform::WParam virtualKey, platform::LParam bits) override;
    void paint(cairo_t* cr) override;
    void attachedToWindow() override;
    void detachingFromWindow() override;
    void languageChanged() override;
    void doLayout() override;
    // The header is the list's own part, not a child of its user's: it stays.
    void removeAll(bool) override {}

    const char* getClassName() const override { return "s_gui_win_ListBox2"; }
    base::IObject* newInstance() const override { return thread::take<ListBox2>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override;

protected:
    void childAdded(IComponent&) override {}
    void childrenAttached() override {}
    platform::Point childOrigin() const override { return {0, 0}; }
    void geometryApplied(const platform::Rect& before) override;
    bool takeDrawers(const drawer::ISkin* skin) override;
    void drawersChanged() override;

private:
    // IRowOpHost.
    void onSelectionEvent(int code) override;
    void setRedrawSuspendedNow(bool suspended) override;
    void rowChanged(listbox2::Record& row, int column) override;
    void columnChanged(int column) override;
    void ensureVisibleNow(listbox2::Record& row) override;
    void sorted() override;
    // IScrollTarget.
    scrollbar::ScrollExtent scrollExtent(scrollbar::Axis axis) const override;
    void scrollPositionChanged(scrollbar::Axis axis, int position) override;

    void submit(const listbox2::RowOp& op);
    bool deliver(std::span<const listbox2::RowOp> ops);
    void applyOps(std::span<const listbox2::RowOp> ops);
    void assertReadable() const;
    void updateScroll();
    void layOutHeader();
    void redrawRows();
    void inheritFonts();
    listbox2::IconCache& iconCache();
    // Presses where no row is: the selection goes, and with pass-through the press goes on.
    void pressEmptyArea(unsigned code, platform::WParam wParam, platform::LParam lParam);
    void pressRow(unsigned code, platform::WParam wParam, int index);
    void passOn(unsigned code, platform::WParam wParam, platform::LParam lParam);
    void showContextMenu(platform::Point local);
    bool keyDown(int virtualKey);
    listbox2::Modifiers heldModifiers() const;
    void paintRow(cairo_t* cr, int index, const std::vector<ColumnSpan>& spans, const platform::Rect& clip);
    // The language cells with words are shown in: the window's localizer (null before the window).
    lang::Localizer* cellLocalizer() const;

    listbox2::List m_list;
    ListHeader* m_header = nullptr;
    std::shared_ptr<listbox2::RowOperationQueue> m_queue;
    scrollbar::ScrollInfo m_vertical{scrollbar::Axis::Vertical};
    scrollbar::ScrollInfo m_horizontal{scrollbar::Axis::Horizontal};
    ScrollBar* m_verticalBar = nullptr;
    ScrollBar* m_horizontalBar = nullptr;
    drawer::DrawerSlot<drawer::IListBoxDrawer> m_drawer;
    Font m_rowFont;
    Font m_selectedFont;
    // The text of the cell being painted; cells keep no text, and the buffer's room is reused.
    std::string m_cellText;
    std::unique_ptr<listbox2::IconCache> m_icons;
    std::unique_ptr<platform::IIconSource> m_iconSource;
    std::string m_iconTheme;
    bool m_iconThemeSet = false;
    std::atomic<bool> m_iconsPosted{false};
    // Where the icon cache's worker posts its arrivals (the window's id while attached).
    std::atomic<platform::WindowId> m_postTo{0};
    ComponentMessage m_iconsArrived;
    std::function<bool()> m_readGuard;
    IPopupMenu* m_contextMenu = nullptr;

    bool m_multiSelect = true;
    bool m_headerVisible = true;
    bool m_fullRowSelect = false;
    bool m_alternateRows = false;
    bool m_passEmptyAreaClicks = false;
    bool m_resortAfterAdd = false;
    bool m_suspended = false;
    int m_forcedRowHeight = -1;
    listbox2::RowHandle m_activated;
    int m_lastKey = 0;
    bool m_keyHandled = false;
    int m_clickedColumn = -1;

    events::ListenerList m_selectListeners;
    events::ListenerList m_deselectListeners;
    events::ListenerList m_columnClickedListeners;
    events::ListenerList m_beforeMenuListeners;
    events::ListenerList m_keyListeners;
    events::ListenerList m_firstSelectedListeners;
    events::ListenerList m_emptiedListeners;
    events::ListenerList m_activateListeners;
    events::ListenerList m_sortedListeners;
    events::ListenerList m_columnClickListeners;
    events::ListenerList m_reorderedListeners;
};

}  // namespace s::gui::win
