#include "platform/linux/HelperSource.h"

#include "platform/ChangeProcess.h"
#include "platform/ChangeRecords.h"
#include "platform/ErrorCodes.h"
#include "platform/EventPort.h"
#include "platform/linux/InotifySource.h"
#include "platform/linux/WatcherFrames.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace s::platform::linux_impl {

namespace frames = watcher_frames;

namespace {

// Room for two of the largest frames: a frame never waits for room behind a whole one.
constexpr std::size_t kChannelBufferSize = 2 * (frames::kHeaderSize + frames::kPayloadLimit);
constexpr std::uint32_t kWatchId = 1;
constexpr auto kStartTimeout = std::chrono::seconds(5);

constexpr const char* kNotAMember = "you may not run ostrel-watcher: watching whole disks, and seeing which program made "
                                   "each change, is for members of the group ostrel (sudo adduser $USER ostrel, then "
                                   "log out and in)";

std::string startFailureText(int error, const std::string& helperPath)
{
    if (error == ENOENT)
        return "ostrel-watcher is not installed (" + helperPath + ")";
    if (error == EACCES || error == EPERM)
        return kNotAMember;
    return "ostrel-watcher could not be started: " + std::string(std::strerror(error));
}

}  // namespace

int HelperSource::open(const std::string& helperPath, const std::string& directory,
                       std::unique_ptr<IChangeSource>& source, std::string& whyNot)
{
    std::unique_ptr<HelperProcess> process;
    if (const int error = HelperProcess::start(helperPath, process); error != 0) {
        whyNot = startFailureText(error, helperPath);
        return errorFromErrno(error);
    }
    std::unique_ptr<HelperSource> made(new (std::nothrow) HelperSource(std::move(process), directory));
    if (!made || !made->m_in)
        return kErrorOutOfMemory;
    if (const int error = made->handshake(whyNot); error != kErrorSuccess)
        return error;
    source = std::move(made);
    return kErrorSuccess;
}

HelperSource::HelperSource(std::unique_ptr<HelperProcess> process, std::string directory)
    : m_process(std::move(process)), m_directory(std::move(directory)), m_in(new (std::nothrow) char[kChannelBufferSize])
{
}

HelperSource::~HelperSource()
{
    if (m_port != nullptr && m_process)
        m_port->removeDescriptor(m_process->channel());
}

const char* HelperSource::backendName() const
{
    return m_fellBack ? "inotify" : kBackendName;
}

int HelperSource::handshake(std::string& whyNot)
{
    // The helper follows no symbolic link: it is asked for the folder the path leads to, as this
    // process (of the same user) finds it. The records name their paths relative to it.
    std::string request;
    frames::appendOpen(request);
    char resolved[PATH_MAX];
    frames::appendWatch(request, kWatchId, ::realpath(m_directory.c_str(), resolved) != nullptr ? resolved : m_directory);
    if (::send(m_process->channel(), request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
        whyNot = "ostrel-watcher ended at its start";
        return kErrorNotSupported;
    }
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    bool greeted = false;
    for (;;) {
        frames::Frame frame;
        std::size_t size = 0;
        const frames::Status status = frames::peekFrame(unread(), frame, size);
        if (status == frames::Status::Malformed) {
            whyNot = "ostrel-watcher sent a malformed message";
            return kErrorNotSupported;
        }
        if (status == frames::Status::Complete) {
            m_begin += size;
            if (!greeted) {
                frames::Hello hello;
                if (frame.type != frames::Type::Hello || !frames::readHello(frame.payload, hello)) {
                    whyNot = "ostrel-watcher sent a malformed message";
                    return kErrorNotSupported;
                }
                if (hello.version != frames::kProtocolVersion) {
                    whyNot = "ostrel-watcher is of another version than this program";
                    return kErrorNotSupported;
                }
                if (hello.state == frames::HelperState::NotForThisUser) {
                    whyNot = kNotAMember;
                    return kErrorAccessDenied;
                }
                if (hello.state != frames::HelperState::Capable) {
                    whyNot = "ostrel-watcher lacks its capabilities (the file system it is on may drop them; "
                             "reinstall the package, or as root: setcap cap_sys_admin,cap_dac_read_search=ep on it)";
                    return kErrorNotSupported;
                }
                greeted = true;
                continue;
            }
            std::uint32_t watch = 0;
            std::int32_t error = 0;
            if (frame.type != frames::Type::WatchStarted || !frames::readWatchStarted(frame.payload, watch, error) ||
                watch != kWatchId) {
                whyNot = "ostrel-watcher sent a malformed message";
                return kErrorNotSupported;
            }
            if (error == kErrorNotSupported)
                whyNot = "the file system cannot be watched whole";
            else if (error == kErrorAccessDenied)
                whyNot = "ostrel-watcher watches only folders this user can reach";
            else if (error != kErrorSuccess)
                whyNot = "ostrel-watcher could not watch it (system error " + std::to_string(error) + ")";
            return error;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd channel{m_process->channel(), POLLIN, 0};
        if (left.count() <= 0 || ::poll(&channel, 1, static_cast<int>(left.count())) == 0) {
            whyNot = "ostrel-watcher did not answer";
            return kErrorNotSupported;
        }
        const ReadResult read = readChannel();
        if (read == ReadResult::Ended || read == ReadResult::Failed) {
            whyNot = "ostrel-watcher ended at its start";
            return kErrorNotSupported;
        }
    }
}

int HelperSource::attach(EventPort& port, void* key)
{
    const int error = port.addDescriptor(m_process->channel(), key);
    if (error == kErrorSuccess) {
        m_port = &port;
        m_key = key;
    }
    return error;
}

std::string_view HelperSource::unread() const
{
    return {m_in.get() + m_begin, m_end - m_begin};
}

HelperSource::ReadResult HelperSource::readChannel()
{
    if (m_begin == m_end) {
        m_begin = m_end = 0;
    } else if (m_begin > 0 && m_pending.empty()) {
        // Pending records point into the buffer: it moves only when none are left.
        std::memmove(m_in.get(), m_in.get() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    const std::size_t room = kChannelBufferSize - m_end;
    if (room == 0)
        return ReadResult::Full;
    for (;;) {
        const ssize_t got = ::recv(m_process->channel(), m_in.get() + m_end, room, MSG_DONTWAIT);
        if (got > 0) {
            m_end += static_cast<std::size_t>(got);
            return static_cast<std::size_t>(got) == room ? ReadResult::Full : ReadResult::Data;
        }
        if (got == 0)
            return ReadResult::Ended;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? ReadResult::Nothing : ReadResult::Failed;
    }
}

bool HelperSource::copyPending(ChangeRecordWriter& writer)
{
    while (!m_pending.empty()) {
        ChangeRecordHeader header{};
        std::memcpy(&header, m_pending.data(), sizeof header);
        const std::string_view name = m_pending.substr(kChangeRecordHeaderSize, header.nameLength);
        const bool paired = header.action == kChangeRenamedNewName && writer.size() == 0;
        const bool repeat = m_fillNeedsProcess && !paired && header.action != kChangeProcess && !m_frameProcess.empty();
        const std::size_t needed =
            changeRecordSize(name.size()) + (repeat ? changeRecordSize(m_frameProcess.size()) : 0);
        if (needed > writer.room())
            return false;
        if (repeat)
            writer.put(kChangeProcess, {}, m_frameProcess);
        writer.put(header.action, {}, name, static_cast<EntryKind>(header.entryKind), header.flags);
        if (header.action == kChangeProcess)
            m_frameProcess.assign(name);
        if (!paired)
            m_fillNeedsProcess = false;
        // The chain was checked when the frame came: the offset stays inside it.
        m_pending = header.nextEntryOffset == 0 ? std::string_view() : m_pending.substr(header.nextEntryOffset);
    }
    return true;
}

bool HelperSource::takeFrame(std::string_view payload, int type)
{
    std::uint32_t watch = 0;
    switch (static_cast<frames::Type>(type)) {
    case frames::Type::Records: {
        std::size_t count = 0;
        m_frameProcess.clear();
        return frames::readRecords(payload, watch, m_pending, count) && watch == kWatchId;
    }
    case frames::Type::Notice: {
        ChangeNotice notice;
        if (!frames::readNotice(payload, watch, notice) || watch != kWatchId)
            return false;
        m_notices.push_back(std::move(notice));
        return true;
    }
    default:
        // Hello and the answer to the watch came before; the rest are the program's own.
        return false;
    }
}

FillResult HelperSource::fill(std::byte* buffer, std::size_t capacity)
{
    if (m_fellBack) {
        if (m_fallbackFailure != 0)
            return {0, false, m_fallbackFailure};
        // The notice of the change goes before what inotify says.
        if (!m_notices.empty())
            return {0, true, 0};
        return m_fallback->fill(buffer, capacity);
    }
    ChangeRecordWriter writer(buffer, capacity);
    m_fillNeedsProcess = true;
    FillResult result;
    bool read = false;
    bool full = false;
    for (;;) {
        if (!copyPending(writer)) {
            result.more = true;
            break;
        }
        // A notice ends the fill, so that the records before it are seen first.
        if (!m_notices.empty())
            break;
        frames::Frame frame;
        std::size_t size = 0;
        const frames::Status status = frames::peekFrame(unread(), frame, size);
        if (status == frames::Status::Complete) {
            m_begin += size;
            if (!takeFrame(frame.payload, static_cast<int>(frame.type))) {
                m_pending = {};
                fallBack("ostrel-watcher sent a malformed message");
                break;
            }
            continue;
        }
        if (status == frames::Status::Malformed) {
            fallBack("ostrel-watcher sent a malformed message");
            break;
        }
        // One read per fill keeps a fill short; a full read says that more is waiting.
        if (read)
            break;
        read = true;
        const ReadResult got = readChannel();
        if (got == ReadResult::Full)
            full = true;
        else if (got == ReadResult::Ended)
            fallBack("ostrel-watcher ended");
        else if (got == ReadResult::Failed)
            fallBack("the channel to ostrel-watcher failed: " + std::string(std::strerror(errno)));
        if (got != ReadResult::Data && got != ReadResult::Full)
            break;
    }
    result.bytes = writer.size();
    if (!m_fellBack) {
        frames::Frame frame;
        std::size_t size = 0;
        result.more = result.more || full || frames::peekFrame(unread(), frame, size) == frames::Status::Complete;
    } else {
        result.more = true;
    }
    return result;
}

void HelperSource::fallBack(const std::string& reason)
{
    if (m_port != nullptr)
        m_port->removeDescriptor(m_process->channel());
    m_process.reset();
    m_pending = {};
    m_begin = m_end = 0;
    m_fellBack = true;
    setBackendNote(reason + "; watching with inotify from now on");
    m_fallbackFailure = InotifySource::open(m_directory, m_fallback);
    if (m_fallbackFailure == kErrorSuccess && m_port != nullptr)
        m_fallbackFailure = m_fallback->attach(*m_port, m_key);
    ChangeNotice notice;
    notice.error = kErrorProcessAborted;
    m_notices.push_back(std::move(notice));
}

bool HelperSource::takeNotice(ChangeNotice& notice)
{
    if (!m_notices.empty()) {
        notice = std::move(m_notices.front());
        m_notices.pop_front();
        return true;
    }
    return m_fallback && m_fallbackFailure == 0 && m_fallback->takeNotice(notice);
}

void HelperSource::finish()
{
    if (m_fallback && m_fallbackFailure == 0)
        m_fallback->finish();
}

std::uint64_t HelperSource::discard()
{
    if (m_fellBack)
        return m_fallbackFailure == 0 ? m_fallback->discard() : 0;
    // What the helper sent and nobody will read: its records are counted.
    std::uint64_t count = 0;
    for (;;) {
        while (!m_pending.empty()) {
            ChangeRecordHeader header{};
            std::memcpy(&header, m_pending.data(), sizeof header);
            if (header.action != kChangeProcess)
                ++count;
            m_pending = header.nextEntryOffset == 0 ? std::string_view() : m_pending.substr(header.nextEntryOffset);
        }
        frames::Frame frame;
        std::size_t size = 0;
        const frames::Status status = frames::peekFrame(unread(), frame, size);
        if (status == frames::Status::Complete) {
            m_begin += size;
            std::uint32_t watch = 0;
            if (frame.type == frames::Type::Records && !frames::readRecords(frame.payload, watch, m_pending, size))
                return count;
            continue;
        }
        if (status == frames::Status::Malformed)
            return count;
        const ReadResult read = readChannel();
        if (read != ReadResult::Data && read != ReadResult::Full)
            return count;
    }
}

}  // namespace s::platform::linux_impl
