/*
 * Keeps the list's icons in slots keyed by file type, path or theme name, each loaded once off the
 * painting thread. find, on the list's thread, turns a cell's reference into a slot under the lock
 * and queues work. run, on the pooled worker, takes one request at a time and handles it outside
 * the lock; resolving a file name makes its type slot, which queues that slot's load. m_workerBusy
 * keeps one run in flight: the worker is woken only while it is idle.
 */
#include "gui/list/IconCache.h"

#include "foundation/ClassPool.h"
#include "foundation/Thread.h"
#include "gui/list/SubRecord.h"

#include <utility>

namespace s::gui::listbox2 {

namespace {

// How many file names keep their type before the table starts again.
constexpr std::size_t kMaxKnownFileNames = 8192;
// A long queue tells the list about arrivals every so many requests, not only at its end.
constexpr int kArrivalBatch = 64;

// A sheet of paper with a folded corner, grey on white.
std::shared_ptr<const image::Image> drawFallbackIcon()
{
    auto icon = std::make_shared<image::Image>();
    const int size = IconCache::kIconSize;
    icon->allocate(size, size);
    constexpr std::uint32_t kPaper = 0xFFFFFFFF;
    constexpr std::uint32_t kEdge = 0xFF7A7A7A;
    constexpr int left = 3, right = 12, top = 1, bottom = 14, fold = 4;
    std::uint32_t* pixels = icon->getPixels();
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            // For example, at y = 1 the diagonal starts at x = 8 and x = 9..12 are skipped; at y =
            // 5 it reaches x = 12, so the corner from (8,1) to (12,5) is folded away.
            const int intoFold = x - (right - fold) - (y - top);  // > 0 above the fold's diagonal
            if (intoFold > 0)
                continue;
            const bool edge = x == left || x == right || y == top || y == bottom || intoFold == 0 ||
                              (x == right - fold && y <= top + fold) || (y == top + fold && x >= right - fold);
            pixels[y * size + x] = edge ? kEdge : kPaper;
        }
    }
    return icon;
}

std::shared_ptr<const image::Image> toImage(const platform::IconPixels& pixels)
{
    auto image = std::make_shared<image::Image>();
    // A pixel count that does not match width times height gives null, which loadSlot shows as
    // Empty.
    if (!image->allocate(pixels.width, pixels.height) ||
        pixels.pixels.size() != static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height))
        return nullptr;
    std::copy(pixels.pixels.begin(), pixels.pixels.end(), image->getPixels());
    return image;
}

}  // namespace

IconCache::IconCache(std::unique_ptr<platform::IIconSource> source, Arrived arrived)
    : m_source(std::move(source)), m_arrived(std::move(arrived)), m_worker(thread::take<thread::win::Thread>())
{
}

IconCache::~IconCache()
{
    {
        // Clearing the queue under the lock makes run stop after its current request, without
        // calling arrived, before the worker goes back to its pool.
        std::lock_guard lock(m_lock);
        m_stopping = true;
        m_requests.clear();
    }
    m_worker->waitIdle();
    thread::giveBack(m_worker);
}

std::shared_ptr<const image::Image> IconCache::fallbackIcon()
{
    // Drawn once, on first use; every caller shares the same image.
    static const std::shared_ptr<const image::Image> icon = drawFallbackIcon();
    return icon;
}

void IconCache::queue(Request request)
{
    m_requests.push_back(std::move(request));
}

int IconCache::slotFor(const std::string& key, std::vector<std::string> names, std::string path)
{
    const auto known = m_slotByKey.find(key);
    if (known != m_slotByKey.end())
        return known->second;
    const int slot = static_cast<int>(m_slots.size());
    Slot& made = m_slots.emplace_back();
    made.names = std::move(names);
    made.path = std::move(path);
    m_slotByKey.emplace(key, slot);
    // A new slot is queued at once; its state stays Loading until loadSlot fills it.
    queue({Request::Kind::LoadSlot, {}, slot});
    return slot;
}

IconLookup IconCache::find(SubRecord& cell)
{
    const std::string_view iconRef = cell.getIconRef();
    if (iconRef.empty())
        return {};
    bool wake = false;
    IconLookup lookup{IconState::Loading, nullptr};
    {
        std::lock_guard lock(m_lock);
        int slot = cell.getIconSlot();
        // A by-type name whose type is still being resolved gets no slot: the cell keeps
        // kIconUnresolved and looks again on its next find, and the pending set stops a second
        // request for the same name.
        if (slot == SubRecord::kIconUnresolved) {
            const std::string reference(iconRef);
            if (cell.isIconByType()) {
                const auto known = m_slotByFileName.find(reference);
                if (known != m_slotByFileName.end()) {
                    slot = known->second;
                } else if (m_pendingFileNames.insert(reference).second) {
                    queue({Request::Kind::ResolveFileName, reference, -1});
                }
            } else if (reference.front() == '/') {
                slot = slotFor("file:" + reference, {}, reference);
            } else {
                slot = slotFor("name:" + reference, {reference}, {});
            }
            cell.setIconSlot(slot);
        }
        if (slot >= 0 && static_cast<std::size_t>(slot) < m_slots.size()) {
            lookup.state = m_slots[static_cast<std::size_t>(slot)].state;
            lookup.image = m_slots[static_cast<std::size_t>(slot)].image;
        }
        // A worker that is already running picks up the new requests in its own loop.
        if (!m_requests.empty() && !m_workerBusy && !m_stopping) {
            m_workerBusy = true;
            wake = true;
        }
    }
    if (wake)
        m_worker->runOnce(this);
    return lookup;
}

void IconCache::setThemeName(std::string themeName)
{
    bool wake = false;
    {
        std::lock_guard lock(m_lock);
        // The theme request goes first so that the reloads after it use the new theme.
        queue({Request::Kind::SetTheme, std::move(themeName), -1});
        for (std::size_t slot = 0; slot < m_slots.size(); ++slot)
            queue({Request::Kind::LoadSlot, {}, static_cast<int>(slot)});
        if (!m_workerBusy && !m_stopping) {
            m_workerBusy = true;
            wake = true;
        }
    }
    if (wake)
        m_worker->runOnce(this);
}

void IconCache::resolveFileName(const std::string& fileName)
{
    const platform::FileType type = m_source->fileTypeOf(fileName);
    std::lock_guard lock(m_lock);
    // Without a type or icon names there is nothing to look for: the slot of the empty key
    // loads nothing and shows the fallback.
    const int slot = slotFor("type:" + type.type, type.iconNames, {});
    // Cells keep their slot numbers, so clearing only costs a fresh resolve for names that no cell
    // has looked up yet.
    if (m_slotByFileName.size() >= kMaxKnownFileNames)
        m_slotByFileName.clear();
    m_slotByFileName.emplace(fileName, slot);
    m_pendingFileNames.erase(fileName);
}

void IconCache::loadSlot(int slot)
{
    // Copied under the lock because slotFor may grow m_slots on the list's thread and move the
    // slot; the load itself runs unlocked.
    std::vector<std::string> names;
    std::string path;
    {
        std::lock_guard lock(m_lock);
        const Slot& s = m_slots[static_cast<std::size_t>(slot)];
        names = s.names;
        path = s.path;
    }
    platform::IconResult result;
    if (!path.empty())
        result = m_source->loadIconFile(path, kIconSize);
    else if (!names.empty())
        result = m_source->loadIcon(names, kIconSize);
    std::shared_ptr<const image::Image> image;
    // Pixels that fail to convert, an Unreadable result, or any failure for a path slot leave the
    // square Empty; other outcomes show the fallback.
    IconState state = IconState::Fallback;
    if (result.status == platform::IconStatus::Loaded) {
        image = toImage(result.icon);
        state = image != nullptr ? IconState::Ready : IconState::Empty;
    } else if (result.status == platform::IconStatus::Unreadable || !path.empty()) {
        // A file that was found but is no picture, or a picture file that is not there.
        state = IconState::Empty;
    }
    std::lock_guard lock(m_lock);
    Slot& s = m_slots[static_cast<std::size_t>(slot)];
    s.state = state;
    s.image = std::move(image);
}

void IconCache::run()
{
    int done = 0;
    bool stopping = false;
    for (;;) {
        Request request;
        {
            std::lock_guard lock(m_lock);
            stopping = m_stopping;
            // The flag is cleared in the same locked step that finds the queue empty, so a request
            // queued afterwards wakes a new run.
            if (m_requests.empty() || stopping) {
                m_workerBusy = false;
                break;
            }
            request = std::move(m_requests.front());
            m_requests.pop_front();
        }
        switch (request.kind) {
        case Request::Kind::ResolveFileName:
            resolveFileName(request.text);
            break;
        case Request::Kind::LoadSlot:
            loadSlot(request.slot);
            break;
        case Request::Kind::SetTheme:
            m_source->setThemeName(std::move(request.text));
            break;
        }
        // For example, 130 requests call arrived after the 64th and the 128th and once more at the
        // end; a stop skips that final call.
        if (++done % kArrivalBatch == 0 && m_arrived)
            m_arrived();
    }
    if (!stopping && done % kArrivalBatch != 0 && m_arrived)
        m_arrived();
}

}  // namespace s::gui::listbox2
