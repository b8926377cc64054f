#include "platform/linux/watcher/WatcherService.h"

#include "platform/ErrorCodes.h"
#include "platform/linux/Descriptors.h"
#include "platform/linux/WatcherFrames.h"
#include "platform/linux/watcher/WatchRequest.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace s::platform::linux_impl {

namespace frames = watcher_frames;

namespace {

constexpr std::uint64_t kChannelKey = ~std::uint64_t{0};
// A read that found changes lets the kernel gather more for this long, as the program's own
// reader does: one frame and one wake-up of the program per batch instead of per event.
constexpr int kBatchDelayMs = 10;
// Fills of one watch per round, so that one busy watch cannot starve the channel.
constexpr int kFillsPerRound = 64;
// Requests are small; a program that sends more than this without waiting is not following the
// protocol.
constexpr std::size_t kRequestBytesLimit = 4 * (frames::kHeaderSize + 4 + frames::kPathLimit);

}  // namespace

WatcherService::WatcherService(int channel, watcher_frames::HelperState state)
    : m_channel(channel), m_state(state), m_records(new std::byte[frames::kRecordBytesLimit])
{
}

WatcherService::~WatcherService()
{
    m_watches.clear();
    closeQuietly(m_epoll);
}

int WatcherService::run()
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (m_epoll < 0)
        return 1;
    epoll_event channelEvent{};
    channelEvent.events = EPOLLIN | EPOLLRDHUP;
    channelEvent.data.u64 = kChannelKey;
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_channel, &channelEvent) != 0)
        return 1;
    frames::appendHello(m_out, {frames::kProtocolVersion, m_state});
    if (!flush())
        return 1;

    epoll_event events[16];
    std::vector<std::uint32_t> ready;
    for (;;) {
        const int count = ::epoll_wait(m_epoll, events, 16, -1);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        ready.clear();
        for (int i = 0; i < count; ++i) {
            if (events[i].data.u64 == kChannelKey) {
                if (!readRequests())
                    return m_closedByProgram ? 0 : 1;
            } else {
                ready.push_back(static_cast<std::uint32_t>(events[i].data.u64));
            }
        }
        bool found = false;
        for (const std::uint32_t id : ready) {
            const auto watch = std::find_if(m_watches.begin(), m_watches.end(), [id](const Watch& w) { return w.id == id; });
            if (watch == m_watches.end())
                continue;
            if (!drain(*watch))
                return 1;
            found = true;
        }
        if (!flush())
            return 1;
        if (found) {
            // The batch pause; a closed channel ends it early.
            pollfd channel{m_channel, POLLRDHUP, 0};
            ::poll(&channel, 1, kBatchDelayMs);
        }
    }
}

bool WatcherService::readRequests()
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::recv(m_channel, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got == 0) {
            m_closedByProgram = true;
            return false;
        }
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            return false;
        }
        if (m_in.size() + static_cast<std::size_t>(got) > kRequestBytesLimit)
            return false;
        m_in.append(buffer, static_cast<std::size_t>(got));
    }
    std::size_t used = 0;
    for (;;) {
        frames::Frame frame;
        std::size_t size = 0;
        const frames::Status status = frames::peekFrame(std::string_view(m_in).substr(used), frame, size);
        if (status == frames::Status::Malformed)
            return false;
        if (status == frames::Status::Incomplete)
            break;
        if (!handleRequest(frame))
            return false;
        used += size;
    }
    m_in.erase(0, used);
    return flush();
}

bool WatcherService::handleRequest(const watcher_frames::Frame& frame)
{
    switch (frame.type) {
    case frames::Type::Open: {
        // One connection, opened once.
        std::uint32_t version = 0;
        if (m_opened || !frames::readOpen(frame.payload, version) || version != frames::kProtocolVersion)
            return false;
        m_opened = true;
        return true;
    }
    case frames::Type::Watch: {
        std::uint32_t id = 0;
        std::string_view path;
        if (!m_opened || !frames::readWatch(frame.payload, id, path) || id == static_cast<std::uint32_t>(kChannelKey))
            return false;
        if (std::any_of(m_watches.begin(), m_watches.end(), [id](const Watch& w) { return w.id == id; }))
            return false;
        startWatch(id, path);
        return true;
    }
    default:
        // Only the helper sends the other types.
        return false;
    }
}

void WatcherService::startWatch(std::uint32_t id, std::string_view path)
{
    int error = m_state != frames::HelperState::Capable    ? kErrorAccessDenied
                : m_watches.size() >= frames::kWatchLimit ? kErrorTooManyOpenFiles
                                                          : checkWatchPath(path);
    std::unique_ptr<FanotifyReader> reader;
    if (error == kErrorSuccess)
        error = FanotifyReader::open(std::string(path), {}, reader);
    if (error == kErrorSuccess) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = id;
        if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, reader->descriptor(), &event) != 0)
            error = errorFromErrno(errno);
        else
            m_watches.push_back({id, std::move(reader)});
    }
    frames::appendWatchStarted(m_out, id, error);
}

bool WatcherService::drain(Watch& watch)
{
    for (int fill = 0; fill < kFillsPerRound; ++fill) {
        const FillResult result = watch.reader->fill(m_records.get(), frames::kRecordBytesLimit);
        if (result.bytes > 0)
            frames::appendRecords(m_out, watch.id,
                                  std::string_view(reinterpret_cast<const char*>(m_records.get()), result.bytes));
        ChangeNotice notice;
        while (watch.reader->takeNotice(notice))
            frames::appendNotice(m_out, watch.id, notice);
        if (result.failure != 0)
            return false;
        if (!result.more)
            break;
        if (m_out.size() >= frames::kRecordBytesLimit && !flush())
            return false;
    }
    return true;
}

bool WatcherService::flush()
{
    std::size_t sent = 0;
    while (sent < m_out.size()) {
        const ssize_t wrote = ::send(m_channel, m_out.data() + sent, m_out.size() - sent, MSG_NOSIGNAL);
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        sent += static_cast<std::size_t>(wrote);
    }
    m_out.clear();
    return true;
}

}  // namespace s::platform::linux_impl
