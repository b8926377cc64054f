// Naming the process of a fanotify event: /proc for running ones, the programs seen starting for
// those that have ended, and nothing guessed.
#include "platform/linux/ProcessTable.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <string>
#include <csignal>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace s::platform;
using s::platform::linux_impl::ProcessTable;

// Pids far above what the kernel hands out here: no process has them.
constexpr int kNoSuchPid = 0x3FFFFF00;

std::string ownName()
{
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

TEST(ProcessTable, LoadersOpenedForExecutionAreNotPrograms)
{
    for (const char* loader : {"ld-linux-x86-64.so.2", "libc.so.6", "x.so", "ld.so.1.2"})
        EXPECT_TRUE(ProcessTable::isLoader(loader)) << loader;
    for (const char* program : {"touch", "sox", "so", "my.sonnet", "a.so-b", "cp"})
        EXPECT_FALSE(ProcessTable::isLoader(program)) << program;
}

TEST(ProcessTable, ARunningProcessIsReadFromProcAndAThreadIsNamedAfterItsProgram)
{
    ProcessTable table;
    const ProcessView& self = table.resolve(::getpid());
    EXPECT_EQ(self.state, ProcessState::Known);
    EXPECT_EQ(self.pid, ::getpid());
    EXPECT_EQ(self.name, ownName());
    EXPECT_EQ(self.uid, ::geteuid());
    EXPECT_EQ(self.exe, std::filesystem::read_symlink("/proc/self/exe").string());

    // A thread that named itself: its change is its program's.
    std::atomic<bool> stop{false};
    std::atomic<int> runningTid{0};
    std::thread running([&] {
        ::pthread_setname_np(::pthread_self(), "worker thread");
        runningTid = static_cast<int>(::syscall(SYS_gettid));
        while (!stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (runningTid == 0)
        std::this_thread::yield();
    table.nextBatch();
    const ProcessView& thread = table.resolve(runningTid);
    EXPECT_EQ(thread.pid, ::getpid());
    EXPECT_EQ(thread.name, ownName());
    stop = true;
    running.join();
}

TEST(ProcessTable, AProgramSeenStartingIsNamedAfterItHasEndedAndNothingIsGuessedOtherwise)
{
    ProcessTable table;
    table.noteExec(kNoSuchPid, "touch");
    table.noteExec(kNoSuchPid, "ld-linux-x86-64.so.2");
    table.noteExec(kNoSuchPid + 1, "a-program-name-of-30-bytes-xyz");
    const ProcessView touch = table.resolve(kNoSuchPid);
    EXPECT_EQ(touch.state, ProcessState::Known);
    EXPECT_EQ(touch.name, "touch");
    EXPECT_EQ(touch.pid, kNoSuchPid);
    EXPECT_EQ(touch.uid, kUnknownUser);
    EXPECT_EQ(table.resolve(kNoSuchPid + 1).name, "a-program-name-");
    const ProcessView unknown = table.resolve(kNoSuchPid + 2);
    EXPECT_EQ(unknown.state, ProcessState::Exited);
    EXPECT_EQ(unknown.pid, kNoSuchPid + 2);
    EXPECT_TRUE(unknown.name.empty());

    ProcessTable procOnly(false);
    procOnly.noteExec(kNoSuchPid, "touch");
    EXPECT_EQ(procOnly.resolve(kNoSuchPid).state, ProcessState::Exited);
}

TEST(ProcessTable, AProgramReachedByLinksOfOtherNamesIsKnownByItsExecutableUntilItsNameIsRead)
{
    // A program folder where sh is a link to dash: a start of dash may have been sh's.
    s::testing::TempFolder programs;
    programs.write("dash", "");
    programs.write("touchy", "");
    std::filesystem::create_symlink("dash", programs.path() / "sh");
    ProcessTable table(true, {programs.string()});
    const std::string longName = "a-program-name-of-30-bytes-xyz";
    const struct {
        const char* file;
        std::string folder;
        const char* name;
        std::string exe;
    } cases[] = {
        {"dash", "/usr/bin", "", "/usr/bin/dash"},
        {"touchy", "/usr/bin/", "touchy", "/usr/bin/touchy"},
        {"dash", "", "", ""},
        {longName.c_str(), "/opt/x", "a-program-name-", "/opt/x/" + longName},
        {"touchy", std::string(kProcessExeLimit, 'd'), "touchy", ""},
    };
    int pid = kNoSuchPid - 100;
    for (const auto& c : cases) {
        table.noteExec(++pid, c.file, c.folder);
        const ProcessView view = table.resolve(pid);
        EXPECT_EQ(view.state, ProcessState::Known) << c.file;
        EXPECT_EQ(view.name, c.name) << c.file;
        EXPECT_EQ(view.exe, c.exe) << c.file;
    }
}

TEST(ProcessTable, AProcessRunningWithThePidOfAProgramSeenStartingIsNamedOnlyWhenTheNamesAgree)
{
    // A child that starts no program: the pid the table saw "touch" start with is another
    // process's now, and the change may be either's.
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    ProcessTable table;
    table.noteExec(child, "touch");
    const ProcessView either = table.resolve(child);
    EXPECT_EQ(either.state, ProcessState::Exited);
    EXPECT_EQ(either.pid, child);
    // One started from the file seen starting is named (through a link its name is the link's).
    table.noteExec(child, std::filesystem::read_symlink("/proc/self/exe").filename().string());
    table.nextBatch();
    EXPECT_EQ(table.resolve(child).name, ownName());
    // One with the same name as the program seen starting is named.
    table.noteExec(child, ownName());
    table.nextBatch();
    EXPECT_EQ(table.resolve(child).name, ownName());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST(ProcessTable, TheTableIsBoundedAndTheOldestGoFirst)
{
    ProcessTable table;
    const int count = static_cast<int>(ProcessTable::kCapacity) + 100;
    for (int i = 0; i < count; ++i)
        table.noteExec(kNoSuchPid - count + i, "p" + std::to_string(i));
    EXPECT_LE(table.size(), ProcessTable::kCapacity);
    EXPECT_EQ(table.resolve(kNoSuchPid - count).state, ProcessState::Exited);
    EXPECT_EQ(table.resolve(kNoSuchPid - 1).name, "p" + std::to_string(count - 1));
}

}  // namespace
