/*
 * Picks the change source that watches a directory on Linux, and supplies the checks that choice
 * relies on. openSource tries fanotify when the backend is Automatic and the process has both
 * CAP_SYS_ADMIN and CAP_DAC_READ_SEARCH in effect. Otherwise, unless inotify is chosen outright,
 * it tries a helper program. It falls back to inotify and hands the new source a note saying why
 * the earlier attempt gave way. FanotifySource forwards fill, notices and discard to its
 * FanotifyReader, and ties the reader's descriptor to an event port between attach and
 * destruction.
 */
#include "platform/ChangeSource.h"

#include "platform/ErrorCodes.h"
#include "platform/EventPort.h"
#include "platform/DynamicLibrary.h"
#include "platform/linux/FanotifyReader.h"
#include "platform/linux/HelperSource.h"
#include "platform/linux/InotifySource.h"
#include "platform/linux/NearestAncestor.h"

#include <cerrno>
#include <cstdio>
#include <linux/capability.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace s::platform {

namespace {

using linux_impl::FanotifyReader;
using linux_impl::HelperSource;
using linux_impl::InotifySource;

class FanotifySource final : public IChangeSource {
public:
    explicit FanotifySource(std::unique_ptr<FanotifyReader> reader) : m_reader(std::move(reader)) {}
    // The descriptor is removed only when an attach succeeded, so a source that was never attached
    // leaves every port alone.
    ~FanotifySource() override
    {
        if (m_port != nullptr)
            m_port->removeDescriptor(m_reader->descriptor());
    }

    const char* backendName() const override { return "fanotify"; }

    int attach(EventPort& port, void* key) override
    {
        const int error = port.addDescriptor(m_reader->descriptor(), key);
        if (error == kErrorSuccess)
            m_port = &port;
        return error;
    }

    FillResult fill(std::byte* buffer, std::size_t capacity) override { return m_reader->fill(buffer, capacity); }
    bool takeNotice(ChangeNotice& notice) override { return m_reader->takeNotice(notice); }
    std::uint64_t discard() override { return m_reader->discard(); }

private:
    std::unique_ptr<FanotifyReader> m_reader;
    EventPort* m_port = nullptr;
};

// Capability bits come in 32-bit words; capability 33, for example, is bit 1 of word 1.
bool effectiveCapability(const __user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3], int capability)
{
    const auto word = static_cast<std::size_t>(capability / 32);
    return (data[word].effective & (1U << (capability % 32))) != 0;
}

}  // namespace

bool hasChangeReportPrivileges()
{
    // The check runs once per process, so capabilities gained or dropped later are not seen.
    static const bool privileged = [] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
        // A failing capget counts as not privileged.
        if (::syscall(SYS_capget, &header, data) != 0)
            return false;
        return effectiveCapability(data, CAP_SYS_ADMIN) && effectiveCapability(data, CAP_DAC_READ_SEARCH);
    }();
    return privileged;
}

std::uint64_t directoryWatchLimit()
{
    // "e" opens the file close-on-exec; an unreadable or unparsable file gives 0.
    std::FILE* file = std::fopen("/proc/sys/fs/inotify/max_user_watches", "re");
    if (file == nullptr)
        return 0;
    unsigned long long limit = 0;
    if (std::fscanf(file, "%llu", &limit) != 1)
        limit = 0;
    std::fclose(file);
    return limit;
}

bool isDirectory(const std::string& path)
{
    struct stat attributes {};
    return ::stat(path.c_str(), &attributes) == 0 && S_ISDIR(attributes.st_mode);
}

bool mayAppear(const std::string& path)
{
    struct stat attributes {};
    // True only when the path is missing (ENOENT); an existing path or any other stat error gives
    // false.
    if (::stat(path.c_str(), &attributes) == 0 || errno != ENOENT)
        return false;
    std::string ancestor;
    std::string missing;
    return linux_impl::splitAtNearestAncestor(path, ancestor, missing);
}

int SystemChangeSources::openSource(const std::string& directory, std::unique_ptr<IChangeSource>& source)
{
    WatchNote note;
    if (m_options.backend == ChangeBackend::Automatic && hasChangeReportPrivileges()) {
        FanotifyReader::Options options;
        options.renameEvents = m_options.fanotifyRenameEvents;
        options.targetIds = m_options.fanotifyTargetIds;
        options.unlimitedQueue = m_options.fanotifyUnlimitedQueue;
        options.processes = m_options.fanotifyProcesses;
        options.execTable = m_options.fanotifyProcessStarts;
        std::unique_ptr<FanotifyReader> reader;
        // Whatever keeps fanotify from watching this directory (a file system that refuses the
        // mark, the group limit), inotify may still do it.
        const int error = FanotifyReader::open(directory, options, reader);
        if (error == kErrorSuccess) {
            source = std::make_unique<FanotifySource>(std::move(reader));
            return kErrorSuccess;
        }
        // kErrorNotSupported becomes a NotWhole note with no detail; any other error becomes
        // FanotifyCannotWatch carrying the error number as text.
        note = error == kErrorNotSupported
                   ? WatchNote{WatchNote::Reason::NotWhole, {}, false}
                   : WatchNote{WatchNote::Reason::FanotifyCannotWatch, std::to_string(error), false};
    } else if (m_options.backend != ChangeBackend::Inotify) {
        // Without a configured path, the helper is looked for in the program files folder.
        const std::string helper =
            m_options.helperPath.empty() ? programFilesFolder() + "/ostrel-watcher" : m_options.helperPath;
        if (HelperSource::open(helper, directory, source, note) == kErrorSuccess)
            return kErrorSuccess;
    }
    // The note reaches the source only when inotify opens; on failure inotify's error is returned
    // and the note is dropped.
    const int error = InotifySource::open(directory, source);
    if (error == kErrorSuccess)
        source->setBackendNote(std::move(note));
    return error;
}

}  // namespace s::platform
