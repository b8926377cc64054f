#pragma once

#include "foundation/ThreadControl.h"
#include "monitor/CDirectoryChangeHandler.h"
#include "monitor/CDirectoryChangeWatcher.h"
#include "platform/ChangeRecords.h"
#include "platform/ChangeSource.h"
#include "platform/EventPort.h"
#include "platform/FileStatus.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace monitor_test {

using namespace std::chrono_literals;

// One delivered call, with paths as given.
struct Call {
    Call() = default;
    Call(std::string callKind, std::string callPath, std::string callNewPath = {}, int callError = 0)
        : kind(std::move(callKind)), path(std::move(callPath)), newPath(std::move(callNewPath)), error(callError)
    {
    }

    std::string kind;
    std::string path;
    std::string newPath;
    int error = 0;
    unsigned thread = 0;
    // What the entry of an addition or rename was said to be; compared only where a test asks.
    s::platform::EntryKind entry = s::platform::EntryKind::Unknown;

    bool operator==(const Call& other) const
    {
        return kind == other.kind && path == other.path && newPath == other.newPath && error == other.error;
    }
};

inline const char* entryKindName(s::platform::EntryKind kind)
{
    switch (kind) {
    case s::platform::EntryKind::Directory:
        return "directory";
    case s::platform::EntryKind::NotDirectory:
        return "not a directory";
    case s::platform::EntryKind::Unknown:
        break;
    }
    return "unknown";
}

inline std::ostream& operator<<(std::ostream& out, const Call& call)
{
    out << call.kind << ' ' << call.path;
    if (!call.newPath.empty())
        out << " -> " << call.newPath;
    if (call.error != 0)
        out << " (" << call.error << ')';
    if (call.entry != s::platform::EntryKind::Unknown)
        out << " [" << entryKindName(call.entry) << ']';
    return out;
}

// A change as a watch would give it, viewing the texts given.
inline s::platform::ChangeValue changeOf(s::platform::ChangeAction action, std::string_view path,
                                         std::string_view newPath = {},
                                         s::platform::EntryKind entry = s::platform::EntryKind::Unknown)
{
    s::platform::ChangeValue change = stampedChange(action, path, newPath);
    change.facts.entryKind = entry;
    return change;
}

// An addition found by reading a directory made before its watch was in place.
inline s::platform::ChangeValue foundChange(std::string_view path, s::platform::EntryKind entry)
{
    s::platform::ChangeValue change = changeOf(s::platform::kChangeAdded, path, {}, entry);
    change.facts.contentUnseen = true;
    return change;
}

// Records every call and lets a test wait for the ones it expects.
class RecordingHandler : public CDirectoryChangeHandler {
public:
    // Additions and renames with what the system said of the entry; an addition nobody has looked
    // at as the base class gives it (added, then modified when the file holds data).
    void onChange(const s::platform::ChangeValue& change) override
    {
        const std::string path(change.path);
        switch (change.facts.action) {
        case s::platform::kChangeAdded: {
            Call call{"added", path};
            call.entry = change.facts.entryKind;
            add(call);
            if (change.facts.contentUnseen && change.facts.entryKind != s::platform::EntryKind::Directory) {
                const s::platform::LinkStatus status = s::platform::linkStatus(path);
                if (status.result == s::platform::LinkStatus::Result::Found && status.isRegularFile && status.size > 0)
                    onModified(path);
            }
            break;
        }
        case s::platform::kChangeRenamedOldName: {
            Call call{"renamed", path, std::string(change.newPath)};
            call.entry = change.facts.entryKind;
            add(call);
            break;
        }
        default:
            CDirectoryChangeHandler::onChange(change);
            break;
        }
    }
    void onCreated(const std::string& path) override { add({"added", path}); }
    void onDeleted(const std::string& path) override { add({"removed", path}); }
    void onRenamed(const std::string& oldPath, const std::string& newPath) override
    {
        add({"renamed", oldPath, newPath});
    }
    void onModified(const std::string& path) override { add({"modified", path}); }
    void onReadError(int errorCode, const std::string& directory) override { add({"read-error", directory, {}, errorCode}); }
    void onWatchStarted(int errorCode, const std::string& directory) override
    {
        add({"started", directory, {}, errorCode});
    }
    void onWatchStopped(const std::string& directory) override
    {
        if (stopHook)
            stopHook(directory);
        add({"stopped", directory});
    }
    bool acceptChange(int action, const std::string& path, const std::string& newPath) override
    {
        ++acceptCalls;
        return accept ? accept(action, path, newPath) : true;
    }

    std::vector<Call> calls() const
    {
        std::lock_guard lock(m_lock);
        return m_calls;
    }
    void clear()
    {
        std::lock_guard lock(m_lock);
        m_calls.clear();
    }
    // Waits until a call satisfies `match`; true when one did within the time.
    bool waitFor(const std::function<bool(const Call&)>& match, std::chrono::milliseconds limit = 10s) const
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, limit, [&] { return std::any_of(m_calls.begin(), m_calls.end(), match); });
    }
    bool waitFor(const Call& expected, std::chrono::milliseconds limit = 10s) const
    {
        return waitFor([&](const Call& c) { return c == expected; }, limit);
    }
    bool waitForCount(std::size_t count, std::chrono::milliseconds limit = 10s) const
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, limit, [&] { return m_calls.size() >= count; });
    }

    std::function<void(const std::string&)> stopHook;
    // Runs on the delivering thread for every other call, once it is recorded.
    std::function<void(const Call&)> callHook;
    std::function<bool(int, const std::string&, const std::string&)> accept;
    std::atomic<int> acceptCalls{0};

private:
    void add(Call call)
    {
        call.thread = s::platform::currentThreadId();
        {
            std::lock_guard lock(m_lock);
            m_calls.push_back(call);
            m_changed.notify_all();
        }
        if (callHook && call.kind != "stopped")
            callHook(call);
    }

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<Call> m_calls;
};

// Holds one reference on a handler and releases it at the end of the test.
template <class Handler = RecordingHandler>
class HandlerRef {
public:
    HandlerRef() : m_handler(new Handler()) {}
    ~HandlerRef() { m_handler->release(); }
    HandlerRef(const HandlerRef&) = delete;
    HandlerRef& operator=(const HandlerRef&) = delete;
    Handler* operator->() const { return m_handler; }
    Handler* get() const { return m_handler; }

private:
    Handler* m_handler;
};

// What a fake source gives on one fill.
struct FakeFill {
    std::vector<std::pair<std::uint32_t, std::string>> records;
    std::vector<s::platform::ChangeNotice> notices;
    int failure = 0;
    // Runs on the worker while it fills, so it is ordered with everything the worker does next.
    std::function<void()> during;
};

// The test's side of a fake source: fills to hand out, and what happened to the source.
struct FakeControl {
    std::mutex lock;
    std::deque<FakeFill> fills;
    s::platform::EventPort* port = nullptr;
    void* key = nullptr;
    int attachError = 0;
    // A descriptor the source registers with the port when it is attached, or -1.
    int descriptor = -1;
    bool attached = false;
    bool destroyed = false;
    // What the source holds back until the watch ends (an old name waiting for its new name).
    std::deque<FakeFill> heldUntilFinish;
    bool finished = false;
    // Once finished, every fill says there is more (a kernel queue that never empties), and a
    // discard counts this many changes.
    bool endless = false;
    std::uint64_t discardable = 0;

    void pushRecords(std::vector<std::pair<std::uint32_t, std::string>> records)
    {
        FakeFill fill;
        fill.records = std::move(records);
        push(std::move(fill));
    }

    // Queues a fill and tells the worker that the source is readable.
    void push(FakeFill fill)
    {
        std::lock_guard guard(lock);
        fills.push_back(std::move(fill));
        if (port != nullptr && !destroyed)
            port->signal(key);
    }
};

class FakeChangeSource final : public s::platform::IChangeSource {
public:
    explicit FakeChangeSource(std::shared_ptr<FakeControl> control) : m_control(std::move(control)) {}
    ~FakeChangeSource() override
    {
        std::lock_guard guard(m_control->lock);
        if (m_control->attached && m_control->descriptor >= 0)
            m_control->port->removeDescriptor(m_control->descriptor);
        m_control->destroyed = true;
    }
    const char* backendName() const override { return "fake"; }
    int attach(s::platform::EventPort& port, void* key) override
    {
        std::lock_guard guard(m_control->lock);
        if (m_control->attachError != 0)
            return m_control->attachError;
        if (m_control->descriptor >= 0) {
            if (const int error = port.addDescriptor(m_control->descriptor, key); error != 0)
                return error;
        }
        m_control->port = &port;
        m_control->key = key;
        m_control->attached = true;
        if (!m_control->fills.empty())
            port.signal(key);
        return 0;
    }
    void finish() override
    {
        std::lock_guard guard(m_control->lock);
        m_control->finished = true;
        for (FakeFill& held : m_control->heldUntilFinish)
            m_control->fills.push_back(std::move(held));
        m_control->heldUntilFinish.clear();
    }
    std::uint64_t discard() override
    {
        std::lock_guard guard(m_control->lock);
        return std::exchange(m_control->discardable, 0);
    }
    s::platform::FillResult fill(std::byte* buffer, std::size_t capacity) override
    {
        std::lock_guard guard(m_control->lock);
        s::platform::FillResult result;
        result.more = m_control->finished && m_control->endless;
        if (m_control->fills.empty())
            return result;
        FakeFill fill = std::move(m_control->fills.front());
        m_control->fills.pop_front();
        s::platform::ChangeRecordWriter writer(buffer, capacity);
        for (const auto& [action, name] : fill.records)
            writer.put(action, {}, name);
        for (auto& notice : fill.notices)
            m_notices.push_back(std::move(notice));
        if (fill.during)
            fill.during();
        result.bytes = writer.size();
        result.failure = fill.failure;
        result.more = result.more || !m_control->fills.empty();
        return result;
    }
    bool takeNotice(s::platform::ChangeNotice& notice) override
    {
        if (m_notices.empty())
            return false;
        notice = std::move(m_notices.front());
        m_notices.pop_front();
        return true;
    }

private:
    std::shared_ptr<FakeControl> m_control;
    std::deque<s::platform::ChangeNotice> m_notices;
};

// Opens fake sources; each directory has its control block, made on first use.
class FakeSources final : public s::platform::IChangeSourceFactory {
public:
    int openSource(const std::string& directory, std::unique_ptr<s::platform::IChangeSource>& source) override
    {
        std::lock_guard guard(m_lock);
        const auto error = m_openErrors.find(directory);
        if (error != m_openErrors.end())
            return error->second;
        auto& control = m_controls[directory];
        control = std::make_shared<FakeControl>();
        control->attachError = m_attachErrors.count(directory) != 0 ? m_attachErrors[directory] : 0;
        control->descriptor = m_descriptors.count(directory) != 0 ? m_descriptors[directory] : -1;
        source = std::make_unique<FakeChangeSource>(control);
        return 0;
    }
    std::shared_ptr<FakeControl> control(const std::string& directory)
    {
        std::lock_guard guard(m_lock);
        return m_controls[directory];
    }
    void failOpen(const std::string& directory, int error)
    {
        std::lock_guard guard(m_lock);
        m_openErrors[directory] = error;
    }
    void failAttach(const std::string& directory, int error)
    {
        std::lock_guard guard(m_lock);
        m_attachErrors[directory] = error;
    }
    // The source of directory registers descriptor with the port, as kernel sources do.
    void registerDescriptor(const std::string& directory, int descriptor)
    {
        std::lock_guard guard(m_lock);
        m_descriptors[directory] = descriptor;
    }

private:
    std::mutex m_lock;
    std::map<std::string, std::shared_ptr<FakeControl>> m_controls;
    std::map<std::string, int> m_openErrors;
    std::map<std::string, int> m_attachErrors;
    std::map<std::string, int> m_descriptors;
};

// Holds the watcher's worker still: a second watch is removed and its handler keeps the
// watch-stopped notice waiting, and with it the worker. Meanwhile kernel events queue up, so
// that the next reads see them all at once.
class WorkerBlocker {
public:
    WorkerBlocker(CDirectoryChangeWatcher& watcher, std::string directory)
        : m_watcher(watcher), m_directory(std::move(directory))
    {
        m_handler->stopHook = [this](const std::string&) {
            std::unique_lock lock(m_lock);
            m_entered = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
        };
        m_addResult = m_watcher.addWatch(m_directory, m_handler.get());
    }
    ~WorkerBlocker() { release(); }

    int addResult() const { return m_addResult; }

    // Returns once the worker waits.
    void block()
    {
        m_remover = std::thread([this] { m_watcher.removeWatch(m_directory); });
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return m_entered; });
    }
    void release()
    {
        {
            std::lock_guard lock(m_lock);
            m_released = true;
            m_changed.notify_all();
        }
        if (m_remover.joinable())
            m_remover.join();
    }

private:
    CDirectoryChangeWatcher& m_watcher;
    std::string m_directory;
    HandlerRef<> m_handler;
    int m_addResult = -1;
    std::thread m_remover;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_released = false;
};

using s::testing::append;
using s::testing::TempFolder;
using s::testing::touch;

}  // namespace monitor_test
