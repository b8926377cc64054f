/*
 * Builds the input the history tests hand to a recorder: process references marked Known, and
 * lists of pooled Change records. A list owns its records and hands out their raw pointers in add
 * order, which is how a recorder's append takes them. The fixture sends a fixed set of changes
 * through a real recorder's start, append and stop, so its rows get ids 1 to 10 in that order. All
 * times are milliseconds counted from kDay0.
 */
#pragma once

#include "changelog/Change.h"
#include "changelog/MakeChange.h"
#include "foundation/IPoolable.h"
#include "history/HistoryRecorder.h"
#include "platform/ChangeProcess.h"

#include <cstdint>
#include <string>
#include <vector>

namespace s::testing {

namespace fa = file::gui::dialogs::fileaccess;

inline platform::ProcessRef makeProcess(int pid, std::string name, std::string exe, std::string user)
{
    // The ProcessInfo is filled and then passed to ProcessRef::adopt; it is neither kept nor
    // deleted here.
    auto* info = new platform::ProcessInfo();
    info->state = platform::ProcessState::Known;
    info->pid = pid;
    info->name = std::move(name);
    info->exe = std::move(exe);
    info->user = std::move(user);
    return platform::ProcessRef::adopt(info);
}

// Log records as the change session hands them out, owned by the list.
class ChangeList {
public:
    fa::Change& add(std::int64_t time, fa::ChangeKind kind, const std::string& path, platform::ProcessRef process = {},
                    std::int64_t size = -1, bool directory = false)
    {
        // Takes a Change from the pool and sets every field. m_changes keeps ownership while
        // m_pointers gets the raw pointer in the same position, so all() lists the changes in add
        // order.
        thread::PooledPtr<fa::Change> change(thread::take<fa::Change>());
        change->setTime(time);
        change->setKind(kind);
        fa::setSplitPath(*change, path);
        change->setSize(size);
        change->setDirectory(directory);
        change->setProcess(std::move(process));
        m_changes.push_back(std::move(change));
        m_pointers.push_back(m_changes.back().get());
        return *m_changes.back();
    }
    // A rename's two halves, one after the other.
    void rename(std::int64_t time, const std::string& from, const std::string& to, platform::ProcessRef process = {})
    {
        add(time, fa::ChangeKind::RenamedFrom, from, process);
        // The To half gets size 0, and the From half keeps the default -1.
        add(time, fa::ChangeKind::RenamedTo, to, process, 0);
    }
    const std::vector<fa::Change*>& all() const { return m_pointers; }
    void clear()
    {
        // Both vectors are cleared together so that they stay parallel.
        m_changes.clear();
        m_pointers.clear();
    }

private:
    std::vector<thread::PooledPtr<fa::Change>> m_changes;
    std::vector<fa::Change*> m_pointers;
};

// 2026-12-01T00:00:00Z, and an hour.
inline constexpr std::int64_t kDay0 = 1796083200000;
// One hour in milliseconds.
inline constexpr std::int64_t kHour = 3600000;

// Records ten changes of known times, paths and programs into a new history at path (ids 1 to
// 10; 3, 9 and 10 are renames, 6 has no program, 7 is a folder); how many were recorded.
inline std::uint64_t recordFixture(const std::string& path)
{
    // Five programs; the change at 27h plus 1 ms below gets none.
    const auto vim = makeProcess(100, "vim", "/usr/bin/vim", "ann");
    const auto mv = makeProcess(101, "mv", "/usr/bin/mv", "ann");
    const auto dpkg = makeProcess(200, "dpkg", "/usr/bin/dpkg", "root");
    const auto cc = makeProcess(300, "cc1plus", "/usr/lib/gcc/cc1plus", "ann");
    const auto files = makeProcess(400, "nautilus", "/usr/bin/nautilus", "ann");
    ChangeList changes;
    changes.add(kDay0 + 1 * kHour, fa::ChangeKind::Created, "/home/ann/src/report.txt", vim);
    changes.add(kDay0 + 2 * kHour, fa::ChangeKind::Written, "/home/ann/src/report.txt", vim, 120);
    changes.rename(kDay0 + 3 * kHour, "/home/ann/src/report.txt", "/home/ann/docs/report-final.txt", mv);
    changes.add(kDay0 + 26 * kHour, fa::ChangeKind::Created, "/etc/hosts", dpkg);
    changes.add(kDay0 + 27 * kHour, fa::ChangeKind::Deleted, "/tmp/x.o", cc);
    // One millisecond after the deletion, so a range can split hour 27 between ids 5 and 6.
    changes.add(kDay0 + 27 * kHour + 1, fa::ChangeKind::Written, "/var/log/syslog", {}, 4096);
    changes.add(kDay0 + 50 * kHour, fa::ChangeKind::Created, "/home/ann/photos", files, -1, true);
    changes.add(kDay0 + 51 * kHour, fa::ChangeKind::Written, "/home/ann/Docs/DRAFT.md", vim, 7);
    changes.rename(kDay0 + 52 * kHour, "/tmp/a", "/home/ann/in.txt", mv);
    changes.rename(kDay0 + 53 * kHour, "/home/ann/out.txt", "/tmp/out.txt", mv);
    history::HistoryRecorder::Options options;
    options.path = path;
    history::HistoryRecorder recorder(options);
    recorder.start();
    recorder.append(changes.all());
    recorder.stop();
    // status is read after stop, so the count covers every change appended.
    return recorder.status().recorded;
}

}  // namespace s::testing
