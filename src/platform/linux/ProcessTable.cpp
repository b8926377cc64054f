#include "platform/linux/ProcessTable.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <fcntl.h>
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

std::string_view baseName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view cutName(std::string_view name)
{
    return name.substr(0, std::min(name.size(), kProcessNameLimit));
}

}  // namespace

ProcessTable::ProcessTable(bool execTable) : m_execTable(execTable) {}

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
            // starttime is the 22nd field; the fields after comm start with the 3rd.
            std::string_view rest = stat.substr(close + 1);
            for (int field = 3; field < 22 && !rest.empty(); ++field) {
                rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
                rest.remove_prefix(std::min(rest.find(' '), rest.size()));
            }
            rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
            sound = parseNumber(rest.substr(0, rest.find(' ')), live.start);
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

bool ProcessTable::isRecent(const Entry& entry) const
{
    return Clock::now() - entry.learnt < kTrustAge;
}

ProcessTable::Entry& ProcessTable::store(int pid, Live live, bool fromExec)
{
    Entry& entry = m_entries[pid];
    entry.live = std::move(live);
    entry.serial = ++m_serial;
    entry.batch = 0;
    entry.learnt = Clock::now();
    entry.fromExec = fromExec;
    m_order.emplace_back(pid, entry.serial);
    while (m_entries.size() > kCapacity || m_order.size() > 2 * kCapacity) {
        const auto [oldPid, serial] = m_order.front();
        m_order.pop_front();
        const auto old = m_entries.find(oldPid);
        if (old != m_entries.end() && old->second.serial == serial)
            m_entries.erase(old);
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

void ProcessTable::noteExec(int tid, std::string_view fileName)
{
    if (!m_execTable || tid <= 0 || fileName.empty() || isLoader(fileName))
        return;
    Live live;
    // The process may have started yet another program since, or be another process with the
    // pid already: its /proc entry stands only when it shows this file.
    bool alive = readLive(tid, live);
    if (alive && live.name != cutName(fileName) && baseName(live.exe) != fileName)
        alive = false;
    if (!alive) {
        live = {};
        live.pid = tid;
        live.name.assign(cutName(fileName));
    }
    Entry& entry = store(tid, std::move(live), true);
    entry.batch = alive ? m_batch : 0;
}

const ProcessView& ProcessTable::resolve(int tid)
{
    if (tid <= 0)
        return m_view = ProcessView{};
    const auto known = m_entries.find(tid);
    if (known != m_entries.end() && known->second.batch == m_batch)
        return viewOf(known->second);
    if (!readLive(tid, m_scratch)) {
        // Ended: what was learnt of it a short while ago stands.
        if (known != m_entries.end() && m_execTable && isRecent(known->second))
            return viewOf(known->second);
        return ended(tid);
    }
    if (known != m_entries.end()) {
        Entry& entry = known->second;
        if (entry.live.start != 0 && entry.live.start == m_scratch.start) {
            // The same process: a name it gave itself since is its name now.
            entry.live.name = m_scratch.name;
            entry.batch = m_batch;
            return viewOf(entry);
        }
        // Another process has the pid now, or the one seen starting could not be looked at then:
        // the change may be either's.
        if (isRecent(entry) && entry.live.name != m_scratch.name)
            return ended(tid);
    }
    Entry& entry = store(tid, m_scratch, false);
    entry.batch = m_batch;
    return viewOf(entry);
}

}  // namespace s::platform::linux_impl
