#pragma once

#include "history/Database.h"
#include "platform/ProcessLock.h"

#include <string>
#include <vector>

namespace s::history {

// The file a history is kept in: found, checked, locked for one recording process and opened.
// Never followed through a symbolic link. What is in the way of recording (a damaged,
// truncated, foreign or later-version file, a symbolic link in the file's place) is set aside
// under a name that tells why, never overwritten, and a new file is made.
class HistoryFile {
public:
    enum class Outcome {
        Opened,
        // Another process records into the file; otherPid tells which.
        HeldByOther,
        // The file or its folder cannot be made or written (error: errno or SQLite's code).
        Failed,
    };
    struct Report {
        Outcome outcome = Outcome::Failed;
        int otherPid = 0;
        // The pid of the last run when it ended without closing the file, else 0.
        int uncleanPid = 0;
        // SQLite's result code, or errno for a failure before SQLite (see errorIsSystem).
        int error = 0;
        bool errorIsSystem = false;
        // What the user should be told once: files set aside and why.
        std::vector<std::string> notices;
        std::string message;
    };
    // Why a file cannot be read as a history.
    enum class ReadState { Readable, Missing, NotHistory, Newer, Failed };

    HistoryFile() = default;
    ~HistoryFile();
    HistoryFile(const HistoryFile&) = delete;
    HistoryFile& operator=(const HistoryFile&) = delete;

    // $XDG_STATE_HOME/ostrel/history.sqlite (~/.local/state/...); empty without a home folder.
    static std::string defaultPath();

    // Takes the file's lock and opens it for recording, making it (mode 0600) and, for the
    // default path, its folder (0700) when missing.
    Report openForRecording(const std::string& path);
    // The open file turned out damaged while recording: sets it aside and makes a new one.
    Report replaceDamaged();
    // Lets the file and its lock go.
    void close();

    // Opens a history to read it, changing nothing of it; why not in message.
    static ReadState openForReading(const std::string& path, Database& db, std::string& message);

    Database& database() { return m_db; }
    const std::string& path() const { return m_path; }

private:
    Report open(Report report);
    // Moves the file (with its log and shared-memory companions) aside under path + suffix.
    bool setAside(const std::string& suffix, const std::string& why, Report& report);

    std::string m_path;
    Database m_db;
    platform::ProcessLock m_lock;
};

}  // namespace s::history
