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

}  // namespace
