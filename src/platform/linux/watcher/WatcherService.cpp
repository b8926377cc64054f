#include "platform/linux/watcher/WatcherService.h"

#include "platform/ErrorCodes.h"
#include "platform/linux/Descriptors.h"
#include "platform/linux/WatcherFrames.h"
#include "platform/linux/watcher/WatchRequest.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace s::platform::linux_impl {

namespace frames = watcher_frames;
using Clock = OutgoingFrames::Clock;

namespace {

constexpr std::uint64_t kChannelKey = ~std::uint64_t{0};
// A read that found changes lets the kernel gather more for this long, as the program's own
// reader does: one frame and one wake-up of the program per batch instead of per event.
constexpr int kBatchDelayMs = 10;
// Fills of one watch per round, so that one busy watch cannot starve the channel.
constexpr int kFillsPerRound = 64;
// Requests are small; a program that sends more than this without waiting, or leaves this much of
// the answers unread, is not following the protocol.
constexpr std::size_t kRequestBytesLimit = 4 * (frames::kHeaderSize + 4 + frames::kPathLimit);

int millisecondsUntil(Clock::time_point deadline, Clock::time_point now)
{
    if (deadline <= now)
        return 0;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    return static_cast<int>(std::min<long long>(left, 60000));
}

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
    std::string hello;
    frames::appendHello(hello, {frames::kProtocolVersion, m_state});
    m_output.addFixed(std::move(hello), Clock::now());
    if (!flush())
        return 1;

    epoll_event events[16];
    std::vector<std::uint32_t> ready;
    for (;;) {
        const std::optional<Clock::time_point> deadline = m_output.stallDeadline();
        const int count =
            ::epoll_wait(m_epoll, events, 16, deadline ? millisecondsUntil(*deadline, Clock::now()) : -1);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        ready.clear();
        for (int i = 0; i < count; ++i) {
            if (events[i].data.u64 != kChannelKey) {
                ready.push_back(static_cast<std::uint32_t>(events[i].data.u64));
                continue;
            }
            if ((events[i].events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0 && !readRequests())
                return m_closedByProgram ? 0 : 1;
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
        m_output.checkStall(Clock::now());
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
    return m_output.fixedBytes() <= kRequestBytesLimit;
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

int WatcherService::openReader(std::string_view path, std::unique_ptr<FanotifyReader>& reader)
{
    int found = -1;
    // A folder not there yet is watched from the moment it appears: what the user may ask for
    // below a folder it can reach is what watching that folder would show.
    std::string missing;
    if (const int error = openWatchPath(path, found, &missing); error != kErrorSuccess)
        return error;
    // Found with the user's rights; read with the helper's (the user need not be able to list it).
    const int directory = ::openat(found, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int openErrno = errno;
    ::close(found);
    if (directory < 0)
        return errorFromErrno(openErrno);
    // A bounded kernel queue, as any user's own fanotify group has: if the helper cannot read
    // (the user may stop it), the kernel holds at most that much for it and reports the overflow.
    FanotifyReader::Options options;
    options.unlimitedQueue = false;
    return FanotifyReader::open(directory, options, reader, missing);
}

void WatcherService::startWatch(std::uint32_t id, std::string_view path)
{
    int error = m_state != frames::HelperState::Capable    ? kErrorAccessDenied
                : m_watches.size() >= frames::kWatchLimit ? kErrorTooManyOpenFiles
                                                          : kErrorSuccess;
    std::unique_ptr<FanotifyReader> reader;
    if (error == kErrorSuccess)
        error = openReader(path, reader);
    if (error == kErrorSuccess) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = id;
        if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, reader->descriptor(), &event) != 0)
            error = errorFromErrno(errno);
        else
            m_watches.push_back({id, std::move(reader)});
    }
    std::string answer;
    frames::appendWatchStarted(answer, id, error);
    m_output.addFixed(std::move(answer), Clock::now());
}

bool WatcherService::drain(Watch& watch)
{
    for (int fill = 0; fill < kFillsPerRound; ++fill) {
        const FillResult result = watch.reader->fill(m_records.get(), frames::kRecordBytesLimit);
        const Clock::time_point now = Clock::now();
        if (result.bytes > 0) {
            std::string frame = m_output.take(frames::kHeaderSize + 4 + result.bytes);
            frames::appendRecords(frame, watch.id,
                                  std::string_view(reinterpret_cast<const char*>(m_records.get()), result.bytes));
            m_output.addDroppable(std::move(frame), watch.id, now);
        }
        ChangeNotice notice;
        while (watch.reader->takeNotice(notice)) {
            std::string frame;
            frames::appendNotice(frame, watch.id, notice);
            m_output.addDroppable(std::move(frame), watch.id, now);
        }
        if (result.failure != 0)
            return false;
        if (!result.more)
            break;
        if (m_output.bytes() >= frames::kRecordBytesLimit && !flush())
            return false;
    }
    return true;
}

bool WatcherService::flush()
{
    const OutgoingFrames::Sent sent = m_output.send(m_channel, Clock::now());
    if (sent == OutgoingFrames::Sent::Failed)
        return false;
    // Told when the channel takes more only while something waits for it.
    const bool waiting = sent == OutgoingFrames::Sent::Waiting;
    if (waiting != m_waitingForRoom) {
        epoll_event channelEvent{};
        channelEvent.events = EPOLLIN | EPOLLRDHUP | (waiting ? EPOLLOUT : 0U);
        channelEvent.data.u64 = kChannelKey;
        if (::epoll_ctl(m_epoll, EPOLL_CTL_MOD, m_channel, &channelEvent) != 0)
            return false;
        m_waitingForRoom = waiting;
    }
    return true;
}

}  // namespace s::platform::linux_impl
