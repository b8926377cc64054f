/*
 * Keeps the list model (m_list) on the window's thread and takes changes from any thread as row
 * operations: the public mutators wrap each change in a RowOp and hand it to m_queue, which
 * delivers batches through deliver and sendMessage. handleMessage recognises those codes with
 * isRowMessage, and applyOps runs them against the model, then refreshes scrolling and painting.
 * Readers go to m_list directly after assertReadable. Mouse and key input become selection
 * gestures whose events come back through onSelectionEvent to the listener lists; painting walks
 * the rows that meet the damaged area and asks the icon cache for icons, whose arrival is posted
 * back as kIconsArrived.
 */
#include "gui/listbox/ListBox2.h"

#include "gui/component/PrivateMessages.h"
#include "gui/component/Window.h"
#include "gui/drawer/IWindowDrawer.h"
#include "gui/drawer/TextLine.h"
#include "gui/list/SelectionGestures.h"
#include "gui/listbox/ListHeader.h"
#include "gui/listbox/ListMessages.h"
#include "gui/listbox/ScrollBar.h"
#include "gui/text/FontSetting.h"
#include "gui/text/TextEngine.h"
#include "platform/Display.h"
#include "platform/Icons.h"

#include <cairo.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>

namespace s::gui::win {

using listbox2::Record;
using listbox2::RowOp;
using listbox2::RowOpKind;
using platform::LParam;
using platform::LResult;
using platform::Point;
using platform::Rect;
using platform::WParam;
using scrollbar::Axis;

namespace {

// Without a theme from the desktop, GTK's default theme (then hicolor, as always).
constexpr const char* kDefaultIconTheme = "Adwaita";
// The font size code every font of the list gets.
constexpr int kListFontSizeCode = -2;
// Space around an automatic column's caption, at 96 DPI.
constexpr int kCaptionRoom = 12;

// A neighbour asked of the list's thread (kNextRow, kPreviousRow).
struct NeighbourQuery {
    Record* row = nullptr;
    // The serial the caller holds for row, passed with it to List::nextRow or previousRow.
    std::int64_t serial = 0;
    bool wrap = false;
    // Filled in by handleMessage on the list's thread; the caller reads it once sendMessage
    // returns.
    Record* result = nullptr;
};

// For all of these codes lParam points at RowOp entries and wParam holds their count, so
// handleMessage passes them to applyOps without looking at which code it is.
bool isRowMessage(unsigned code)
{
    using namespace msg::list;
    switch (code) {
    case kRemoveRow:
    case kClear:
    case kSetCellValue:
    case kSortBy:
    case kSort:
    case kRemoveSelected:
    case kAppendRow:
    case kSetRedrawSuspended:
    case kRefreshColumn:
    case kInsertRow:
    case kRefreshCell:
    case kEnsureVisible:
    case kDeselectAll:
    case kSelectRow:
    case kRemoveAndRelease:
    case kClearAndRelease:
    case kReleaseRow:
    case kHideRow:
    case kRowOperations:
        return true;
    default:
        return false;
    }
}

// A cairo surface over an image's pixels (no copy), or null.
cairo_surface_t* surfaceOf(const image::Image* image)
{
    if (image == nullptr || image->isEmpty())
        return nullptr;
    // cairo only wraps the pixels, so the surface must go before the image does; paintRow destroys
    // it right after painting the cell.
    auto* pixels = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image->getPixels()));
    return cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, image->getWidth(), image->getHeight(),
                                               image->getStride());
}

}  // namespace

ListBox2::ListBox2() : m_header(thread::take<ListHeader>())
{
    add(m_header);
    // The header is added first; reset then builds everything else, as it does when the list is
    // reset later.
    reset();
}

ListBox2::~ListBox2()
{
    m_icons.reset();
    m_list.reset();
    if (m_queue != nullptr)
        m_queue->close();
    remove(m_header, true);
}

void ListBox2::reset()
{
    m_icons.reset();
    m_iconSource.reset();
    m_list.reset();
    // The old queue is closed before a new one replaces it.
    if (m_queue != nullptr)
        m_queue->close();
    // A fresh queue: rows still naming the old one go back by themselves.
    m_queue = std::make_shared<listbox2::RowOperationQueue>(
        [this](std::span<const RowOp> ops) { return deliver(ops); }, [this] { return onWindowThread(); });
    // The component is reset before the header is added back, and the header is told again which
    // list it belongs to.
    resetComponent();
    m_header->reset();
    add(m_header);
    m_header->setList(this);
    m_vertical.reset();
    m_horizontal.reset();
    // With both pointers cleared, wheel turns go to m_vertical itself until attachScrollBars is
    // called again.
    m_verticalBar = m_horizontalBar = nullptr;
    m_drawer.reset();
    for (Font* font : {&m_rowFont, &m_selectedFont}) {
        font->resetProperties();
        // Both fonts get kListFontSizeCode after their properties are reset, before inheritFonts
        // takes the drawer's settings.
        font->setSizeCode(kListFontSizeCode);
    }
    inheritFonts();
    setBackgroundColor(255, 255, 255, false);
    m_iconTheme.clear();
    m_iconThemeSet = false;
    m_iconsPosted = false;
    // The icon cache's callback posts a pointer to this member, which lives as long as the list
    // does.
    m_iconsArrived = ComponentMessage{msg::list::kIconsArrived, 0, 0};
    m_readGuard = nullptr;
    m_contextMenu = nullptr;
    m_multiSelect = true;
    m_headerVisible = true;
    m_fullRowSelect = m_alternateRows = m_passEmptyAreaClicks = m_resortAfterAdd = false;
    m_suspended = false;
    // -1 means the height comes from the row font; see rowHeight.
    m_forcedRowHeight = -1;
    m_activated = {};
    m_lastKey = 0;
    m_keyHandled = false;
    m_clickedColumn = -1;
    for (events::ListenerList* l :
         {&m_selectListeners, &m_deselectListeners, &m_columnClickedListeners, &m_beforeMenuListeners, &m_keyListeners,
          &m_firstSelectedListeners, &m_emptiedListeners, &m_activateListeners, &m_sortedListeners,
          &m_columnClickListeners})
        l->clear();
}

// ---- Columns

int ListBox2::addColumnById(lang::Localizer* localizer, int textId, int width, int alignment, bool sortable,
                            listbox2::Comparator comparator, bool ascending, bool showsIcons, bool glyphColumn,
                            bool editable, bool treeColumn)
{
    auto* column = thread::take<listbox2::DataType>();
    // The alignment is clamped into 0 to 2 so any int maps onto an Alignment; 5 becomes 2 and -1
    // becomes 0.
    column->defineById(localizer, textId,
                       {width, static_cast<listbox2::Alignment>(std::clamp(alignment, 0, 2)), sortable, comparator,
                        ascending, showsIcons, glyphColumn, editable, treeColumn});
    return addColumn(column);
}

int ListBox2::addColumn(std::string_view title, int width, int alignment, bool sortable,
                        listbox2::Comparator comparator, bool ascending, bool showsIcons, bool glyphColumn,
                        bool editable, bool treeColumn)
{
    auto* column = thread::take<listbox2::DataType>();
    column->define(title, {width, static_cast<listbox2::Alignment>(std::clamp(alignment, 0, 2)), sortable, comparator,
                           ascending, showsIcons, glyphColumn, editable, treeColumn});
    return addColumn(column);
}

int ListBox2::addColumn(listbox2::DataType* column)
{
    // The header takes the model's order after the add, since the model decides where the new
    // column goes in it.
    const int index = m_list.addColumn(column);
    m_header->setColumnOrder(m_list.getColumnOrder());
    updateScroll();
    redraw();
    return index;
}

void ListBox2::setColumnOrder(const std::vector<int>& order)
{
    // A rejected order changes nothing, not even the header.
    if (!m_list.setColumnOrder(order))
        return;
    m_header->setColumnOrder(m_list.getColumnOrder());
    redraw();
}

std::vector<int> ListBox2::getColumnOrder() const
{
    assertReadable();
    return m_list.getColumnOrder();
}

// ---- Row operations

void ListBox2::submit(const RowOp& op)
{
    m_queue->submit(op);
}

bool ListBox2::deliver(std::span<const RowOp> ops)
{
    // One operation travels under its own message code, a batch under kRowOperations; either way
    // wParam holds the count and lParam the array, which handleMessage reads back. The result is
    // whether the message returned non-zero.
    const unsigned code = ops.size() == 1 ? msg::list::messageOf(ops.front().kind) : msg::list::kRowOperations;
    return sendMessage(code, static_cast<WParam>(ops.size()), reinterpret_cast<LParam>(ops.data())) != 0;
}

void ListBox2::applyOps(std::span<const RowOp> ops)
{
    // Scroll ranges and rows are refreshed only when applyRowOps returns true and redraw is not
    // suspended; setRedrawSuspendedNow catches up when suspension ends.
    if (listbox2::applyRowOps(m_list, ops, *this) && !m_suspended) {
        updateScroll();
        redrawRows();
    }
}

void ListBox2::addRow(Record* row)
{
    if (row == nullptr)
        return;
    // The row is tied to this list's current queue before its Append is submitted.
    row->setQueue(m_queue);
    submit(RowOp::withRow(RowOpKind::Append, *row, row->getSerial()));
    // With m_resortAfterAdd a Sort operation is submitted right after the Append.
    if (m_resortAfterAdd)
        sort();
}

void ListBox2::insertRow(int index, Record* row)
{
    if (row == nullptr)
        return;
    row->setQueue(m_queue);
    submit(RowOp::withRow(RowOpKind::Insert, *row, row->getSerial(), index));
}

void ListBox2::removeRow(Record* row, std::int64_t serial)
{
    // Unlike Append and Insert, which take the row's current serial, Remove carries the serial the
    // caller gives.
    if (row != nullptr)
        submit(RowOp::withRow(RowOpKind::Remove, *row, serial));
}

void ListBox2::removeAndRelease(Record* row, std::int64_t serial)
{
    if (row != nullptr)
        submit(RowOp::withRow(RowOpKind::RemoveAndRelease, *row, serial));
}

void ListBox2::clear()
{
    submit(RowOp::of(RowOpKind::Clear));
}

void ListBox2::addRows(std::span<Record* const> rows)
{
    for (Record* row : rows)
        row->setQueue(m_queue);
    // One submission for the whole span, after every row has been tied to the queue.
    m_queue->submitRows(RowOpKind::Append, rows);
    if (m_resortAfterAdd)
        sort();
}

void ListBox2::hideRows(std::span<Record* const> rows)
{
    m_queue->submitRows(RowOpKind::Hide, rows);
}

void ListBox2::clearAndRelease()
{
    submit(RowOp::of(RowOpKind::ClearAndRelease));
}

void ListBox2::removeSelected()
{
    submit(RowOp::of(RowOpKind::RemoveSelected));
}

void ListBox2::setCellValue(Record* row, std::int64_t serial, int column, listbox2::CellValue value)
{
    if (row == nullptr)
        return;
    // The column rides in the operation's index and the value is set on it afterwards.
    RowOp op = RowOp::withRow(RowOpKind::SetCellValue, *row, serial, column);
    op.value = value;
    submit(op);
}

void ListBox2::refreshCell(Record* row, std::int64_t serial, int column)
{
    if (row != nullptr)
        submit(RowOp::withRow(RowOpKind::RefreshCell, *row, serial, column));
}

void ListBox2::refreshColumn(int column)
{
    submit(RowOp::of(RowOpKind::RefreshColumn, column));
}

void ListBox2::ensureVisible(Record* row, std::int64_t serial)
{
    if (row != nullptr)
        submit(RowOp::withRow(RowOpKind::EnsureVisible, *row, serial));
}

void ListBox2::sortBy(int column)
{
    submit(RowOp::of(RowOpKind::SortBy, column));
}

void ListBox2::sort()
{
    submit(RowOp::of(RowOpKind::Sort));
}

void ListBox2::selectRow(Record* row, std::int64_t serial)
{
    if (row != nullptr)
        submit(RowOp::withRow(RowOpKind::Select, *row, serial));
}

void ListBox2::deselectAll()
{
    submit(RowOp::of(RowOpKind::DeselectAll));
}

void ListBox2::selectAll()
{
    // Unlike the operations above, this changes m_list directly, not through the queue.
    listbox2::selectAll(m_list, m_multiSelect, this);
    redrawRows();
}

void ListBox2::setRedrawSuspended(bool on)
{
    // Suspension is submitted through the queue like a row operation; m_suspended itself changes
    // in setRedrawSuspendedNow.
    if (on)
        m_queue->suspendRedraw();
    else
        m_queue->resumeRedraw();
}

Record* ListBox2::nextRow(Record* row, std::int64_t serial, bool wrap)
{
    NeighbourQuery query{row, serial, wrap, nullptr};
    // The queue is flushed first so the neighbour is looked up after every change submitted
    // before; the query can live on this stack because sendMessage returns only after
    // handleMessage has filled it.
    m_queue->flush();
    sendMessage(msg::list::kNextRow, 0, reinterpret_cast<LParam>(&query));
    return query.result;
}

Record* ListBox2::previousRow(Record* row, std::int64_t serial, bool wrap)
{
    NeighbourQuery query{row, serial, wrap, nullptr};
    m_queue->flush();
    sendMessage(msg::list::kPreviousRow, 0, reinterpret_cast<LParam>(&query));
    return query.result;
}

// ---- Reading the model

void ListBox2::assertReadable() const
{
    // From another thread the caller must hold the lock that also covers its changes.
    assert(onWindowThread() || (m_readGuard && m_readGuard()));
}

int ListBox2::getRowCount() const
{
    assertReadable();
    return m_list.getRowCount();
}

Record* ListBox2::getRow(int index) const
{
    assertReadable();
    return m_list.getRow(index);
}

int ListBox2::getSelectedCount() const
{
    assertReadable();
    return static_cast<int>(m_list.selection().count());
}

bool ListBox2::getSelected(int index, Record** row, std::int64_t* serial) const
{
    assertReadable();
    // A negative index is refused before the cast, which would turn -1 into a huge size_t.
    if (index < 0)
        return false;
    // Past the end at() gives an empty handle, so row and serial still get written, with a null
    // row, and false is returned.
    const listbox2::RowHandle handle = m_list.selection().at(static_cast<std::size_t>(index));
    if (row != nullptr)
        *row = handle.row;
    if (serial != nullptr)
        *serial = handle.serial;
    return handle.row != nullptr;
}

void ListBox2::sortSelection()
{
    m_list.selection().sortIntoDisplayOrder();
}

Record* ListBox2::getActivatedRow() const
{
    assertReadable();
    // m_activated is only a pointer and a serial; contains checks that the pair is still in the
    // list before the row is handed out.
    return m_list.contains(m_activated.row, m_activated.serial) ? m_activated.row : nullptr;
}

// ---- Options

void ListBox2::setPercentWidth(int percent)
{
    storePercentWidth(percent);
    relayoutParent();
}

void ListBox2::setPercentHeight(int percent)
{
    storePercentHeight(percent);
    relayoutParent();
}

void ListBox2::setHeaderVisible(bool on)
{
    m_headerVisible = on;
    m_header->setVisible(on, false);
    doLayout();
}

void ListBox2::setFullRowSelect(bool on)
{
    m_fullRowSelect = on;
    redrawRows();
}

void ListBox2::setAlternateRows(bool on)
{
    m_alternateRows = on;
    redrawRows();
}

void ListBox2::setRowHeight(int height)
{
    // Zero or a negative height brings back the height taken from the font.
    m_forcedRowHeight = height > 0 ? height : -1;
    updateScroll();
    redrawRows();
}

void ListBox2::attachScrollBars(ScrollBar* vertical, ScrollBar* horizontal)
{
    m_verticalBar = vertical;
    m_horizontalBar = horizontal;
    if (vertical != nullptr)
        vertical->attach(&m_vertical, this);
    if (horizontal != nullptr)
        horizontal->attach(&m_horizontal, this);
    // Each bar is told of the other only when both exist.
    if (vertical != nullptr && horizontal != nullptr) {
        vertical->setPartner(horizontal);
        horizontal->setPartner(vertical);
    }
    updateScroll();
}

void ListBox2::setIconTheme(std::string themeName)
{
    m_iconTheme = std::move(themeName);
    m_iconThemeSet = true;
    // An existing cache switches theme at once; otherwise iconCache reads m_iconTheme when it
    // builds the cache.
    if (m_icons != nullptr)
        m_icons->setThemeName(m_iconTheme);
}

void ListBox2::setIconSource(std::unique_ptr<platform::IIconSource> source)
{
    m_iconSource = std::move(source);
}

void ListBox2::setDrawer(drawer::IListBoxDrawer* drawer, bool owned)
{
    if (m_drawer.choose(drawer, owned, windowSkin()))
        drawersChanged();
}

bool ListBox2::takeDrawers(const drawer::ISkin* skin)
{
    return m_drawer.follow(skin);
}

void ListBox2::drawersChanged()
{
    inheritFonts();
    updateScroll();
    redraw();
}

void ListBox2::inheritFonts()
{
    using Role = drawer::IListBoxDrawer::FontRole;
    m_rowFont.inheritFrom(m_drawer.get().getSetting(Role::Row));
    m_selectedFont.inheritFrom(m_drawer.get().getSetting(Role::Selected));
}

listbox2::IconCache& ListBox2::iconCache()
{
    // Built on the first icon lookup, when the window and its display are usually known.
    if (m_icons == nullptr) {
        std::string theme = m_iconTheme;
        // An explicit setIconTheme wins over the desktop's theme, even when it set an empty name,
        // which then becomes the default.
        if (!m_iconThemeSet && m_window != nullptr && m_window->getNativeWindow() != nullptr)
            theme = m_window->getNativeWindow()->display().iconThemeName();
        if (theme.empty())
            theme = kDefaultIconTheme;
        // The worker tells of arrivals by a post: it must never wait for this thread.
        auto source = m_iconSource != nullptr ? std::move(m_iconSource) : platform::makeDesktopIconSource(theme);
        m_icons = std::make_unique<listbox2::IconCache>(std::move(source), [this] {
            const platform::WindowId window = m_postTo.load();
            // exchange(true) lets one post be pending at a time; handleMessage clears the flag on
            // kIconsArrived, and a failed post clears it here so the next arrival tries again. A
            // window id of 0 means no window to post to.
            if (window != 0 && !m_iconsPosted.exchange(true) &&
                !platform::postMessage(window, msg::kComponentMessage, reinterpret_cast<WParam>(this),
                                       reinterpret_cast<LParam>(&m_iconsArrived)))
                m_iconsPosted = false;
        });
    }
    return *m_icons;
}

// ---- Geometry

int ListBox2::rowHeight() const
{
    // A forced height is in 96-DPI pixels and gets scaled; otherwise the font's line height plus
    // 4, at least kMinRowHeight.
    if (m_forcedRowHeight > 0)
        return scaled(m_forcedRowHeight);
    return std::max(drawer::lineHeight(m_rowFont) + scaled(4), scaled(kMinRowHeight));
}

int ListBox2::rowsTop() const
{
    return m_headerVisible ? m_header->headerHeight() : 0;
}

int ListBox2::rowAt(int y) const
{
    const int lineHeight = rowHeight();
    if (y < rowsTop() || lineHeight <= 0)
        return -1;
    // For example, header 24, row height 20, scrolled by 100: y = 54 gives (54 - 24 + 100) / 20 =
    // 6. long long keeps the sum from overflowing.
    const long long index = (static_cast<long long>(y) - rowsTop() + m_vertical.getPosition()) / lineHeight;
    // A point below the last row gives -1, as a point in the header does above.
    return index < m_list.getRowCount() ? static_cast<int>(index) : -1;
}

int ListBox2::columnPixelWidth(int column) const
{
    const listbox2::DataType* type = m_list.getColumn(column);
    if (type == nullptr)
        return 0;
    // A fixed width is scaled and then widened to fit each of the column's widest texts with the
    // drawer's cell padding.
    if (type->getWidth() > 0) {
        int width = scaled(type->getWidth());
        for (const std::string& widest : type->getWidestTexts())
            width = std::max(width, text::TextEngine::forThisThread().measure(widest, m_rowFont, text::Flow::SingleLine, 0).width +
                                        m_drawer.get().getCellPadding(type->showsIcons(), scale()));
        return width;
    }
    // Automatic: room for the caption.
    return text::TextEngine::forThisThread().measure(type->getTitle(), m_header->getFont(), text::Flow::SingleLine, 0).width +
           scaled(kCaptionRoom);
}

std::vector<ColumnSpan> ListBox2::columnSpans() const
{
    std::vector<ColumnSpan> spans;
    // Columns are laid out in display order, starting left of 0 by the horizontal scroll.
    long long x = -static_cast<long long>(m_horizontal.getPosition());
    for (const int column : m_list.getColumnOrder()) {
        const long long right = x + columnPixelWidth(column);
        // Edges are clamped to half the int range, which leaves room for the difference of two
        // edges.
        spans.push_back({column, static_cast<int>(std::clamp<long long>(x, INT_MIN / 2, INT_MAX / 2)),
                         static_cast<int>(std::clamp<long long>(right, INT_MIN / 2, INT_MAX / 2)), 0});
        spans.back().naturalRight = spans.back().right;
        x = right;
    }
    if (!spans.empty())
        spans.back().right = std::max(spans.back().right, getWidth());
    return spans;
}

int ListBox2::wheelDistance(int delta) const
{
    const int lines = m_window != nullptr ? m_window->wheelScrollLines() : 3;
    // Two notches in one delta give 2; less than one notch still counts as 1.
    const int notches = std::max(1, std::abs(delta) / platform::WHEEL_DELTA);
    int distance = scaled(kWheelPixelsPerLine) * lines * notches;
    // Upward turns return the plain distance negated, without the minimum below.
    if (delta > 0)
        return -distance;
    // A step down is never less than 1.4 rows, so every turn shows a new row.
    const int least = static_cast<int>(std::lround(1.4 * rowHeight()));
    // For example, rows of 20 pixels give at least 28 pixels per step down.
    return std::max(distance, least);
}

void ListBox2::layOutHeader()
{
    // A hidden header gets height 0, matching rowsTop.
    m_header->setBounds(0, 0, getWidth(), m_headerVisible ? m_header->headerHeight() : 0);
}

void ListBox2::doLayout()
{
    layOutHeader();
    updateScroll();
    redraw();
}

void ListBox2::geometryApplied(const Rect& before)
{
    // The base class applies the geometry first; the header is then fitted to the new width and
    // the scroll ranges to the new size.
    Container::geometryApplied(before);
    layOutHeader();
    updateScroll();
}

void ListBox2::updateScroll()
{
    // While suspended nothing is computed; setRedrawSuspendedNow calls this again when suspension
    // ends.
    if (m_suspended)
        return;
    m_vertical.update(*this);
    m_horizontal.update(*this);
}

scrollbar::ScrollExtent ListBox2::scrollExtent(Axis axis) const
{
    scrollbar::ScrollExtent extent;
    extent.lineStep = scaled(scrollbar::ScrollInfo::kLineStep);
    const int rows = m_list.getRowCount();
    if (axis == Axis::Vertical) {
        const int lineHeight = rowHeight();
        extent.view = std::max(0, getHeight() - rowsTop());
        extent.lineHeight = lineHeight;
        if (rows > 0 && lineHeight > 0) {
            // The rest of a row below the last whole one lets the last row be scrolled fully in.
            const long long content = static_cast<long long>(rows) * lineHeight + extent.view % lineHeight;
            // For example, 100 rows of 20 pixels in a 250-pixel view: 2000 + 250 % 20 = 2010,
            // clamped to int.
            extent.content = static_cast<int>(std::min<long long>(content, INT_MAX));
        }
        return extent;
    }
    extent.view = getWidth();
    // With no rows there is no horizontal content, even when columns exist.
    if (rows > 0) {
        long long content = 0;
        for (const int column : m_list.getColumnOrder())
            content += columnPixelWidth(column);
        extent.content = static_cast<int>(std::min<long long>(content, INT_MAX));
    }
    return extent;
}

void ListBox2::scrollPositionChanged(Axis axis, int)
{
    redrawRows();
    // Horizontal scrolling also moves the header's captions.
    if (axis == Axis::Horizontal)
        m_header->redraw();
}

void ListBox2::redrawRows()
{
    if (!m_suspended)
        redraw();
}

// ---- What the row operations do beside the model

void ListBox2::onSelectionEvent(int code)
{
    switch (code) {
    case kRowSelected:
        m_selectListeners.fire(this, code);
        break;
    case kRowDeselected:
        m_deselectListeners.fire(this, code);
        break;
    case kFirstSelected:
        m_firstSelectedListeners.fire(this, code);
        break;
    case kSelectionEmptied:
        m_emptiedListeners.fire(this, code);
        break;
    default:
        break;
    }
    // Every event ends in a redraw of the rows, since the selected look has changed.
    redrawRows();
}

void ListBox2::setRedrawSuspendedNow(bool suspended)
{
    // A repeated call with the same state does nothing; leaving suspension catches up on the
    // scroll ranges and painting skipped meanwhile.
    if (suspended == m_suspended)
        return;
    m_suspended = suspended;
    if (!suspended) {
        updateScroll();
        redraw();
    }
}

void ListBox2::rowChanged(Record& row, int)
{
    if (m_suspended)
        return;
    const int lineHeight = rowHeight();
    // The row's top in list pixels; it is redrawn only when some part of it lies between the
    // header and the bottom edge.
    const long long top = rowsTop() + static_cast<long long>(row.getPosition()) * lineHeight - m_vertical.getPosition();
    if (top + lineHeight > rowsTop() && top < getHeight())
        redrawRect(0, static_cast<int>(top), getWidth(), lineHeight);
}

void ListBox2::columnChanged(int)
{
    redrawRows();
}

void ListBox2::ensureVisibleNow(Record& row)
{
    const int lineHeight = rowHeight();
    if (lineHeight <= 0)
        return;
    // The scroll range is refreshed first so scrollTo works against the current row count and view
    // height.
    m_vertical.update(*this);
    const long long top = static_cast<long long>(row.getPosition()) * lineHeight;
    const long long bottom = top + lineHeight;
    const long long view = std::max(0, getHeight() - rowsTop());
    const long long position = m_vertical.getPosition();
    // A row above the view is scrolled to the top.
    if (top < position) {
        m_vertical.scrollTo(*this, static_cast<int>(top));
    } else if (bottom > position + view) {
        // The least whole-row position that shows the row's bottom.
        const long long wanted = (bottom - view + lineHeight - 1) / lineHeight * lineHeight;
        // For example, row 10 of height 20 in a 90-pixel view: bottom 220, (220 - 90 + 19) / 20 *
        // 20 = 140, and position 140 shows 140 to 230, which holds 200 to 220.
        m_vertical.scrollTo(*this, static_cast<int>(std::min<long long>(wanted, INT_MAX)));
    }
}

void ListBox2::sorted()
{
    m_sortedListeners.fire(this, kSorted);
}

// ---- The header

void ListBox2::headerClicked(int column)
{
    // kColumnClick fires before m_clickedColumn is set and before sorting; kColumnClicked fires
    // after, when both have happened.
    m_columnClickListeners.fire(this, kColumnClick);
    m_clickedColumn = column;
    const listbox2::DataType* type = m_list.getColumn(column);
    if (type != nullptr && type->isSortable()) {
        // Sorting here changes m_list directly, not through the queue.
        m_list.sortBy(column);
        m_list.sort();
        sorted();
        redrawRows();
    }
    m_columnClickedListeners.fire(this, kColumnClicked);
}

void ListBox2::headerResized(int column, int pixels)
{
    listbox2::DataType* type = m_list.getColumn(column);
    if (type == nullptr)
        return;
    // Widths are kept in 96-DPI pixels, as they were given.
    type->setWidth(std::max(1, static_cast<int>(std::lround(pixels / scale()))));
    updateScroll();
    redraw();
    m_header->redraw();
}

void ListBox2::headerAutoFit(int column)
{
    const listbox2::DataType* type = m_list.getColumn(column);
    if (type == nullptr)
        return;
    text::TextEngine& engine = text::TextEngine::forThisThread();
    // The caption's width is the start; each row's text is measured in the font it is painted
    // with.
    int widest = engine.measure(type->getTitle(), m_header->getFont(), text::Flow::SingleLine, 0).width;
    std::string text;
    for (const Record* row : m_list.rows()) {
        if (const listbox2::SubRecord* cell = row->getCell(static_cast<std::size_t>(column))) {
            const Font& font = row->isSelected() ? m_selectedFont : m_rowFont;
            cell->makeText(text, cellLocalizer());
            widest = std::max(widest, engine.measure(text, font, text::Flow::SingleLine, 0).width);
        }
    }
    // Goes through headerResized, so the width is stored unscaled and the view refreshed.
    headerResized(column, widest + m_drawer.get().getCellPadding(type->showsIcons(), scale()));
}

void ListBox2::headerReordered(const std::vector<int>& order)
{
    const std::vector<int> before = m_list.getColumnOrder();
    setColumnOrder(order);
    // Fires only when the order really changed, so a rejected or identical order fires nothing.
    if (m_list.getColumnOrder() != before)
        m_reorderedListeners.fire(this, kColumnsReordered);
}

// ---- Input

listbox2::Modifiers ListBox2::heldModifiers() const
{
    if (m_window == nullptr || m_window->getNativeWindow() == nullptr)
        return {};
    const platform::Display& display = m_window->getNativeWindow()->display();
    // The keys' live state, which pressRow combines with the flags of the message.
    return {display.isKeyDown(platform::VK_CONTROL), display.isKeyDown(platform::VK_SHIFT)};
}

int ListBox2::hitTest(Point) const
{
    return platform::HTCLIENT;
}

void ListBox2::passOn(unsigned code, WParam wParam, LParam lParam)
{
    if (m_window == nullptr)
        return;
    const Point local = platform::pointFromLParam(lParam);
    const Rect r = windowRect();
    // The point moves from list to window coordinates by the list's offset before the window
    // passes the press on.
    m_window->passPressOn(*this, code, wParam, platform::makeLParam(local.x + r.left, local.y + r.top));
}

void ListBox2::pressEmptyArea(unsigned code, WParam wParam, LParam lParam)
{
    // The selection is cleared before the press is passed on.
    m_list.selection().deselectAll(this);
    if (m_passEmptyAreaClicks)
        passOn(code, wParam, lParam);
}

void ListBox2::pressRow(unsigned code, WParam wParam, int index)
{
    const auto flags = static_cast<unsigned>(wParam);
    const listbox2::Modifiers held = heldModifiers();
    // Control or Shift counts when either the message flags or the live key state show it.
    listbox2::clickRow(m_list, index,
                       {(flags & platform::MK_CONTROL) != 0 || held.control, (flags & platform::MK_SHIFT) != 0 || held.shift},
                       m_multiSelect, this);
    // A double click first acts as a click, then records the row and its serial for
    // getActivatedRow.
    if (code == platform::WM_LBUTTONDBLCLK) {
        Record* row = m_list.getRow(index);
        m_activated = {row, row->getSerial()};
        m_activateListeners.fire(this, kActivated);
    }
}

void ListBox2::showContextMenu(Point local)
{
    if (m_contextMenu == nullptr || m_list.selection().count() == 0)
        return;
    m_beforeMenuListeners.fire(this, kBeforeMenu);
    m_contextMenu->showBelow(getScreenX() + local.x, getScreenY() + local.y, this);
}

LResult ListBox2::handleMessage(unsigned code, WParam wParam, LParam lParam)
{
    // Checked before lParam is read as a point, since for these codes it is a RowOp pointer.
    if (isRowMessage(code)) {
        applyOps({reinterpret_cast<const RowOp*>(lParam), static_cast<std::size_t>(wParam)});
        return 1;
    }
    const Point local = platform::pointFromLParam(lParam);
    switch (code) {
    case msg::list::kNextRow:
    case msg::list::kPreviousRow: {
        // The query lives on the stack of nextRow or previousRow, which wait in sendMessage.
        auto* query = reinterpret_cast<NeighbourQuery*>(lParam);
        query->result = code == msg::list::kNextRow ? m_list.nextRow(query->row, query->serial, query->wrap)
                                                    : m_list.previousRow(query->row, query->serial, query->wrap);
        return 1;
    }
    case msg::list::kIconsArrived:
        m_iconsPosted = false;
        redrawRows();
        return 0;
    case platform::WM_LBUTTONDOWN:
    case platform::WM_LBUTTONDBLCLK: {
        const int index = rowAt(local.y);
        if (index < 0)
            pressEmptyArea(code, wParam, lParam);
        else
            pressRow(code, wParam, index);
        return 0;
    }
    case platform::WM_RBUTTONDOWN: {
        // A right press on a row that is not selected selects it alone, for the menu.
        const int index = rowAt(local.y);
        // A press on a selected row keeps the whole selection, so the menu acts on all of it.
        if (Record* row = m_list.getRow(index); row != nullptr && !row->isSelected())
            listbox2::clickRow(m_list, index, {}, m_multiSelect, this);
        return 0;
    }
    case platform::WM_RBUTTONUP:
        showContextMenu(local);
        return 0;
    case platform::WM_CONTEXTMENU: {
        // From the keyboard: below the focused row (the first row when none has the focus).
        if (m_contextMenu == nullptr || m_list.selection().count() == 0)
            return 0;
        const Record* focus = m_list.selection().getFocus();
        const int row = focus != nullptr ? focus->getPosition() : 0;
        // The menu sits at the focus row's bottom; for example header 24, rows 20, no scroll,
        // focus at 2: y = 84, then clamped into the rows' area.
        const int y = rowsTop() + (row + 1) * rowHeight() - m_vertical.getPosition();
        showContextMenu({scaled(4), std::clamp(y, rowsTop(), std::max(rowsTop(), getHeight()))});
        return 1;
    }
    case platform::WM_COMMAND:
        // The command chosen in the context menu, after its loop: the menu that owns it tells.
        if (m_contextMenu != nullptr && wParam <= 0xFFFF &&
            m_contextMenu->ownsCommand(static_cast<std::int32_t>(wParam))) {
            // The command's menu runs it; returning 1 keeps it from going further.
            m_contextMenu->dispatchCommand(static_cast<std::int32_t>(wParam));
            return 1;
        }
        return 0;
    case platform::WM_MBUTTONDOWN:
    case platform::WM_MBUTTONUP:
    case platform::WM_MBUTTONDBLCLK:
        // Middle clicks belong to what lies beneath the list (the window hides to the tray).
        passOn(code, wParam, lParam);
        return 0;
    case platform::WM_SETFOCUS:
    case platform::WM_KILLFOCUS:
        redrawRows();
        return 0;
    default:
        return Container::handleMessage(code, wParam, lParam);
    }
}

bool ListBox2::takeWheel(Point screen, int delta)
{
    if (!isVisible() || !containsScreenPoint(screen.x, screen.y))
        return false;
    const int distance = wheelDistance(delta);
    // A shown vertical bar takes the wheel first, then a shown horizontal one; with no vertical
    // bar, m_vertical scrolls itself when needed. Any point inside the visible list counts as
    // taken, even when nothing scrolls.
    if (m_verticalBar != nullptr && m_verticalBar->isShown())
        m_verticalBar->scrollBy(distance);
    else if (m_horizontalBar != nullptr && m_horizontalBar->isShown())
        m_horizontalBar->scrollBy(distance);
    else if (m_verticalBar == nullptr && m_vertical.isNeeded())
        m_vertical.scrollBy(*this, distance);
    return true;
}

bool ListBox2::keyDown(int virtualKey)
{
    const listbox2::Modifiers modifiers = heldModifiers();
    const Record* focus = m_list.selection().getFocus();
    const int focusIndex = focus != nullptr ? focus->getPosition() : -1;
    const int lineHeight = rowHeight();
    // For example, 300 pixels high with a 24-pixel header and 20-pixel rows give 13 rows per page.
    const int pageRows = lineHeight > 0 ? std::max(1, (getHeight() - rowsTop()) / lineHeight) : 1;
    using Key = listbox2::NavigationKey;
    Key key;
    switch (virtualKey) {
    case platform::VK_UP: key = Key::Up; break;
    case platform::VK_DOWN: key = Key::Down; break;
    case platform::VK_PRIOR: key = Key::PageUp; break;
    case platform::VK_NEXT: key = Key::PageDown; break;
    case platform::VK_HOME: key = Key::Home; break;
    case platform::VK_END: key = Key::End; break;
    case 'A':
        if (!modifiers.control)
            return false;
        selectAll();
        return true;
    case platform::VK_SPACE:
        if (modifiers.control)
            listbox2::toggleFocusRow(m_list, m_multiSelect, this);
        else if (focus != nullptr && !focus->isSelected())
            listbox2::clickRow(m_list, focusIndex, {}, m_multiSelect, this);
        // Space counts as handled only with a focus row; without Control, a focus row that is
        // selected already stays as it is.
        return focus != nullptr;
    default:
        return false;
    }
    const int target = listbox2::navigationTarget(focusIndex, m_list.getRowCount(), key, pageRows);
    // With an empty list the key still counts as handled.
    if (target < 0)
        return true;
    // The move is done first, then the new focus row is scrolled into view.
    listbox2::moveFocusTo(m_list, target, modifiers, m_multiSelect, this);
    if (Record* row = m_list.getRow(target))
        ensureVisibleNow(*row);
    redrawRows();
    return true;
}

bool ListBox2::takeKey(unsigned code, WParam virtualKey, LParam)
{
    if (code == platform::WM_KEYDOWN || code == platform::WM_SYSKEYDOWN) {
        m_lastKey = static_cast<int>(virtualKey);
        m_keyHandled = false;
        m_keyListeners.fire(this, kKeyPressed);
        // A key listener can claim the key by setting m_keyHandled, which skips keyDown.
        const bool taken = m_keyHandled || keyDown(static_cast<int>(virtualKey));
        updateScroll();
        return taken;
    }
    // Other key messages only refresh the scroll ranges.
    updateScroll();
    return false;
}

// ---- Painting

lang::Localizer* ListBox2::cellLocalizer() const
{
    return m_window != nullptr ? m_window->getLocalizer() : nullptr;
}

void ListBox2::paintRow(cairo_t* cr, int index, const std::vector<ColumnSpan>& spans, const Rect& clip)
{
    Record* row = m_list.getRow(index);
    const int lineHeight = rowHeight();
    const int top = rowsTop() + index * lineHeight - m_vertical.getPosition();
    drawer::IListBoxDrawer& d = m_drawer.get();
    for (const ColumnSpan& span : spans) {
        // Columns wholly outside the clip are skipped.
        if (span.right <= clip.left || span.left >= clip.right)
            continue;
        const listbox2::DataType* type = m_list.getColumn(span.column);
        listbox2::SubRecord* cell = row->getCell(static_cast<std::size_t>(span.column));
        drawer::ListCell c;
        c.rect = Rect{span.left, top, span.right, top + lineHeight};
        // The text goes into m_cellText, one buffer reused for every cell.
        row->makeCellText(static_cast<std::size_t>(span.column), m_cellText, cellLocalizer());
        c.text = m_cellText;
        // The first column's cell shows the selection, every cell with full-row select.
        c.selected = row->isSelected() && (m_fullRowSelect || span.column == 0);
        c.font = c.selected ? &m_selectedFont : &m_rowFont;
        c.alignment = static_cast<int>(type->getAlignment());
        c.row = index;
        c.alternate = m_alternateRows;
        c.fullRowSelect = m_fullRowSelect;
        c.iconColumn = type->showsIcons();
        c.leftToRight = type->isLeftToRight();
        cairo_surface_t* icon = nullptr;
        // An icon is looked up only for an icon column whose cell has a reference; a state other
        // than Ready or Empty shows the fallback icon.
        if (c.iconColumn && cell != nullptr && !cell->getIconRef().empty()) {
            const listbox2::IconLookup lookup = iconCache().find(*cell);
            if (lookup.state == listbox2::IconState::Ready)
                icon = surfaceOf(lookup.image.get());
            else if (lookup.state != listbox2::IconState::Empty)
                icon = surfaceOf(listbox2::IconCache::fallbackIcon().get());
        }
        c.icon = icon;
        d.paintCell(cr, c);
        // The surface only wraps the image's pixels and is destroyed once the cell is painted.
        if (icon != nullptr)
            cairo_surface_destroy(icon);
    }
}

void ListBox2::paint(cairo_t* cr)
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The clip's extents are rounded outwards and cut to the area below the header.
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    const int top = rowsTop();
    const Rect area{0, top, getWidth(), getHeight()};
    const Rect clip = Rect{static_cast<int>(std::floor(x1)), static_cast<int>(std::floor(y1)),
                           static_cast<int>(std::ceil(x2)), static_cast<int>(std::ceil(y2))}
                          .intersect(area);
    if (clip.isEmpty())
        return;
    drawer::IListBoxDrawer& d = m_drawer.get();
    const int lineHeight = rowHeight();
    const int rows = m_list.getRowCount();
    const std::vector<ColumnSpan> spans = columnSpans();
    cairo_save(cr);
    cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
    cairo_clip(cr);
    long long end = top;
    if (lineHeight > 0 && !spans.empty()) {
        // Only the rows that meet the damaged area.
        const long long position = m_vertical.getPosition();
        // For example, top 24, rows of 20, position 100, clip 24 to 124: first is 100 / 20 = 5,
        // last is 219 / 20 = 10, so rows 5 to 9 are painted.
        const long long first = (clip.top - top + position) / lineHeight;
        const long long last = std::min<long long>(rows, (clip.bottom - top + position + lineHeight - 1) / lineHeight);
        for (long long index = first; index < last; ++index)
            paintRow(cr, static_cast<int>(index), spans, clip);
        // end is the bottom of the last row on screen; the background is painted below it.
        end = top + static_cast<long long>(rows) * lineHeight - position;
    }
    if (end < clip.bottom)
        d.paintBackground(cr, Rect{0, static_cast<int>(std::max<long long>(end, top)), getWidth(), getHeight()}.intersect(clip));
    // The keyboard's row, once the keyboard has been used.
    if (m_window != nullptr && m_window->getFocus() == this && m_window->showsFocus() && lineHeight > 0) {
        // The focus mark is drawn over the row across the full width.
        if (const Record* focus = m_list.selection().getFocus()) {
            const int y = top + focus->getPosition() * lineHeight - m_vertical.getPosition();
            m_window->getWindowDrawer().paintFocus(cr, Rect::fromSize(0, y, getWidth(), lineHeight));
        }
    }
    cairo_restore(cr);
}

// ---- Window

void ListBox2::attachedToWindow()
{
    // The window id the icon cache's callback posts to; 0 when there is no window.
    m_postTo = m_window != nullptr ? m_window->getWindowId() : 0;
    inheritFonts();
    layOutHeader();
    updateScroll();
}

void ListBox2::detachingFromWindow()
{
    // The cache's worker posts to this window: it goes with it.
    m_icons.reset();
    // With 0 the callback posts nothing.
    m_postTo = 0;
}

void ListBox2::languageChanged()
{
    for (int column = 0; column < m_list.getColumnCount(); ++column) {
        listbox2::DataType* type = m_list.getColumn(column);
        // Each column with a localizer gets onEvent; widths, rows and captions are then refreshed.
        if (type->getLocalizer() != nullptr)
            type->onEvent(nullptr, 0);
    }
    updateScroll();
    redraw();
    m_header->redraw();
}

}  // namespace s::gui::win
