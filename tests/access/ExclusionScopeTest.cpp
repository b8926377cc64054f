#include "access/ExclusionScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;
using Kind = fa::Exclusion::Kind;

// What the function writes to a stream, as text.
template <class Write>
std::string written(Write write)
{
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    write(out);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// A folder rule that is a watched folder, or holds one, would leave out every change there: it is
// found, whichever root it hides; one beside or below a root, a name and a program are not.
TEST(ExclusionScope, AFolderThatIsOrHoldsAWatchedFolderIsFound)
{
    const std::vector<std::string> roots = {"/", "/home", "/srv/data/w"};
    struct Case {
        fa::Exclusion rule;
        std::string hidden;
    };
    const Case cases[] = {
        {{Kind::Folder, "/home"}, "/home"},
        {{Kind::Folder, "/srv"}, "/srv/data/w"},
        {{Kind::Folder, "/srv/data"}, "/srv/data/w"},
        {{Kind::Folder, "/srv/data/w"}, "/srv/data/w"},
        {{Kind::Folder, "/srv/data/w/cache"}, ""},
        {{Kind::Folder, "/srv/data/wx"}, ""},
        {{Kind::Folder, "/srv/dat"}, ""},
        {{Kind::Folder, "/home/ann/.cache"}, ""},
        {{Kind::Folder, "/usr"}, ""},
        {{Kind::Name, "home"}, ""},
        {{Kind::Program, "home"}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fa::watchedFolderHiddenBy(c.rule, roots), c.hidden) << c.rule.text;
    // With the fixed drives, "/" is a root: it is watched and holds every other.
    EXPECT_EQ(fa::watchedFolderHiddenBy({Kind::Folder, "/"}, {"/boot/efi", "/"}), "/boot/efi");
    EXPECT_EQ(fa::hiddenWatchedFolderText({Kind::Folder, "/srv"}, "/srv/data/w"),
              "'/srv' holds the watched folder /srv/data/w: excluding it would leave out every change there");
    EXPECT_EQ(fa::hiddenWatchedFolderText({Kind::Folder, "/srv/a\tb"}, "/srv/a\tb"),
              "'/srv/a\\tb' is a watched folder: excluding it would leave out every change there");
}

TEST(ExclusionScope, TheStartUpLinesNameTheRulesInForceAndCountTheRest)
{
    EXPECT_EQ(written([](std::FILE* out) { fa::reportExclusions({}, out); }), "");
    const std::vector<fa::Exclusion> three = {
        {Kind::Folder, "/home/ann/.cache"}, {Kind::Name, "*.tmp"}, {Kind::Program, "up\ndatedb"}};
    EXPECT_EQ(written([&](std::FILE* out) { fa::reportExclusions(three, out); }),
              "ostrel: leaving out changes in /home/ann/.cache\n"
              "ostrel: leaving out changes of files named *.tmp\n"
              "ostrel: leaving out changes made by up\\ndatedb\n");
    std::vector<fa::Exclusion> many;
    for (std::size_t i = 0; i < fa::kMostReportedExclusions + 5; ++i)
        many.push_back({Kind::Name, "*." + std::to_string(i)});
    const std::string text = written([&](std::FILE* out) { fa::reportExclusions(many, out); });
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(fa::kMostReportedExclusions) + 1) << text;
    EXPECT_TRUE(text.ends_with("ostrel: leaving out what 5 more exclusions name\n")) << text;
}

}  // namespace
