// The links that start programs under other names, read from program folders made for the test.
#include "platform/linux/ProgramLinks.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using s::platform::linux_impl::ProgramLinks;

class ProgramLinksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // bin: dash and sh to it; vim through an alternatives folder to vim.basic; same to a file
        // of its own name elsewhere; a link that leads nowhere and one to a folder.
        m_dir.write("bin/dash", "");
        m_dir.write("bin/vim.basic", "");
        m_dir.write("bin/touch", "");
        m_dir.write("opt/same", "");
        fs::create_directories(m_dir.path() / "alternatives");
        fs::create_directory_symlink(m_dir.path() / "opt", m_dir.path() / "bin/folder");
        fs::create_symlink("dash", m_dir.path() / "bin/sh");
        fs::create_symlink(m_dir.path() / "alternatives/vim", m_dir.path() / "bin/vim");
        fs::create_symlink(m_dir.path() / "bin/vim.basic", m_dir.path() / "alternatives/vim");
        fs::create_symlink(m_dir.path() / "opt/same", m_dir.path() / "bin/same");
        fs::create_symlink("nowhere", m_dir.path() / "bin/dangling");
    }

    std::vector<std::string> folders() const { return {m_dir.file("missing"), m_dir.file("bin")}; }

    s::testing::TempFolder m_dir;
};

TEST_F(ProgramLinksTest, FilesLinksOfOtherNamesLeadToAndWhatACommandRuns)
{
    ProgramLinks links(folders());
    const struct {
        const char* file;
        bool otherNames;
    } files[] = {{"dash", true}, {"vim.basic", true}, {"same", false}, {"touch", false},
                 {"sh", false},  {"nowhere", false},  {"opt", false}};
    for (const auto& f : files)
        EXPECT_EQ(links.hasOtherNames(f.file), f.otherNames) << f.file;

    const struct {
        const char* command;
        const char* file;
    } commands[] = {{"sh", "dash"},      {"dash", "dash"},  {"vim", "vim.basic"}, {"same", "same"}, {"dangling", ""},
                    {"folder", ""},      {"absent", ""},    {"bin/sh", ""},       {"", ""},         {"..", ""}};
    for (const auto& c : commands)
        EXPECT_EQ(ProgramLinks::programFileName(c.command, folders()), c.file) << c.command;
}

TEST_F(ProgramLinksTest, ALinkMadeLaterIsSeenOnceTheFolderChanged)
{
    ProgramLinks links(folders());
    m_dir.write("bin/python3.11", "");
    EXPECT_FALSE(links.hasOtherNames("python3.11"));
    fs::create_symlink("python3.11", m_dir.path() / "bin/python3");
    // The folders are looked at again at most once a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_TRUE(links.hasOtherNames("python3.11"));
}

}  // namespace
