#include "platform/linux/LossWindow.h"

#include <gtest/gtest.h>

namespace {

using s::platform::linux_impl::NamesSeen;

TEST(NamesSeen, WhatTheEventsSaidOfANameInItsDirectory)
{
    NamesSeen seen;
    seen.note(3, "a", NamesSeen::kAdded);
    seen.note(3, "a", NamesSeen::kModified);
    seen.note(4, "a", NamesSeen::kOther);
    seen.note(3, "b", NamesSeen::kModified);
    NamesSeen more;
    more.note(5, "c", NamesSeen::kAdded);
    seen.merge(more);
    seen.sort();
    EXPECT_EQ(seen.said(3, "a"), NamesSeen::kAdded | NamesSeen::kModified);
    EXPECT_EQ(seen.said(4, "a"), NamesSeen::kOther);
    EXPECT_EQ(seen.said(3, "b"), NamesSeen::kModified);
    EXPECT_EQ(seen.said(5, "c"), NamesSeen::kAdded);
    EXPECT_EQ(seen.said(4, "b"), 0);
    EXPECT_EQ(seen.said(3, "ab"), 0);
    EXPECT_FALSE(seen.incomplete());
    seen.clear();
    seen.sort();
    EXPECT_EQ(seen.said(3, "a"), 0);
}

TEST(NamesSeen, AStretchStartingAtATimeKeepsTheNamesOfReadsThatEndedWithinThatTick)
{
    // Reads that ended at 10, 20, 20 (two reads within one tick of the file clock), then a stretch
    // starting at 20: changes named by the reads at 20 may bear the time 20, the read at 10's may not.
    NamesSeen seen;
    seen.startRead(10);
    seen.note(1, "early", NamesSeen::kAdded);
    seen.startRead(20);
    seen.note(1, "first", NamesSeen::kAdded);
    seen.startRead(20);
    seen.note(1, "second", NamesSeen::kAdded);
    seen.forgetBefore(20);
    NamesSeen kept;
    kept.merge(seen);
    kept.sort();
    EXPECT_EQ(kept.said(1, "early"), 0);
    EXPECT_EQ(kept.said(1, "first"), NamesSeen::kAdded);
    EXPECT_EQ(kept.said(1, "second"), NamesSeen::kAdded);

    // Once the clock has moved past every read, a new stretch forgets them all, and names noted
    // after it are kept from their own read on.
    seen.forgetBefore(30);
    seen.startRead(30);
    seen.note(2, "later", NamesSeen::kModified);
    seen.forgetBefore(30);
    NamesSeen after;
    after.merge(seen);
    after.sort();
    EXPECT_EQ(after.said(1, "first"), 0);
    EXPECT_EQ(after.said(1, "second"), 0);
    EXPECT_EQ(after.said(2, "later"), NamesSeen::kModified);
}

}  // namespace
