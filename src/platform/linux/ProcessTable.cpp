#include "platform/linux/ProcessTable.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace s::platform::linux_impl {

namespace {

// How long what was learnt of a process stands for its events once it has ended. A pid is handed
// out again only after the kernel has gone round all the others; this keeps a process that
// forked without starting a program, reused an ended one's pid and ended too, from being named
// after it within any time a queue is read in.
constexpr auto kTrustAge = std::chrono::seconds(10);

// Reads the file at dir/name into buffer (NUL-terminated); its length, or -1.
ssize_t readSmallFile(int dir, const char* name, char* buffer, std::size_t size)
{
    const int file = ::openat(dir, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0)
        return -1;
    std::size_t length = 0;
    while (length + 1 < size) {
        const ssize_t got = ::read(file, buffer + length, size - 1 - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got < 0)
                length = 0;
            break;
        }
        length += static_cast<std::size_t>(got);
    }
    ::close(file);
    buffer[length] = '\0';
    return length == 0 ? -1 : static_cast<ssize_t>(length);
}

std::string_view fieldAfter(std::string_view text, std::string_view key)
{
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos)
        return {};
    std::string_view rest = text.substr(at + key.size());
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    return rest;
}

template <typename Number>
bool parseNumber(std::string_view text, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end != text.data();
}

std::string_view cutName(std::string_view name)
{
    return name.substr(0, std::min(name.size(), kProcessNameLimit));
}

}  // namespace

ProcessTable::ProcessTable(bool execTable, std::vector<std::string> programFolders)
    : m_execTable(execTable), m_links(std::move(programFolders))
{
}

ProcessTable::~ProcessTable()
{
    for (auto& [pid, entry] : m_entries)
        release(entry);
}

void ProcessTable::hold(Entry& entry)
{
    if (entry.pidfd >= 0 || entry.live.start == 0)
        return;
    if (m_held >= kHeldLimit) {
        // Those that have ended since make room.
        for (auto& [pid, held] : m_entries) {
            if (held.pidfd >= 0 && !stillRuns(held.pidfd))
                release(held);
        }
        if (m_held >= kHeldLimit)
            return;
    }
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, entry.live.pid, 0));
    if (pidfd < 0)
        return;
    // The process read may have ended, and its pid gone to another, before the pidfd was opened.
    Live again;
    if (!readLive(entry.live.pid, again) || again.start != entry.live.start) {
        ::close(pidfd);
        return;
    }
    entry.pidfd = pidfd;
    ++m_held;
}

void ProcessTable::release(Entry& entry)
{
    if (entry.pidfd < 0)
        return;
    ::close(entry.pidfd);
    entry.pidfd = -1;
    --m_held;
}

bool ProcessTable::stillRuns(int pidfd)
{
    // A pidfd turns readable when its process ends.
    pollfd poll{pidfd, POLLIN, 0};
    return ::poll(&poll, 1, 0) == 0;
}

void ProcessTable::nextBatch()
{
    ++m_batch;
}

bool ProcessTable::isLoader(std::string_view fileName)
{
    // "ld-linux-x86-64.so.2", "libc.so.6", "x.so": a shared object, by its name's convention.
    for (std::size_t at = fileName.find(".so"); at != std::string_view::npos; at = fileName.find(".so", at + 1)) {
        const std::size_t after = at + 3;
        if (after == fileName.size() || fileName[after] == '.')
            return true;
    }
    return false;
}

bool ProcessTable::readLive(int pid, Live& live)
{
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d", pid);
    const int dir = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    // The directory holds the task it was opened for: every read below is of that one.
    char text[4096];
    bool sound = false;
    live = {};
    live.pid = pid;
    if (readSmallFile(dir, "stat", text, sizeof text) > 0) {
        const std::string_view stat(text);
        // "pid (comm) state ...": comm may hold anything, ')' included, so the last ')' ends it.
        const std::size_t open = stat.find('(');
        const std::size_t close = stat.rfind(')');
        if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
            live.name.assign(cutName(stat.substr(open + 1, close - open - 1)));
            // starttime is the 22nd field; the fields after comm start with the 3rd, the state. A
            // zombie has ended: only its name is left, not its executable.
            std::string_view rest = stat.substr(close + 1);
            const std::size_t state = rest.find_first_not_of(' ');
            if (state != std::string_view::npos && (rest[state] == 'Z' || rest[state] == 'X')) {
                ::close(dir);
                return false;
            }
            // flags, the 9th: a process already on its way out (PF_EXITING) has let go of its
            // executable and is as good as ended.
            constexpr unsigned kExiting = 0x4;
            unsigned flags = 0;
            for (int field = 3; field < 22 && !rest.empty(); ++field) {
                rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
                if (field == 9)
                    parseNumber(rest.substr(0, rest.find(' ')), flags);
                rest.remove_prefix(std::min(rest.find(' '), rest.size()));
            }
            rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
            sound = (flags & kExiting) == 0 && parseNumber(rest.substr(0, rest.find(' ')), live.start);
        }
    }
    int tgid = pid;
    if (sound && readSmallFile(dir, "status", text, sizeof text) > 0) {
        const std::string_view status(text);
        // The effective user: the second of the four numbers.
        std::string_view uids = fieldAfter(status, "\nUid:");
        uids.remove_prefix(std::min(uids.find_first_of(" \t"), uids.size()));
        uids.remove_prefix(std::min(uids.find_first_not_of(" \t"), uids.size()));
        std::uint32_t uid = 0;
        if (parseNumber(uids, uid))
            live.uid = uid;
        parseNumber(fieldAfter(status, "\nTgid:"), tgid);
    }
    if (sound) {
        char exe[kProcessExeLimit + 1];
        const ssize_t length = ::readlinkat(dir, "exe", exe, sizeof exe);
        // A longer path is cut by the kernel: not known, rather than wrong.
        if (length > 0 && static_cast<std::size_t>(length) <= kProcessExeLimit)
            live.exe.assign(exe, static_cast<std::size_t>(length));
    }
    ::close(dir);
    if (sound && tgid > 0 && tgid != pid) {
        // A thread: the program is named by its main thread (a thread may have named itself).
        live.pid = tgid;
        std::snprintf(path, sizeof path, "/proc/%d", tgid);
        const int main = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (main >= 0) {
            const ssize_t length = readSmallFile(main, "comm", text, sizeof text);
            if (length > 0)
                live.name.assign(cutName(std::string_view(text, static_cast<std::size_t>(length) -
                                                                     (text[length - 1] == '\n' ? 1 : 0))));
            ::close(main);
        }
    }
    return sound;
}

bool ProcessTable::sameProgram(const Entry& entry, const Live& live)
{
    return (!entry.live.name.empty() && entry.live.name == live.name) ||
           (!entry.file.empty() && executableFileName(live.exe) == entry.file);
}

bool ProcessTable::isRecent(const Entry& entry) const
{
    return Clock::now() - entry.learnt < kTrustAge;
}

ProcessTable::Entry& ProcessTable::store(int pid, Live live, bool fromExec)
{
    Entry& entry = m_entries[pid];
    release(entry);
    entry.live = std::move(live);
    entry.serial = ++m_serial;
    entry.batch = 0;
    entry.learnt = Clock::now();
    entry.fromExec = fromExec;
    entry.ambiguous = false;
    entry.file.clear();
    m_order.emplace_back(pid, entry.serial);
    while (m_entries.size() > kCapacity || m_order.size() > 2 * kCapacity) {
        const auto [oldPid, serial] = m_order.front();
        m_order.pop_front();
        const auto old = m_entries.find(oldPid);
        if (old != m_entries.end() && old->second.serial == serial) {
            release(old->second);
            m_entries.erase(old);
        }
    }
    return m_entries[pid];
}

const ProcessView& ProcessTable::viewOf(const Entry& entry)
{
    m_view = ProcessView{ProcessState::Known, entry.live.pid, entry.live.uid, entry.live.name, entry.live.exe};
    return m_view;
}

const ProcessView& ProcessTable::ended(int pid)
{
    m_view = ProcessView{ProcessState::Exited, pid, kUnknownUser, {}, {}};
    return m_view;
}

void ProcessTable::noteExec(int tid, std::string_view fileName, std::string_view folder)
{
    if (!m_execTable || tid <= 0 || fileName.empty() || isLoader(fileName))
        return;
    Live live;
    // The process may have started yet another program since, or be another process with the
    // pid already: its /proc entry stands only when it shows this file.
    bool alive = readLive(tid, live);
    if (alive && live.name != cutName(fileName) && executableFileName(live.exe) != fileName)
        alive = false;
    if (!alive) {
        live = {};
        live.pid = tid;
    }
    // The kernel renames the process after the path it was started by once the file is open, so
    // read now it may still show the name it had before: the name comes from the file until a
    // change of the process is read while it runs, and only when no link of another name leads
    // to the file (started as sh, dash is named sh).
    if (m_links.hasOtherNames(fileName))
        live.name.clear();
    else
        live.name.assign(cutName(fileName));
    // The event names the file started; /proc read this early may still show the one before.
    if (!folder.empty() && folder.size() + 1 + fileName.size() <= kProcessExeLimit) {
        live.exe.assign(folder);
        if (live.exe.back() != '/')
            live.exe.push_back('/');
        live.exe.append(fileName);
    }
    Entry& entry = store(tid, std::move(live), true);
    entry.file.assign(fileName);
}

const ProcessView& ProcessTable::resolve(int tid)
{
    if (tid <= 0)
        return m_view = ProcessView{};
    const auto known = m_entries.find(tid);
    if (known != m_entries.end() && known->second.batch == m_batch)
        return known->second.ambiguous ? ended(tid) : viewOf(known->second);
    if (known != m_entries.end() && known->second.pidfd >= 0) {
        if (stillRuns(known->second.pidfd)) {
            known->second.batch = m_batch;
            return viewOf(known->second);
        }
        // Ended: its event, or one of a process given its pid since, which /proc tells.
        release(known->second);
    }
    if (!readLive(tid, m_scratch)) {
        // Ended: what was learnt of it a short while ago stands, for the rest of the batch too.
        if (known != m_entries.end() && m_execTable && isRecent(known->second)) {
            known->second.batch = m_batch;
            known->second.ambiguous = false;
            return viewOf(known->second);
        }
        return ended(tid);
    }
    if (known != m_entries.end()) {
        Entry& entry = known->second;
        if (entry.live.start != 0 && entry.live.start == m_scratch.start) {
            // The same process: the name the kernel gave it (or it gave itself since) is its
            // name now, and /proc names its executable.
            entry.live.name = m_scratch.name;
            if (!m_scratch.exe.empty())
                entry.live.exe = m_scratch.exe;
            entry.batch = m_batch;
            entry.ambiguous = false;
            if (entry.live.pid == tid)
                hold(entry);
            return viewOf(entry);
        }
        // Another process has the pid now, or the one seen starting could not be looked at then:
        // the change may be either's.
        if (isRecent(entry) && !sameProgram(entry, m_scratch)) {
            // Asked once per batch, like a running process.
            entry.batch = m_batch;
            entry.ambiguous = true;
            return ended(tid);
        }
    }
    Entry& entry = store(tid, m_scratch, false);
    entry.batch = m_batch;
    if (entry.live.pid == tid)
        hold(entry);
    return viewOf(entry);
}

}  // namespace s::platform::linux_impl
