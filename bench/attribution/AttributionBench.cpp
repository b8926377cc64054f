// Which program each change is given to: short-lived writers (touch, a shell's redirection, cp, mv;
// each a process that ends at once), one long-lived writer, and a burst from 8 writers at once,
// through the whole watcher pipeline with fanotify. Prints, as "name value unit" lines, the share
// of changes named after the process that made them (its name and pid), and how many were given
// to another program (which must be none). Needs root. Usage: ostrel_attribution_bench [--runs R]
#include "monitor/ScratchFileSystem.h"
#include "support/Statistics.h"

#include "monitor/CDirectoryChangeHandler.h"
#include "monitor/CDirectoryChangeWatcher.h"
#include "platform/ChangeSource.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// What the watcher said of each change: the file's name and who made it.
class RecordingHandler final : public CDirectoryChangeHandler {
public:
    struct Seen {
        std::string name;
        int pid = 0;
        bool known = false;
    };

    // A rename is the new name's change.
    void onChange(const s::platform::ChangeValue& change) override
    {
        note(change.facts.action == s::platform::kChangeRenamedOldName ? change.newPath : change.path, change.process);
    }

    std::vector<std::pair<std::string, Seen>> take()
    {
        std::lock_guard lock(m_lock);
        return std::move(m_seen);
    }
    std::size_t count()
    {
        std::lock_guard lock(m_lock);
        return m_seen.size();
    }

private:
    void note(std::string_view path, const s::platform::ProcessInfo* process)
    {
        Seen seen;
        if (process != nullptr) {
            seen.pid = process->pid;
            // A program that ended before its name could be read, and that links of other names
            // lead to (sh to dash), is known by its executable.
            seen.name = process->name.empty() ? std::string(s::platform::executableFileName(process->exe))
                                              : process->name;
            seen.known = process->state == s::platform::ProcessState::Known;
        }
        std::lock_guard lock(m_lock);
        m_seen.emplace_back(fs::path(std::string(path)).filename().string(), std::move(seen));
    }

    std::mutex m_lock;
    std::vector<std::pair<std::string, Seen>> m_seen;
};

// Who made the changes of a file: the pid and the names the program may go by.
struct Writer {
    int pid = 0;
    std::vector<std::string> names;
};

pid_t spawn(const std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, words[0].c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return 0;
    return child;
}

void waitFor(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

// The writer mode of this program: count files "prefix-N" made and written in directory; with
// "--stay" it runs on until its standard input closes.
int writerMain(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    const std::string directory = argv[2];
    const std::string prefix = argv[3];
    const int count = std::atoi(argv[4]);
    for (int i = 0; i < count; ++i) {
        const std::string path = directory + "/" + prefix + "-" + std::to_string(i);
        const int file = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
        if (file < 0)
            return 1;
        ::close(file);
    }
    if (argc > 5 && std::strcmp(argv[5], "--stay") == 0) {
        char byte = 0;
        while (::read(0, &byte, 1) > 0) {
        }
    }
    return 0;
}

struct Figures {
    std::size_t changes = 0;
    std::size_t attributed = 0;
    std::size_t wrong = 0;
    double share() const { return changes == 0 ? 0 : 100.0 * static_cast<double>(attributed) / static_cast<double>(changes); }
};

// Sorts what the watcher said into the figures of each workload, by the files' prefixes.
std::map<std::string, Figures> judge(const std::vector<std::pair<std::string, RecordingHandler::Seen>>& seen,
                                     const std::map<std::string, Writer>& writers)
{
    std::map<std::string, Figures> figures;
    for (const auto& [file, said] : seen) {
        const std::size_t dash = file.rfind('-');
        const std::string key = file.substr(0, dash);
        const auto writer = writers.find(key);
        if (writer == writers.end())
            continue;
        const std::string workload = key.substr(0, key.find('_'));
        Figures& f = figures[workload];
        ++f.changes;
        const bool named = said.known && said.pid == writer->second.pid &&
                           std::find(writer->second.names.begin(), writer->second.names.end(), said.name) !=
                               writer->second.names.end();
        if (named)
            ++f.attributed;
        else if (said.known)
            ++f.wrong;
        if (!named && f.changes - f.attributed <= 3)
            std::printf("# not named: %s by %s[%d], said %s[%d]%s\n", file.c_str(), writer->second.names.front().c_str(),
                        writer->second.pid, said.name.c_str(), said.pid, said.known ? "" : " (ended)");
    }
    return figures;
}

// This program's file, which its writers run: they call themselves by its name, cut to 15 bytes.
const std::string& selfPath()
{
    static const std::string path = fs::read_symlink("/proc/self/exe").string();
    return path;
}

std::string writerName()
{
    return fs::path(selfPath()).filename().string().substr(0, 15);
}

// One run of the three workloads with the table of programs seen starting on or off.
std::map<std::string, Figures> runOnce(const std::string& root, bool startTable, std::size_t burst, std::string& failure)
{
    const std::string directory = root + "/attribution";
    std::error_code ignored;
    fs::remove_all(directory, ignored);
    fs::remove_all(root + "/sources", ignored);
    fs::create_directories(directory);
    fs::create_directories(root + "/sources");
    s::platform::ChangeSourceOptions options;
    options.fanotifyProcessStarts = startTable;
    s::platform::SystemChangeSources sources(options);
    CDirectoryChangeWatcher watcher;
    watcher.setChangeSourceFactory(&sources);
    auto* handler = new RecordingHandler();
    if (watcher.addWatch(directory, handler) != 0 || watcher.getWatchBackend(directory) != std::string("fanotify")) {
        failure = "fanotify could not watch " + directory;
        handler->release();
        return {};
    }
    std::map<std::string, Writer> writers;
    std::size_t expected = 0;

    // 1,000 short-lived writers, each a program that ends at once. cp and mv take their sources
    // from outside the watched folder: only what they make inside is counted.
    for (int i = 0; i < 1000; ++i) {
        const std::string name = "short_" + std::to_string(i);
        const std::string target = directory + "/" + name + "-0";
        pid_t child = 0;
        std::vector<std::string> names;
        switch (i % 4) {
        case 0:
            child = spawn({"/usr/bin/touch", target});
            names = {"touch"};
            break;
        case 1:
            child = spawn({"/bin/sh", "-c", "echo x > " + target});
            names = {"sh", "dash", "bash"};
            break;
        case 2: {
            const std::string source = root + "/sources/c" + std::to_string(i);
            std::ofstream(source) << "x";
            child = spawn({"/bin/cp", source, target});
            names = {"cp"};
            break;
        }
        default: {
            const std::string source = root + "/sources/m" + std::to_string(i);
            std::ofstream(source) << "x";
            child = spawn({"/bin/mv", source, target});
            names = {"mv"};
            break;
        }
        }
        waitFor(child);
        writers[name] = Writer{child, names};
    }

    // One long-lived writer: 1,000 files while it runs on.
    int stay[2];
    if (::pipe(stay) != 0) {
        failure = "no pipe";
        handler->release();
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stay[0], 0);
    posix_spawn_file_actions_addclose(&actions, stay[1]);
    const std::vector<std::string> longWords{selfPath(), "--writer", directory, "long_0", "1000", "--stay"};
    std::vector<char*> argv;
    for (const std::string& word : longWords)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t longWriter = 0;
    posix_spawn(&longWriter, selfPath().c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(stay[0]);
    writers["long_0"] = Writer{longWriter, {writerName()}};

    // The burst: 8 writers at once.
    const std::size_t each = burst / 8;
    std::vector<pid_t> burstWriters;
    for (int w = 0; w < 8; ++w) {
        const std::string prefix = "burst_" + std::to_string(w);
        const pid_t child = spawn({selfPath(), "--writer", directory, prefix, std::to_string(each)});
        writers[prefix] = Writer{child, {writerName()}};
        burstWriters.push_back(child);
    }
    for (const pid_t child : burstWriters)
        waitFor(child);

    // Every file is made (and the short writers' written): wait until the changes stop coming.
    expected = 1000 + 1000 + each * 8;
    std::size_t seen = handler->count();
    auto lastProgress = Clock::now();
    while (Clock::now() - lastProgress < std::chrono::seconds(2)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (handler->count() != seen) {
            seen = handler->count();
            lastProgress = Clock::now();
        }
    }
    ::close(stay[1]);
    waitFor(longWriter);
    watcher.removeAllWatches();
    const auto records = handler->take();
    handler->release();
    if (records.size() < expected)
        std::printf("# %zu changes seen, at least %zu made\n", records.size(), expected);
    return judge(records, writers);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--writer") == 0)
        return writerMain(argc, argv);
    int runs = 3;
    std::size_t burst = 100000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--burst") == 0)
            burst = static_cast<std::size_t>(std::max(8, std::atoi(argv[i + 1])));
    }
    if (!s::platform::hasChangeReportPrivileges()) {
        std::fprintf(stderr, "ostrel_attribution_bench: fanotify needs root\n");
        return 1;
    }
    bench::ScratchFileSystem scratch;
    std::string note;
    if (!scratch.create(note)) {
        std::fprintf(stderr, "ostrel_attribution_bench: no scratch file system: %s\n", note.c_str());
        return 1;
    }
    std::printf("# %s; %d runs, burst of %zu changes from 8 writers\n", note.c_str(), runs, burst);
    std::map<std::string, std::vector<double>> shares;
    std::vector<double> wrong;
    std::vector<double> procOnly;
    for (int run = 1; run <= runs; ++run) {
        std::string failure;
        const auto figures = runOnce(scratch.root(), true, burst, failure);
        if (!failure.empty()) {
            std::fprintf(stderr, "ostrel_attribution_bench: %s\n", failure.c_str());
            return 1;
        }
        std::size_t wrongNow = 0;
        for (const auto& [workload, f] : figures) {
            std::printf("# run %d %s: %zu changes, %zu named after their program, %zu given to another\n", run,
                        workload.c_str(), f.changes, f.attributed, f.wrong);
            shares[workload].push_back(f.share());
            wrongNow += f.wrong;
        }
        wrong.push_back(static_cast<double>(wrongNow));
        // The same short-lived writers with only the lookup in /proc when the event is read, as
        // tools of this kind that read the kernel's events do.
        const auto late = runOnce(scratch.root(), false, 8, failure);
        const auto shortLate = late.find("short");
        if (shortLate != late.end()) {
            procOnly.push_back(shortLate->second.share());
            std::printf("# run %d short, /proc only: %zu changes, %zu named, %zu given to another\n", run,
                        shortLate->second.changes, shortLate->second.attributed, shortLate->second.wrong);
        }
    }
    std::printf("attributed_short %.2f %%\n", bench::median(shares["short"]));
    std::printf("attributed_long %.2f %%\n", bench::median(shares["long"]));
    std::printf("attributed_burst %.2f %%\n", bench::median(shares["burst"]));
    std::printf("wrong %.0f\n", *std::max_element(wrong.begin(), wrong.end()));
    std::printf("# the same short-lived writers, the program looked up in /proc only when its change is read\n");
    std::printf("attributed_short_proc_only %.2f %%\n", bench::median(procOnly));
    return 0;
}
