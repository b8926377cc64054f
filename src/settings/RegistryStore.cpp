/*
 * Keeps a registry tree in memory, in step with one file shared by several processes. Each public
 * call takes m_mutex, calls refresh to reload the tree when the file's stamp has changed, and then
 * reads or alters m_root. A change goes through change, which applies it to m_root, queues it in
 * m_pending and calls persist. persist takes the file lock, reloads under it, and writes the whole
 * tree. Because load replays m_pending over what it read, unsaved changes survive another
 * process's write. m_saveRefused keeps persist from writing over a file that could not be read.
 */
#include "settings/RegistryStore.h"

#include "settings/DocumentFile.h"
#include "settings/RegistryFormat.h"

#include <algorithm>
#include <utility>

namespace s::reg::win {

namespace {

using Lock = std::lock_guard<std::mutex>;

bool isValidPath(std::string_view path)
{
    std::vector<std::string_view> components;
    return splitKeyPath(path, components) && components.size() <= RegistryStore::kMaxKeyDepth;
}

}  // namespace

RegistryStore& RegistryStore::currentUser()
{
    // Never destroyed, like the pools: a store used from a static destructor stays valid.
    static RegistryStore* store = [] {
        std::string whyNone;
        std::string file = currentUserFile(&whyNone);
        return new RegistryStore(std::move(file), map::stderrReporter(), std::move(whyNone));
    }();
    return *store;
}

RegistryStore& RegistryStore::localMachine()
{
    // With no file, refresh never reads anything, so the tree stays empty; m_readOnly makes every
    // change return false.
    static RegistryStore* store = new RegistryStore(ReadOnly{});
    return *store;
}

std::string RegistryStore::currentUserFile(std::string* whyNone)
{
    const std::string config = platform::configHome();
    const auto none = [whyNone](std::string why) {
        if (whyNone != nullptr)
            *whyNone = std::move(why);
        return std::string();
    };
    if (config.empty())
        return none("no home folder is known");
    // Folders are made only below one that exists: a home folder that does not exist (daemon
    // accounts have one on purpose) is not made.
    const std::string above = config.substr(0, std::max<std::size_t>(config.rfind('/'), 1));
    if (!platform::folderExists(above))
        return none("the folder " + above + " does not exist, so " + config + " is not made");
    return config + "/ostrel/settings.xml";
}

RegistryStore::RegistryStore(std::string file, map::Reporter reporter, std::string inMemoryOnly)
    : m_file(std::move(file)), m_lockFile(m_file.empty() ? std::string() : m_file + ".lock"),
      m_reporter(std::move(reporter)), m_inMemoryOnly(std::move(inMemoryOnly))
{
}

RegistryStore::RegistryStore(ReadOnly) : m_readOnly(true)
{
}

bool RegistryStore::keyExists(std::string_view path)
{
    Lock lock(m_mutex);
    refresh(false);
    return findKey(m_root, path) != nullptr;
}

bool RegistryStore::createKey(std::string_view path)
{
    if (m_readOnly || !isValidPath(path))
        return false;
    Lock lock(m_mutex);
    refresh(false);
    // A key that already exists records no change and writes nothing.
    if (findKey(m_root, path) == nullptr)
        change(RegChange{RegChange::Kind::CreateKey, std::string(path), {}, kRegNone, {}});
    // The key can be used even while it waits to be saved: values set in it are kept with it.
    return findKey(m_root, path) != nullptr;
}

bool RegistryStore::deleteKey(std::string_view path)
{
    // The root, with its empty path, cannot be deleted, nor can a key that still has subkeys.
    if (m_readOnly || path.empty() || !isValidPath(path))
        return false;
    Lock lock(m_mutex);
    refresh(false);
    RegKey* key = findKey(m_root, path);
    if (key == nullptr || !key->subkeys.empty())
        return false;
    return change(RegChange{RegChange::Kind::DeleteKey, std::string(path), {}, kRegNone, {}});
}

bool RegistryStore::subkeyNames(std::string_view path, std::vector<std::string>& names)
{
    // The list is cleared first, so it is empty whenever the call returns false.
    names.clear();
    Lock lock(m_mutex);
    refresh(false);
    RegKey* key = findKey(m_root, path);
    if (key == nullptr)
        return false;
    for (const auto& subkey : key->subkeys)
        names.push_back(subkey->name);
    return true;
}

bool RegistryStore::queryValue(std::string_view path, std::string_view name, std::uint32_t& type, Bytes& data)
{
    Lock lock(m_mutex);
    refresh(false);
    RegKey* key = findKey(m_root, path);
    const RegValue* value = key == nullptr ? nullptr : key->findValue(name);
    if (value == nullptr)
        return false;
    // type and data are written only on success.
    type = value->type;
    data = value->data;
    return true;
}

bool RegistryStore::setValue(std::string_view path, std::string_view name, std::uint32_t type,
                             std::span<const std::uint8_t> data)
{
    if (m_readOnly)
        return false;
    Lock lock(m_mutex);
    refresh(false);
    // Unlike createKey, this never makes the key.
    if (findKey(m_root, path) == nullptr)
        return false;
    return change(RegChange{RegChange::Kind::SetValue, std::string(path), std::string(name), type,
                            Bytes(data.begin(), data.end())});
}

bool RegistryStore::deleteValue(std::string_view path, std::string_view name)
{
    if (m_readOnly)
        return false;
    Lock lock(m_mutex);
    refresh(false);
    RegKey* key = findKey(m_root, path);
    // A value that is not there gives false and no write.
    if (key == nullptr || key->findValue(name) == nullptr)
        return false;
    return change(RegChange{RegChange::Kind::DeleteValue, std::string(path), std::string(name), kRegNone, {}});
}

bool RegistryStore::flush()
{
    Lock lock(m_mutex);
    // With nothing queued, this succeeds without touching the file.
    return m_pending.empty() || persist();
}

bool RegistryStore::change(RegChange change)
{
    // applyChange returns false when the change alters nothing. The call then counts as done only
    // if no earlier change is still waiting to be saved.
    if (!applyChange(change, m_root))
        return m_pending.empty();
    // The change is queued before saving. If the save fails, the change stays queued, is replayed
    // over each reload, and is written by the next save that succeeds.
    m_pending.push_back(std::move(change));
    return persist();
}

void RegistryStore::refresh(bool lockHeld)
{
    if (m_readOnly || m_file.empty())
        return;
    // An unchanged stamp means the file is still the one last read or written, so no reload is
    // needed.
    if (platform::fileStamp(m_file) == m_stamp)
        return;
    load(lockHeld);
}

void RegistryStore::load(bool lockHeld)
{
    thread::PooledPtr<xml::Node> document(xml::Node::take());
    map::DocumentRead read = map::readDocument(m_file, *document);
    RegKey fresh;
    RegistryRead format;
    if (read.outcome == map::DocumentRead::Outcome::Loaded) {
        format = readRegistry(*document, fresh);
        // A well-formed XML file that is not a registry document is handled like a damaged one: it
        // is moved aside, not overwritten.
        if (!format.recognized) {
            read.outcome = map::DocumentRead::Outcome::Damaged;
            read.problem = "is not a settings file of this program";
        }
    }

    if (read.outcome == map::DocumentRead::Outcome::Unavailable) {
        // The tree stays as it was; saving it would replace values that could not be read.
        m_saveRefused = true;
        // Keeping the unreadable file's stamp means refresh retries only after the file changes; a
        // later good read clears m_saveRefused.
        m_stamp = read.stamp;
        map::reportUnavailable(m_file, read.problem, m_reporter);
        return;
    }
    if (read.outcome == map::DocumentRead::Outcome::Damaged) {
        if (!lockHeld) {
            // Moving the file aside must not race with another process replacing it.
            platform::FileLock fileLock;
            if (fileLock.acquire(m_lockFile, platform::FileLock::Mode::Exclusive).ok()) {
                // The file is read again under the lock, since another process may have replaced
                // it between the first read and now.
                load(true);
                return;
            }
        }
        // The tree stays as it was: empty at start, the last good state later on.
        m_saveRefused = !map::setAsideDamaged(m_file, read.problem, m_reporter);
        // Once the file is moved aside, the stamp of the path as it now stands keeps the next
        // refresh from retrying. If it could not be moved, the damaged file's own stamp makes any
        // replacement noticed.
        m_stamp = m_saveRefused ? read.stamp : platform::fileStamp(m_file);
        return;
    }

    m_saveRefused = false;
    m_stamp = read.stamp;
    m_root = std::move(fresh);
    // Queued changes are replayed over the file's contents, so this process's unsaved changes take
    // priority over what another process wrote.
    for (const RegChange& pending : m_pending)
        applyChange(pending, m_root);
    if (read.outcome == map::DocumentRead::Outcome::Missing) {
        m_newerBytes.clear();
        return;
    }
    if (format.version > kRegistryFormatVersion) {
        // The raw bytes are kept so that persist saves a copy before the current format overwrites
        // them.
        m_newerBytes = std::move(read.bytes);
        reportOnce(m_newerReported, "the settings file " + m_file + " was written by a newer version of Ostrel " +
                                        "(format " + std::to_string(format.version) +
                                        "); this version uses the settings it understands and keeps a copy of the " +
                                        "file as " + m_file + ".newer before it saves");
    } else {
        m_newerBytes.clear();
    }
    if (format.skipped > 0) {
        reportOnce(m_skippedReported, "the settings file " + m_file + " has " + std::to_string(format.skipped) +
                                          " entries that this version cannot read; they are left out");
    }
}

void RegistryStore::reportReplacedValue(std::string_view what)
{
    map::reportReplacedValue(m_reporter, m_file, what);
}

bool RegistryStore::persist()
{
    if (m_file.empty()) {
        // The change stays in m_pending, so flush keeps returning false for the whole run; the
        // report is made only once.
        reportOnce(m_saveReported, (m_inMemoryOnly.empty() ? std::string("no home folder is known") : m_inMemoryOnly) +
                                       "; the settings are kept for this run only");
        return false;
    }
    // A file that could not be read, nor moved aside, was reported with the word that nothing is
    // saved over it; only another process replacing it (seen by the next read) changes that.
    if (m_saveRefused) {
        // A refresh that finds the file changed may clear m_saveRefused and let the save go ahead.
        refresh(false);
        if (m_saveRefused)
            return false;
    }
    auto saveFailed = [this](int error) {
        reportOnce(m_saveReported, "cannot save the settings to " + m_file + " (" + map::errorText(error) +
                                       "); they are kept and saved again with the next change");
        return false;
    };

    platform::FileLock fileLock;
    if (platform::FileResult locked = fileLock.acquire(m_lockFile, platform::FileLock::Mode::Exclusive); !locked.ok())
        return saveFailed(locked.error);
    if (!m_leftoversRemoved) {
        // A writer killed mid-write leaves its temporary file; no one writes while we hold the lock.
        platform::removeLeftTemporaries(m_file);
        m_leftoversRemoved = true;
    }
    // Another process may have saved since this one read the file: start from what it wrote.
    refresh(true);
    if (m_saveRefused)
        return false;

    if (!m_newerBytes.empty()) {
        std::string copy = m_file + ".newer";
        // The first free name is used: ".newer", then ".newer-1", ".newer-2", and so on.
        for (int n = 1; platform::fileExists(copy); ++n)
            copy = m_file + ".newer-" + std::to_string(n);
        // The copy is written before the file. If it fails, the save stops and m_newerBytes is
        // kept for the next try.
        if (platform::FileResult kept = platform::writeFileDurably(copy, m_newerBytes); !kept.ok())
            return saveFailed(kept.error);
        m_newerBytes.clear();
    }

    thread::PooledPtr<xml::Node> document(xml::Node::take());
    writeRegistry(m_root, *document);
    std::string bytes;
    document->toUtf8(bytes);
    platform::FileStamp stamp;
    if (platform::FileResult written = platform::writeFileDurably(m_file, bytes, &stamp); !written.ok())
        return saveFailed(written.error);
    // Taking the stamp from the write keeps the next refresh from reloading this process's own
    // file.
    m_stamp = stamp;
    m_pending.clear();
    // Cleared so that a later failure is reported again.
    m_saveReported = false;
    return true;
}

void RegistryStore::reportOnce(bool& reported, const std::string& message)
{
    // Each problem has its own flag, so each is reported once. The reporter may be empty, and then
    // the flag is still set.
    if (reported)
        return;
    reported = true;
    if (m_reporter)
        m_reporter(message);
}

}  // namespace s::reg::win
