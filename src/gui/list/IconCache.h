#pragma once

#include "foundation/ITask.h"
#include "image/Image.h"
#include "platform/Icons.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace s::thread::win {
class Thread;
}

namespace s::gui::listbox2 {

class SubRecord;

// What to paint in a cell's icon square.
enum class IconState {
    // Not known yet: paint the fallback; the list is told when it arrives.
    Loading,
    Ready,
    // The theme has no icon for it: paint the fallback.
    Fallback,
    // No icon (none asked for, or the file could not be read): leave the square empty.
    Empty,
};

struct IconLookup {
    IconState state = IconState::Empty;
    // Set when Ready.
    std::shared_ptr<const image::Image> image;
};

// The list's icons, loaded once per file type (or per reference text) on a worker of its own,
// so that painting never waits for a file. A cell that shows icons by type names a file; its
// type is guessed from the name on the worker, and icons are kept per type. Any other reference
// is an absolute path of a PNG file or the name of a theme icon ("folder"). The cache has its
// own lock; find is called on the list's thread.
class IconCache final : private thread::ITask {
public:
    static constexpr int kIconSize = 16;
    // Told on the worker after icons arrived (a batch at a time). It must not wait for the
    // list's thread: post a repaint.
    using Arrived = std::function<void()>;

    IconCache(std::unique_ptr<platform::IIconSource> source, Arrived arrived);
    // Waits for the worker to finish the request it is on.
    ~IconCache();
    IconCache(const IconCache&) = delete;
    IconCache& operator=(const IconCache&) = delete;

    // The cell's icon as far as known now; asks for it when it is not. Remembers in the cell
    // where its icon is, so each cell looks it up by text once.
    IconLookup find(SubRecord& cell);
    // Every icon is loaded again from the named theme (the old ones stay until then).
    void setThemeName(std::string themeName);

    // The built-in 16 x 16 icon for files whose type has no icon.
    static std::shared_ptr<const image::Image> fallbackIcon();

private:
    struct Slot {
        std::vector<std::string> names;
        std::string path;
        IconState state = IconState::Loading;
        std::shared_ptr<const image::Image> image;
    };
    struct Request {
        enum class Kind { ResolveFileName, LoadSlot, SetTheme } kind = Kind::LoadSlot;
        std::string text;
        int slot = -1;
    };

    void run() override;
    // Under the lock: the slot for the key, made (and queued for loading) when new.
    int slotFor(const std::string& key, std::vector<std::string> names, std::string path);
    void loadSlot(int slot);
    void resolveFileName(const std::string& fileName);
    void queue(Request request);

    std::unique_ptr<platform::IIconSource> m_source;
    Arrived m_arrived;
    thread::win::Thread* m_worker = nullptr;

    std::mutex m_lock;
    std::vector<Slot> m_slots;
    std::unordered_map<std::string, int> m_slotByKey;
    // File names whose type is known; cleared when it grows large (cells keep their slots).
    std::unordered_map<std::string, int> m_slotByFileName;
    std::unordered_set<std::string> m_pendingFileNames;
    std::deque<Request> m_requests;
    bool m_workerBusy = false;
    bool m_stopping = false;
};

}  // namespace s::gui::listbox2
