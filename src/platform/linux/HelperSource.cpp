/*
 * Reads change records from the helper over its socket channel into caller buffers, and switches
 * to an inotify source when the helper stream breaks. open starts the helper and runs handshake,
 * which sends an open and a watch request and waits up to five seconds for a Hello and the watch's
 * answer. Afterwards fill peeks frames out of m_in, turns Records frames into m_pending, a view
 * into that buffer, and Notice frames into queued notices, while copyPending moves the records
 * into the writer. A malformed frame, end of stream or read failure calls fallBack, which drops
 * the helper, queues a kErrorProcessAborted notice and hands fill, takeNotice, finish and discard
 * to the inotify source.
 */
#include "platform/linux/HelperSource.h"

#include "platform/ChangeProcess.h"
#include "platform/ChangeRecords.h"
#include "platform/ErrorCodes.h"
#include "platform/EventPort.h"
#include "platform/linux/InotifySource.h"
#include "platform/linux/NearestAncestor.h"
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
// The one watch id this source asks for; frames for any other id are treated as malformed.
constexpr std::uint32_t kWatchId = 1;
// Covers the whole handshake, counted from just after the request is sent.
constexpr auto kStartTimeout = std::chrono::seconds(5);

using Reason = WatchNote::Reason;

WatchNote noteOf(Reason reason, std::string detail = {})
{
    return WatchNote{reason, std::move(detail), false};
}

// Maps a spawn errno to a note: ENOENT carries the helper path, EACCES or EPERM give NotAMember,
// and any other code carries its strerror text.
WatchNote startFailureNote(int error, const std::string& helperPath)
{
    if (error == ENOENT)
        return noteOf(Reason::HelperMissing, helperPath);
    if (error == EACCES || error == EPERM)
        return noteOf(Reason::NotAMember);
    return noteOf(Reason::HelperNotStarted, std::strerror(error));
}

// The path with its links resolved; for a folder not there yet, its nearest existing ancestor's.
std::string resolvedPath(const std::string& path)
{
    // realpath only resolves a path that exists; for one that does not, the missing tail is kept
    // as written on the resolved ancestor, so ancestor /link resolving to /data with missing part
    // new gives /data/new.
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr)
        return resolved;
    std::string ancestor;
    std::string missing;
    // With no ancestor found, or one that cannot be resolved, the path is used unchanged.
    if (!splitAtNearestAncestor(path, ancestor, missing) || ::realpath(ancestor.c_str(), resolved) == nullptr)
        return path;
    std::string result = resolved;
    // Keeps an ancestor that resolves to / from giving a doubled slash.
    if (result.back() != '/')
        result.push_back('/');
    return result + missing;
}

}  // namespace

int HelperSource::open(const std::string& helperPath, const std::string& directory,
                       std::unique_ptr<IChangeSource>& source, WatchNote& whyNot)
{
    std::unique_ptr<HelperProcess> process;
    if (const int error = HelperProcess::start(helperPath, process); error != 0) {
        whyNot = startFailureNote(error, helperPath);
        return errorFromErrno(error);
    }
    // Both allocations are nothrow: a missing source or buffer gives kErrorOutOfMemory, and the
    // helper process is destroyed on return, which ends it.
    std::unique_ptr<HelperSource> made(new (std::nothrow) HelperSource(std::move(process), directory));
    if (!made || !made->m_in)
        return kErrorOutOfMemory;
    if (const int error = made->handshake(whyNot); error != kErrorSuccess) {
        // The fix names the file.
        if (whyNot.reason == Reason::HelperIncapable)
            whyNot.detail = helperPath;
        return error;
    }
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
    // After fallBack the backend reports itself as inotify.
    return m_fellBack ? "inotify" : kBackendName;
}

int HelperSource::handshake(WatchNote& whyNot)
{
    // The helper follows no symbolic link: it is asked for the folder the path leads to, as this
    // process (of the same user) finds it. The records name their paths relative to it.
    std::string request;
    // Both requests go in one send; a short or failed send is treated like a helper that ended.
    frames::appendOpen(request);
    frames::appendWatch(request, kWatchId, resolvedPath(m_directory));
    if (::send(m_process->channel(), request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
        whyNot = noteOf(Reason::HelperEndedAtStart);
        return kErrorNotSupported;
    }
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    bool greeted = false;
    for (;;) {
        frames::Frame frame;
        std::size_t size = 0;
        // Whatever is already buffered is parsed before polling, so a Hello and the answer
        // arriving in one read are both handled.
        const frames::Status status = frames::peekFrame(unread(), frame, size);
        if (status == frames::Status::Malformed) {
            whyNot = noteOf(Reason::HelperMalformed);
            return kErrorNotSupported;
        }
        if (status == frames::Status::Complete) {
            // The frame is consumed before its checks, since every failure below ends the
            // handshake.
            m_begin += size;
            if (!greeted) {
                frames::Hello hello;
                if (frame.type != frames::Type::Hello || !frames::readHello(frame.payload, hello)) {
                    whyNot = noteOf(Reason::HelperMalformed);
                    return kErrorNotSupported;
                }
                if (hello.version != frames::kProtocolVersion) {
                    whyNot = noteOf(Reason::HelperOtherVersion);
                    return kErrorNotSupported;
                }
                if (hello.state == frames::HelperState::NotForThisUser) {
                    whyNot = noteOf(Reason::NotAMember);
                    return kErrorAccessDenied;
                }
                if (hello.state != frames::HelperState::Capable) {
                    whyNot = noteOf(Reason::HelperIncapable);
                    return kErrorNotSupported;
                }
                greeted = true;
                // After the Hello, the next whole frame must be the answer to the watch.
                continue;
            }
            std::uint32_t watch = 0;
            std::int32_t error = 0;
            if (frame.type != frames::Type::WatchStarted || !frames::readWatchStarted(frame.payload, watch, error) ||
                watch != kWatchId) {
                whyNot = noteOf(Reason::HelperMalformed);
                return kErrorNotSupported;
            }
            // The helper's code is returned as is; success leaves whyNot untouched.
            if (error == kErrorNotSupported)
                whyNot = noteOf(Reason::NotWhole);
            else if (error == kErrorAccessDenied)
                whyNot = noteOf(Reason::HelperOnlyReachable);
            else if (error != kErrorSuccess)
                whyNot = noteOf(Reason::HelperCannotWatch, std::to_string(error));
            return error;
        }
        // Time left is recomputed each round, so the five seconds cover every read: 3 s already
        // spent leaves a 2 s poll.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd channel{m_process->channel(), POLLIN, 0};
        // A poll error other than a timeout falls through to readChannel, whose result decides.
        if (left.count() <= 0 || ::poll(&channel, 1, static_cast<int>(left.count())) == 0) {
            whyNot = noteOf(Reason::HelperNoAnswer);
            return kErrorNotSupported;
        }
        const ReadResult read = readChannel();
        if (read == ReadResult::Ended || read == ReadResult::Failed) {
            whyNot = noteOf(Reason::HelperEndedAtStart);
            return kErrorNotSupported;
        }
    }
}

int HelperSource::attach(EventPort& port, void* key)
{
    // The port and key are kept only on success; fallBack uses them to attach the inotify source
    // under the same key.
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
    // An emptied buffer rewinds at no cost; otherwise the unread bytes move to the front.
    if (m_begin == m_end) {
        m_begin = m_end = 0;
    } else if (m_begin > 0 && m_pending.empty()) {
        // Pending records point into the buffer: it moves only when none are left.
        std::memmove(m_in.get(), m_in.get() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    // Full when no room is left, or when one recv filled all of it, which means more may be
    // waiting.
    const std::size_t room = kChannelBufferSize - m_end;
    if (room == 0)
        return ReadResult::Full;
    for (;;) {
        // MSG_DONTWAIT keeps the read from blocking whatever the descriptor's mode; EINTR retries,
        // and EAGAIN or EWOULDBLOCK mean nothing to read.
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
        // memcpy, because records inside the buffer need not be aligned for ChangeRecordHeader.
        std::memcpy(&header, m_pending.data(), sizeof header);
        const std::string_view name = m_pending.substr(kChangeRecordHeaderSize, header.nameLength);
        // A new-name record first in a buffer pairs with the old name the caller already has, so
        // no process record goes between the two and the need for one stays.
        const bool paired = header.action == kChangeRenamedNewName && writer.size() == 0;
        // Each buffer must begin with its frame's process record: when the first record to write
        // is not one, the frame's latest process name is repeated before it.
        const bool repeat = m_fillNeedsProcess && !paired && header.action != kChangeProcess && !m_frameProcess.empty();
        const std::size_t needed =
            changeRecordSize(name.size()) + (repeat ? changeRecordSize(m_frameProcess.size()) : 0);
        // Both records must fit together; otherwise the record stays pending and fill reports
        // more.
        if (needed > writer.room())
            return false;
        if (repeat)
            writer.put(kChangeProcess, {}, m_frameProcess);
        writer.put(header.action, {}, name, static_cast<EntryKind>(header.entryKind), header.flags);
        // Remembered so a later fill can repeat it at the start of its buffer.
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
        // A new Records frame starts with no known process; m_pending then views into m_in, which
        // readChannel leaves in place until it is copied.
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
    // After fallback, a failed inotify start is the error of every fill, and queued notices are
    // taken before any inotify records.
    if (m_fellBack) {
        if (m_fallbackFailure != 0)
            return {0, false, m_fallbackFailure};
        // The notice of the change goes before what inotify says.
        if (!m_notices.empty())
            return {0, true, 0};
        return m_fallback->fill(buffer, capacity);
    }
    ChangeRecordWriter writer(buffer, capacity);
    // Set for each fill so the first record of every buffer is led by a process record.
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
                fallBack(noteOf(Reason::HelperMalformed));
                break;
            }
            continue;
        }
        if (status == frames::Status::Malformed) {
            fallBack(noteOf(Reason::HelperMalformed));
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
            fallBack(noteOf(Reason::HelperEnded));
        else if (got == ReadResult::Failed)
            fallBack(noteOf(Reason::HelperChannelFailed, std::strerror(errno)));
        // Nothing, Ended or Failed end the loop; after Data or Full the new bytes are parsed.
        if (got != ReadResult::Data && got != ReadResult::Full)
            break;
    }
    result.bytes = writer.size();
    if (!m_fellBack) {
        frames::Frame frame;
        std::size_t size = 0;
        // More when records were left over, the read filled the buffer, or a whole frame still
        // waits.
        result.more = result.more || full || frames::peekFrame(unread(), frame, size) == frames::Status::Complete;
    } else {
        // After fallback more stays true, so the caller comes back for the queued notice and the
        // inotify records.
        result.more = true;
    }
    return result;
}

void HelperSource::fallBack(WatchNote reason)
{
    // The channel leaves the port before the process is reset, since destroying the process closes
    // the channel.
    if (m_port != nullptr)
        m_port->removeDescriptor(m_process->channel());
    // Destroying the process closes the channel and waits up to a second for the helper, killing
    // it after.
    m_process.reset();
    m_pending = {};
    // Buffered bytes are dropped: nothing more from the helper is delivered.
    m_begin = m_end = 0;
    m_fellBack = true;
    reason.fellBack = true;
    setBackendNote(std::move(reason));
    // A failure to open or attach inotify is kept and returned by every later fill.
    m_fallbackFailure = InotifySource::open(m_directory, m_fallback);
    if (m_fallbackFailure == kErrorSuccess && m_port != nullptr)
        m_fallbackFailure = m_fallback->attach(*m_port, m_key);
    ChangeNotice notice;
    // The queued kErrorProcessAborted notice marks where the helper's stream ended.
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
    // The source's own notices go first, then the fallback's, if it started.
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
            // kChangeProcess records are left out of the count.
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
            // Notice and other frames are skipped; a Records frame that fails to read ends the
            // count.
            if (frame.type == frames::Type::Records && !frames::readRecords(frame.payload, watch, m_pending, size))
                return count;
            continue;
        }
        if (status == frames::Status::Malformed)
            return count;
        // m_pending is empty here, so each read may move the buffer and make room; the loop stops
        // once the channel has nothing more, ends or fails.
        const ReadResult read = readChannel();
        if (read != ReadResult::Data && read != ReadResult::Full)
            return count;
    }
}

}  // namespace s::platform::linux_impl
