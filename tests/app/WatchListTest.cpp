/*
 * Checks that watchListOf turns the given folders into absolute, normalised roots, each listed
 * once, drops any that lies inside another and writes why to the report stream. Relative names are
 * resolved against the working directory, which the test points at its temporary folder and then
 * restores.
 */
#include "app/WatchList.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(WatchList, AbsoluteNormalisedOnceAndNotInsideAnother)
{
    s::testing::TempFolder dir;
    const std::string base = dir.path().string();
    std::filesystem::create_directories(dir.path() / "a/inner");
    // ab begins like a but is not a folder inside it, so it stays a root of its own.
    std::filesystem::create_directories(dir.path() / "ab");
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());

    std::FILE* report = std::tmpfile();
    ASSERT_NE(report, nullptr);
    const std::vector<std::string> roots =
        s::app::watchListOf({"a/", base + "/a", base + "//ab/", "./a/inner/..", base + "/a/inner", "missing",
                             "a/not-yet"},
                            report);
    std::filesystem::current_path(saved);

    EXPECT_EQ(roots, (std::vector<std::string>{base + "/a", base + "/ab", base + "/missing"}));
    std::rewind(report);
    char text[512] = {};
    std::fread(text, 1, sizeof text - 1, report);
    std::fclose(report);
    EXPECT_NE(std::string(text).find(base + "/a/inner is watched as part of"), std::string::npos) << text;
    // Not there yet, it would be reported by both watches once it comes.
    EXPECT_NE(std::string(text).find(base + "/a/not-yet is watched as part of " + base + "/a\n"), std::string::npos)
        << text;
}

}  // namespace
