// Checks of the language pack the program carries: its languages, that every language has every
// entry, that the code's identifiers exist, and that the translations are translations.
#include "archive/Archive.h"
#include "lang/PackLoader.h"
#include "lang/TextIds.h"
#include "resources/ResourceIds.h"
#include "xml/Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace text = s::lang::text;
using s::lang::LangPack;
using s::lang::Localizer;

// Reads the language pack resource, by its type and id, from the archive opened on the running
// executable.
std::string_view embeddedPack()
{
    s::archive::dll::win::Archive archive;
    archive.openExecutable();
    auto bytes = archive.readResource(s::resources::kPackType, s::resources::kPackId);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Loads the pack twice. readLanguagePack fills a Localizer with the processed texts, and the XML
// parser fills root so tests can inspect the raw document. SetUp stops the test if the pack is
// empty, does not yield 34 languages, or lacks a languages or entries element.
struct PackTest : testing::Test {
    void SetUp() override
    {
        ASSERT_FALSE(embeddedPack().empty());
        // readLanguagePack returns the number of languages read.
        ASSERT_EQ(s::lang::readLanguagePack(*localizer, embeddedPack()), 34u);
        root->parseUtf8(embeddedPack());
        languages = root->findChild("languages");
        entries = root->findChild("entries");
        ASSERT_NE(languages, nullptr);
        ASSERT_NE(entries, nullptr);
    }

    // Language 0 is English; the other languages are compared against it.
    const LangPack& english() const { return *localizer->getLanguage(0); }

    s::thread::PooledPtr<Localizer> localizer{s::thread::take<Localizer>()};
    s::thread::PooledPtr<s::xml::Node> root{s::xml::Node::take()};
    // languages and entries are non-owning pointers into the tree held by root.
    const s::xml::Node* languages = nullptr;
    const s::xml::Node* entries = nullptr;
};

TEST_F(PackTest, HasTheThirtyFourLanguagesInMenuOrder)
{
    struct Language {
        const char* tag;
        const char* english;
        const char* native;
    };
    // The menu order. Index 32 is Venetian, which the language setting tests choose by that index.
    const Language expected[] = {
        {"eng", "English", "English"},
        {"bel", "Belarusian", "Беларускі"},
        {"zhs", "Chinese_Simplified", "简体中文"},
        {"zht", "Chinese_Traditional", "繁體中文"},
        {"ell", "Greek", "Ελληνικά"},
        {"fra", "French", "Français"},
        {"ita", "Italian", "Italiano"},
        {"jpn", "Japanese", "日本語"},
        {"kor", "Korean", "한국어"},
        {"hun", "Hungarian", "Magyar"},
        {"rus", "Russian", "Русский"},
        {"swe", "Swedish", "Svenska"},
        {"ukr", "Ukrainian", "Українська"},
        {"ara", "Arabic", "عربي (Partial)"},
        {"ind", "Indonesian", "Bahasa Indonesia (Partial)"},
        {"bul", "Bulgarian", "Български (Partial)"},
        {"cze", "Czech", "Cestina (Partial)"},
        {"cpn", "Serbian_Cyrillic", "Српски (Partial)"},
        {"dan", "Danish", "Dansk (Partial)"},
        {"deu", "German", "Deutsch (Partial)"},
        {"est", "Estonian", "Eesti (Partial)"},
        {"spa", "Spanish", "Español (Partial)"},
        {"hrv", "Croatian", "Hrvatski (Partial)"},
        {"nld", "Dutch", "Nederlands (Partial)"},
        {"per", "Persian", "فارسی (Partial)"},
        {"pol", "Polish", "Polski (Partial)"},
        {"bra", "Portuguese_Brazilian", "Portugus Brasileiro (Partial)"},
        {"rom", "Romanian", "Română (Partial)"},
        {"slk", "Slovak", "Slovensky (Partial)"},
        {"srp", "Serbian_Latin", "Srpski (Partial)"},
        {"fin", "Finnish", "Suomeksi (Partial)"},
        {"tur", "Turkish", "Türkçe (Partial)"},
        {"vec", "Venetian", "Vèneto Vec-to (Partial)"},
        {"vie", "Vietnamese", "Vi\u00EA\u0323t Nam (Partial)"},  // "ê", then a combining dot below
    };
    // The count is checked first, so the loop never asks for a language past the localizer's last
    // one.
    ASSERT_EQ(localizer->getLanguageCount(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const LangPack& language = *localizer->getLanguage(i);
        EXPECT_EQ(language.getTag(), expected[i].tag) << i;
        EXPECT_EQ(language.getEnglishName(), expected[i].english) << i;
        EXPECT_EQ(language.getNativeName(), expected[i].native) << i;
    }
}

// Checked on the document itself: after loading, missing texts are filled in and would hide a gap.
TEST_F(PackTest, EveryEntryHasExactlyOneTextInEveryLanguageEnglishFirst)
{
    // Tags in localizer order, used to check each entry's children by element name.
    std::vector<std::string> tags;
    for (std::size_t i = 0; i < localizer->getLanguageCount(); ++i)
        tags.push_back(localizer->getLanguage(i)->getTag());
    int entryCount = 0;
    // Reads the parsed document, not the localizer, and requires every child of entries to be an
    // entry element.
    for (int i = 0; i < entries->getChildCount(); ++i) {
        const s::xml::Node& entry = *entries->getChild(i);
        ASSERT_TRUE(entry.nameEquals("entry"));
        ++entryCount;
        // Entries without an id are labelled "(none)" in failure messages.
        std::string id(entry.getAttributeRaw("id", "(none)"));
        std::map<std::string, int> seen;
        for (int c = 0; c < entry.getChildCount(); ++c)
            ++seen[std::string(entry.getChild(c)->name())];
        ASSERT_GT(entry.getChildCount(), 0) << id;
        // English must be the first text of each entry. The loader fills a missing text from the
        // entry's first text, so this keeps that fallback in English.
        EXPECT_EQ(entry.getChild(0)->name(), "eng") << id;
        for (const std::string& tag : tags)
            EXPECT_EQ(seen[tag], 1) << "entry " << id << " language " << tag;
        // The seen[tag] lookups above insert a zero for any missing tag, so the map holds at least
        // every tag. A larger map can only come from an element named after no listed language.
        EXPECT_EQ(seen.size(), tags.size()) << "entry " << id << " has an element of no listed language";
    }
    // The pack must have exactly one entry per identifier the code lists.
    EXPECT_EQ(entryCount, static_cast<int>(text::kAllTextIds.size()));
}

TEST_F(PackTest, EveryIdentifierOfTheCodeIsAnEntryAndEveryEntryHasAName)
{
    // A set collapses duplicates, so a smaller set means kAllTextIds names some id twice.
    std::set<std::int32_t> named(text::kAllTextIds.begin(), text::kAllTextIds.end());
    EXPECT_EQ(named.size(), text::kAllTextIds.size()) << "an identifier is listed twice";
    std::set<std::int32_t> inPack;
    for (std::size_t i = 0; i < english().getTextCount(); ++i)
        EXPECT_TRUE(inPack.insert(english().getIdAt(i)).second) << "entry " << english().getIdAt(i) << " twice";
    // No entry may use a non-numeric id, because the loader would store it under a key instead of
    // a number.
    EXPECT_TRUE(english().getKeys().empty());
    for (std::int32_t id : named)
        EXPECT_TRUE(inPack.count(id)) << "the code names " << id << ", the pack has no such entry";
    for (std::int32_t id : inPack)
        EXPECT_TRUE(named.count(id)) << "entry " << id << " has no name in TextIds.h";
}

TEST_F(PackTest, EnglishTextsAreTheProgramsOwn)
{
    struct Case {
        std::int32_t id;
        const char* english;
    };
    // The English texts as the loader returns them, after entity decoding and trimming. The empty
    // strings are notes left blank in the pack.
    const Case cases[] = {
        {text::kDonationLinkText, "Support Quillon via Donation"},
        {text::kMoreSoftwareLinkText, "More Software from Quillon (online)"},
        {text::kWorkplaceLinkText, "Using at Workplace? (online)"},
        {text::kSoftwareId, "Quillon Ostrel"},
        {text::kAboutVersionCaption, "Version:"},
        {text::kAboutLastUpdatedCaption, "Last Updated:"},
        {text::kAboutSystemsCaption, "OS:"},
        {text::kAboutLicenseCaption, "License:"},
        {text::kAboutUrlCaption, "URL:"},
        {text::kAboutTitle, "Version Information"},
        {text::kAboutUsefulQuestion, "Is this freeware useful?"},
        {text::kAboutClose, "Close"},
        {text::kProductName, "Quillon Ostrel"},
        {text::kProductEdition, "Freeware"},
        {text::kProductAnchor, "Ostrel"},
        {text::kProductVersion, "1.11"},
        {text::kProductDate, "2013/08/13"},
        // The systems this build runs on; a list of Windows versions would be false here.
        {text::kProductSystems, "Linux (X11, Wayland)"},
        {text::kProductLicenseNote, ""},
        {text::kDonationQuestion, "Is this freeware useful?"},
        {text::kDonationRequest, "Please support us via donation."},
        {text::kDonationNote1, ""},
        {text::kDonationNote2, ""},
        {text::kMenuView, "View"},
        {text::kMenuKeepOnTop, "Keep on Top"},
        {text::kMenuIconizeOnMiddleClick, "Iconize on Mouse-Wheel Click"},
        {text::kMenuEasyDrag, "Easy Drag"},
        {text::kMenuStartOnBoot, "Start on System Boot"},
        {text::kMenuSkin, "Skin"},
        {text::kMenuLanguage, "Language"},
        {text::kMenuTranslate, "Translate? (online)"},
        {text::kMenuAbout, "About"},
        {text::kMenuVersionInformation, "Version Information"},
        {text::kMenuSoftwarePage, "Software Page (online)"},
        {text::kMenuTellDevelopers, "Tell Developers (online)"},
        {text::kMenuRefreshFrequency, "Refresh Frequency"},
        {text::kRefreshRealTime, "Real Time (Heavy on CPU)"},
        {text::kRefreshHalfSecond, "0.5 Second (Use More CPU)"},
        {text::kRefreshOneSecond, "1 Second"},
        {text::kRefreshTwoSeconds, "2 Seconds"},
        {text::kRefreshThreeSeconds, "3 Seconds"},
        {text::kRefreshFiveSeconds, "5 Seconds"},
        {text::kRefreshTenSeconds, "10 Seconds"},
        {text::kRefreshThirtySeconds, "30 Seconds"},
        {text::kRefreshOneMinute, "1 Minute"},
        {text::kRefreshFiveMinutes, "5 Minutes"},
        {text::kMenuKeepLogsUpTo, "Keep Logs Up To"},
        {text::kMenuClearLog, "Clear Log"},
        {text::kMenuSuspendLogging, "Suspend Logging"},
        {text::kLogLimit100, "100"},
        {text::kLogLimit200, "200"},
        {text::kLogLimit300, "300"},
        {text::kLogLimit500, "500"},
        {text::kLogLimit700, "700"},
        {text::kLogLimit1000, "1000"},
        {text::kLogLimit2000, "2000"},
        {text::kLogLimit3000, "3000"},
        {text::kLogLimit4000, "4000"},
        {text::kLogLimit5000, "5000"},
        {text::kLogLimit7000, "7000"},
        {text::kLogLimit10000, "10000"},
        {text::kLogLimit20000, "20000"},
        {text::kAllAccess, "All Access"},
        {text::kSpecificFolder, "Specific Folder"},
        {text::kMenuOpenWindow, "Open Window"},
        {text::kMenuExit, "Exit"},
        {text::kMenuLocateFile, "Locate the File"},
        {text::kColumnTime, "Time"},
        {text::kColumnChange, "Change"},
        {text::kColumnFileName, "File Name"},
        {text::kColumnSize, "Size"},
        {text::kColumnFolder, "Folder"},
        {text::kColumnExtension, "Extension"},
        {text::kStatusRead, "Read:"},
        {text::kStatusWrite, "Write:"},
        {text::kStatusDiskBusy, "Disk Busy:"},
        {text::kChangeCreated, "Create +"},
        {text::kChangeWritten, "Write >"},
        {text::kChangeRenamed, "Rename"},
        {text::kChangeDeleted, "Delete -"},
        // Stored as "&#160; Save Log... &#160;": the outer spaces come from the entities and
        // survive the trimming, the inner ones are literal spaces beside them.
        {text::kButtonSaveLog, "  Save Log...  "},
        {text::kLogFileType, "Log File (HTML) (*.htm)"},
        {text::kButtonClear, "  Clear  "},
        {text::kButtonStop, "  Stop  "},
        {text::kButtonResume, "  Resume  "},
        {text::kWindowAbout, "About"},
        {text::kWindowClose, "Close"},
        {text::kMessageBoxOk, "OK"},
        {text::kMessageBoxYes, "Yes"},
        {text::kMessageBoxNo, "No"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(english().getText(c.id), c.english) << c.id;
    EXPECT_EQ(english().getText(text::kMakerSiteName), "www.quillon.example");
}

TEST_F(PackTest, AddressesArePlaceholdersOfTheReservedDomainInEveryLanguage)
{
    const std::int32_t addresses[] = {text::kMakerSiteAddress,    text::kDonationSiteAddress,  text::kMoreSoftwareAddress,
                                      text::kCommercialUseAddress, text::kTranslationPageAddress, text::kProductPageAddress,
                                      text::kFeedbackPageAddress, text::kVersionHistoryAddress, text::kDonationPageAddress};
    for (std::int32_t id : addresses) {
        const std::string& address = english().getText(id);
        EXPECT_EQ(address.rfind("https://", 0), 0u) << id << " " << address;
        // With no slash after the scheme, find returns npos. npos - 8 still exceeds the remaining
        // length, so substr takes the whole rest.
        std::string host = address.substr(8, address.find('/', 8) - 8);
        EXPECT_TRUE(host == "quillon.example" || host.ends_with(".quillon.example")) << id << " " << address;
    }
}

// Accepts digits and points only, so "1.11" and "100" count; an empty text does not.
bool isNumber(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// A phrase: two or more words with letters ("1 Minute" is a number and a word, and may well be
// the same in another language).
bool isPhrase(const std::string& text)
{
    // Counts space-separated runs that hold at least one letter, and i == size closes the last
    // run. "1 Minute" gives one word because only "Minute" has a letter; "Keep on Top" gives
    // three.
    int words = 0;
    bool letter = false;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ' ') {
            words += letter;
            letter = false;
        } else {
            letter = letter || std::isalpha(static_cast<unsigned char>(text[i]));
        }
    }
    return words >= 2;
}

TEST_F(PackTest, TranslationsKeepMarkersPaddingNumbersAndNamesAndTranslateEveryPhrase)
{
    // Product names, the version and date, addresses and the systems line stay as they are.
    const std::set<std::int32_t> sameEverywhere = {
        text::kMakerSiteName,       text::kMakerSiteAddress,     text::kDonationSiteAddress, text::kMoreSoftwareAddress,
        text::kCommercialUseAddress, text::kTranslationPageAddress, text::kSoftwareId,       text::kProductName,
        text::kProductAnchor,       text::kProductPageAddress,   text::kFeedbackPageAddress, text::kVersionHistoryAddress,
        text::kProductVersion,      text::kProductDate,          text::kProductSystems,      text::kDonationPageAddress,
        text::kProductLicenseNote,  text::kDonationNote1,        text::kDonationNote2,
    };
    // Change kinds whose translations must end with the English marker and have text before it.
    // Rename has no marker.
    const std::map<std::int32_t, std::string> endings = {
        {text::kChangeCreated, " +"}, {text::kChangeWritten, " >"}, {text::kChangeDeleted, " -"}};
    // Captions that must stay wrapped in exactly two spaces on each side.
    const std::int32_t padded[] = {text::kButtonSaveLog, text::kButtonClear, text::kButtonStop, text::kButtonResume};

    // Starts at 1 so that English is not compared with itself.
    for (std::size_t l = 1; l < localizer->getLanguageCount(); ++l) {
        const LangPack& language = *localizer->getLanguage(l);
        for (std::int32_t id : text::kAllTextIds) {
            const std::string& theirs = language.getText(id);
            const std::string& ours = english().getText(id);
            std::string where = language.getTag() + " " + std::to_string(id) + " '" + theirs + "'";
            if (sameEverywhere.count(id) || isNumber(ours)) {
                EXPECT_EQ(theirs, ours) << where;
                continue;
            }
            EXPECT_FALSE(theirs.empty()) << where;
            // Only phrases must differ. A one-word text such as "OK" or "Time" may be the same
            // word in another language.
            if (isPhrase(ours)) {
                EXPECT_NE(theirs, ours) << where << " is the English text";
            }
            if (auto ending = endings.find(id); ending != endings.end()) {
                // The size check rejects a translation that is only the marker, such as " +".
                EXPECT_TRUE(theirs.ends_with(ending->second) && theirs.size() > ending->second.size()) << where;
            }
        }
        for (std::int32_t id : padded) {
            const std::string& caption = language.getText(id);
            // size > 4 leaves room for text inside the padding. The non-space checks at index 2
            // and at the third character from the end make the padding exactly two spaces.
            // Example: "  Stop  " has size 8, with caption[2] = 'S' and caption[5] = 'p'.
            EXPECT_TRUE(caption.size() > 4 && caption.starts_with("  ") && caption.ends_with("  ") &&
                        caption[2] != ' ' && caption[caption.size() - 3] != ' ')
                << language.getTag() << " " << id << " '" << caption << "'";
        }
    }
}

// Bounds-checked, so callers may look one past the end of the text.
bool isDigit(const std::string& text, std::size_t at)
{
    return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]));
}

// The numbers in a text, in order, as written: digits with the points between them, so that
// "0.5 Second" gives "0.5" and a translation writing "0,5" differs.
std::vector<std::string> numbersIn(const std::string& text)
{
    std::vector<std::string> numbers;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isDigit(text, i))
            continue;
        std::size_t end = i;
        // A point joins the number only when a digit follows it. "1.11" is one number, while a
        // trailing point as in "5." is left out.
        while (isDigit(text, end) || (end < text.size() && text[end] == '.' && isDigit(text, end + 1)))
            ++end;
        numbers.push_back(text.substr(i, end - i));
        // Jumping to end stops the tail of a number from being read again as a new number. The
        // loop's ++i then skips text[end], which cannot start a number.
        i = end;
    }
    return numbers;
}

// In any order: a language may put the values of "%1 of %2" the other way round.
TEST_F(PackTest, EveryTranslationKeepsTheNumbersOfItsEnglishText)
{
    // Sorting makes the comparison ignore order while still counting repeated numbers.
    const auto sortedNumbersIn = [](const std::string& text) {
        std::vector<std::string> numbers = numbersIn(text);
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    };
    for (std::size_t l = 1; l < localizer->getLanguageCount(); ++l) {
        const LangPack& language = *localizer->getLanguage(l);
        for (std::int32_t id : text::kAllTextIds) {
            // The numbers are compared as strings, not values, so "0,5" in place of "0.5" fails.
            EXPECT_EQ(sortedNumbersIn(language.getText(id)), sortedNumbersIn(english().getText(id)))
                << language.getTag() << " " << id << " '" << language.getText(id) << "'";
        }
    }
}

}  // namespace
