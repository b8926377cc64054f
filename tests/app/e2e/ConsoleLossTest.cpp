// The console front-end where changes used to be lost: a program stopped while 50,000 files are
// made, directories filled and renamed before they could be watched, writes right after a
// mkdir, stops that come early, a reader that takes nothing. Each case runs with inotify as an
// unprivileged user and, when the tests run as root, with fanotify.
#include "ConsoleProgram.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace console_test;
namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct Backend {
    const char* name;
    const char* printed;
};

const Backend kBackends[] = {{"inotify", "inotify"}, {"fanotify", "fanotify"}};

void PrintTo(const Backend& backend, std::ostream* out)
{
    *out << backend.name;
}

// Writes text into a new file.
void writeFile(const std::string& path, std::string_view text)
{
    const int file = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0) << path;
    ASSERT_EQ(::write(file, text.data(), text.size()), static_cast<ssize_t>(text.size())) << path;
    ::close(file);
}

// The paths that exist after the printed lines are replayed in order: a creation adds its path,
// a removal takes it (and all below it) away, a rename moves it with all below it.
std::set<std::string> replay(const std::vector<Line>& lines)
{
    std::set<std::string> tree;
    std::string renamedFrom;
    const auto below = [&tree](const std::string& path) {
        std::vector<std::string> found;
        for (auto it = tree.lower_bound(path); it != tree.end() && it->compare(0, path.size(), path) == 0; ++it) {
            if (it->size() == path.size() || (*it)[path.size()] == '/')
                found.push_back(*it);
        }
        return found;
    };
    for (const Line& line : lines) {
        const std::string path = line.folder + "/" + line.name;
        if (line.change == "Create +") {
            tree.insert(path);
        } else if (line.change == "Delete -") {
            for (const std::string& gone : below(path))
                tree.erase(gone);
        } else if (line.change == "Rename -") {
            renamedFrom = path;
        } else if (line.change == "Rename +" && !renamedFrom.empty()) {
            for (const std::string& moved : below(renamedFrom)) {
                tree.erase(moved);
                tree.insert(path + moved.substr(renamedFrom.size()));
            }
            renamedFrom.clear();
        }
    }
    return tree;
}

struct Summary {
    unsigned long long logged = 0, printed = 0, hidden = 0, dropped = 0, leftOut = 0, overflows = 0, rescans = 0;
};

bool summaryOf(const std::string& err, Summary& summary)
{
    static const std::regex line(
        "ostrel: logged ([0-9]+), printed ([0-9]+), not printed for --kinds and --filter ([0-9]+), dropped for a "
        "stalled reader ([0-9]+), left out at the end ([0-9]+);.* lost by overflow ([0-9]+) \\(rescans ([0-9]+)\\)");
    std::smatch parts;
    if (!std::regex_search(err, parts, line))
        return false;
    summary = {std::stoull(parts[1]), std::stoull(parts[2]), std::stoull(parts[3]), std::stoull(parts[4]),
               std::stoull(parts[5]),  std::stoull(parts[6]), std::stoull(parts[7])};
    return true;
}

class ConsoleLosses : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        const bool root = ::geteuid() == 0;
        if (fanotify() && !root)
            GTEST_SKIP() << "fanotify needs root; run the tests as root to cover it";
        // As root, the inotify cases run as nobody, as every user without privileges would.
        m_user = fanotify() || !root ? User::Caller : User::Nobody;
        fs::permissions(m_dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
        m_root = fs::canonical(m_dir.path()).string();
    }

    bool fanotify() const { return std::string(GetParam().name) == "fanotify"; }
    std::string path(const std::string& relative) const { return m_root + "/" + relative; }

    std::unique_ptr<Program> start()
    {
        auto program = std::make_unique<Program>(
            std::vector<std::string>{"--console", "--watch", m_root, "--period", "50"}, std::vector<Variable>{}, m_user);
        const std::string watching = "ostrel: watching " + m_root + " (" + GetParam().printed + ")";
        EXPECT_TRUE(program->waitFor(watching, true)) << program->err();
        return program;
    }

    // Reads the output until done(lines) holds, or nothing came for a while.
    static bool waitUntil(Program& program, const std::function<bool(const std::vector<Line>&)>& done,
                          std::chrono::seconds quiet = 20s)
    {
        std::size_t seen = 0;
        auto progress = std::chrono::steady_clock::now();
        for (;;) {
            const std::vector<Line> lines = linesOf(program.out());
            if (done(lines))
                return true;
            if (lines.size() != seen) {
                seen = lines.size();
                progress = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - progress > quiet) {
                return false;
            }
            program.waitFor("\n" + std::to_string(seen) + "-never-printed", false, 500ms);
        }
    }

    void expectRaceLoopReported(Program& program, int loops)
    {
        std::vector<std::string> expected;
        for (int i = 0; i < loops; ++i) {
            const std::string r = path("r" + std::to_string(i));
            for (const char* entry : {"/f0", "/f1", "/s", "/s/g"})
                expected.push_back(r + entry);
        }
        std::vector<std::string> missing;
        const auto complete = [&](const std::vector<Line>& lines) {
            const std::set<std::string> tree = replay(lines);
            missing.clear();
            for (const std::string& entry : expected) {
                if (tree.count(entry) == 0)
                    missing.push_back(entry);
            }
            return missing.empty();
        };
        waitUntil(program, complete);
        EXPECT_EQ(program.stop(), 0) << program.err();
        complete(linesOf(program.out()));
        EXPECT_TRUE(missing.empty()) << missing.size() << " of " << expected.size() << " not reported, such as "
                                     << missing.front() << "\n"
                                     << program.err();
    }

    s::testing::TempFolder m_dir;
    std::string m_root;
    User m_user = User::Caller;
};

TEST_P(ConsoleLosses, EveryFileMadeWhileTheProgramWasStoppedIsReportedOnce)
{
    constexpr int kFiles = 50000;
    const auto program = start();
    ::kill(program->pid(), SIGSTOP);
    for (int i = 0; i < kFiles; ++i)
        ::close(::open(path("f" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    ::kill(program->pid(), SIGCONT);
    std::map<std::string, int> created;
    waitUntil(*program, [&](const std::vector<Line>& lines) {
        return std::count_if(lines.begin(), lines.end(), [](const Line& l) { return l.change == "Create +"; }) >= kFiles;
    });
    EXPECT_EQ(program->stop(), 0) << program->err();
    for (const Line& line : linesOf(program->out())) {
        if (line.change == "Create +" && line.folder == m_root)
            ++created[line.name];
    }
    int missing = 0;
    int repeated = 0;
    for (int i = 0; i < kFiles; ++i) {
        const int count = created["f" + std::to_string(i)];
        missing += count == 0 ? 1 : 0;
        repeated += count > 1 ? 1 : 0;
    }
    EXPECT_EQ(missing, 0) << program->err();
    EXPECT_EQ(repeated, 0);
    Summary summary;
    ASSERT_TRUE(summaryOf(program->err(), summary)) << program->err();
    int queueLength = 16384;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queueLength;
    if (!fanotify() && queueLength < kFiles) {
        // The kernel's queue could not hold them all: the loss is told, and the tree read again.
        EXPECT_GE(summary.overflows, 1u);
        EXPECT_EQ(summary.rescans, summary.overflows);
        EXPECT_NE(program->err().find("the tree is read again for what was created or written meanwhile"),
                  std::string::npos)
            << program->err();
    }
}

// A program stopped while 200,000 files are made reads the kernel's backlog, once it goes on, far
// faster than its reader takes lines. The reader here reads steadily but slowly (64 KiB every 50
// ms at most, some 1.3 MB/s): nothing may be dropped, since it never stops taking lines; the
// changes wait in the kernel meanwhile. (Tens of thousands used to be dropped "for a stalled
// reader".)
TEST_P(ConsoleLosses, ASlowReaderThatKeepsReadingGetsEveryChangeOfABacklog)
{
    constexpr int kFiles = 200000;
    const auto program = start();
    ::kill(program->pid(), SIGSTOP);
    for (int i = 0; i < kFiles; ++i)
        ::close(::open(path("b" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    ::kill(program->pid(), SIGCONT);
    const std::string created = "\tCreate +\t";
    std::size_t count = 0;
    std::size_t scanned = 0;
    auto progress = std::chrono::steady_clock::now();
    while (count < static_cast<std::size_t>(kFiles) && std::chrono::steady_clock::now() - progress < 30s) {
        if (program->readOnce(100ms))
            progress = std::chrono::steady_clock::now();
        const std::string& out = program->out();
        for (std::size_t at; (at = out.find(created, scanned)) != std::string::npos;) {
            ++count;
            scanned = at + created.size();
        }
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(program->stop(), 0) << program->err();
    std::set<std::string> names;
    for (const Line& line : linesOf(program->out())) {
        if (line.change == "Create +" && line.folder == m_root)
            names.insert(line.name);
    }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kFiles)) << program->err();
    Summary summary;
    ASSERT_TRUE(summaryOf(program->err(), summary)) << program->err();
    EXPECT_EQ(summary.dropped, 0u) << program->err();
    EXPECT_EQ(summary.printed, summary.logged - summary.hidden) << program->err();
}

// The loop that made directories, filled them and renamed them before they were watched, in one
// fast process.
TEST_P(ConsoleLosses, DirectoriesFilledAndRenamedInAFastLoopAreReportedUnderTheirNewNames)
{
    constexpr int kLoops = 5000;
    const auto program = start();
    for (int i = 0; i < kLoops; ++i) {
        ASSERT_EQ(::mkdir(path("d").c_str(), 0755), 0);
        writeFile(path("d/f0"), "x\n");
        writeFile(path("d/f1"), "x\n");
        ASSERT_EQ(::mkdir(path("d/s").c_str(), 0755), 0);
        writeFile(path("d/s/g"), "y\n");
        ASSERT_EQ(::rename(path("d").c_str(), path("r" + std::to_string(i)).c_str()), 0);
    }
    expectRaceLoopReported(*program, kLoops);
}

// The same loop from a shell, a process for each mkdir and mv.
TEST_P(ConsoleLosses, DirectoriesFilledAndRenamedByAShellLoopAreReportedUnderTheirNewNames)
{
    constexpr int kLoops = 5000;
    const auto program = start();
    const std::string script = "cd '" + m_root + "' && i=0 && while [ $i -lt " + std::to_string(kLoops) +
                               " ]; do mkdir d; echo x>d/f0; echo x>d/f1; mkdir d/s; echo y>d/s/g; mv d r$i; "
                               "i=$((i+1)); done";
    std::vector<std::string> words{"sh", "-c", script};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t shell = 0;
    ASSERT_EQ(::posix_spawnp(&shell, "sh", nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(shell, &status, 0), shell);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    expectRaceLoopReported(*program, kLoops);
}

TEST_P(ConsoleLosses, AWriteRightAfterItsDirectoryWasMadeIsReported)
{
    constexpr int kLoops = 500;
    const auto program = start();
    for (int i = 0; i < kLoops; ++i) {
        ASSERT_EQ(::mkdir(path("s" + std::to_string(i)).c_str(), 0755), 0);
        writeFile(path("s" + std::to_string(i) + "/x"), "hello");
    }
    std::set<std::string> written;
    const auto all = [&](const std::vector<Line>& lines) {
        for (const Line& line : lines) {
            if (line.change == ">" && line.name == "x")
                written.insert(line.folder);
        }
        return written.size() >= kLoops;
    };
    waitUntil(*program, all);
    EXPECT_EQ(program->stop(), 0) << program->err();
    all(linesOf(program->out()));
    for (int i = 0; i < kLoops; ++i)
        EXPECT_EQ(written.count(path("s" + std::to_string(i))), 1u) << "no write of s" << i << "/x";
}

TEST_P(ConsoleLosses, AFileMovedOutJustBeforeAStopIsPrintedAsRemoved)
{
    s::testing::TempFolder outside;
    for (int trial = 0; trial < 5; ++trial) {
        const std::string name = "moving" + std::to_string(trial);
        writeFile(path(name), "x");
        const auto program = start();
        ASSERT_EQ(::rename(path(name).c_str(), (outside.path() / name).c_str()), 0);
        EXPECT_EQ(program->stop(SIGTERM), 0) << program->err();
        EXPECT_NE(program->out().find("\tDelete -\t" + name + "\t-\t" + m_root + "\t\t"), std::string::npos)
            << "trial " << trial << ":\n"
            << program->out();
    }
}

TEST_P(ConsoleLosses, AFileMovedOutIsDeletedInItsPlaceAndAtTheTimeOfTheMove)
{
    // A name moved out of the tree is a deletion; it comes before what was done after the move,
    // with a time that is not later than theirs.
    s::testing::TempFolder outside;
    Program program({"--console", "--format", "json", "--watch", m_root, "--period", "20"}, {}, m_user);
    ASSERT_TRUE(program.waitFor("ostrel: watching " + m_root + " (" + GetParam().printed + ")", true)) << program.err();
    for (int trial = 0; trial < 5; ++trial) {
        const std::string name = "leaving" + std::to_string(trial);
        const std::string after = "after" + std::to_string(trial);
        writeFile(path(name), "x");
        ASSERT_TRUE(program.waitFor("\"path\":\"" + path(name) + "\"")) << program.out();
        ASSERT_EQ(::rename(path(name).c_str(), (outside.path() / name).c_str()), 0);
        writeFile(path(after), "y");
        ASSERT_TRUE(program.waitFor("\"created\",\"path\":\"" + path(after) + "\"")) << program.out();
    }
    EXPECT_EQ(program.stop(), 0) << program.err();
    std::vector<std::string> lines;
    std::istringstream out(program.out());
    for (std::string line; std::getline(out, line);)
        lines.push_back(line);
    const auto find = [&](const std::string& change, const std::string& name) {
        const std::string wanted = "\"change\":\"" + change + "\",\"path\":\"" + path(name) + "\"";
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.find(wanted) != std::string::npos; });
    };
    // ISO times of one format compare as texts.
    const auto timeOf = [](const std::string& line) { return line.substr(line.find("\"time\":"), 33); };
    for (int trial = 0; trial < 5; ++trial) {
        const auto deleted = find("deleted", "leaving" + std::to_string(trial));
        const auto created = find("created", "after" + std::to_string(trial));
        ASSERT_NE(deleted, lines.end()) << "trial " << trial << ": no deletion\n" << program.out();
        ASSERT_NE(created, lines.end());
        EXPECT_LT(deleted - lines.begin(), created - lines.begin()) << "trial " << trial << "\n" << program.out();
        EXPECT_LE(timeOf(*deleted), timeOf(*created)) << "trial " << trial << "\n" << program.out();
    }
}

TEST_P(ConsoleLosses, WritesMadeWhileTheProgramWasStoppedArePrintedAfterItsStop)
{
    constexpr int kFiles = 1000;
    const auto program = start();
    ::kill(program->pid(), SIGSTOP);
    for (int i = 0; i < kFiles; ++i)
        writeFile(path("w" + std::to_string(i)), "data\n");
    // The stop is taken as soon as the program goes on.
    ::kill(program->pid(), SIGTERM);
    ::kill(program->pid(), SIGCONT);
    EXPECT_EQ(program->waitForEnd(), 0) << program->err();
    std::map<std::string, std::set<std::string>> changes;
    for (const Line& line : linesOf(program->out()))
        changes[line.name].insert(line.change);
    int missing = 0;
    for (int i = 0; i < kFiles; ++i)
        missing += changes["w" + std::to_string(i)] == std::set<std::string>{"Create +", ">"} ? 0 : 1;
    EXPECT_EQ(missing, 0) << program->err();
    Summary summary;
    ASSERT_TRUE(summaryOf(program->err(), summary)) << program->err();
    EXPECT_EQ(summary.printed, 2u * kFiles);
}

TEST_P(ConsoleLosses, AStopRightAfterAFewWritesPrintsThemAll)
{
    for (int trial = 0; trial < 20; ++trial) {
        const auto program = start();
        for (int i = 0; i < 5; ++i)
            writeFile(path("t" + std::to_string(trial) + "-" + std::to_string(i)), "data\n");
        EXPECT_EQ(program->stop(SIGTERM), 0) << program->err();
        EXPECT_EQ(linesOf(program->out()).size(), 10u) << "trial " << trial << ":\n" << program->out();
    }
}

TEST_P(ConsoleLosses, AReaderThatTakesNothingKeepsAMillionChangesBoundedAndTheSummaryAddsUp)
{
    constexpr int kPairs = 500000;
    const auto program = start();
    // Made and removed again, a hundred names in turn: a million changes, few files.
    for (int i = 0; i < kPairs; ++i) {
        const std::string name = path("c" + std::to_string(i % 100));
        ::close(::open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        ::unlink(name.c_str());
    }
    // Until the program has taken what came.
    std::this_thread::sleep_for(3s);
    long peakKiB = 0;
    {
        std::ifstream status("/proc/" + std::to_string(program->pid()) + "/status");
        for (std::string field; status >> field;) {
            if (field == "VmHWM:")
                status >> peakKiB;
        }
    }
    program->send(SIGTERM);
    ASSERT_TRUE(program->endsWithin(60s)) << program->err();
    EXPECT_EQ(program->waitForEnd(), 1) << program->err();
    EXPECT_GT(peakKiB, 0);
    // A sanitizer's own memory (shadow, freed blocks held back) says nothing of the program's.
    if (!kSanitized) {
        EXPECT_LT(peakKiB, 64 * 1024) << "peak resident memory in KiB";
    }
    Summary summary;
    ASSERT_TRUE(summaryOf(program->err(), summary)) << program->err();
    EXPECT_EQ(summary.printed + summary.hidden + summary.dropped + summary.leftOut, summary.logged) << program->err();
    EXPECT_GT(summary.dropped, 0u);
    if (summary.overflows == 0) {
        // fanotify folds a name's event into an equal one still queued for it (a creation made
        // again while the first waits): a backlog may then hold fewer events than were made,
        // never more. inotify folds only equal neighbours, which these are not.
        if (fanotify()) {
            EXPECT_LE(summary.logged, 2u * kPairs) << program->err();
        } else {
            EXPECT_EQ(summary.logged, 2u * kPairs) << program->err();
        }
    }
}

// Where the --watch folder goes, or is not there at the start, and comes: it is watched from then
// on, its coming printed as a creation.
struct ComingFolderCase {
    const char* what;
    // The --watch folder, below the test's folder.
    const char* watched;
    // Run with the program running, in a shell as root; $W is the --watch folder.
    const char* script;
};

const ComingFolderCase kComingFolders[] = {
    {"removed and made again", "w", "rm -rf \"$W\"; mkdir \"$W\"; touch \"$W/after.txt\""},
    {"not there at the start", "later/w", "mkdir -p \"$W\"; touch \"$W/after.txt\""},
};

TEST_P(ConsoleLosses, AWatchedFolderThatComesLaterIsWatchedFromThen)
{
    for (const ComingFolderCase& c : kComingFolders) {
        const std::string watched = path(std::string(c.watched) + "-" + std::to_string(&c - kComingFolders));
        if (std::string(c.what) == "removed and made again")
            fs::create_directories(watched);
        Program program({"--console", "--watch", watched, "--period", "50"}, {}, m_user);
        ASSERT_TRUE(program.waitFor("ostrel: watching " + watched + " (" + GetParam().printed + ")", true))
            << program.err();
        if (!fs::exists(watched)) {
            EXPECT_TRUE(program.waitFor("ostrel: " + watched + " does not exist yet; it is watched from the moment it "
                                        "appears",
                                        true))
                << program.err();
        }
        const std::string script = std::string("W='") + watched + "'; " + c.script;
        ASSERT_EQ(std::system(script.c_str()), 0) << script;
        const std::string folder = watched.substr(0, watched.rfind('/'));
        const std::string name = watched.substr(watched.rfind('/') + 1);
        const auto shown = [&](const std::vector<Line>& lines) {
            return std::any_of(lines.begin(), lines.end(), [&](const Line& l) {
                return l.change == "Create +" && l.folder == watched && l.name == "after.txt";
            });
        };
        waitUntil(program, shown, 10s);
        EXPECT_EQ(program.stop(), 0) << program.err();
        const std::vector<Line> lines = linesOf(program.out());
        EXPECT_TRUE(shown(lines)) << c.what << ":\n" << program.out() << program.err();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const Line& l) { return l.change == "Create +" && l.folder == folder && l.name == name; }))
            << c.what << ": the folder's coming is shown\n"
            << program.out();
    }
}

// A folder the user may not read is named, once, with the way to see it; fanotify reads it.
TEST_P(ConsoleLosses, AFolderTheUserCannotReadIsNamedOnceAndCounted)
{
    fs::create_directories(path("locked/inner"));
    fs::create_directories(path("open"));
    fs::permissions(path("locked"), fs::perms::owner_all);
    const auto program = start();
    const std::string told = "ostrel: " + m_root + ": 1 directory cannot be read by this user, so changes in it are "
                             "not seen: " + path("locked") + ". Members of the group ostrel see them through "
                             "ostrel-watcher";
    if (!fanotify()) {
        EXPECT_TRUE(program->waitFor(told, true)) << program->err();
    }
    writeFile(path("locked/inner/secret"), "x");
    writeFile(path("open/seen"), "x");
    waitUntil(*program, [&](const std::vector<Line>& lines) {
        return std::any_of(lines.begin(), lines.end(), [&](const Line& l) { return l.name == "seen"; });
    });
    EXPECT_EQ(program->stop(), 0) << program->err();
    const std::vector<Line> lines = linesOf(program->out());
    const bool secretShown = std::any_of(lines.begin(), lines.end(), [](const Line& l) { return l.name == "secret"; });
    EXPECT_EQ(secretShown, fanotify()) << program->out();
    const std::string err = program->err();
    const auto first = err.find(told);
    EXPECT_EQ(first != std::string::npos, !fanotify()) << err;
    if (first != std::string::npos) {
        EXPECT_EQ(err.find(told, first + 1), std::string::npos) << "told once\n" << err;
    }
    EXPECT_NE(err.find(std::string("unreadable directories ") + (fanotify() ? "0" : "1") + ","), std::string::npos)
        << err;
}

INSTANTIATE_TEST_SUITE_P(Backends, ConsoleLosses, testing::ValuesIn(kBackends),
                         [](const testing::TestParamInfo<Backend>& param) { return std::string(param.param.name); });

}  // namespace
