/*
 * Tests split a path into folder, name and extension, and lower the extension's case in the
 * current locale. They also build change records from a path, a change kind and an optional known
 * entry kind. The fixture's temporary folder holds a five-byte file, a folder and a link to that
 * folder, so each record is checked against what exists on disk. A record's directory flag and
 * size depend on the kind: only some kinds look at the file system.
 */
#include "ChangeLogTestSupport.h"
#include "changelog/Change.h"
#include "changelog/MakeChange.h"
#include "changelog/PathParts.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;
using s::thread::PooledPtr;

// Trailing and doubled slashes are dropped from the parts. A leading dot belongs to the name, not
// the extension. The extension starts at the last dot and keeps its case and any bytes that are
// not UTF-8.
TEST(SplitPath, FolderNameAndExtension)
{
    const struct {
        std::string path;
        const char* folder;
        const char* name;
        const char* extension;
    } cases[] = {
        {"/a", "/", "a", ""},
        {"/tmp/x/report.TXT", "/tmp/x", "report.TXT", ".TXT"},
        {"/tmp/x/dir/", "/tmp/x", "dir", ""},
        {"/tmp/x/dir///", "/tmp/x", "dir", ""},
        {"/a//b", "/a", "b", ""},
        {"//a", "/", "a", ""},
        {"/home/u/.profile", "/home/u", ".profile", ""},
        {"/home/u/.config.bak", "/home/u", ".config.bak", ".bak"},
        {"/a/archive.tar.GZ", "/a", "archive.tar.GZ", ".GZ"},
        {"/a/name.", "/a", "name.", "."},
        {"/a b/c d.e f", "/a b", "c d.e f", ".e f"},
        {"/x/caf\xe9.\xc9T\xff", "/x", "caf\xe9.\xc9T\xff", ".\xc9T\xff"},
    };
    for (const auto& c : cases) {
        // PathParts holds offsets into the path, and extensionOffset counts from the name's start.
        // For "/tmp/x/report.TXT" this gives folderLength 6, nameOffset 7, nameLength 10 and
        // extensionOffset 6, which yields ".TXT".
        fa::PathParts parts;
        ASSERT_TRUE(fa::splitPath(c.path, parts)) << c.path;
        const std::string_view path = c.path;
        const std::string_view name = path.substr(parts.nameOffset, parts.nameLength);
        EXPECT_EQ(path.substr(0, parts.folderLength), c.folder) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(name.substr(parts.extensionOffset), c.extension) << c.path;
    }
}

TEST(SplitPath, PathsThatCannotBeSplit)
{
    // The last case is built with an explicit length of 4 so its embedded NUL stays in the string.
    // Paths with no leading slash, or with no name after the slashes, cannot be split either.
    const std::string cases[] = {"", "relative/name", "name", "/", "///", std::string("/a\0b", 4)};
    for (const std::string& path : cases) {
        fa::PathParts parts;
        EXPECT_FALSE(fa::splitPath(path, parts)) << path;
    }
}

// Sets the character type locale for one test and puts the previous one back.
class LocaleScope {
public:
    // The name returned by setlocale is copied at once, because a later setlocale call may
    // overwrite the text it points to.
    explicit LocaleScope(const char* name) : m_saved(std::setlocale(LC_CTYPE, nullptr))
    {
        // Stays false when the system lacks the locale, so a test can stop instead of checking
        // under the wrong rules.
        m_ok = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    ~LocaleScope() { std::setlocale(LC_CTYPE, m_saved.c_str()); }
    bool ok() const { return m_ok; }

private:
    std::string m_saved;
    bool m_ok = false;
};

// Under C.UTF-8, multibyte capitals are lowered too. Bytes that form no character, including a
// sequence cut short at the end, are copied unchanged. Under the C locale only ASCII letters
// change.
TEST(LowerCaseInLocale, FollowsTheLocaleAndKeepsBytesThatAreNoCharacter)
{
    {
        LocaleScope scope("C.UTF-8");
        ASSERT_TRUE(scope.ok()) << "the C.UTF-8 locale is missing";
        EXPECT_EQ(fa::lowerCaseInLocale(".TXT"), ".txt");
        EXPECT_EQ(fa::lowerCaseInLocale(".\xc3\x84\xc3\x96Z"), ".\xc3\xa4\xc3\xb6z");  // ÄÖZ
        EXPECT_EQ(fa::lowerCaseInLocale(".\xd0\x96"), ".\xd0\xb6");                    // Cyrillic Zhe
        EXPECT_EQ(fa::lowerCaseInLocale(".\xc9T\xff"), ".\xc9t\xff");
        EXPECT_EQ(fa::lowerCaseInLocale(".A\xc3"), ".a\xc3");  // cut-off character at the end
    }
    {
        LocaleScope scope("C");
        ASSERT_TRUE(scope.ok());
        EXPECT_EQ(fa::lowerCaseInLocale(".\xc3\x84Z"), ".\xc3\x84z");
    }
}

class MakeChange : public ::testing::Test {
protected:
    // The link points at the folder, so the tests can tell a record of the link itself from one of
    // its target.
    void SetUp() override
    {
        s::testing::writeWhole(m_dir.file("five.BIN"), "12345");
        std::filesystem::create_directory(m_dir.path() / "folder");
        std::filesystem::create_directory_symlink(m_dir.path() / "folder", m_dir.path() / "link");
    }

    // The default Unknown entry kind leaves the directory flag to the file system.
    PooledPtr<fa::Change> make(fa::ChangeKind kind, const std::string& name,
                               s::platform::EntryKind entryKind = s::platform::EntryKind::Unknown)
    {
        const std::string path = m_dir.file(name);
        return PooledPtr<fa::Change>(changelog_test::madeChange(kind, path, entryKind));
    }

    s::testing::TempFolder m_dir;
};

// A size is only known for Written and RenamedTo on an existing regular file. Created reports -1
// even for the existing five-byte file. Deleted and RenamedFrom are never directories. A path that
// leads through a file, or a 300-byte name, cannot be examined and gives -1.
TEST_F(MakeChange, DirectoryFlagAndSizeByKind)
{
    using K = fa::ChangeKind;
    const struct {
        K kind;
        std::string name;
        bool directory;
        std::int64_t size;
    } cases[] = {
        {K::Created, "five.BIN", false, -1},
        {K::Written, "five.BIN", false, 5},
        {K::RenamedTo, "five.BIN", false, 5},
        {K::Deleted, "five.BIN", false, -1},
        {K::RenamedFrom, "five.BIN", false, -1},
        {K::Created, "folder", true, -1},
        {K::Written, "folder", true, -1},
        {K::RenamedTo, "folder", true, -1},
        // Examined where it does not exist any more: no directory, and a size that cannot be told
        // (a write whose file was renamed on or removed before it was looked at is no 0-byte write).
        {K::Deleted, "folder", false, -1},
        {K::Written, "gone.txt", false, -1},
        {K::RenamedTo, "gone.txt", false, -1},
        {K::Created, "gone.txt", false, -1},
        {K::Written, "five.BIN/below", false, -1},
        // The link itself is described, not what it points at.
        {K::Created, "link", false, -1},
        // A name the system refuses to examine: the size is not known.
        {K::Written, std::string(300, 'n'), false, -1},
    };
    for (const auto& c : cases) {
        const auto change = make(c.kind, c.name);
        EXPECT_EQ(change->isDirectory(), c.directory) << c.name << " kind " << static_cast<int>(c.kind);
        EXPECT_EQ(change->getSize(), c.size) << c.name << " kind " << static_cast<int>(c.kind);
        EXPECT_EQ(change->getKind(), c.kind);
    }
}

// For Created, a given Directory or NotDirectory is used as is, even where the disk now disagrees.
// Written and RenamedTo ignore the given kind and look at the file system, which also gives their
// size.
TEST_F(MakeChange, KnownEntryKindOfACreatedRecordIsTakenWithoutAskingTheFileSystem)
{
    using K = fa::ChangeKind;
    using E = s::platform::EntryKind;
    // Where the given kind and the file system disagree, the flag shows which one was asked.
    const struct {
        const char* what;
        K kind;
        std::string name;
        E entryKind;
        bool directory;
        std::int64_t size;
    } cases[] = {
        {"a directory already gone", K::Created, "gone", E::Directory, true, -1},
        {"a file already gone", K::Created, "gone", E::NotDirectory, false, -1},
        {"told a file, a folder there now", K::Created, "folder", E::NotDirectory, false, -1},
        {"told a directory, a file there now", K::Created, "five.BIN", E::Directory, true, -1},
        {"unknown: asked", K::Created, "folder", E::Unknown, true, -1},
        {"unknown and gone: asked", K::Created, "gone", E::Unknown, false, -1},
        {"written: asked for the size", K::Written, "five.BIN", E::Directory, false, 5},
        {"renamed-to: asked for the size", K::RenamedTo, "five.BIN", E::Directory, false, 5},
        {"renamed-to gone: asked", K::RenamedTo, "gone", E::Directory, false, -1},
        {"renamed-to folder: asked", K::RenamedTo, "folder", E::NotDirectory, true, -1},
    };
    for (const auto& c : cases) {
        const auto change = make(c.kind, c.name, c.entryKind);
        EXPECT_EQ(change->isDirectory(), c.directory) << c.what;
        EXPECT_EQ(change->getSize(), c.size) << c.what;
        EXPECT_EQ(change->getKind(), c.kind) << c.what;
        EXPECT_EQ(change->getName(), c.name) << c.what;
    }
}

// The C.UTF-8 locale makes the lowered extension of "five.BIN" come out as ".bin". The folder is
// given without its trailing slash. A new record is not yet shown and has no row.
TEST_F(MakeChange, PathPartsOfTheRecord)
{
    LocaleScope scope("C.UTF-8");
    ASSERT_TRUE(scope.ok());
    const auto change = make(fa::ChangeKind::Written, "five.BIN");
    EXPECT_EQ(change->getFullPath(), m_dir.file("five.BIN"));
    EXPECT_EQ(change->getName(), "five.BIN");
    EXPECT_EQ(change->getFolder(), m_dir.path().string());
    EXPECT_EQ(change->getExtension(), ".bin");
    EXPECT_FALSE(change->isShown());
    EXPECT_EQ(change->getRow(), nullptr);

    // The name holds a tab and bytes that are not UTF-8. The extension keeps \xc9 as it is while
    // the ASCII letters around it are lowered.
    const std::string odd = "caf\xe9\tname.T\xc9XT";
    s::testing::writeWhole(m_dir.file(odd), "x");
    const auto oddChange = make(fa::ChangeKind::Written, odd);
    EXPECT_EQ(oddChange->getName(), odd);
    EXPECT_EQ(oddChange->getExtension(), ".t\xc9xt");
    EXPECT_EQ(oddChange->getSize(), 1);
}

TEST(MakeChangeOfUnsplittablePath, KeepsThePathWithEmptyPartsAndUnknownSize)
{
    // A relative path cannot be split, so every part stays empty while the full path is kept. The
    // size stays -1 even though it is a Written change.
    const PooledPtr<fa::Change> change(changelog_test::madeChange(fa::ChangeKind::Written, "relative.txt"));
    EXPECT_EQ(change->getFullPath(), "relative.txt");
    EXPECT_EQ(change->getName(), "");
    EXPECT_EQ(change->getFolder(), "");
    EXPECT_EQ(change->getExtension(), "");
    EXPECT_EQ(change->getSize(), -1);
    EXPECT_FALSE(change->isDirectory());
}

TEST(MakeChangeFacts, ARecordKeepsItsChangesTimeAndProgramAndSettlesItsOwnSizeAndKind)
{
    auto* program = new s::platform::ProcessInfo();
    program->pid = 5;
    program->name = "cp";
    // ProcessRef::adopt takes the new ProcessInfo into `held`, which lives for the whole test
    // while change.process points at the same object.
    const s::platform::ProcessRef held = s::platform::ProcessRef::adopt(program);
    s::platform::ChangeValue change = changelog_test::changeAt("/gone/x", s::platform::EntryKind::Directory);
    change.facts.time = 99;
    change.facts.tie = 4;
    // These values are ignored for a Deleted record: the 77 bytes and the Directory entry kind
    // given to changeAt do not appear in the record.
    change.facts.size = 77;
    change.process = program;
    // A deleted record is no directory and has no size, whatever the change said of its entry.
    const PooledPtr<fa::Change> record(fa::makeChange(fa::ChangeKind::Deleted, change, change.path));
    EXPECT_EQ(record->getTime(), 99);
    EXPECT_EQ(record->getTie(), 4u);
    EXPECT_EQ(record->getProcessName(), "cp");
    EXPECT_FALSE(record->isDirectory());
    EXPECT_EQ(record->getSize(), -1);
}

}  // namespace
