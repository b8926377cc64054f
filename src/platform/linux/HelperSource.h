#pragma once

#include "platform/ChangeRecords.h"
#include "platform/ChangeSource.h"
#include "platform/linux/HelperProcess.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace s::platform::linux_impl {

// A watch served by the watcher helper (ostrel-watcher): the helper reads fanotify with the
// capabilities this process lacks and streams change records and notices over a socket pair.
// The frames are checked before anything in them is used. When the helper ends, breaks the
// protocol or the channel fails, the source goes on with recursive inotify for its directory and
// says so with a kErrorProcessAborted notice; what the helper sent before is delivered first.
class HelperSource final : public IChangeSource {
public:
    static constexpr const char* kBackendName = "ostrel-watcher";

    // Starts the helper at helperPath and has it watch directory. On failure returns the error
    // and puts into whyNot, for the user, why the helper cannot serve the watch.
    static int open(const std::string& helperPath, const std::string& directory,
                    std::unique_ptr<IChangeSource>& source, WatchNote& whyNot);
    ~HelperSource() override;

    const char* backendName() const override;
    int attach(EventPort& port, void* key) override;
    FillResult fill(std::byte* buffer, std::size_t capacity) override;
    bool takeNotice(ChangeNotice& notice) override;
    void finish() override;
    std::uint64_t discard() override;

private:
    // What one read of the channel brought.
    enum class ReadResult { Data, Nothing, Full, Ended, Failed };

    HelperSource(std::unique_ptr<HelperProcess> process, std::string directory);

    // Waits (up to the start time-out) for the helper's Hello and its answer to the watch.
    int handshake(WatchNote& whyNot);
    ReadResult readChannel();
    // Copies the records of the frame being taken while they fit; false when the buffer is full.
    // A fill that starts inside a frame gets the frame's process record again before its first
    // record (a new name that pairs with the last fill's old name aside), so that each buffer
    // names its processes.
    bool copyPending(ChangeRecordWriter& writer);
    // Takes the frame at the front of what was read; false when it breaks the protocol.
    bool takeFrame(std::string_view payload, int type);
    std::string_view unread() const;
    // The helper can serve no more: inotify goes on from here.
    void fallBack(WatchNote reason);

    std::unique_ptr<HelperProcess> m_process;
    std::string m_directory;
    EventPort* m_port = nullptr;
    void* m_key = nullptr;

    std::unique_ptr<char[]> m_in;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    // Records of the frame being taken that are not copied yet.
    std::string_view m_pending;
    // The payload of the last process record of the frame being taken (empty: none yet), and
    // whether the fill being made has not had one yet.
    std::string m_frameProcess;
    bool m_fillNeedsProcess = false;
    std::deque<ChangeNotice> m_notices;

    bool m_fellBack = false;
    std::unique_ptr<IChangeSource> m_fallback;
    int m_fallbackFailure = 0;
};

}  // namespace s::platform::linux_impl
