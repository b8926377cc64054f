/*
 * Tests a settings store that keeps typed values in an XML document mapped onto a file in a
 * temporary folder. The fixture opens stores whose reports are collected in m_reports. Tests set
 * and read values under group paths, then reopen the file to see what was saved. Armed file faults
 * make the next read, write or move-aside step fail, so recovery from damaged, unreadable or
 * unwritable files can be checked; TearDown disarms them.
 */
#include "settings/XmlMappedData.h"

#include "platform/FileFaults.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <vector>

namespace {

using s::platform::faults::FileStep;
using s::testing::readWhole;
using s::testing::TempFolder;
using s::testing::writeWhole;
using s::thread::PooledPtr;
using s::xml::MappedData;

class XmlMappedDataTest : public ::testing::Test {
protected:
    // Disarms any file fault a test left unconsumed, so it cannot fail a step in the next test.
    void TearDown() override { s::platform::faults::clearAll(); }

    PooledPtr<MappedData> open()
    {
        // Each call opens a new store on the current m_file; every report the store sends through
        // the callback is appended to m_reports, so tests can count them.
        return MappedData::open(m_file, [this](const std::string& message) { m_reports.push_back(message); });
    }

    std::string written(const MappedData& store) const
    {
        std::string out;
        // Gives the document's text as writeTo produces it without touching the file, so tests can
        // check content while autosave is off or before any file exists.
        return store.document().writeTo(out);
    }

    TempFolder m_dir;
    // The savedata subfolder is not created here; the first test shows that saving creates it.
    // Tests that load a prepared file reassign m_file before calling open().
    std::string m_file = m_dir.file("savedata/SaveData.xml");
    std::vector<std::string> m_reports;
};

TEST_F(XmlMappedDataTest, ReadingAnEmptyStoreGivesFallbacksAndCreatesNothing)
{
    auto store = open();
    // Reads with nothing stored return the fallback, and neither they nor hasValue or selectPath
    // create anything: the document stays the bare root and no file appears.
    EXPECT_EQ(store->getS32("MainWindow\\View", "Width", 800), 800);
    EXPECT_TRUE(store->getBool("MainWindow\\View", "EasyDrag", true));
    EXPECT_EQ(store->getString("", "Skin", "Black Black II"), "Black Black II");
    EXPECT_FALSE(store->hasValue("MainWindow\\View", "X"));
    EXPECT_FALSE(store->selectPath("MainWindow"));
    EXPECT_EQ(written(*store), "<savedata></savedata>");
    EXPECT_FALSE(std::filesystem::exists(m_file));

    // Autosave is on by default, so this first set writes the file at once, creating the missing
    // folder.
    EXPECT_TRUE(store->setS32("MainWindow\\View", "Width", 1024));
    EXPECT_EQ(readWhole(m_file), "<savedata><MainWindow><View Width=\"1024\"></View></MainWindow></savedata>");
    EXPECT_EQ(open()->getS32("MainWindow\\View", "Width", 800), 1024);
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(XmlMappedDataTest, EveryTypeIsWrittenInItsTextForm)
{
    auto store = open();
    // With autosave off, every set stays in memory until save(); the file is checked to be still
    // missing just before that call.
    store->setAutoSave(false);
    store->setU8("T", "u8", 200);
    store->setU16("T", "u16", 65535);
    store->setU32("T", "u32", 4000000000u);
    // This is the largest u64; the expected file shows its text form as "-1", yet reading it back
    // as U64 gives the full value again.
    store->setU64("T", "u64", 18446744073709551615u);
    store->setS8("T", "s8", -5);
    store->setS16("T", "s16", -30000);
    store->setS32("T", "s32", -2);
    store->setS64("T", "s64", -9000000000);
    store->setFloat("T", "f", 2.5f);
    store->setDouble("T", "d", -1.25);
    store->setBool("T", "on", true);
    store->setBool("T", "off", false);
    store->setString("T", "s", "a<b & \"c\"");
    // An empty value name stores the text as the element's content, not as an attribute; the
    // expected text shows its spaces written as &#160;.
    store->setString("T", "", "x > y");
    const std::uint8_t bytes[] = {0x00, 0xab, 0x10};
    store->setBytes("T", "bytes", bytes);
    EXPECT_FALSE(std::filesystem::exists(m_file));
    ASSERT_TRUE(store->save());

    // Attributes keep the order they were set in. Floats use six decimals, bools 1 and 0, and
    // bytes two lower-case hex digits each, while <, & and " are escaped.
    EXPECT_EQ(readWhole(m_file),
              "<savedata><T u8=\"200\" u16=\"65535\" u32=\"4000000000\" u64=\"-1\" s8=\"-5\" s16=\"-30000\" "
              "s32=\"-2\" s64=\"-9000000000\" f=\"2.500000\" d=\"-1.250000\" on=\"1\" off=\"0\" "
              "s=\"a&lt;b &amp; &quot;c&quot;\" bytes=\"00ab10\">x&#160;&gt;&#160;y</T></savedata>");

    auto again = open();
    EXPECT_EQ(again->getU8("T", "u8", 0), 200);
    EXPECT_EQ(again->getU16("T", "u16", 0), 65535);
    EXPECT_EQ(again->getU32("T", "u32", 0), 4000000000u);
    EXPECT_EQ(again->getU64("T", "u64", 0), 18446744073709551615u);
    EXPECT_EQ(again->getS8("T", "s8", 0), -5);
    EXPECT_EQ(again->getS16("T", "s16", 0), -30000);
    EXPECT_EQ(again->getS32("T", "s32", 0), -2);
    EXPECT_EQ(again->getS64("T", "s64", 0), -9000000000);
    EXPECT_FLOAT_EQ(again->getFloat("T", "f", 0), 2.5f);
    EXPECT_DOUBLE_EQ(again->getDouble("T", "d", 0), -1.25);
    EXPECT_TRUE(again->getBool("T", "on", false));
    EXPECT_FALSE(again->getBool("T", "off", true));
    // Starts true to show that getString sets the flag to false for a plain string.
    bool expanded = true;
    EXPECT_EQ(again->getString("T", "s", "", &expanded), "a<b & \"c\"");
    EXPECT_FALSE(expanded);
    EXPECT_EQ(again->getString("T", "", ""), "x > y");
    // getBytes appends to what the vector already holds: the 0x77 stays in front of the three
    // bytes read.
    s::map::IMappedData::Bytes read{0x77};
    EXPECT_TRUE(again->getBytes("T", "bytes", read));
    EXPECT_EQ(read, (s::map::IMappedData::Bytes{0x77, 0x00, 0xab, 0x10}));
}

TEST_F(XmlMappedDataTest, RewritingAValueMovesItToTheEnd)
{
    writeWhole(m_dir.file("order.xml"),
               "<savedata><View EasyDrag=\"1\" KeepOnTop=\"0\" Maximized=\"0\"></View></savedata>");
    m_file = m_dir.file("order.xml");
    auto store = open();
    // The set matches the existing attribute ignoring case, drops it and appends a new one at the
    // end, spelled as in this call.
    store->setBool("View", "keepontop", true);
    EXPECT_EQ(readWhole(m_file), "<savedata><View EasyDrag=\"1\" Maximized=\"0\" keepontop=\"1\"></View></savedata>");
    EXPECT_TRUE(store->getBool("View", "KeepOnTop", false));
}

TEST_F(XmlMappedDataTest, PathsMatchExactlyButTheCacheIgnoresCase)
{
    writeWhole(m_dir.file("case.xml"), "<savedata><View Width=\"5\"></View></savedata>");
    m_file = m_dir.file("case.xml");
    auto store = open();
    // The first lookup needs the exact element name; once it is found the group is remembered, so
    // later lookups in another case hit that cache for group and value names alike.
    ASSERT_TRUE(store->selectPath("View"));
    EXPECT_TRUE(store->selectPath("view"));
    EXPECT_EQ(store->getS32("VIEW", "width", 0), 5);

    // A second store starts with an empty cache, so a differently cased path finds nothing until
    // the exact spelling has been used once.
    auto fresh = open();
    EXPECT_FALSE(fresh->selectPath("view"));
    EXPECT_EQ(fresh->getS32("view", "Width", 0), 0);
    EXPECT_EQ(fresh->getS32("View", "Width", 0), 5);
}

TEST_F(XmlMappedDataTest, SeparatorsAndEmptyComponents)
{
    auto store = open();
    store->setAutoSave(false);
    store->setS32("A/B\\C", "v", 1);
    EXPECT_EQ(store->getS32("A\\B/C", "v", 0), 1);
    store->setS32("D\\\\E", "v", 2);  // an empty component is an element with an empty name
    // The doubled separator gives an element named <> between D and E, and reopening the saved
    // file finds the value through it again.
    EXPECT_EQ(written(*store),
              "<savedata><A><B><C v=\"1\"></C></B></A><D><><E v=\"2\"></E></></D></savedata>");
    ASSERT_TRUE(store->save());
    EXPECT_EQ(open()->getS32("D\\\\E", "v", 0), 2);
}

TEST_F(XmlMappedDataTest, RemovingValuesAndGroups)
{
    auto store = open();
    store->setAutoSave(false);
    store->setS32("MainWindow\\View", "X", 1);
    store->setS32("MainWindow\\View", "Y", 2);
    store->setS32("MainWindow\\ChangesColumnOrder", "length", 6);
    // The empty name puts "text" into MainWindow's content, which the expected document shows
    // ahead of its child elements.
    store->setString("MainWindow", "", "text");

    // Value names match ignoring case; a second removal, or one under a group that does not exist,
    // returns false.
    EXPECT_TRUE(store->removeValue("MainWindow\\View", "x"));
    EXPECT_FALSE(store->hasValue("MainWindow\\View", "X"));
    EXPECT_TRUE(store->hasValue("MainWindow\\View", "Y"));
    EXPECT_FALSE(store->removeValue("MainWindow\\View", "X"));
    EXPECT_FALSE(store->removeValue("Nowhere", "X"));

    // The current group is inside the removed one: it must not be used afterwards.
    ASSERT_TRUE(store->selectPath("MainWindow\\View"));
    EXPECT_TRUE(store->removePath("MainWindow\\View"));
    EXPECT_FALSE(store->selectPath("MainWindow\\View"));
    EXPECT_EQ(store->getS32("MainWindow\\View", "Y", -1), -1);
    EXPECT_EQ(store->getS32("MainWindow\\ChangesColumnOrder", "length", 0), 6);
    // Removing a path that is already gone returns false.
    EXPECT_FALSE(store->removePath("MainWindow\\View"));
    EXPECT_EQ(written(*store), "<savedata><MainWindow>text<ChangesColumnOrder length=\"6\"></ChangesColumnOrder>"
                               "</MainWindow></savedata>");

    // An empty path removes everything below the root, leaving the bare root element.
    EXPECT_TRUE(store->removePath(""));
    EXPECT_EQ(written(*store), "<savedata></savedata>");
}

TEST_F(XmlMappedDataTest, AutoSaveDecidesWhenTheFileIsWritten)
{
    auto store = open();
    EXPECT_TRUE(store->getAutoSave());
    store->setAutoSave(false);
    store->setString("", "Language", "German");
    EXPECT_FALSE(std::filesystem::exists(m_file));
    store->setAutoSave(true);  // switching on does not save by itself
    EXPECT_FALSE(std::filesystem::exists(m_file));
    // With autosave on again, this change writes the whole document, including the Language set
    // while it was off.
    store->setString("", "Skin", "Blue");
    EXPECT_EQ(open()->getString("", "Language", ""), "German");
}

TEST_F(XmlMappedDataTest, NamesThatWouldDamageTheDocumentAreRefused)
{
    auto store = open();
    // Names like these, with spaces, slashes or '=', are refused with false and never reach the
    // file, while a plain name in the same group saves normally.
    EXPECT_FALSE(store->setS32("MainWindow\\View", "/media/My Disk", 1));
    EXPECT_FALSE(store->setS32("My Disk", "C", 1));
    EXPECT_FALSE(store->createPath("a=b"));
    EXPECT_TRUE(store->setS32("MainWindow\\View", "C", 1));
    auto again = open();
    EXPECT_EQ(again->getS32("MainWindow\\View", "C", 0), 1);
    EXPECT_FALSE(again->hasValue("MainWindow\\View", "/media/My Disk"));
}

TEST_F(XmlMappedDataTest, DuplicatedNamesInAFileDoNotShadowANewValue)
{
    // When an attribute appears twice, reads give the first one; a set drops both, so only the new
    // value is saved.
    writeWhole(m_dir.file("dup.xml"), "<savedata><View Width=\"1\" Width=\"2\"></View></savedata>");
    m_file = m_dir.file("dup.xml");
    auto store = open();
    EXPECT_EQ(store->getS32("View", "Width", 0), 1);
    store->setS32("View", "Width", 3);
    EXPECT_EQ(store->getS32("View", "Width", 0), 3);
    EXPECT_EQ(readWhole(m_file), "<savedata><View Width=\"3\"></View></savedata>");
}

TEST_F(XmlMappedDataTest, ADamagedFileIsMovedAsideOnceAndTheStoreStartsEmpty)
{
    // Each entry is written as SaveData.xml into a freshly recreated folder, so a .broken file
    // from the previous round cannot be in the way.
    const char* kDamaged[] = {
        "<savedata><View Width=\"1024\"",  // truncated
        "this is not XML",
        "",
        "<!-- only a comment -->",
    };
    for (const char* content : kDamaged) {
        m_reports.clear();
        std::filesystem::remove_all(m_dir.path() / "savedata");
        std::filesystem::create_directories(m_dir.path() / "savedata");
        writeWhole(m_file, content);
        auto store = open();
        EXPECT_EQ(store->getS32("View", "Width", 800), 800) << content;
        // Opening moves the damaged file to its path plus ".broken", reports once naming that
        // path, and starts empty. Saving then works, and reopening the new file raises no further
        // report.
        ASSERT_EQ(m_reports.size(), 1u) << content;
        EXPECT_NE(m_reports[0].find(m_file + ".broken"), std::string::npos) << m_reports[0];
        EXPECT_EQ(readWhole(m_file + ".broken"), content);
        EXPECT_TRUE(store->setS32("View", "Width", 640));
        EXPECT_EQ(open()->getS32("View", "Width", 0), 640);
        EXPECT_EQ(m_reports.size(), 1u);
    }
}

TEST_F(XmlMappedDataTest, AFileThatCannotBeReadForNowIsKeptAndNothingIsSavedOverIt)
{
    std::filesystem::create_directories(m_dir.path() / "savedata");
    writeWhole(m_file, "<savedata><View Width=\"1024\"></View></savedata>");
    // EIO on reading leaves the file where it is. The store starts empty and refuses to save over
    // the file, so set returns false while still keeping the value in memory.
    s::platform::faults::failNext(FileStep::Read, EIO);
    auto store = open();
    EXPECT_EQ(store->getS32("View", "Width", 800), 800);
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_NE(m_reports[0].find("left as it is"), std::string::npos) << m_reports[0];
    EXPECT_FALSE(store->setS32("View", "Width", 640));
    EXPECT_EQ(store->getS32("View", "Width", 0), 640);  // still usable for this run
    EXPECT_EQ(readWhole(m_file), "<savedata><View Width=\"1024\"></View></savedata>");
    EXPECT_FALSE(std::filesystem::exists(m_file + ".broken"));
    EXPECT_EQ(m_reports.size(), 1u);
}

TEST_F(XmlMappedDataTest, OpeningRemovesOnlyTemporariesAMinuteOld)
{
    // The first two names follow the store's pattern for temporaries; the third has another suffix
    // and stands for a user's own file.
    const std::string old = m_dir.file("savedata/.SaveData.xml.ostrel-tmp-Ab12Cd");
    const std::string young = m_dir.file("savedata/.SaveData.xml.ostrel-tmp-Ef34Gh");
    const std::string users = m_dir.file("savedata/.SaveData.xml.backup");
    m_dir.write("savedata/SaveData.xml", "<savedata><V a=\"1\"/></savedata>");
    for (const std::string& file : {old, young, users})
        writeWhole(file, "<savedata>");
    // Only the first temporary and the user's file are made two minutes old. After opening, the
    // old temporary is gone, the young one remains, and the user's file is kept despite its age.
    const auto twoMinutesAgo = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2);
    std::filesystem::last_write_time(old, twoMinutesAgo);
    std::filesystem::last_write_time(users, twoMinutesAgo);
    EXPECT_EQ(open()->getS32("V", "a", 0), 1);
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_TRUE(std::filesystem::exists(young));  // may be another process's save under way
    EXPECT_TRUE(std::filesystem::exists(users));
}

TEST_F(XmlMappedDataTest, ACommentBeforeTheRootIsSkipped)
{
    // The XML declaration and the comment before the root are both skipped without a report.
    writeWhole(m_dir.file("c.xml"),
               "<?xml version=\"1.0\"?>\n<!-- hand-written -->\n<savedata><V a=\"1\"/></savedata>");
    m_file = m_dir.file("c.xml");
    EXPECT_EQ(open()->getS32("V", "a", 0), 1);
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(XmlMappedDataTest, AnUnreadableFileThatCannotBeMovedIsNeverOverwritten)
{
    // A folder at the file's path cannot be read as a file, and the armed EACCES makes moving it
    // aside fail too. The store then reports that it will not save and never writes, so the folder
    // stays.
    std::filesystem::create_directories(m_file);  // a folder where the file should be
    s::platform::faults::failNext(FileStep::MoveAside, EACCES);
    auto store = open();
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_NE(m_reports[0].find("will not be saved"), std::string::npos) << m_reports[0];
    EXPECT_FALSE(store->setS32("View", "Width", 1));
    EXPECT_EQ(store->getS32("View", "Width", 0), 1);  // still usable for this run
    EXPECT_TRUE(std::filesystem::is_directory(m_file));
}

TEST_F(XmlMappedDataTest, AFullDiskKeepsTheValuesAndSaysSoOnce)
{
    auto store = open();
    ASSERT_TRUE(store->setString("", "Language", "German"));
    const std::string before = readWhole(m_file);

    // Each failNext arms only one write, so it is armed again for the second set. Both sets fail,
    // the file keeps its earlier content, and only the first failure is reported.
    s::platform::faults::failNext(FileStep::Write, ENOSPC);
    EXPECT_FALSE(store->setS32("View", "Width", 1024));
    s::platform::faults::failNext(FileStep::Write, ENOSPC);
    EXPECT_FALSE(store->setS32("View", "Height", 768));
    EXPECT_EQ(readWhole(m_file), before);
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_NE(m_reports[0].find("No space left on device"), std::string::npos) << m_reports[0];

    // Space again: the next change saves everything written meanwhile.
    EXPECT_TRUE(store->setBool("View", "KeepOnTop", true));
    // Reopening shows that the values from both failed sets were kept in memory and went out with
    // the next successful save.
    auto again = open();
    EXPECT_EQ(again->getS32("View", "Width", 0), 1024);
    EXPECT_EQ(again->getS32("View", "Height", 0), 768);
    EXPECT_EQ(again->getString("", "Language", ""), "German");
    EXPECT_EQ(m_reports.size(), 1u);
}

TEST_F(XmlMappedDataTest, AStoreWithoutAFileKeepsValuesInMemory)
{
    // With no file behind it, save() still reports success and values live only in memory.
    auto store = MappedData::openWithoutFile();
    EXPECT_STREQ(store->getClassName(), "s_xml_MappedData");
    EXPECT_TRUE(store->setString("A", "b", "c"));
    EXPECT_TRUE(store->save());
    EXPECT_EQ(store->getString("A", "b", ""), "c");
}

}  // namespace
