// Which program made each change, as the real program's console tells it with fanotify in its own
// process (needs root; skipped otherwise): short-lived programs that have ended before their
// changes are read, and a pid given to another process while the first one's changes wait.
#include "ConsoleProgram.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace console_test;

// The JSON line of the first change of path with that change, or empty.
std::string lineOf(const std::string& out, const std::string& path, const std::string& change)
{
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"change\":\"" + change + "\",\"path\":\"" + path + "\"") != std::string::npos)
            return line;
    }
    return {};
}

// The "name" of the process of a JSON line ("null" when not known), or empty without a process.
std::string processName(const std::string& line)
{
    const std::size_t at = line.find("\"name\":");
    if (at == std::string::npos)
        return {};
    const std::string rest = line.substr(at + 7);
    if (rest.rfind("null", 0) == 0)
        return "null";
    return rest.substr(1, rest.find('"', 1) - 1);
}

// Runs the program at path with its arguments and waits for its end; its pid.
pid_t runProgram(const char* path, const std::vector<std::string>& arguments)
{
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(path, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Makes the kernel hand out pid next (it must be free): false when another process took it first.
bool nextPidIs(pid_t pid)
{
    std::ofstream last("/proc/sys/kernel/ns_last_pid");
    last << pid - 1;
    last.flush();
    return static_cast<bool>(last);
}

// A change by a shell started as /bin/sh: named "sh" as ps names it, or, where /bin/sh is a link
// to another file and the shell ended before it could be read, known by that file only (name
// null), never by the file's name.
bool isShellNamedAsPsDoes(const std::string& line)
{
    const std::string name = processName(line);
    if (name == "sh")
        return true;
    const std::string shell = std::filesystem::canonical("/bin/sh").string();
    return name == "null" && shell != "/bin/sh" && shell != "/usr/bin/sh" &&
           line.find("\"exe\":\"" + shell + "\"") != std::string::npos;
}

class ProcessAttribution : public testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "fanotify in the program's own process needs root";
        m_program = std::make_unique<Program>(
            std::vector<std::string>{"--console", "--format", "json", "--watch", m_dir.string(), "--period", "20"});
        ASSERT_TRUE(m_program->waitFor("ostrel: watching " + m_dir.string() + " (", true)) << m_program->err();
        if (m_program->err().find("(fanotify)") == std::string::npos)
            GTEST_SKIP() << "the file system takes no fanotify mark: " << m_program->err();
    }

    s::testing::TempFolder m_dir;
    std::unique_ptr<Program> m_program;
};

TEST_F(ProcessAttribution, ShortLivedProgramsAreNamedAfterTheyHaveEnded)
{
    const std::string dir = m_dir.string();
    const pid_t touch = runProgram("/usr/bin/touch", {"touch", dir + "/touched"});
    const pid_t shell = runProgram("/bin/sh", {"sh", "-c", "echo x > " + dir + "/echoed"});
    runProgram("/bin/cp", {"cp", dir + "/touched", dir + "/copied"});
    runProgram("/bin/mv", {"mv", dir + "/copied", dir + "/moved"});
    ASSERT_TRUE(m_program->waitFor("/moved\"")) << m_program->out();
    EXPECT_EQ(m_program->stop(), 0) << m_program->err();

    const std::string touched = lineOf(m_program->out(), dir + "/touched", "created");
    EXPECT_EQ(processName(touched), "touch") << touched;
    EXPECT_NE(touched.find("\"pid\":" + std::to_string(touch) + ","), std::string::npos) << touched;
    const std::string echoed = lineOf(m_program->out(), dir + "/echoed", "created");
    EXPECT_TRUE(isShellNamedAsPsDoes(echoed)) << echoed;
    EXPECT_NE(echoed.find("\"pid\":" + std::to_string(shell) + ","), std::string::npos) << echoed;
    EXPECT_EQ(processName(lineOf(m_program->out(), dir + "/copied", "created")), "cp") << m_program->out();
    const std::string moved = lineOf(m_program->out(), dir + "/moved", "renamed");
    EXPECT_EQ(processName(moved), "mv") << moved;
    EXPECT_NE(moved.find("\"old_path\":\"" + dir + "/copied\""), std::string::npos) << moved;
}

TEST_F(ProcessAttribution, APidGivenToAnotherProcessIsNotTakenForTheFirstOne)
{
    const std::string dir = m_dir.string();
    const pid_t first = runProgram("/usr/bin/touch", {"touch", dir + "/first"});
    ASSERT_TRUE(m_program->waitFor("/first\"")) << m_program->out();
    // A process that starts no program takes the pid and writes while it still runs; its change
    // is its own, not touch's.
    int release[2];
    ASSERT_EQ(::pipe(release), 0);
    pid_t second = 0;
    for (int attempt = 0; attempt < 20 && second != first; ++attempt) {
        if (!nextPidIs(first))
            GTEST_SKIP() << "the next pid cannot be chosen here";
        second = ::fork();
        if (second == 0) {
            if (::getpid() == first) {
                const int file = ::open((dir + "/second").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                if (file >= 0)
                    ::close(file);
                char byte = 0;
                ::close(release[1]);
                [[maybe_unused]] const ssize_t got = ::read(release[0], &byte, 1);
            }
            ::_exit(0);
        }
        if (second != first)
            ::waitpid(second, nullptr, 0);
    }
    if (second != first)
        GTEST_SKIP() << "another process took the pid first";
    ::close(release[0]);
    ASSERT_TRUE(m_program->waitFor("/second\"")) << m_program->out();
    ::close(release[1]);
    ::waitpid(second, nullptr, 0);
    // And a third with the same pid that starts a program: named after that one.
    pid_t third = 0;
    for (int attempt = 0; attempt < 20 && third != first; ++attempt) {
        ASSERT_TRUE(nextPidIs(first));
        third = runProgram("/bin/cp", {"cp", dir + "/first", dir + "/third"});
    }
    if (third != first)
        GTEST_SKIP() << "another process took the pid first";
    ASSERT_TRUE(m_program->waitFor("/third\"")) << m_program->out();
    EXPECT_EQ(m_program->stop(), 0) << m_program->err();

    const std::string out = m_program->out();
    EXPECT_EQ(processName(lineOf(out, dir + "/first", "created")), "touch") << out;
    const std::string secondLine = lineOf(out, dir + "/second", "created");
    EXPECT_NE(processName(secondLine), "touch") << secondLine;
    EXPECT_NE(processName(secondLine), "") << secondLine;
    EXPECT_NE(secondLine.find("\"pid\":" + std::to_string(first) + ","), std::string::npos) << secondLine;
    EXPECT_EQ(processName(lineOf(out, dir + "/third", "created")), "cp") << out;
}

TEST_F(ProcessAttribution, AShellIsNamedAsPsNamesItHoweverSoonItEnds)
{
    // Started through a link of another name (sh to dash), the program ran as sh.
    const std::string dir = m_dir.string();
    constexpr int kShells = 30;
    for (int i = 0; i < kShells; ++i)
        runProgram("/bin/sh", {"sh", "-c", "echo x > " + dir + "/shell" + std::to_string(i)});
    ASSERT_TRUE(m_program->waitFor(dir + "/shell" + std::to_string(kShells - 1) + "\"")) << m_program->out();
    EXPECT_EQ(m_program->stop(), 0) << m_program->err();
    for (int i = 0; i < kShells; ++i) {
        const std::string line = lineOf(m_program->out(), dir + "/shell" + std::to_string(i), "created");
        EXPECT_TRUE(isShellNamedAsPsDoes(line)) << line;
    }
}

TEST(ProgramExclusions, AProgramIsLeftOutByItsNameItsExecutableOrTheFileItsCommandRuns)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "fanotify in the program's own process needs root";
    // A program whose file name is longer than the kernel keeps of a name.
    s::testing::TempFolder programs;
    const std::string longName = "a-writer-with-a-long-name";
    const std::string writer = programs.file(longName);
    std::filesystem::copy_file("/usr/bin/touch", writer);
    const std::string shellFile = std::filesystem::canonical("/bin/sh").filename().string();
    const struct {
        const char* what;
        std::string excluded;
        bool shellLeftOut;
        bool writerLeftOut;
        bool noted;
    } cases[] = {
        {"sh", "sh", true, false, false},
        {"the file sh runs", shellFile, true, false, false},
        {"the long name", longName, false, true, true},
        {"the long name cut as the kernel cuts it", longName.substr(0, 15), false, true, false},
        {"another program", "bash", false, false, false},
    };
    for (const auto& c : cases) {
        s::testing::TempFolder watched;
        const std::string dir = watched.string();
        Program program({"--console", "--format", "json", "--watch", dir, "--period", "20", "--exclude-process",
                         c.excluded});
        ASSERT_TRUE(program.waitFor("ostrel: watching " + dir + " (", true)) << program.err();
        if (program.err().find("(fanotify)") == std::string::npos)
            GTEST_SKIP() << "the file system takes no fanotify mark: " << program.err();
        for (int i = 0; i < 10; ++i) {
            runProgram("/bin/sh", {"sh", "-c", "echo x > " + dir + "/shell" + std::to_string(i)});
            runProgram(writer.c_str(), {longName, dir + "/long" + std::to_string(i)});
        }
        runProgram("/usr/bin/touch", {"touch", dir + "/last"});
        ASSERT_TRUE(program.waitFor(dir + "/last\"")) << c.what << "\n" << program.out();
        EXPECT_EQ(program.stop(), 0) << program.err();
        const std::string& out = program.out();
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(lineOf(out, dir + "/shell" + std::to_string(i), "created").empty(), c.shellLeftOut)
                << c.what << ": shell " << i << "\n" << out;
            EXPECT_EQ(lineOf(out, dir + "/long" + std::to_string(i), "created").empty(), c.writerLeftOut)
                << c.what << ": writer " << i << "\n" << out;
        }
        EXPECT_EQ(program.err().find("the kernel keeps 15 bytes of a program's name") != std::string::npos, c.noted)
            << c.what << "\n" << program.err();
    }
}

TEST_F(ProcessAttribution, HostileProgramNamesAreWrittenEscapedAndParseAsJson)
{
    const std::string dir = m_dir.string();
    // comm with a newline, a bidi control and bytes that are not UTF-8 (15 bytes at most).
    const std::string name = "a\nb\xE2\x80\xAE\xFF\xFE\xFD\x80\x81\x82\x83";
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_NAME, name.c_str(), 0, 0, 0);
        const int file = ::open((dir + "/hostile").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (file >= 0)
            ::close(file);
        ::pause();
        ::_exit(0);
    }
    ASSERT_TRUE(m_program->waitFor("/hostile\"")) << m_program->out();
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(m_program->stop(), 0) << m_program->err();
    const std::string line = lineOf(m_program->out(), dir + "/hostile", "created");
    EXPECT_NE(line.find("\"name\":\"a\\nb\\u202E\\uFFFD"), std::string::npos) << line;
    EXPECT_NE(line.find("\"name_bytes\":\""), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

}  // namespace
