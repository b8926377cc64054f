// Whole-disk watching without running the program as root: the program runs as an unprivileged
// user (setpriv), from an installed tree whose helper holds the two capabilities and may be run
// only by one group. Needs root to set that up; skipped otherwise.
#include "ConsoleProgram.h"

#include "monitor/Workload.h"
#include "monitor/ScratchFileSystem.h"
#include "support/InstalledWatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sstream>
#include <thread>

namespace {

using namespace console_test;
namespace fs = std::filesystem;

using s::testing::kSetpriv;

// A field of /proc/PID/status ("CapEff"), or empty.
std::string statusField(pid_t pid, const std::string& name)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) == 0) {
            std::string value = line.substr(name.size() + 1);
            value.erase(0, value.find_first_not_of(" \t"));
            return value;
        }
    }
    return {};
}

// A folder on the scratch file system that the unprivileged user may look into.
std::string openToEveryone(const bench::ScratchFileSystem& scratch)
{
    const fs::path dir = fs::path(scratch.root()) / "watched";
    fs::create_directory(dir);
    s::testing::openToEveryone(dir.parent_path().parent_path(), dir);
    return dir.string();
}

// Whether this kernel refuses to run a file for a user without its execute permission (some
// sandboxes' kernels do not check it).
bool kernelChecksExecutePermission(const std::string& helper)
{
    Program probe(kSetpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", helper});
    probe.waitForEnd();
    return probe.err().find("Permission denied") != std::string::npos;
}

// The child of pid running the executable at path, or 0.
pid_t childRunning(pid_t pid, const std::string& path)
{
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream children(task.path() / "children");
        pid_t child = 0;
        while (children >> child) {
            if (fs::read_symlink("/proc/" + std::to_string(child) + "/exe", error) == path)
                return child;
        }
    }
    return 0;
}

std::size_t lineCount(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class WatcherHelperTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_tree = new s::testing::TempFolder();
        const fs::path top = s_tree->path();
        fs::create_directories(top / "bin");
        fs::create_directories(top / "lib/ostrel");
        fs::copy_file(OSTREL_EXECUTABLE, top / "bin/ostrel");
        fs::copy_file(OSTREL_PROVIDER, top / "lib/ostrel/libostrel_pdh.so");
        s::testing::openToEveryone(top, top / "bin");
        s::testing::openToEveryone(top, top / "lib/ostrel");
        // As the package installs it: root's, the group's, nobody else's.
        const fs::path helper = top / "lib/ostrel/ostrel-watcher";
        if (s::testing::installWatcher(OSTREL_WATCHER, helper, s_whyNot))
            s_helper = helper.string();
    }

    static void TearDownTestSuite()
    {
        delete s_tree;
        s_tree = nullptr;
    }

    void SetUp() override
    {
        if (s_helper.empty())
            GTEST_SKIP() << s_whyNot;
    }

    // The installed program as the unprivileged user nobody, in the helper's group or not.
    static std::unique_ptr<Program> startAsNobody(const std::string& dir, bool member)
    {
        std::vector<std::string> words = s::testing::asUnprivilegedUser(member);
        words.insert(words.end(), {(s_tree->path() / "bin/ostrel").string(), "--console", "--watch", dir, "--period", "50"});
        return std::make_unique<Program>(words.front(), std::vector<std::string>(words.begin() + 1, words.end()));
    }

    static inline s::testing::TempFolder* s_tree = nullptr;
    static inline std::string s_helper;
    static inline std::string s_whyNot;
};

TEST_F(WatcherHelperTest, AMemberWatchesALoopMountedFileSystemThroughTheHelperAndLosesNothing)
{
    bench::ScratchFileSystem scratch;
    std::string note;
    ASSERT_TRUE(scratch.create(note)) << note;
    if (!scratch.isLoopMounted())
        GTEST_SKIP() << "no loop-mounted file system here: " << note;
    const std::string dir = openToEveryone(scratch);

    // A descriptor the program's side inherits and would pass on: the helper must not keep it.
    const std::string marker = dir + "/../inherited-marker";
    const int inherited = ::open(marker.c_str(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(inherited, 0);
    auto program = startAsNobody(dir, true);
    ::close(inherited);
    ASSERT_TRUE(program->waitFor("ostrel: watching " + dir + " (ostrel-watcher)", true)) << program->err();
    // The window's side holds nothing; the helper the two capabilities and no way to gain more.
    EXPECT_EQ(statusField(program->pid(), "CapEff"), "0000000000000000");
    EXPECT_EQ(statusField(program->pid(), "CapPrm"), "0000000000000000");
    const pid_t helper = childRunning(program->pid(), s_helper);
    ASSERT_NE(helper, 0);
    const std::string watchCapabilities = "0000000000200004";  // CAP_DAC_READ_SEARCH, CAP_SYS_ADMIN
    EXPECT_EQ(statusField(helper, "CapEff"), watchCapabilities);
    EXPECT_EQ(statusField(helper, "CapPrm"), watchCapabilities);
    EXPECT_EQ(statusField(helper, "CapInh"), "0000000000000000");
    EXPECT_EQ(statusField(helper, "CapAmb"), "0000000000000000");
    EXPECT_EQ(statusField(helper, "NoNewPrivs"), "1");
    EXPECT_EQ(statusField(helper, "Uid").substr(0, 5), "65534");
    // Its descriptors: /dev/null on 0 to 2, the channel on 3, and what it opened itself (the
    // watched folder, the file systems programs start from to name their folders, fanotify).
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(helper) + "/fd", ignored)) {
        const int descriptor = std::stoi(entry.path().filename().string());
        const std::string target = fs::read_symlink(entry.path(), ignored).string();
        if (descriptor <= 2)
            EXPECT_EQ(target, "/dev/null") << descriptor;
        else if (descriptor == 3)
            EXPECT_EQ(target.rfind("socket:", 0), 0U) << target;
        else
            EXPECT_TRUE(target.rfind("anon_inode:", 0) == 0 || target == dir || target == "/" || target == "/usr")
                << descriptor << " " << target;
    }
    std::ifstream environment("/proc/" + std::to_string(helper) + "/environ");
    char first = 0;
    EXPECT_TRUE(environment.is_open());
    EXPECT_FALSE(environment.get(first)) << "the helper has an environment";

    // The output is read while the workload runs: a reader that stalls would have lines dropped.
    bench::WorkloadShape shape;
    std::string error;
    std::atomic<bool> done{false};
    bool made = false;
    std::thread workload([&] {
        made = bench::runWorkload(dir, shape, error);
        done = true;
    });
    while (!done)
        program->waitFor("\nnever printed", false, 100ms);
    workload.join();
    ASSERT_TRUE(made) << error;
    const bench::WorkloadCounts counts = bench::expectedCounts(shape);
    // One line per change, two per rename.
    const std::size_t expected = counts.added + counts.removed + counts.modified + 2 * counts.renamed;
    std::size_t seen = 0;
    while (lineCount(program->out()) < expected) {
        program->waitFor("\nnever printed", false, 3s);
        if (lineCount(program->out()) == seen)
            break;
        seen = lineCount(program->out());
    }
    EXPECT_EQ(program->stop(), 0) << program->err();
    EXPECT_EQ(lineCount(program->out()), expected);
    EXPECT_NE(program->err().find("ostrel: logged " + std::to_string(expected) + ", printed " + std::to_string(expected) +
                                  ", "),
              std::string::npos)
        << program->err();
    EXPECT_NE(program->err().find("; merged 0, "), std::string::npos) << program->err();
    EXPECT_NE(program->err().find("lost by overflow 0 "), std::string::npos) << program->err();
    EXPECT_EQ(program->err().find("inotify"), std::string::npos) << program->err();
}

TEST_F(WatcherHelperTest, TheHelperNamesShortLivedProgramsThatMadeChanges)
{
    bench::ScratchFileSystem scratch;
    std::string note;
    ASSERT_TRUE(scratch.create(note)) << note;
    const std::string dir = scratch.isLoopMounted() ? openToEveryone(scratch) : std::string();
    s::testing::TempFolder fallback;
    fs::permissions(fallback.path(), fs::perms::all);
    const std::string watched = dir.empty() ? fallback.string() : dir;
    auto program = startAsNobody(watched, true);
    ASSERT_TRUE(program->waitFor("ostrel: watching " + watched + " (ostrel-watcher)", true)) << program->err();
    ASSERT_EQ(std::system(("/usr/bin/touch " + watched + "/touched").c_str()), 0);
    ASSERT_EQ(std::system(("sh -c 'echo x > " + watched + "/echoed'").c_str()), 0);
    EXPECT_TRUE(program->waitFor("\ttouched\t")) << program->out();
    EXPECT_TRUE(program->waitFor("\techoed\t")) << program->out();
    EXPECT_EQ(program->stop(), 0) << program->err();
    std::istringstream lines(program->out());
    int touched = 0;
    int echoed = 0;
    for (std::string line; std::getline(lines, line);) {
        const std::string process = line.substr(line.rfind('\t') + 1);
        if (line.find("\ttouched\t") != std::string::npos) {
            ++touched;
            EXPECT_EQ(process.rfind("touch[", 0), 0U) << line;
        }
        if (line.find("\techoed\t") != std::string::npos) {
            ++echoed;
            // Named as ps names it, or, ended before its name could be read where /bin/sh is a
            // link, known by the file it runs.
            const std::string shell = fs::canonical("/bin/sh").string() + "[";
            EXPECT_TRUE(process.rfind("sh[", 0) == 0 || process.rfind(shell, 0) == 0) << line;
        }
    }
    EXPECT_GE(touched, 1);
    EXPECT_GE(echoed, 1);
}

TEST_F(WatcherHelperTest, KillingTheHelperSwitchesTheDriveToInotifyAndSaysSo)
{
    bench::ScratchFileSystem scratch;
    std::string note;
    ASSERT_TRUE(scratch.create(note)) << note;
    const std::string dir = openToEveryone(scratch);

    auto program = startAsNobody(dir, true);
    ASSERT_TRUE(program->waitFor("ostrel: watching " + dir + " (", true)) << program->err();
    if (program->err().find("(ostrel-watcher)") == std::string::npos)
        GTEST_SKIP() << "the helper cannot watch this file system: " << program->err();
    std::ofstream(dir + "/before") << "x";
    ASSERT_TRUE(program->waitFor("\tbefore\t")) << program->out();

    const pid_t helper = childRunning(program->pid(), s_helper);
    ASSERT_NE(helper, 0);
    ASSERT_EQ(::kill(helper, SIGKILL), 0);
    ASSERT_TRUE(program->waitFor("ostrel: " + dir + ": ostrel-watcher ended; watching with inotify from now on", true))
        << program->err();
    fs::create_directory(dir + "/later");
    std::ofstream(dir + "/later/after") << "x";
    EXPECT_TRUE(program->waitFor("\tafter\t")) << program->out();
    EXPECT_EQ(program->stop(), 0) << program->err();
}

TEST_F(WatcherHelperTest, ALinkGivenToWatchIsWatchedThroughTheHelperAsTheFolderItLeadsTo)
{
    bench::ScratchFileSystem scratch;
    std::string note;
    ASSERT_TRUE(scratch.create(note)) << note;
    const std::string dir = openToEveryone(scratch);
    // The helper follows no link; the program asks it for the folder the link leads to, and names
    // what changes there below the link as it was given.
    const std::string link = fs::path(dir).parent_path() / "link-to-watched";
    fs::create_directory_symlink(dir, link);
    auto program = startAsNobody(link, true);
    ASSERT_TRUE(program->waitFor("ostrel: watching " + link + " (", true)) << program->err();
    if (program->err().find("(ostrel-watcher)") == std::string::npos)
        GTEST_SKIP() << "the helper cannot watch this file system: " << program->err();
    std::ofstream(dir + "/through-the-link") << "x";
    EXPECT_TRUE(program->waitFor("\tthrough-the-link\t")) << program->out();
    EXPECT_NE(program->out().find("\t" + link + "\t"), std::string::npos) << program->out();
    EXPECT_EQ(program->stop(), 0) << program->err();
    EXPECT_EQ(program->err().find("inotify"), std::string::npos) << program->err();
}

TEST_F(WatcherHelperTest, UsersOutsideTheGroupCannotRunTheHelper)
{
    if (!kernelChecksExecutePermission(s_helper))
        GTEST_SKIP() << "this kernel runs files for users without their execute permission (a sandbox's kernel): "
                        "the file mode cannot keep anyone out here; the helper's own check of its group is "
                        "tested by UsersOutsideTheGroupGetInotifyAndAreToldHowToJoin";
    Program direct(kSetpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", s_helper});
    EXPECT_NE(direct.waitForEnd(), 0);
    EXPECT_NE(direct.err().find("Permission denied"), std::string::npos) << direct.err();
}

TEST_F(WatcherHelperTest, UsersOutsideTheGroupGetInotifyAndAreToldHowToJoin)
{
    s::testing::TempFolder dir;
    fs::permissions(dir.path(), fs::perms::all);
    auto program = startAsNobody(dir.string(), false);
    ASSERT_TRUE(program->waitFor("ostrel: watching " + dir.string() + " (inotify)", true)) << program->err();
    EXPECT_TRUE(program->waitFor("group ostrel", true)) << program->err();
    EXPECT_NE(program->err().find("which program made each change"), std::string::npos) << program->err();
    std::ofstream(dir.string() + "/seen") << "x";
    EXPECT_TRUE(program->waitFor("\tseen\t")) << program->out();
    // inotify names no program: the Process cell stays empty, never guessed.
    EXPECT_TRUE(program->waitFor("\tseen\t-\t" + dir.string() + "\t\t\n")) << program->out();
    EXPECT_EQ(program->stop(), 0) << program->err();
}

}  // namespace
