#pragma once

#include "platform/linux/FanotifyReader.h"
#include "platform/linux/WatcherFrames.h"
#include "platform/linux/watcher/OutgoingFrames.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace s::platform::linux_impl {

// The helper's side of one connection: answers the program's Open and Watch requests on the
// channel and streams the records and notices of each watch, read with FanotifyReader, in frames
// (WatcherFrames.h). It never waits for the program: what the channel does not take at once waits
// in OutgoingFrames, within its bound. Serves until the channel closes, a frame breaks the
// protocol, a write fails or a watch's reader fails; the program then watches another way.
class WatcherService {
public:
    // channel: the connected socket; state: what the helper can do for this user (said in the
    // Hello, so that the program need not wait for a refused watch; unless Capable, every watch is
    // refused).
    WatcherService(int channel, watcher_frames::HelperState state);
    ~WatcherService();
    WatcherService(const WatcherService&) = delete;
    WatcherService& operator=(const WatcherService&) = delete;

    // Returns the exit status: 0 when the program closed the channel, 1 otherwise.
    int run();

private:
    struct Watch {
        std::uint32_t id;
        std::unique_ptr<FanotifyReader> reader;
    };

    // Reads what the channel holds and answers the whole requests in it; false when the
    // connection is to end.
    bool readRequests();
    bool handleRequest(const watcher_frames::Frame& frame);
    void startWatch(std::uint32_t id, std::string_view path);
    int openReader(std::string_view path, std::unique_ptr<FanotifyReader>& reader);
    // Fills from the watch until it has nothing more ready; false when its reader failed.
    bool drain(Watch& watch);
    // Sends what the channel takes now, and asks to hear when it takes more; false when it failed.
    bool flush();

    int m_channel;
    watcher_frames::HelperState m_state;
    int m_epoll = -1;
    bool m_opened = false;
    bool m_closedByProgram = false;
    bool m_waitingForRoom = false;
    std::vector<Watch> m_watches;
    std::string m_in;
    OutgoingFrames m_output;
    std::unique_ptr<std::byte[]> m_records;
};

}  // namespace s::platform::linux_impl
