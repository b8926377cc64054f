#pragma once

#include "changelog/PendingChanges.h"
#include "lang/Localizer.h"
#include "lang/PackLoader.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace view_test {

// A localizer with the program's language pack, read from the source tree, in English.
inline s::thread::PooledPtr<s::lang::Localizer> programLocalizer()
{
    s::thread::PooledPtr<s::lang::Localizer> localizer(s::thread::take<s::lang::Localizer>());
    std::string pack;
    EXPECT_TRUE(s::platform::readFile(std::string(OSTREL_SOURCE_DIR) + "/resources/lang.xml", pack).ok());
    s::lang::readLanguagePack(*localizer, pack);
    localizer->selectLanguageByName("English");
    return localizer;
}

// Queues a record as an access handler does.
inline void queueRecord(s::file::gui::dialogs::fileaccess::PendingChanges& pending,
                        s::file::gui::dialogs::fileaccess::Change* change)
{
    pending.withLocked([change](std::vector<s::file::gui::dialogs::fileaccess::Change*>& queue) {
        queue.push_back(change);
    });
}

}  // namespace view_test
