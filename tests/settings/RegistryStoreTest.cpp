/*
 * Tests a store that keeps registry-like keys and typed values in an XML settings file. Each
 * newStore call builds a separate RegistryStore on the same path, standing for another process,
 * and every message the store reports is collected in m_reports so a test can check that a problem
 * was reported exactly once. Faults are injected into file steps with faults::failNext to imitate
 * read, write, lock or move failures, and TearDown clears them. The tests cover the file's layout,
 * key path rules, shared writing between stores, the handling of damaged, odd, oversized or newer
 * files, full disks, where the user's file is placed, and the read-only machine store.
 */
#include "settings/RegistryStore.h"

#include "platform/FileFaults.h"
#include "platform/Files.h"
#include "settings/DocumentFile.h"
#include "settings/RegDir.h"
#include "settings/Reporter.h"
#include "settings/Utf16.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace {

using s::platform::faults::FileStep;
using s::reg::win::Bytes;
using s::reg::win::RegistryStore;
using s::testing::ScopedEnvironment;
using s::testing::readWhole;
using s::testing::TempFolder;
using s::testing::writeWhole;

// Encodes a DWORD in little-endian order: 800 (0x320) becomes the bytes 0x20, 0x03, 0, 0.
Bytes dword(std::uint32_t value)
{
    return Bytes{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                 static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}


class RegistryStoreTest : public ::testing::Test {
protected:
    // Clearing here keeps a fault that a test armed but never used from failing a file step in the
    // next test.
    void TearDown() override { s::platform::faults::clearAll(); }

    // A store as another process would have it: its own view of the same file.
    std::unique_ptr<RegistryStore> newStore()
    {
        // Collecting every report lets a test assert that a problem was reported once and not at
        // each later call.
        auto report = [this](const std::string& message) { m_reports.push_back(message); };
        return std::make_unique<RegistryStore>(m_file, report);
    }

    // Returns 0xFFFFFFFF when the value is missing or is not 4 bytes long; the tests compare
    // against this marker to show that a value is absent.
    std::uint32_t readDword(RegistryStore& store, std::string_view path, std::string_view name)
    {
        std::uint32_t type = 0;
        Bytes data;
        if (!store.queryValue(path, name, type, data) || data.size() != 4)
            return 0xFFFFFFFF;
        // data[3] is widened to uint32_t before the 24-bit shift, so a top byte of 0x80 or above
        // does not land in the sign bit of int.
        return data[0] | (data[1] << 8) | (data[2] << 16) | (std::uint32_t{data[3]} << 24);
    }

    TempFolder m_dir;
    // The config/ostrel folders do not exist in a fresh TempFolder. The first test saves without
    // creating them, so the store makes them on its first save.
    std::string m_file = m_dir.file("config/ostrel/settings.xml");
    std::vector<std::string> m_reports;
};

TEST_F(RegistryStoreTest, ValuesKeepTheirTypesAndDataInAReadableFile)
{
    auto store = newStore();
    ASSERT_TRUE(store->createKey("Software\\Quillon\\Quillon Ostrel\\SaveData\\MainWindow"));
    const std::string key = "Software\\Quillon\\Quillon Ostrel\\SaveData\\MainWindow";
    const Bytes blob{0x00, 0x7f, 0xff};
    // The low byte 1 and the top byte 0x80 give 2^63 + 1, which the file stores as the decimal
    // 9223372036854775809.
    const Bytes qword{1, 0, 0, 0, 0, 0, 0, 0x80};
    EXPECT_TRUE(store->setValue(key, "Width", s::reg::win::kRegDword, dword(800)));
    // The empty name is a value of its own. In the file, quotes, ampersand and < are escaped,
    // while > is left as it is.
    EXPECT_TRUE(store->setValue(key, "", s::reg::win::kRegSz, s::reg::stringData("Freeware \"&\" <x>")));
    EXPECT_TRUE(store->setValue(key, "Path", s::reg::win::kRegExpandSz, s::reg::stringData("%HOME%/log")));
    EXPECT_TRUE(store->setValue(key, "Blob", s::reg::win::kRegBinary, blob));
    EXPECT_TRUE(store->setValue(key, "Big", s::reg::win::kRegQword, qword));
    EXPECT_TRUE(store->setValue(key, "Odd", 0x1234, blob));
    // Strings that are not written as a data attribute, the empty one and Raw, are stored as hex.
    // Reading them back below gives the same bytes.
    EXPECT_TRUE(store->setValue(key, "Empty", s::reg::win::kRegSz, Bytes{}));
    EXPECT_TRUE(store->setValue(key, "Raw", s::reg::win::kRegSz, s::reg::stringData("\xFF")));

    EXPECT_EQ(readWhole(m_file),
              "<registry version=\"1\"><key name=\"Software\"><key name=\"Quillon\"><key name=\"Quillon Ostrel\">"
              "<key name=\"SaveData\"><key name=\"MainWindow\">"
              "<value name=\"Width\" type=\"dword\" data=\"800\"></value>"
              "<value name=\"\" type=\"sz\" data=\"Freeware &quot;&amp;&quot; &lt;x>\"></value>"
              "<value name=\"Path\" type=\"expand_sz\" data=\"%HOME%/log\"></value>"
              "<value name=\"Blob\" type=\"binary\" hex=\"007fff\"></value>"
              "<value name=\"Big\" type=\"qword\" data=\"9223372036854775809\"></value>"
              "<value name=\"Odd\" type=\"4660\" hex=\"007fff\"></value>"
              "<value name=\"Empty\" type=\"sz\" hex=\"\"></value>"
              "<value name=\"Raw\" type=\"sz\" hex=\"ffdc0000\"></value>"
              "</key></key></key></key></key></registry>");

    // A fresh store reads the file again. Key paths and value names are matched without regard to
    // case, so "width" and the lower-case path both find what was written.
    auto other = newStore();
    const std::pair<const char*, Bytes> expected[] = {
        {"width", dword(800)},
        {"", s::reg::stringData("Freeware \"&\" <x>")},
        {"Path", s::reg::stringData("%HOME%/log")},
        {"Blob", blob},
        {"Big", qword},
        {"Odd", blob},
        {"Empty", {}},
        {"Raw", s::reg::stringData("\xFF")},
    };
    for (const auto& [name, data] : expected) {
        std::uint32_t type = 0;
        Bytes read;
        ASSERT_TRUE(other->queryValue("software\\QUILLON\\quillon ostrel\\savedata\\mainwindow", name, type, read))
            << name;
        EXPECT_EQ(read, data) << name;
    }
    std::uint32_t type = 0;
    Bytes read;
    other->queryValue(key, "Odd", type, read);
    EXPECT_EQ(type, 0x1234u);
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(RegistryStoreTest, KeysNeedTheirParentsAndLoseOnlyEmptyOnes)
{
    auto store = newStore();
    // A value cannot be set under a key that does not exist, and the failed call creates no file
    // at all.
    EXPECT_FALSE(store->setValue("A\\B", "v", s::reg::win::kRegDword, dword(1)));  // no such key
    EXPECT_FALSE(std::filesystem::exists(m_file));
    ASSERT_TRUE(store->createKey("A\\B\\C"));
    EXPECT_TRUE(store->keyExists("a\\b"));
    std::vector<std::string> names;
    ASSERT_TRUE(store->subkeyNames("A", names));
    EXPECT_EQ(names, std::vector<std::string>{"B"});
    // Deleting a key fails while it has a subkey. It succeeds once the key is a leaf, and fails
    // again once the key is gone.
    EXPECT_FALSE(store->deleteKey("A\\B"));  // it has a subkey
    EXPECT_TRUE(store->deleteKey("A\\B\\C"));
    EXPECT_TRUE(store->deleteKey("A\\B"));
    EXPECT_FALSE(store->keyExists("A\\B"));
    EXPECT_FALSE(store->deleteKey("A\\B"));
    // A leading, trailing or doubled backslash makes an empty path part, which both creating and
    // looking up refuse.
    for (const char* bad : {"\\A", "A\\", "A\\\\B"}) {
        EXPECT_FALSE(store->createKey(bad)) << bad;
        EXPECT_FALSE(store->keyExists(bad)) << bad;
    }
    // deep has exactly kMaxKeyDepth parts; if the limit were 3 it would be "K\K\K". One part more
    // is refused, and a new store reads the deepest key from the file.
    std::string deep = "K";
    for (std::size_t i = 1; i < RegistryStore::kMaxKeyDepth; ++i)
        deep += "\\K";
    EXPECT_TRUE(store->createKey(deep));
    EXPECT_FALSE(store->createKey(deep + "\\K"));
    EXPECT_TRUE(newStore()->keyExists(deep));
}

TEST_F(RegistryStoreTest, AChangeThatChangesNothingTouchesNoFile)
{
    auto store = newStore();
    ASSERT_TRUE(store->createKey("K"));
    ASSERT_TRUE(store->setValue("K", "v", s::reg::win::kRegDword, dword(7)));
    const s::platform::FileStamp before = s::platform::fileStamp(m_file);
    // Any write would fail now, so a write would show as a false result.
    s::platform::faults::failNext(FileStep::CreateTemporary, EIO);
    s::platform::faults::failNext(FileStep::Lock, EIO);
    EXPECT_TRUE(store->setValue("k", "V", s::reg::win::kRegDword, dword(7)));
    EXPECT_TRUE(store->createKey("K"));
    EXPECT_FALSE(store->deleteValue("K", "missing"));
    EXPECT_EQ(s::platform::fileStamp(m_file), before);
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(RegistryStoreTest, TwoWritersKeepEachOthersValues)
{
    auto first = newStore();
    auto second = newStore();
    ASSERT_TRUE(first->createKey("K"));
    // The second store read the file before the first one wrote; it must read it again.
    EXPECT_TRUE(second->keyExists("K"));
    ASSERT_TRUE(first->setValue("K", "a", s::reg::win::kRegDword, dword(1)));
    // second read the file before first wrote "a". Its write must merge with the file as it is
    // now; otherwise "a" would be lost, and the loop below checks all three values from every
    // store.
    ASSERT_TRUE(second->setValue("K", "b", s::reg::win::kRegDword, dword(2)));
    ASSERT_TRUE(first->setValue("K", "c", s::reg::win::kRegDword, dword(3)));
    auto third = newStore();
    for (RegistryStore* store : {first.get(), second.get(), third.get()}) {
        EXPECT_EQ(readDword(*store, "K", "a"), 1u);
        EXPECT_EQ(readDword(*store, "K", "b"), 2u);
        EXPECT_EQ(readDword(*store, "K", "c"), 3u);
    }
    ASSERT_TRUE(second->deleteValue("K", "a"));
    // A delete made through one store is seen by the other on its next read, which then yields the
    // missing marker.
    EXPECT_EQ(readDword(*first, "K", "a"), 0xFFFFFFFFu);
}

TEST_F(RegistryStoreTest, ADamagedFileIsSetAsideReportedOnceAndReplaced)
{
    struct Case {
        const char* content;
        const char* problem;
    };
    const Case cases[] = {
        {"<registry version=\"1\"><key name=\"K\"><value name=\"v\" type=\"dword\" data=\"5\"", "ends in the middle"},
        {"\x01\x02 binary garbage", "holds no XML element"},
        {"", "holds no XML element"},
        {"<savedata><View/></savedata>", "is not a settings file"},
        {"<registry><key name=\"K\"></key></registry>", "is not a settings file"},
        {"<registry version=\"x\"></registry>", "is not a settings file"},
    };
    for (const Case& c : cases) {
        m_reports.clear();
        std::filesystem::remove_all(m_dir.path() / "config");
        std::filesystem::create_directories(m_dir.path() / "config/ostrel");
        writeWhole(m_file, c.content);
        auto store = newStore();
        // A damaged file reads as having no keys. It is reported once, and its bytes are moved
        // unchanged to .broken, after which saves go to a new file without a further report.
        EXPECT_FALSE(store->keyExists("K")) << c.content;
        EXPECT_EQ(readDword(*store, "K", "v"), 0xFFFFFFFFu);
        ASSERT_EQ(m_reports.size(), 1u) << c.content;
        EXPECT_NE(m_reports[0].find(c.problem), std::string::npos) << m_reports[0];
        EXPECT_NE(m_reports[0].find(m_file + ".broken"), std::string::npos) << m_reports[0];
        EXPECT_EQ(readWhole(m_file + ".broken"), c.content);
        ASSERT_TRUE(store->createKey("K"));
        EXPECT_TRUE(store->setValue("K", "v", s::reg::win::kRegDword, dword(6)));
        EXPECT_EQ(readDword(*newStore(), "K", "v"), 6u);
        EXPECT_EQ(m_reports.size(), 1u);
    }
}

// A FIFO must not keep the store waiting for a writer that never comes.
TEST_F(RegistryStoreTest, AFolderOrAFifoAtTheFilesPlaceIsSetAsideToo)
{
    struct Case {
        std::filesystem::file_type type;
        const char* problem;
    };
    const Case cases[] = {
        {std::filesystem::file_type::directory, "cannot be read"},
        {std::filesystem::file_type::fifo, "is not a regular file"},
    };
    for (const Case& c : cases) {
        m_reports.clear();
        std::filesystem::remove_all(m_dir.path() / "config");
        std::filesystem::create_directories(m_dir.path() / "config/ostrel");
        // A folder in the file's place is reported as unreadable, and a FIFO as not a regular
        // file. Each is moved to .broken with its type kept, and a regular file takes its place at
        // the next save.
        if (c.type == std::filesystem::file_type::directory)
            std::filesystem::create_directory(m_file);
        else
            ASSERT_EQ(::mkfifo(m_file.c_str(), 0600), 0);
        auto store = newStore();
        EXPECT_FALSE(store->keyExists("K"));
        ASSERT_EQ(m_reports.size(), 1u) << c.problem;
        EXPECT_NE(m_reports[0].find(c.problem), std::string::npos) << m_reports[0];
        EXPECT_EQ(std::filesystem::status(m_file + ".broken").type(), c.type) << c.problem;
        ASSERT_TRUE(store->createKey("K"));
        EXPECT_TRUE(store->setValue("K", "v", s::reg::win::kRegDword, dword(2)));
        EXPECT_TRUE(std::filesystem::is_regular_file(m_file));
        EXPECT_EQ(readDword(*newStore(), "K", "v"), 2u);
    }
}

TEST_F(RegistryStoreTest, AFileThatCanBeNeitherReadNorMovedIsNeverOverwritten)
{
    std::filesystem::create_directories(m_dir.path() / "config/ostrel");
    writeWhole(m_file, "<registry version=\"1\"><key name=\"K\"></key></registry>");
    // Read once to find the damage and once more under the lock before moving it aside.
    s::platform::faults::failNext(FileStep::Read, EACCES, 0, 2);
    s::platform::faults::failNext(FileStep::MoveAside, EACCES);
    auto store = newStore();
    EXPECT_FALSE(store->keyExists("K"));
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_NE(m_reports[0].find("will not be saved"), std::string::npos) << m_reports[0];
    // When the file can neither be read nor moved, the store still works in memory for the run,
    // but the file's content is never replaced.
    EXPECT_TRUE(store->createKey("Mine"));  // usable for this run
    EXPECT_EQ(readWhole(m_file), "<registry version=\"1\"><key name=\"K\"></key></registry>");
    EXPECT_EQ(m_reports.size(), 1u);
}

TEST_F(RegistryStoreTest, OnlyAFileThatCanNeverBeReadIsSetAside)
{
    const std::string content = "<registry version=\"1\"><key name=\"K\"></key></registry>";
    struct Case {
        int error;
        bool setAside;
    };
    // Running out of descriptors or memory, or an I/O error, says nothing about the file.
    const Case cases[] = {
        {EMFILE, false}, {ENFILE, false}, {ENOMEM, false}, {EIO, false},
        {EACCES, true},  {EPERM, true},   {EFBIG, true},   {EISDIR, true},
    };
    for (const Case& c : cases) {
        m_reports.clear();
        std::filesystem::remove_all(m_dir.path() / "config");
        std::filesystem::create_directories(m_dir.path() / "config/ostrel");
        writeWhole(m_file, content);
        // Once to find the fault and, for a file to set aside, once more under the lock.
        s::platform::faults::failNext(FileStep::Read, c.error, 0, 2);
        auto store = newStore();
        const std::string label = s::map::errorText(c.error);
        EXPECT_FALSE(store->keyExists("K")) << label;
        ASSERT_EQ(m_reports.size(), 1u) << label;
        EXPECT_EQ(std::filesystem::exists(m_file + ".broken"), c.setAside) << label << ": " << m_reports[0];
        ASSERT_TRUE(store->createKey("Mine")) << label;
        // A save succeeds only once the unreadable file has been set aside; otherwise it would
        // overwrite a file that might still be good.
        EXPECT_EQ(store->setValue("Mine", "v", s::reg::win::kRegDword, dword(1)), c.setAside) << label;
        // Clearing the faults before the checks lets readWhole and newStore read the files
        // normally.
        s::platform::faults::clearAll();
        if (c.setAside) {
            EXPECT_EQ(readWhole(m_file + ".broken"), content) << label;
            EXPECT_EQ(readDword(*newStore(), "Mine", "v"), 1u) << label;
        } else {
            EXPECT_NE(m_reports[0].find("left as it is"), std::string::npos) << m_reports[0];
            EXPECT_EQ(readWhole(m_file), content) << label;
        }
        EXPECT_EQ(m_reports.size(), 1u) << label;
    }
}

TEST_F(RegistryStoreTest, ASecondDamagedFileTakesTheNextBackupName)
{
    std::filesystem::create_directories(m_dir.path() / "config/ostrel");
    writeWhole(m_file + ".broken", "the first damage");
    writeWhole(m_file, "the second damage");
    auto store = newStore();
    EXPECT_FALSE(store->keyExists("K"));
    ASSERT_EQ(m_reports.size(), 1u);
    // The first backup is kept, and the second damage takes .broken-1. The trailing space in the
    // search makes sure the report names exactly that file and not a longer name.
    EXPECT_NE(m_reports[0].find(m_file + ".broken-1 "), std::string::npos) << m_reports[0];
    EXPECT_EQ(readWhole(m_file + ".broken"), "the first damage");
    EXPECT_EQ(readWhole(m_file + ".broken-1"), "the second damage");
}

TEST_F(RegistryStoreTest, AFileOfANewerFormatIsReadAndKeptBeforeTheFirstSave)
{
    const std::string newer =
        "<registry version=\"3\" extra=\"x\"><key name=\"K\" colour=\"blue\"><value name=\"v\" type=\"dword\" "
        "data=\"9\"></value><value name=\"w\" type=\"future\" data=\"?\"></value><note>hi</note></key></registry>";
    std::filesystem::create_directories(m_dir.path() / "config/ostrel");
    writeWhole(m_file, newer);
    auto store = newStore();
    // A newer version is still read: extra attributes and elements are ignored, and known values
    // are taken in. The second report gives the count of entries that could not be taken in, here
    // 1.
    EXPECT_EQ(readDword(*store, "K", "v"), 9u);
    ASSERT_EQ(m_reports.size(), 2u);
    EXPECT_NE(m_reports[0].find("newer version"), std::string::npos) << m_reports[0];
    EXPECT_NE(m_reports[1].find("1 entries"), std::string::npos) << m_reports[1];
    EXPECT_EQ(readWhole(m_file), newer);  // reading changes nothing

    // The first save copies the newer file unchanged to .newer and then writes version 1. The
    // first 22 characters are exactly <registry version="1">.
    ASSERT_TRUE(store->setValue("K", "v", s::reg::win::kRegDword, dword(10)));
    EXPECT_EQ(readWhole(m_file + ".newer"), newer);
    EXPECT_EQ(readDword(*newStore(), "K", "v"), 10u);
    EXPECT_EQ(readWhole(m_file).substr(0, 22), "<registry version=\"1\">");
    EXPECT_EQ(m_reports.size(), 2u);
}

TEST_F(RegistryStoreTest, AFullDiskKeepsChangesAndSaysSoOnce)
{
    auto store = newStore();
    ASSERT_TRUE(store->createKey("K"));
    ASSERT_TRUE(store->setValue("K", "old", s::reg::win::kRegDword, dword(1)));
    const std::string before = readWhole(m_file);

    // A failed write, a failed sync and a failed lock leave the file as it was and keep the
    // changes in memory. Only the first failure is reported, and its message carries the ENOSPC
    // system text.
    s::platform::faults::failNext(FileStep::Write, ENOSPC);
    EXPECT_FALSE(store->setValue("K", "a", s::reg::win::kRegDword, dword(2)));
    s::platform::faults::failNext(FileStep::Sync, ENOSPC);
    EXPECT_FALSE(store->setValue("K", "b", s::reg::win::kRegDword, dword(3)));
    s::platform::faults::failNext(FileStep::Lock, ENOLCK);
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(readWhole(m_file), before);
    EXPECT_EQ(readDword(*store, "K", "a"), 2u);  // this process still sees what it wrote
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_NE(m_reports[0].find("No space left on device"), std::string::npos) << m_reports[0];

    // Another process writes meanwhile; the kept changes go on top of its file.
    auto other = newStore();
    ASSERT_TRUE(other->setValue("K", "theirs", s::reg::win::kRegDword, dword(4)));
    // The kept changes are written on top of what the other store saved, so all four values
    // survive.
    EXPECT_TRUE(store->flush());
    auto fresh = newStore();
    EXPECT_EQ(readDword(*fresh, "K", "old"), 1u);
    EXPECT_EQ(readDword(*fresh, "K", "a"), 2u);
    EXPECT_EQ(readDword(*fresh, "K", "b"), 3u);
    EXPECT_EQ(readDword(*fresh, "K", "theirs"), 4u);
    EXPECT_EQ(m_reports.size(), 1u);
}

TEST_F(RegistryStoreTest, ReadsFollowWhatAnotherProcessWrote)
{
    auto reader = newStore();
    EXPECT_FALSE(reader->keyExists("K"));
    auto writer = newStore();
    ASSERT_TRUE(writer->createKey("K"));
    ASSERT_TRUE(writer->setValue("K", "v", s::reg::win::kRegDword, dword(1)));
    EXPECT_EQ(readDword(*reader, "K", "v"), 1u);
    ASSERT_TRUE(writer->setValue("K", "v", s::reg::win::kRegDword, dword(2)));
    EXPECT_EQ(readDword(*reader, "K", "v"), 2u);
    // Removing the file makes the reader see no keys, so every read follows the current file and
    // not a cached copy.
    std::filesystem::remove(m_file);
    EXPECT_FALSE(reader->keyExists("K"));
}

TEST_F(RegistryStoreTest, TheUsersFileIsInTheConfigurationFolderBelowAFolderThatExists)
{
    ScopedEnvironment saved({"XDG_CONFIG_HOME", "HOME"});
    const std::string home = m_dir.string();
    struct Case {
        std::optional<std::string> config;
        std::string home;
        std::string file;
        // What the reason for having no file says.
        std::string why;
    };
    // An unset XDG_CONFIG_HOME uses HOME/.config, and a relative one is ignored. An absolute one
    // is used even when HOME does not exist. A missing home, or a missing parent of the
    // configuration folder, gives an empty path together with a reason.
    const Case cases[] = {
        {std::nullopt, home, home + "/.config/ostrel/settings.xml", ""},
        {"relative/conf", home, home + "/.config/ostrel/settings.xml", ""},
        {home + "/conf", "/nonexistent/home", home + "/conf/ostrel/settings.xml", ""},
        // Nothing is made below a home (or a folder) that does not exist.
        {std::nullopt, home + "/missing/home", "",
         "the folder " + home + "/missing/home does not exist, so " + home + "/missing/home/.config is not made"},
        {home + "/missing/conf", home, "", "the folder " + home + "/missing does not exist"},
    };
    for (const Case& c : cases) {
        ScopedEnvironment::set("XDG_CONFIG_HOME", c.config ? c.config->c_str() : nullptr);
        ScopedEnvironment::set("HOME", c.home.c_str());
        std::string why;
        EXPECT_EQ(RegistryStore::currentUserFile(&why), c.file) << c.home;
        // Only the start of the reason is compared, so further text may follow it.
        EXPECT_EQ(why.substr(0, c.why.size()), c.why) << c.home;
    }
    // None of the cases created a folder below a path that did not exist.
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() / "missing"));
}

TEST_F(RegistryStoreTest, AFileLargerThanAnyOfTheProgramsIsSetAsideWithItsSizeSaid)
{
    const std::string document = "<registry version=\"1\"><key name=\"K\"></key></registry>";
    // A comment before the root is read over: it only makes the file long.
    const auto ofSize = [&document](std::size_t size) {
        // The comment markers take 7 bytes, so the result has exactly size bytes. With the 53-byte
        // document and a size of 1000, that is 4 + 940 + 3 + 53.
        return "<!--" + std::string(size - document.size() - 7, 'x') + "-->" + document;
    };
    // A file of exactly the limit is read. One byte more, or 64 MiB (67108864 bytes), is set
    // aside, and the report states the size.
    for (const std::size_t size : {s::map::kSettingsFileLimit, s::map::kSettingsFileLimit + 1, std::size_t{64} << 20}) {
        m_reports.clear();
        std::filesystem::remove_all(m_dir.path() / "config");
        std::filesystem::create_directories(m_dir.path() / "config/ostrel");
        writeWhole(m_file, ofSize(size));
        const bool tooLarge = size > s::map::kSettingsFileLimit;
        auto store = newStore();
        EXPECT_EQ(store->keyExists("K"), !tooLarge) << size;
        EXPECT_EQ(std::filesystem::exists(m_file + ".broken"), tooLarge) << size;
        ASSERT_EQ(m_reports.size(), tooLarge ? 1u : 0u) << size;
        if (tooLarge) {
            EXPECT_NE(m_reports[0].find("is " + std::to_string(size) + " bytes long, larger than any settings file"),
                      std::string::npos)
                << m_reports[0];
            EXPECT_NE(m_reports[0].find("moved to " + m_file + ".broken"), std::string::npos) << m_reports[0];
        }
    }
}

TEST_F(RegistryStoreTest, ADamagedFileInAFolderThatCannotBeWrittenIsReportedOnce)
{
    std::filesystem::create_directories(m_dir.path() / "config/ostrel");
    writeWhole(m_file, "<registry version=\"1\"><key name=\"K\">");
    // Neither the lock file can be made nor the file moved, as in a folder the user cannot write.
    s::platform::faults::failNext(FileStep::Lock, EACCES, 0, 1000);
    s::platform::faults::failNext(FileStep::MoveAside, EACCES, 0, 1000);
    auto store = newStore();
    EXPECT_FALSE(store->keyExists("K"));
    ASSERT_TRUE(store->createKey("Mine"));
    EXPECT_FALSE(store->setValue("Mine", "v", s::reg::win::kRegDword, dword(1)));
    EXPECT_FALSE(store->flush());
    ASSERT_EQ(m_reports.size(), 1u) << m_reports.back();
    EXPECT_NE(m_reports[0].find("could not be moved aside"), std::string::npos) << m_reports[0];
    EXPECT_NE(m_reports[0].find("changes will not be saved"), std::string::npos) << m_reports[0];
    EXPECT_EQ(readDword(*store, "Mine", "v"), 1u) << "kept for the run";
}

TEST_F(RegistryStoreTest, WithoutAHomeFolderTheSettingsLastForTheRunAndThisIsSaidOnce)
{
    // An empty path stands for having no home folder. Every save fails, the values last only in
    // memory, and this is reported once.
    RegistryStore store("", [this](const std::string& message) { m_reports.push_back(message); });
    ASSERT_TRUE(store.createKey("K"));
    EXPECT_FALSE(store.setValue("K", "a", s::reg::win::kRegDword, dword(1)));
    EXPECT_FALSE(store.setValue("K", "b", s::reg::win::kRegDword, dword(2)));
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(readDword(store, "K", "a"), 1u);
    EXPECT_EQ(readDword(store, "K", "b"), 2u);
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_NE(m_reports[0].find("no home folder"), std::string::npos) << m_reports[0];
    EXPECT_NE(m_reports[0].find("for this run only"), std::string::npos) << m_reports[0];
}

TEST_F(RegistryStoreTest, AKeyDeletesOnlyADirectSubkeyWithoutSubkeys)
{
    auto store = newStore();
    ASSERT_TRUE(store->createKey("P\\Leaf"));
    ASSERT_TRUE(store->createKey("P\\Branch\\Twig"));
    s::reg::win::RegDir key;
    // A RegDir that was never opened refuses to delete.
    EXPECT_FALSE(key.deleteSubkey("Leaf"));  // not open
    ASSERT_TRUE(key.open(*store, "P"));
    EXPECT_FALSE(key.deleteSubkey(""));
    // Only a direct child is deleted: a path containing a backslash, an empty name, a child with
    // subkeys of its own, or a missing child is refused. The name matches without regard to case,
    // as "LEAF" shows.
    EXPECT_FALSE(key.deleteSubkey("Branch\\Twig"));  // below the subkey
    EXPECT_FALSE(key.deleteSubkey("Branch"));         // has a subkey of its own
    EXPECT_FALSE(key.deleteSubkey("Missing"));
    EXPECT_TRUE(store->keyExists("P\\Branch\\Twig"));
    EXPECT_TRUE(key.deleteSubkey("LEAF"));
    EXPECT_FALSE(newStore()->keyExists("P\\Leaf"));
    EXPECT_TRUE(newStore()->keyExists("P\\Branch\\Twig"));
}

TEST_F(RegistryStoreTest, TheMachineStoreHasNoKeysAndRefusesWrites)
{
    RegistryStore& machine = RegistryStore::localMachine();
    EXPECT_FALSE(machine.createKey("SOFTWARE\\Microsoft"));
    EXPECT_FALSE(machine.keyExists("SOFTWARE"));
    // The machine store has only the empty root path. It refuses to create keys or set values, and
    // a RegDir on the LocalMachine hive can neither open nor create keys.
    EXPECT_TRUE(machine.keyExists(""));
    EXPECT_FALSE(machine.setValue("", "v", s::reg::win::kRegDword, dword(1)));
    s::reg::win::RegDir key;
    EXPECT_FALSE(key.open(s::reg::win::Hive::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Perflib"));
    EXPECT_FALSE(key.create(s::reg::win::Hive::LocalMachine, "SOFTWARE\\Ostrel"));
}

}  // namespace
