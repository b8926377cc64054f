/*
 * Checks openWebPage and openWithDesktop by making PATH hold only a temporary folder, in which a
 * shell script named xdg-open exits with a chosen status. Each case checks whether opening
 * started, what the callback reported, and that the callback ran exactly once. This holds even
 * when nothing started.
 */
#include "platform/linux/Launch.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>

namespace {

namespace fs = std::filesystem;

// The desktop's handler of each case is a script of the test's own, the only xdg-open on PATH.
class Launch : public ::testing::Test {
protected:
    // With only the folder on PATH, the script, when present, is the only xdg-open that can be
    // found.
    void SetUp() override { s::testing::ScopedEnvironment::set("PATH", folder.string().c_str()); }
    void handlerExits(int status)
    {
        const fs::path handler = folder.path() / "xdg-open";
        std::ofstream(handler) << "#!/bin/sh\nexit " << status << "\n";
        // The script must be executable for the launcher to run it.
        fs::permissions(handler, fs::perms::owner_all);
    }
    // What the callback said, once, within 10 s; nothing when it never came.
    static std::optional<bool> outcome(std::future<bool>& said)
    {
        // The 10 s bound turns a callback that never comes into a failed check instead of a hung
        // test.
        if (said.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
            return std::nullopt;
        return said.get();
    }

    s::testing::ScopedEnvironment environment{"PATH"};
    s::testing::TempFolder folder;
};

TEST_F(Launch, TheCallbackSaysWhetherTheHandlerOpenedTheTarget)
{
    struct Case {
        const char* name;
        int exitStatus;  // -1: no handler installed
        const char* target;
        bool web;
        bool started;
        bool opened;
    };
    const Case cases[] = {
        {"opened", 0, "/tmp", false, true, true},
        {"no program for the folder", 3, "/tmp", false, true, false},
        {"the browser failed", 4, "https://example.org/", true, true, false},
        {"no handler at all", -1, "/tmp", false, false, false},
        {"not a web address", 0, "/etc/passwd", true, false, false},
        {"nothing to open", 0, "", false, false, false},
    };
    for (const Case& c : cases) {
        // Drops the previous case's script, so that the "no handler" case finds none. Removing a
        // missing file just returns false.
        fs::remove(folder.path() / "xdg-open");
        if (c.exitStatus >= 0)
            handlerExits(c.exitStatus);
        std::promise<bool> told;
        std::future<bool> said = told.get_future();
        int calls = 0;
        // calls counts every invocation, because a second one would show up as a count above 1.
        const auto opened = [&](bool done) {
            ++calls;
            told.set_value(done);
        };
        // The web case with "/etc/passwd" expects openWebPage to refuse a target that is not a web
        // address, while the callback still reports false.
        const bool started = c.web ? s::platform::openWebPage(c.target, opened) : s::platform::openWithDesktop(c.target, opened);
        EXPECT_EQ(started, c.started) << c.name;
        EXPECT_EQ(outcome(said), std::optional<bool>(c.opened)) << c.name;
        EXPECT_EQ(calls, 1) << c.name;
    }
}

}  // namespace
