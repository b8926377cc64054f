/*
 * Implements the Linux file operations: reading a file up to a size limit, durable writes, folder
 * creation, flock-based locks, moving a file aside without replacing another, removing leftover
 * write temporaries, the configuration folder and %NAME% expansion. A durable write resolves a
 * symbolic link with replacedFile, creates the parent folders, writes a temporary named by
 * temporaryPrefix in the same folder, syncs it, renames it over the target and syncs the folder.
 * isTemporaryName recognises those temporaries again for removeLeftTemporaries and
 * isWriteTemporaryOf. Before each risky step, a nonzero value from faults::take ends that step
 * with that value as the error.
 */
#include "platform/Files.h"

#include "platform/FileFaults.h"
#include "platform/linux/ProgramLinks.h"
#include "platform/linux/UserFolders.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace s::platform {

namespace {

using faults::FileStep;

// A durable write's temporary file is ".<name>.ostrel-tmp-" and the six characters mkostemp
// puts for its "XXXXXX"; the mark keeps the clean-up from taking a user's ".<name>.backup".
constexpr std::string_view kTemporaryMark = "ostrel-tmp-";
constexpr std::size_t kTemporaryRandomLength = 6;

std::string temporaryPrefix(const std::string& baseName)
{
    // For baseName "notes.txt" this gives ".notes.txt.ostrel-tmp-", to which the six random
    // characters are appended.
    return "." + baseName + "." + std::string(kTemporaryMark);
}

// Whether name is one of the temporary names for a file named targetName.
bool isTemporaryName(std::string_view name, std::string_view targetName)
{
    const std::string prefix = temporaryPrefix(std::string(targetName));
    // The length must match exactly, so ".notes.txt.ostrel-tmp-Q7x9Zk" matches and a longer or
    // shorter tail does not.
    if (name.size() != prefix.size() + kTemporaryRandomLength || !name.starts_with(prefix))
        return false;
    // Every character createTemporary draws from is a letter or digit, so any other character
    // means the name is not one of ours.
    for (char c : name.substr(prefix.size())) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0)
            return false;
    }
    return true;
}

FileStamp stampOf(const struct stat& info)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::int64_t>(info.st_size);
    // Seconds and nanoseconds are combined into one nanosecond count; for example, 2 s and 5 ns
    // give 2000000005.
    stamp.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changedNs = static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

std::string parentOf(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    // "a/b/c" gives "a/b", "/x" gives "/", and a bare name gives ".", which exists, so
    // createFolders does nothing for it.
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t folderMode(NewFileMode mode)
{
    // The umask still applies to 0777 when folders are created.
    return mode == NewFileMode::OwnerOnly ? 0700 : 0777;
}

// A new file at the template (ending in six 'X'), open for writing: private as mkostemp makes
// it, or with the permissions the umask leaves, as open() makes files.
int createTemporary(std::string& path, NewFileMode mode)
{
    // mkostemp itself creates the file readable and writable by its owner only.
    if (mode == NewFileMode::OwnerOnly)
        return ::mkostemp(path.data(), O_CLOEXEC);
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The template must end in the six 'X' characters; tail is where they start, and they are
    // overwritten on each attempt.
    const std::size_t tail = path.size() - 6;
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return -1;
        for (std::size_t i = 0; i < sizeof random; ++i)
            path[tail + i] = kLetters[random[i] % (sizeof kLetters - 1)];
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name clash (EEXIST) draws a new name; success or any other error is returned at
        // once. After 100 clashes the call fails with EEXIST.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

int createFolders(const std::string& folder, mode_t mode = 0700)
{
    struct stat info {};
    // Returns an errno value, not -1. An existing path counts as success only when it is a folder.
    if (::stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    // Each prefix that ends at a slash, plus the whole path, is created in turn. For "/a/b" that
    // means "/a" and then "/a/b". EEXIST is ignored so that existing ancestors do not fail the
    // call.
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/')
            continue;
        std::string prefix = folder.substr(0, at);
        if (::mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

// The file a write to `path` must replace: the target of a symbolic link, else the path.
std::string replacedFile(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    // realpath follows the whole chain of links, but fails when the final target does not exist.
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        std::string target(resolved);
        std::free(resolved);
        return target;
    }
    // A link to a file that does not exist yet: create the file it names.
    std::vector<char> target(PATH_MAX);
    // readlink does not add a NUL, so only length bytes are used; one byte is kept spare.
    ssize_t length = ::readlink(path.c_str(), target.data(), target.size() - 1);
    if (length <= 0)
        return path;
    std::string named(target.data(), static_cast<std::size_t>(length));
    if (named.front() == '/')
        return named;
    // A relative link target is taken from the link's own folder: the link "/d/l" pointing to "x"
    // gives "/d/x".
    return parentOf(path) + "/" + named;
}

int writeAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (int error = faults::take(FileStep::Write))
            return error;
        // write may store fewer bytes than asked for, so the loop resumes from done until every
        // byte is written.
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

void syncFolder(const std::string& folder)
{
    // Makes the rename itself durable. Some file systems refuse fsync on folders; the data
    // file is already on the disk then, so that is not an error of the write.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool fileExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool folderExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string programFileName(std::string_view command)
{
    return linux_impl::ProgramLinks::programFileName(command);
}

FileStamp fileStamp(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return FileStamp{};
    return stampOf(info);
}

FileResult readFile(const std::string& path, std::string& bytes, FileStamp* stamp, std::size_t maxBytes)
{
    bytes.clear();
    if (int error = faults::take(FileStep::Read))
        return {error};
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {errno};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        int error = errno;
        ::close(fd);
        return {error};
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        // Anything that is not a regular file is refused: EISDIR for a folder, EINVAL for others.
        return {S_ISDIR(info.st_mode) ? EISDIR : EINVAL};
    }
    // A size of zero is not trusted, since some files report 0 yet have content; those are read
    // anyway, and the check inside the loop enforces the limit.
    if (info.st_size > 0 && static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        ::close(fd);
        return {EFBIG};
    }
    if (info.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[65536];
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            int error = errno;
            ::close(fd);
            bytes.clear();
            return {error};
        }
        if (got == 0)
            break;
        // The file can grow after fstat, so the limit is checked again on every chunk read.
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
            ::close(fd);
            bytes.clear();
            return {EFBIG};
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (stamp != nullptr)
        *stamp = stampOf(info);
    return {};
}

FileResult writeFileDurably(const std::string& path, std::string_view bytes, FileStamp* stamp, NewFileMode mode)
{
    // Writing to the link's target keeps the symbolic link itself in place.
    const std::string target = replacedFile(path);
    const std::string folder = parentOf(target);
    if (int error = createFolders(folder, folderMode(mode)))
        return {error};

    // The temporary lives in the target's own folder, so the rename stays on one file system and
    // replaces the target in a single step.
    std::string temporary = folder + "/" + temporaryPrefix(baseNameOf(target)) + "XXXXXX";
    if (int error = faults::take(FileStep::CreateTemporary))
        return {error};
    int fd = createTemporary(temporary, mode);
    if (fd < 0)
        return {errno};

    // On any failure the temporary is closed if still open and then unlinked, so no partial file
    // is left behind. fd is set to -1 after the explicit close so that fail does not close it
    // twice.
    auto fail = [&](int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.c_str());
        return FileResult{error};
    };

    // Keep the permissions of the file being replaced; a new file has those it was made with.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        // A file system that keeps no modes (vfat, some FUSE mounts) refuses: the new file then
        // keeps the permissions it was made with, and the save goes on rather than fail for it.
        (void)::fchmod(fd, old.st_mode & 07777);
    }

    if (int error = writeAll(fd, bytes))
        return fail(error);
    if (int error = faults::take(FileStep::Sync))
        return fail(error);
    if (::fsync(fd) != 0)
        return fail(errno);
    int closed = ::close(fd);
    fd = -1;
    // close can report an error from an earlier write, so a failed close also abandons the write.
    if (closed != 0)
        return fail(errno);
    if (int error = faults::take(FileStep::Rename))
        return fail(error);
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return fail(errno);
    syncFolder(folder);
    if (stamp != nullptr)
        *stamp = fileStamp(target);
    return {};
}

FileResult makeFolders(const std::string& folder, NewFileMode mode)
{
    return {createFolders(folder, folderMode(mode))};
}

bool isWriteTemporaryOf(std::string_view path, std::string_view target)
{
    const std::size_t pathSlash = path.find_last_of('/');
    const std::size_t targetSlash = target.find_last_of('/');
    const std::string_view pathFolder = pathSlash == std::string_view::npos ? "" : path.substr(0, pathSlash);
    const std::string_view targetFolder = targetSlash == std::string_view::npos ? "" : target.substr(0, targetSlash);
    // With no slash, npos + 1 wraps to 0, so the whole string is the name.
    // "/d/.f.ostrel-tmp-abc123" against "/d/f" gives true.
    return pathFolder == targetFolder &&
           isTemporaryName(path.substr(pathSlash + 1), target.substr(targetSlash + 1));
}

void removeLeftTemporaries(const std::string& path, int minAgeSeconds)
{
    const std::string target = replacedFile(path);
    const std::string folder = parentOf(target);
    const std::string targetName = baseNameOf(target);
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return;
    // Only regular files are removed; links are examined with AT_SYMLINK_NOFOLLOW rather than
    // followed.
    while (const struct dirent* entry = ::readdir(listing)) {
        struct stat info {};
        if (!isTemporaryName(entry->d_name, targetName) ||
            ::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        // A temporary modified less than minAgeSeconds ago is left alone, since a write still in
        // progress may own it. A minAgeSeconds of zero or less removes every temporary found.
        if (minAgeSeconds > 0 && ::time(nullptr) - info.st_mtim.tv_sec < minAgeSeconds)
            continue;
        ::unlinkat(::dirfd(listing), entry->d_name, 0);
    }
    ::closedir(listing);
}

FileResult makePrivateFile(const std::string& path)
{
    // O_EXCL together with O_NOFOLLOW creates the file with mode 0600 only if nothing exists at
    // path.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    if (errno != EEXIST)
        return {errno};
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return {errno};
    // A file that already exists counts as success whatever its mode; a symbolic link there gives
    // ELOOP.
    return {S_ISLNK(status.st_mode) ? ELOOP : 0};
}

FileResult moveAside(const std::string& path, const std::string& wantedName, std::string* usedName)
{
    if (int error = faults::take(FileStep::MoveAside))
        return {error};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // The names tried are wantedName, then wantedName-1, wantedName-2 and so on, up to 999.
        std::string candidate = attempt == 0 ? wantedName : wantedName + "-" + std::to_string(attempt);
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
            if (usedName != nullptr)
                *usedName = candidate;
            return {};
        }
        if (errno == EEXIST)
            continue;
        // EINVAL or ENOSYS means the rename flag is not supported; any other error ends the call.
        if (errno != EINVAL && errno != ENOSYS)
            return {errno};
        // The file system cannot refuse to replace: check first instead.
        if (fileExists(candidate))
            continue;
        if (::rename(path.c_str(), candidate.c_str()) != 0)
            return {errno};
        if (usedName != nullptr)
            *usedName = candidate;
        return {};
    }
    return {EEXIST};
}

FileLock::~FileLock()
{
    release();
}

// The moved-from lock is left at -1, so its destructor and release do nothing.
FileLock::FileLock(FileLock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1))
{
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

FileResult FileLock::acquire(const std::string& lockPath, Mode mode)
{
    // Any lock already held is dropped before the new one is taken.
    release();
    if (int error = faults::take(FileStep::Lock))
        return {error};
    if (int error = createFolders(parentOf(lockPath)))
        return {error};
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return {errno};
    int operation = mode == Mode::Exclusive ? LOCK_EX : LOCK_SH;
    // flock waits until the lock is granted and is retried when a signal interrupts it.
    while (::flock(fd, operation) != 0) {
        if (errno == EINTR)
            continue;
        int error = errno;
        ::close(fd);
        return {error};
    }
    m_fd = fd;
    return {};
}

void FileLock::release()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

std::string configHome()
{
    const char* configured = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute XDG_CONFIG_HOME is used; otherwise the home folder plus "/.config" is
    // returned, or an empty string when there is no home folder.
    if (configured != nullptr && configured[0] == '/')
        return configured;
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/.config";
}

std::string expandEnvironmentStrings(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t open = text.find('%', at);
        if (open == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        std::size_t close = text.find('%', open + 1);
        // A '%' with no closing partner is copied through along with everything after it.
        if (close == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, open - at));
        std::string name(text.substr(open + 1, close - open - 1));
        // An unset name, or an empty one as in "%%", is copied through literally, so "a%%b" and
        // "%NOPE%x" come back unchanged.
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        if (value != nullptr)
            out.append(value);
        else
            out.append(text.substr(open, close - open + 1));
        at = close + 1;
    }
    return out;
}

}  // namespace s::platform
