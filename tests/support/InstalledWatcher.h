#pragma once

// ostrel-watcher installed as the package installs it, in a folder of a test's own, for tests
// that run it as an unprivileged member of its group (setpriv). Needs root and setcap.
#include <filesystem>
#include <grp.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace s::testing {

inline constexpr const char* kSetpriv = "/usr/bin/setpriv";
inline constexpr const char* kSetcap = "/usr/sbin/setcap";
// A group id no group of the machine has: the tests' stand-in for the package's group.
inline constexpr gid_t kWatcherGroup = 64917;
// The unprivileged user the tests run things as (nobody).
inline constexpr uid_t kUnprivilegedUser = 65534;

// Copies the built helper to `helper` and makes it root's, of the watcher group, mode 0750, with
// CAP_SYS_ADMIN and CAP_DAC_READ_SEARCH. False, with the reason, when that cannot be done here.
inline bool installWatcher(const std::string& built, const std::filesystem::path& helper, std::string& whyNot)
{
    if (::geteuid() != 0 || ::access(kSetpriv, X_OK) != 0 || ::access(kSetcap, X_OK) != 0 ||
        ::getgrgid(kWatcherGroup) != nullptr) {
        whyNot = std::string("needs root, ") + kSetpriv + ", " + kSetcap + " and a free group id";
        return false;
    }
    std::error_code error;
    std::filesystem::copy_file(built, helper, std::filesystem::copy_options::overwrite_existing, error);
    if (error || ::chown(helper.c_str(), 0, kWatcherGroup) != 0 || ::chmod(helper.c_str(), 0750) != 0) {
        whyNot = "cannot install the helper at " + helper.string();
        return false;
    }
    std::string capabilities = "cap_sys_admin,cap_dac_read_search=ep";
    std::string path = helper.string();
    std::string name = "setcap";
    char* argv[] = {name.data(), capabilities.data(), path.data(), nullptr};
    pid_t pid = 0;
    int status = 0;
    if (::posix_spawn(&pid, kSetcap, nullptr, nullptr, argv, environ) != 0 || ::waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        whyNot = "setcap failed on " + path + " (a file system without capabilities?)";
        return false;
    }
    return true;
}

// The words that run a program as the unprivileged user, a member of the watcher group or not.
inline std::vector<std::string> asUnprivilegedUser(bool member)
{
    const std::string user = std::to_string(kUnprivilegedUser);
    return {kSetpriv, "--reuid=" + user, "--regid=" + user,
            member ? "--groups=" + std::to_string(kWatcherGroup) : std::string("--clear-groups"), "--inh-caps=-all"};
}

// Makes the folders from `top` down to `folder` searchable by everyone (a temporary folder is the
// test's own).
inline void openToEveryone(const std::filesystem::path& top, const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec;
    std::error_code error;
    for (fs::path at = folder;; at = at.parent_path()) {
        fs::permissions(at, open, error);
        if (at == top || at == at.parent_path())
            break;
    }
}

}  // namespace s::testing
