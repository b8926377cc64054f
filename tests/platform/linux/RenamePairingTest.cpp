/*
 * Drives RenamePairing through scripted cases in which old names wait by cookie for a new name.
 * They are handed out on pairing, on expiry, when the same name appears again in their directory,
 * or all at once. Each case runs on a fresh object with times as offsets from a fixed clock
 * origin, and what each question hands out is compared with the expected list. A second test
 * covers directories marked as having left, which are found by node instead of by name and stay
 * until forgotten.
 */
#include "platform/linux/RenamePairing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using s::platform::linux_impl::RenamePairing;
using Clock = RenamePairing::Clock;
using std::chrono::milliseconds;

// One step of a case: an old name read, or a question whose answer is the old names handed out
// ("directory:name", oldest first).
struct Step {
    // Only OldName steps add; every other kind asks a question and has its output checked.
    enum Kind { OldName, NewName, Expire, SameName, All } kind;
    std::uint32_t cookie = 0;
    int directory = 0;
    const char* name = "";
    // For OldName this is the time the old name was read; for Expire it is the time asked about.
    int atMs = 0;
    std::vector<std::string> handedOut{};
};

std::string described(const RenamePairing::OldName& old)
{
    return std::to_string(old.directory) + ":" + old.name;
}

TEST(RenamePairing, OldNamesWaitForTheirPartnerUntilTheirTimeIsOver)
{
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a rename in one piece",
         {{Step::OldName, 7, 1, "a"}, {Step::NewName, 7, 0, "", 0, {"1:a"}}, {Step::Expire, 0, 0, "", 1000, {}}}},
        {"a partner never read: the old name left after half a second",
         {{Step::OldName, 7, 1, "a"},
          {Step::Expire, 0, 0, "", 499, {}},
          {Step::Expire, 0, 0, "", 500, {"1:a"}},
          {Step::NewName, 7, 0, "", 600, {}}}},
        {"cookies pair whatever the order of the renames",
         {{Step::OldName, 1, 1, "a"},
          {Step::OldName, 2, 2, "b", 10},
          {Step::NewName, 2, 0, "", 20, {"2:b"}},
          {Step::NewName, 1, 0, "", 20, {"1:a"}}}},
        {"the name made again in its directory: the waiting old name left first",
         {{Step::OldName, 1, 1, "a"},
          {Step::OldName, 2, 2, "a"},
          {Step::SameName, 0, 1, "a", 0, {"1:a"}},
          {Step::Expire, 0, 0, "", 1000, {"2:a"}}}},
        {"a new name with the old name's own cookie does not flush it",
         {{Step::OldName, 3, 1, "a"}, {Step::SameName, 3, 1, "a", 0, {}}, {Step::NewName, 3, 0, "", 0, {"1:a"}}}},
        {"the watch ends: everything waiting goes, oldest first",
         {{Step::OldName, 1, 1, "a"}, {Step::OldName, 2, 1, "b", 5}, {Step::All, 0, 0, "", 0, {"1:a", "1:b"}}}},
        {"expiry is by each old name's own time",
         {{Step::OldName, 1, 1, "a"},
          {Step::OldName, 2, 1, "b", 300},
          {Step::Expire, 0, 0, "", 600, {"1:a"}},
          {Step::Expire, 0, 0, "", 800, {"1:b"}}}},
    };
    for (const Case& c : cases) {
        RenamePairing pairing;
        // A default time point rather than now, so every offset in the cases is exact.
        const Clock::time_point start{};
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            std::vector<RenamePairing::OldName> out;
            switch (step.kind) {
            case Step::OldName:
                pairing.add(step.cookie, step.directory, step.name, false, start + milliseconds(step.atMs));
                // continue skips the check below, since adding hands nothing out.
                continue;
            case Step::NewName:
                if (auto old = pairing.takePartner(step.cookie))
                    out.push_back(*old);
                break;
            case Step::Expire:
                // The wait is inclusive: an old name read at 0 is kept at 499 and handed out at
                // 500; one read at 300 is still kept at 600.
                pairing.takeExpired(start + milliseconds(step.atMs), out);
                break;
            case Step::SameName:
                // The cookie passed is the new name's; an old name carrying that same cookie is
                // not flushed.
                pairing.takeNamed(step.directory, step.name, step.cookie, out);
                break;
            case Step::All:
                pairing.takeAll(out);
                break;
            }
            std::vector<std::string> handedOut{};
            for (const auto& old : out)
                handedOut.push_back(described(old));
            EXPECT_EQ(handedOut, step.handedOut) << c.what << ", step " << i;
        }
    }
}

TEST(RenamePairing, ADirectoryThatLeftKeepsItsNodeUntilItsTimeIsOver)
{
    RenamePairing pairing;
    const Clock::time_point start{};
    pairing.add(5, 1, "dir", true, start);
    pairing.add(6, 1, "file", false, start);
    RenamePairing::OldName* dir = pairing.findDirectory(1, "dir");
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(pairing.findDirectory(1, "file"), nullptr) << "not a directory";
    // Setting leftNode through the returned pointer changes the stored entry, as the next lookups
    // show.
    dir->leftNode = 42;
    // Known to have left, it is no longer found by its name, only by its node.
    EXPECT_EQ(pairing.findDirectory(1, "dir"), nullptr);
    EXPECT_NE(pairing.findLeftNode(42), nullptr);
    std::vector<RenamePairing::OldName> out;
    pairing.takeNamed(1, "dir", 0, out);
    pairing.takeWhere([](int directory) { return directory == 1; }, out);
    // Neither takeNamed nor takeWhere handed out the directory that left; only the plain file of
    // directory 1 came out.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].name, "file");
    // The directory still waits, so the next deadline is its own read time plus the partner wait.
    EXPECT_EQ(pairing.nextDeadline(), start + RenamePairing::kPartnerWait);
    pairing.forgetLeftNode(42);
    // forgetLeftNode removes the last entry, leaving nothing to wait for and no deadline.
    EXPECT_TRUE(pairing.empty());
    EXPECT_FALSE(pairing.nextDeadline().has_value());
}

}  // namespace
