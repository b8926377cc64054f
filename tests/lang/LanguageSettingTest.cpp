/*
 * Tests how the stored "Language" setting and the system's language decide a Localizer's current
 * language, both at start and when a language is chosen. start stands for one program start:
 * makeLocalizer builds a localizer for the pack languages and the given system language, that
 * language is selected, and then applyLanguageSetting reads the stored value. Settings are XML
 * files in a temporary folder, so reopening the same file stands for the next start.
 * chooseLanguage both switches the localizer and stores the choice, which the later starts must
 * find.
 */
#include "LocalizerFixture.h"
#include "lang/LanguageSetting.h"
#include "settings/XmlMappedData.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using s::lang::testing::kPackLanguages;
using s::lang::testing::makeLocalizer;
using s::lang::testing::RecordingListener;

// One start of the program as far as languages go: the pack is loaded and the system's language
// chosen, then the stored setting is applied.
s::thread::PooledPtr<s::lang::Localizer> start(s::map::IMappedData& settings, const char* systemLanguage)
{
    // The stored setting is applied after the system's language is selected. A usable setting
    // therefore overrides it, and an unusable one leaves the system's choice current.
    auto localizer = makeLocalizer(kPackLanguages, systemLanguage);
    localizer->selectLanguageByName(localizer->getSystemLanguageName());
    s::lang::applyLanguageSetting(*localizer, settings);
    return localizer;
}

TEST(LanguageSetting, StartSelectsTheStoredLanguageAndStoresNothingItDidNotFind)
{
    struct Case {
        std::optional<std::string> stored;
        const char* system;
        const char* current;
        // After the start; nothing stored means that the captions follow the system's language.
        std::optional<std::string> storedAfter;
        // What the report of a replaced value says, if there is one.
        const char* reported;
    };
    // Stored names match regardless of case ("german") and in shortened form ("chinese"). A
    // shortened name is rewritten to the full name, while an exact match stays as written. An
    // unknown system language such as Bosnian falls back to English.
    const Case cases[] = {
        {std::nullopt, "German", "German", std::nullopt, nullptr},
        {std::nullopt, "Chinese_simplified", "Chinese_Simplified", std::nullopt, nullptr},
        {std::nullopt, "Bosnian", "English", std::nullopt, nullptr},
        {"german", "English", "German", "german", nullptr},
        {"Venetian", "English", "Venetian", "Venetian", nullptr},
        {"chinese", "English", "Chinese_Simplified", "Chinese_Simplified", nullptr},
        // What is no language of the pack is taken out, and said.
        {"klingon", "German", "German", std::nullopt, "the language \"klingon\", which Ostrel does not have"},
        {"", "French", "French", std::nullopt, "the language \"\", which Ostrel does not have"},
        {"Germ\xff" "an", "French", "French", std::nullopt, "a language name that is not valid text"},
        {"Ger\nman", "French", "French", std::nullopt, "a language name that is not valid text"},
    };
    for (const Case& c : cases) {
        s::testing::TempFolder dir;
        std::vector<std::string> reports;
        // The callback collects every report the settings make, so each case can check how many
        // there were and what they said.
        auto settings = s::xml::MappedData::open(dir.file("settings.xml"),
                                                 [&reports](const std::string& message) { reports.push_back(message); });
        if (c.stored)
            settings->setString("Language", "", *c.stored);
        auto localizer = start(*settings, c.system);
        std::string label = c.stored.value_or("(missing)");
        EXPECT_EQ(localizer->getCurrentLanguage()->getEnglishName(), c.current) << label;
        EXPECT_EQ(settings->hasValue("Language", ""), c.storedAfter.has_value()) << label;
        if (c.storedAfter) {
            EXPECT_EQ(settings->getString("Language", "", "(none)"), *c.storedAfter) << label;
        }
        if (c.reported == nullptr) {
            // On failure, prints the first report to show what was said.
            EXPECT_TRUE(reports.empty()) << label << ": " << (reports.empty() ? "" : reports.front());
        } else {
            ASSERT_EQ(reports.size(), 1u) << label;
            EXPECT_NE(reports[0].find(c.reported), std::string::npos) << reports[0];
            // A report names the rejected value and the language the captions fall back to.
            EXPECT_NE(reports[0].find("the captions follow the system's language (" + std::string(c.current) + ")"),
                      std::string::npos)
                << reports[0];
        }
    }
}

TEST(LanguageSetting, CaptionsFollowTheSystemsLanguageUntilOneIsChosen)
{
    s::testing::TempFolder dir;
    const std::string file = dir.file("SaveData.xml");
    {
        auto settings = s::xml::MappedData::open(file);
        // Nothing is stored yet, so the captions follow the system's German.
        EXPECT_EQ(start(*settings, "German")->getCurrentLanguage()->getEnglishName(), "German");
    }
    {
        auto settings = s::xml::MappedData::open(file);
        auto localizer = start(*settings, "French");
        EXPECT_EQ(localizer->getCurrentLanguage()->getEnglishName(), "French");
        // Index 32 is Venetian, as the next test confirms.
        s::lang::chooseLanguage(*localizer, *settings, 32);
    }
    auto settings = s::xml::MappedData::open(file);
    // Once a language has been chosen, it wins over the system's Italian.
    EXPECT_EQ(start(*settings, "Italian")->getCurrentLanguage()->getEnglishName(), "Venetian");
}

TEST(LanguageSetting, VenetianChosenInTheMenuIsStoredAndCurrentAtTheNextStart)
{
    s::testing::TempFolder dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string file = dir.file("SaveData.xml");
    {
        auto settings = s::xml::MappedData::open(file);
        auto localizer = start(*settings, "German");
        RecordingListener listener;
        localizer->addListener(&listener);
        s::lang::chooseLanguage(*localizer, *settings, 32);
        EXPECT_EQ(localizer->getCurrentLanguage()->getEnglishName(), "Venetian");
        // The switch is announced to the listener exactly once.
        EXPECT_EQ(listener.events().size(), 1u);
    }
    auto settings = s::xml::MappedData::open(file);
    EXPECT_EQ(settings->getString("Language", "", ""), "Venetian");
    auto localizer = start(*settings, "German");
    EXPECT_EQ(localizer->getCurrentLanguage()->getEnglishName(), "Venetian");
}

TEST(LanguageSetting, ChoosingTheCurrentLanguageTellsNobodyButStoresIt)
{
    // Settings kept in memory only; checking what chooseLanguage stores needs no file.
    auto settings = s::xml::MappedData::openWithoutFile();
    auto localizer = start(*settings, "French");
    // Stored in lower case, so that storing the current language shows as a rewrite to "French".
    settings->setString("Language", "", "french");
    RecordingListener listener;
    localizer->addListener(&listener);
    // Chooses the language that is already current, French.
    s::lang::chooseLanguage(*localizer, *settings, static_cast<std::size_t>(localizer->getCurrentLanguageIndex()));
    EXPECT_TRUE(listener.events().empty());
    EXPECT_EQ(settings->getString("Language", "", ""), "French");
}

}  // namespace
