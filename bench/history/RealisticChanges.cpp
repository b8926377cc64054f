/*
 * Generates a seeded, repeatable stream of file changes for the benchmarks. The constructor builds
 * fixed tables of programs and places, where each place has a folder, a naming style and an index
 * into the program table. next then draws each change: a place skewed toward the front of the
 * table, a program (usually the place's own), a name, a kind and a size, while the clock moves
 * forward in bursts. pick, nameFor, processFor and next all draw from the one generator, so the
 * stream depends on the seed and on the order of these calls.
 */
#include "RealisticChanges.h"

#include <cmath>

namespace bench {

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;

// Drawn with skew 2, so the first names here come up far more often than the last.
const char* const kCommonNames[] = {"index.html", "settings.json", "state.json", "lock", ".lock", "prefs.js",
                                    "CMakeCache.txt", "build.ninja", "syslog", "Cookies", "History", "cache.db",
                                    "README.md", "main.cpp", "Makefile", "config", "places.sqlite", "report.pdf"};
// Drawn uniformly; the empty entry gives some names no extension.
const char* const kExtensions[] = {".o", ".txt", ".log", ".json", "", ".tmp", ".png", ".cpp", ".h", ".gz", ".d",
                                   ".pdf", ".jpg", ".so", ".deb", ".md"};

}  // namespace

// The mean gap is span divided by count: for example, 86,400,000 ms over 1,000,000 changes gives
// 86.4 ms.
RealisticChanges::RealisticChanges(std::uint64_t seed, std::int64_t startMs, std::int64_t spanMs, std::uint64_t count)
    : m_random(seed), m_time(startMs), m_meanGapMs(static_cast<double>(spanMs) / static_cast<double>(count)),
      m_left(count)
{
    // Places refer to programs by their index in this table: 1 cc1plus, 2 ninja, 4 firefox-esr, 6
    // git, 7 dpkg, 17 vim.
    m_programs = {{"bash", "/usr/bin/bash", "ann"},
                  {"cc1plus", "/usr/lib/gcc/x86_64-linux-gnu/12/cc1plus", "ann"},
                  {"ninja", "/usr/bin/ninja", "ann"},
                  {"ld", "/usr/bin/x86_64-linux-gnu-ld.bfd", "ann"},
                  {"firefox-esr", "/usr/lib/firefox-esr/firefox-esr", "ann"},
                  {"code", "/usr/share/code/code", "ann"},
                  {"git", "/usr/bin/git", "ann"},
                  {"dpkg", "/usr/bin/dpkg", "root"},
                  {"apt", "/usr/bin/apt", "root"},
                  {"systemd-journal", "/usr/lib/systemd/systemd-journald", "root"},
                  {"rsyslogd", "/usr/sbin/rsyslogd", "root"},
                  {"python3", "/usr/bin/python3.11", "ann"},
                  {"cp", "/usr/bin/cp", "ann"},
                  {"rsync", "/usr/bin/rsync", "ann"},
                  {"thunderbird", "/usr/lib/thunderbird/thunderbird", "ann"},
                  {"nautilus", "/usr/bin/nautilus", "ann"},
                  {"tar", "/usr/bin/tar", "ann"},
                  {"vim", "/usr/bin/vim.basic", "ann"},
                  {"make", "/usr/bin/make", "ann"},
                  {"updatedb.plocat", "/usr/sbin/updatedb.plocate", "root"}};
    for (const Program& program : m_programs)
        m_programNames.push_back(program.name);
    // One empty slot per program; processFor fills a slot on that program's first use.
    m_running.resize(m_programs.size());
    // Places are appended in call order, and pick favours low indexes, so that order sets
    // popularity. The 24 projects of 62 places each come first and get most of the changes.
    const auto add = [&](std::string folder, int naming, int program) {
        m_places.push_back({std::move(folder), naming, program});
    };
    // Projects and their builds: most of the changes.
    for (int project = 0; project < 24; ++project) {
        const std::string root = "/home/ann/src/project" + std::to_string(project);
        m_projects.push_back(root);
        for (int module = 0; module < 30; ++module) {
            add(root + "/src/module" + std::to_string(module), 1, 17);
            add(root + "/build/src/module" + std::to_string(module) + "/CMakeFiles/module" + std::to_string(module) +
                    ".dir",
                1, 1);
        }
        add(root + "/build", 0, 2);
        add(root + "/.git/objects/" + std::to_string(project % 16) + "a", 2, 6);
    }
    // Caches with hashed names.
    for (int bucket = 0; bucket < 256; ++bucket) {
        char hex[8];
        // Two uppercase hex digits, for example bucket 171 gives "AB".
        std::snprintf(hex, sizeof hex, "%02X", bucket);
        add(std::string("/home/ann/.cache/mozilla/firefox/k3x9.default-esr/cache2/entries/") + hex, 2, 4);
        add(std::string("/home/ann/.config/Code/Cache/Cache_Data/") + hex, 2, 5);
    }
    add("/home/ann/.mozilla/firefox/k3x9.default-esr", 0, 4);
    add("/home/ann/.thunderbird/p2q.default/ImapMail/imap.example.org", 1, 14);
    add("/var/log", 0, 10);
    add("/var/log/journal/4f1c0d", 1, 9);
    for (int package = 0; package < 400; ++package) {
        add("/usr/share/doc/package" + std::to_string(package), 1, 7);
        add("/usr/lib/x86_64-linux-gnu/package" + std::to_string(package), 1, 7);
    }
    add("/var/lib/dpkg/info", 1, 7);
    add("/var/cache/apt/archives", 2, 8);
    for (int folder = 0; folder < 200; ++folder) {
        add("/home/ann/Documents/reports/2026/" + std::to_string(folder), 1, 15);
        add("/home/ann/Pictures/camera/" + std::to_string(folder), 2, 12);
        add("/home/ann/backup/rsync/" + std::to_string(folder), 1, 13);
    }
    add("/home/ann/Downloads", 2, 4);
    add("/tmp", 2, 11);
    add("/home/ann/.local/share/Trash/files", 1, 15);
    add("/etc", 0, 7);
}

std::size_t RealisticChanges::pick(std::size_t count, double skew)
{
    // A skewed pick: low indexes far more often than high ones.
    const double u = std::uniform_real_distribution<double>(0.0, 1.0)(m_random);
    // u raised to skew bunches draws near zero. With skew 2.5, u = 0.5 gives about 0.177, so half
    // of all draws fall in the first 17.7% of indexes. min keeps rounding from yielding count
    // itself.
    const auto index = static_cast<std::size_t>(std::pow(u, skew) * static_cast<double>(count));
    return std::min(index, count - 1);
}

std::string RealisticChanges::nameFor(const Place& place)
{
    const auto ext = kExtensions[m_random() % (sizeof kExtensions / sizeof *kExtensions)];
    // Two draws in ten use a common name, whatever the place holds.
    const int naming = m_random() % 10 < 2 ? 0 : place.naming;
    switch (naming) {
    case 0:
        return kCommonNames[pick(sizeof kCommonNames / sizeof *kCommonNames, 2.0)];
    case 1:
        // Numbered names repeat often (skew 1.5 over 3000), so the same paths change again and
        // again.
        return "file" + std::to_string(pick(3000, 1.5)) + ext;
    default: {
        char hash[24];
        // Sixteen hex digits from a fresh draw, so hashed names almost never repeat.
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(m_random()));
        return std::string(hash) + ext;
    }
    }
}

s::platform::ProcessRef RealisticChanges::processFor(int program)
{
    // A program runs for a while and is started again now and then, under a new pid.
    auto& running = m_running[static_cast<std::size_t>(program)];
    // A new process is made on first use, then with a chance of 1 in 2000 per call; pids rise from
    // 1000.
    if (!running || m_random() % 2000 == 0) {
        auto* info = new s::platform::ProcessInfo();
        info->state = s::platform::ProcessState::Known;
        info->pid = m_nextPid++;
        info->name = m_programs[static_cast<std::size_t>(program)].name;
        info->exe = m_programs[static_cast<std::size_t>(program)].exe;
        info->user = m_programs[static_cast<std::size_t>(program)].user;
        running = s::platform::ProcessRef::adopt(info);
    }
    return running;
}

bool RealisticChanges::next(GeneratedChange& change)
{
    if (m_left == 0)
        return false;
    --m_left;
    // Bursts of changes a few milliseconds apart, and quiet gaps between them, averaging the span.
    if (m_burstLeft > 0) {
        --m_burstLeft;
        m_time += static_cast<std::int64_t>(m_random() % 3);
    } else {
        // Bursts last 0 to 199 changes, about 100 on average, and change times within a burst step
        // by 0 to 2 ms. The gap before a burst therefore averages 100 mean gaps, which keeps the
        // whole span near spanMs. For example, 86.4 ms per change gives gaps of about 8.64 s.
        m_burstLeft = static_cast<int>(m_random() % 200);
        m_time += static_cast<std::int64_t>(std::exponential_distribution<double>(1.0 / (m_meanGapMs * 100))(m_random));
    }
    const Place& place = m_places[pick(m_places.size(), 2.5)];
    // One change in eight comes from a program chosen at random instead of the place's own.
    const int program = m_random() % 8 == 0 ? static_cast<int>(m_random() % m_programs.size()) : place.program;
    change.time = m_time;
    change.path = place.folder + "/" + nameFor(place);
    change.to.clear();
    change.directory = false;
    // One change in twenty carries no process.
    change.process = m_random() % 20 == 0 ? s::platform::ProcessRef() : processFor(program);
    // roll 0–24 gives Created (roll 0 alone is a directory), 25–74 Written, 75–89 Deleted and
    // 90–99 a rename within the same folder.
    const unsigned roll = static_cast<unsigned>(m_random() % 100);
    if (roll < 25) {
        change.kind = fa::ChangeKind::Created;
        // -1 marks a change that has no size.
        change.size = -1;
        change.directory = roll == 0;
    } else if (roll < 75) {
        change.kind = fa::ChangeKind::Written;
        // Rolls 70–74 write large files of up to 50,000,000 bytes; other writes stay under
        // 100,000.
        change.size = static_cast<std::int64_t>(m_random() % (roll < 70 ? 100000 : 50000000));
    } else if (roll < 90) {
        change.kind = fa::ChangeKind::Deleted;
        change.size = -1;
    } else {
        change.kind = fa::ChangeKind::RenamedFrom;
        change.to = place.folder + "/" + nameFor(place);
        change.size = static_cast<std::int64_t>(m_random() % 100000);
    }
    return true;
}

}  // namespace bench
