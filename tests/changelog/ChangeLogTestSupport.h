#pragma once

#include "changelog/Change.h"
#include "changelog/ChangeLog.h"
#include "changelog/CycleIntake.h"
#include "changelog/IChangeListView.h"
#include "changelog/MakeChange.h"
#include "changelog/PathParts.h"
#include "changelog/PendingChanges.h"
#include "monitor/CDirectoryChangeHandler.h"
#include "monitor/TimeStamp.h"
#include "platform/SystemClock.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace changelog_test {

namespace fa = s::file::gui::dialogs::fileaccess;

// A record as makeChange would make it, without asking the file system.
// Stamps taken in a burst run ahead of the clock (by up to a second); a test that counts on a
// burst of its own starts when the clock has caught up with those of the tests before it.
inline void waitForStampsToCatchUp()
{
    const std::int64_t last = s::monitor::takeTimeStamp().milliseconds;
    while (s::platform::systemTimeMilliseconds() <= last)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A change of path as the watcher's walk gives it: stamped now, viewing path.
inline s::platform::ChangeValue changeAt(std::string_view path,
                                         s::platform::EntryKind entry = s::platform::EntryKind::Unknown)
{
    s::platform::ChangeValue change = stampedChange(s::platform::kChangeModified, path);
    change.facts.entryKind = entry;
    return change;
}

// The record makeChange makes of a change of path stamped now.
inline fa::Change* madeChange(fa::ChangeKind kind, std::string_view path,
                              s::platform::EntryKind entry = s::platform::EntryKind::Unknown)
{
    return fa::makeChange(kind, changeAt(path, entry), path);
}

inline fa::Change* recordOf(fa::ChangeKind kind, const std::string& path, bool directory = false)
{
    fa::Change* change = s::thread::take<fa::Change>();
    change->setKind(kind);
    fa::PathParts parts;
    fa::splitPath(path, parts);
    change->setPath(path, parts, {});
    change->setDirectory(directory);
    return change;
}

class FakeList;

// A row that tells its list when it is given back (with its record).
class FakeRow final : public s::thread::IPoolable {
public:
    FakeRow(FakeList& list, std::string path) : m_list(list), m_path(std::move(path)) {}
    void recycle() override;
    void reset() override {}

private:
    FakeList& m_list;
    std::string m_path;
};

// Records what the change log decides: every call in order, and which rows are in the list.
class FakeList final : public fa::IChangeListView {
public:
    std::vector<std::string> calls;
    // Paths of the rows in the list, in the order they were added (trimming takes the oldest,
    // from the front).
    std::deque<std::string> listed;
    int rowsMade = 0;
    int rowsGivenBack = 0;
    int addCalls = 0;
    int hideCalls = 0;

    void setRedrawSuspended(bool suspended) override { calls.push_back(suspended ? "hold" : "release"); }
    s::thread::IPoolable* makeRow(fa::Change& change) override
    {
        const std::string path(change.getFullPath());
        calls.push_back("make " + path);
        ++rowsMade;
        return new FakeRow(*this, path);
    }
    // Every row of a call is recorded as a call of its own; the calls are counted too.
    void addRows(std::span<fa::Change* const> changes) override
    {
        ++addCalls;
        for (const fa::Change* change : changes) {
            const std::string path(change->getFullPath());
            calls.push_back("add " + path);
            listed.push_back(path);
        }
    }
    void hideRows(std::span<fa::Change* const> changes) override
    {
        ++hideCalls;
        for (const fa::Change* change : changes) {
            const std::string path(change->getFullPath());
            calls.push_back("remove " + path);
            takeOut(path);
        }
    }
    void sort() override { calls.push_back("sort"); }

    void rowGivenBack(const std::string& path)
    {
        ++rowsGivenBack;
        takeOut(path);
    }

    std::vector<std::string> takeCalls() { return std::exchange(calls, {}); }
    std::vector<std::string> listedPaths() const { return {listed.begin(), listed.end()}; }

private:
    void takeOut(const std::string& path)
    {
        const auto found = std::find(listed.begin(), listed.end(), path);
        if (found != listed.end())
            listed.erase(found);
    }
};

// One refresh cycle as the change session runs it, for one log: what is pending is handed to it,
// it clears when asked, and its cycle ends. What the batch gave back is added to counts.
inline void runCycle(fa::PendingChanges& pending, fa::ChangeLog& log, bool clear = false,
                     fa::BatchCounts* counts = nullptr)
{
    fa::BatchCounts taken;
    fa::CycleIntake intake;
    log.takeChanges(intake.take(pending, taken));
    intake.release();
    if (clear)
        log.cleared();
    log.cycleEnded();
    if (counts != nullptr)
        *counts += taken;
}

inline void FakeRow::recycle()
{
    m_list.rowGivenBack(m_path);
    delete this;
}

}  // namespace changelog_test
