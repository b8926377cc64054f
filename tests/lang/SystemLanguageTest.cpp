/*
 * Checks three mappings, each against a table of cases: system language identifiers to names,
 * POSIX locale strings to identifiers, and locale environment variables to the user interface
 * language identifier. The chain languageIdOfLocale, then systemLanguageNameOf, then findLanguage
 * on a localizer is what picks a pack language for a user's locale, and one test runs that chain
 * from start to end. The environment test sets LC_ALL, LC_MESSAGES and LANG for each case under a
 * ScopedEnvironment that names those three variables.
 */
#include "LocalizerFixture.h"
#include "lang/SystemLanguage.h"
#include "platform/Locale.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using s::lang::languageNameOfId;
using s::lang::systemLanguageNameOf;
using s::platform::languageIdOfLocale;
using s::testing::ScopedEnvironment;

// A whole identifier is looked up before its primary language alone: 0x3C04 has no whole entry and
// falls back to CHINESE, while 0x0C2E gives "Unknown" because primary 0x2E has names only as whole
// identifiers.
TEST(SystemLanguage, IdentifierNamesWholeIdsFirstThenThePrimaryLanguage)
{
    struct Case {
        std::uint16_t id;
        const char* name;
    };
    // The "Unknown" rows cover zero, a sublanguage with primary 0 (0x1000), and primaries left out
    // of the named set that the next test checks.
    const Case cases[] = {
        {0x0409, "ENGLISH"},           {0x0809, "ENGLISH"},             {0x0407, "GERMAN"},
        {0x0804, "CHINESE_SIMPLIFIED"}, {0x0004, "CHINESE_SIMPLIFIED"}, {0x1004, "CHINESE_SIMPLIFIED"},
        {0x0C04, "CHINESE_TRADITIONAL"}, {0x7C04, "CHINESE_TRADITIONAL"}, {0x3C04, "CHINESE"},
        {0x0416, "PORTUGUESE_BRAZILIAN"}, {0x0816, "PORTUGUESE_PORTUGAL"}, {0x0016, "PORTUGUESE"},
        {0x041A, "CROATIAN"},          {0x101A, "CROATIAN"},            {0x081A, "SERBIAN_LATIN"},
        {0x1C1A, "SERBIAN_CYRILLIC"},  {0x7C1A, "SERBIAN"},             {0x241A, "SERBIAN"},
        {0x201A, "BOSNIAN"},           {0x141A, "SERBIAN"},             {0x042E, "UPPER_SORBIAN"},
        {0x082E, "LOWER_SORBIAN"},     {0x0C2E, "Unknown"},             {0x0429, "PERSIAN"},
        {0x042C, "AZERI"},             {0x043F, "KAZAK"},               {0x045B, "SINHALESE"},
        {0x0464, "FILIPINO"},          {0x0486, "KICHE"},               {0x048C, "DARI"},
        {0x0432, "TSWANA"},            {0x046C, "SOTHO"},               {0x0473, "TIGRIGNA"},
        {0x0488, "WOLOF"},             {0x047E, "BRETON"},              {0x0000, "Unknown"},
        {0x1000, "Unknown"},           {0x0430, "Unknown"},             {0x0455, "Unknown"},
        {0x0489, "Unknown"},           {0x048B, "Unknown"},             {0x04FF, "Unknown"},
    };
    // Printing the identifier in hex makes a failing row match how the table writes it.
    for (const Case& c : cases)
        EXPECT_EQ(languageNameOfId(c.id), c.name) << std::hex << c.id;
}

// The lambda and the loop together check that, with a sublanguage that no whole identifier uses, a
// name is found exactly for the primaries listed and for no others.
TEST(SystemLanguage, EveryPrimaryLanguageTheSystemNamesHasAName)
{
    auto named = [](unsigned p) {
        return (p >= 0x01 && p <= 0x2D) || p == 0x2F || p == 0x32 || (p >= 0x34 && p <= 0x3C) ||
               (p >= 0x3E && p <= 0x54) || p == 0x56 || p == 0x57 || (p >= 0x59 && p <= 0x5B) ||
               (p >= 0x5D && p <= 0x65) || p == 0x68 || (p >= 0x6A && p <= 0x70) || p == 0x73 || p == 0x78 ||
               p == 0x7A || p == 0x7C || p == 0x7E || (p >= 0x80 && p <= 0x88) || p == 0x8C;
    };
    // The loop covers all 256 primary values, so a name added or dropped outside the listed ranges
    // fails here.
    for (unsigned primary = 0; primary < 0x100; ++primary) {
        // Sublanguage 0x3F is used by no whole identifier of the table.
        auto id = static_cast<std::uint16_t>(0xFC00 | primary);
        // "Unknown" is compared as the name of no language, so any other result counts as named.
        EXPECT_EQ(languageNameOfId(id) != "Unknown", named(primary)) << std::hex << primary;
    }
}

// Only the first letter stays upper case, and text after an underscore is lowered too:
// "CHINESE_SIMPLIFIED" becomes "Chinese_simplified". "Unknown" comes back unchanged.
TEST(SystemLanguage, NameIsLoweredWithItsFirstLetterRaised)
{
    EXPECT_EQ(systemLanguageNameOf(0x0409), "English");
    EXPECT_EQ(systemLanguageNameOf(0x0804), "Chinese_simplified");
    EXPECT_EQ(systemLanguageNameOf(0x0816), "Portuguese_portugal");
    EXPECT_EQ(systemLanguageNameOf(0x1000), "Unknown");
}

// The language part decides the primary language and the region the sublanguage. A codeset after
// '.' is ignored, and so is "@euro", but "@latin", "@cyrillic" and "@valencia" change the
// identifier.
TEST(SystemLanguage, PosixLocaleMapsToTheIdentifierOfItsLanguageRegionAndScript)
{
    struct Case {
        const char* locale;
        std::uint16_t id;
    };
    // The edge cases expect the following. An empty, "C", "POSIX" or language-less ("_US") locale
    // gives 0x0409. An unknown region falls back to the language's default ("de_XX"). Case is
    // ignored ("DE_de"). An unknown language gives 0x1000. "sr_ME" gives the Latin identifier with
    // no modifier.
    const Case cases[] = {
        {"", 0x0409},
        {"C", 0x0409},
        {"C.UTF-8", 0x0409},
        {"POSIX", 0x0409},
        {"en_US.UTF-8", 0x0409},
        {"en_GB", 0x0809},
        {"en", 0x0409},
        {"de_DE.UTF-8", 0x0407},
        {"de_DE@euro", 0x0407},
        {"de_AT.ISO-8859-1@euro", 0x0C07},
        {"de_XX", 0x0407},
        {"zh_CN.UTF-8", 0x0804},
        {"zh_SG", 0x1004},
        {"zh_TW.UTF-8", 0x0404},
        {"zh_HK", 0x0C04},
        {"zh_MO", 0x1404},
        {"pt_BR.UTF-8", 0x0416},
        {"pt_PT", 0x0816},
        {"sr_RS", 0x0C1A},
        {"sr_RS.UTF-8@latin", 0x081A},
        {"sr_RS@latin", 0x081A},
        {"sr@latin", 0x081A},
        {"sr_ME", 0x081A},
        {"sr_BA", 0x1C1A},
        {"sr_BA@latin", 0x181A},
        {"hr_HR", 0x041A},
        {"bs_BA", 0x141A},
        {"bs_BA@cyrillic", 0x201A},
        {"uz_UZ@cyrillic", 0x0843},
        {"ca_ES@valencia", 0x0803},
        {"hsb_DE", 0x042E},
        {"dsb_DE", 0x082E},
        {"fil_PH", 0x0464},
        {"nb_NO.UTF-8", 0x0414},
        {"fa_IR", 0x0429},
        {"es_MX", 0x080A},
        {"es_ES", 0x0C0A},
        {"DE_de", 0x0407},
        {"vec_IT", 0x1000},
        {"tlh", 0x1000},
        {"_US", 0x0409},
    };
    for (const Case& c : cases)
        EXPECT_EQ(languageIdOfLocale(c.locale), c.id) << c.locale;
}

// Every language of the pack but Venetian, which no system language leads to, is reached from
// the locale of a user who speaks it.
TEST(SystemLanguage, UsersLocaleLeadsToTheirLanguageOfThePack)
{
    // The localizer holds the pack's languages only, so each lookup below must land on one of them
    // or on nothing.
    auto localizer = s::lang::testing::makeLocalizer(s::lang::testing::kPackLanguages);
    struct Case {
        const char* locale;
        const char* language;
    };
    const Case cases[] = {
        {"en_US.UTF-8", "English"},       {"be_BY", "Belarusian"},          {"zh_CN.UTF-8", "Chinese_Simplified"},
        {"zh_TW.UTF-8", "Chinese_Traditional"}, {"zh_HK", "Chinese_Traditional"}, {"el_GR", "Greek"},
        {"fr_CA", "French"},              {"it_IT", "Italian"},             {"ja_JP.UTF-8", "Japanese"},
        {"ko_KR.UTF-8", "Korean"},        {"hu_HU", "Hungarian"},           {"ru_RU.UTF-8", "Russian"},
        {"sv_FI", "Swedish"},             {"uk_UA", "Ukrainian"},           {"ar_EG", "Arabic"},
        {"id_ID", "Indonesian"},          {"bg_BG", "Bulgarian"},           {"cs_CZ", "Czech"},
        {"sr_RS", "Serbian_Cyrillic"},    {"da_DK", "Danish"},              {"de_CH", "German"},
        {"et_EE", "Estonian"},            {"es_AR", "Spanish"},             {"hr_HR", "Croatian"},
        {"nl_BE", "Dutch"},               {"fa_IR", "Persian"},             {"pl_PL", "Polish"},
        {"pt_BR", "Portuguese_Brazilian"}, {"pt_PT", "Portuguese_Brazilian"}, {"ro_RO", "Romanian"},
        {"sk_SK", "Slovak"},              {"sr_RS@latin", "Serbian_Latin"}, {"sr_ME", "Serbian_Latin"},
        {"fi_FI", "Finnish"},             {"tr_TR", "Turkish"},             {"vi_VN", "Vietnamese"},
        {"C", "English"},
    };
    for (const Case& c : cases) {
        // The system name differs in case from the pack's English name ("Chinese_simplified"
        // against "Chinese_Simplified"), and "pt_PT" is expected to reach Portuguese_Brazilian, so
        // findLanguage is expected to do more than an exact match.
        const s::lang::LangPack* language =
            localizer->findLanguage(systemLanguageNameOf(languageIdOfLocale(c.locale)));
        // ASSERT stops this test at the first miss, so getEnglishName is never called through a
        // null pointer.
        ASSERT_NE(language, nullptr) << c.locale;
        EXPECT_EQ(language->getEnglishName(), c.language) << c.locale;
    }
    // For these locales, whose languages the pack lacks, the lookup must give no language rather
    // than a near one.
    for (const char* locale : {"bs_BA@cyrillic", "vec_IT", "nb_NO", "hsb_DE"})
        EXPECT_EQ(localizer->findLanguage(systemLanguageNameOf(languageIdOfLocale(locale))), nullptr) << locale;
}

TEST(SystemLanguage, FirstSetAndNonEmptyOfLcAllLcMessagesAndLangDecides)
{
    // Every case sets all three variables, so the value one case leaves cannot leak into the next.
    ScopedEnvironment saved({"LC_ALL", "LC_MESSAGES", "LANG"});
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        std::uint16_t id;
    };
    // Empty values are passed over like unset ones ("" "" "pt_BR.UTF-8" gives 0x0416). A "C" or
    // "POSIX" value still decides and gives 0x0409, even over a later variable that is set.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, 0x0409},
        {nullptr, nullptr, "de_DE.UTF-8", 0x0407},
        {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", 0x040C},
        {"ja_JP.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", 0x0411},
        {"", "", "pt_BR.UTF-8", 0x0416},
        {"C", "fr_FR.UTF-8", "de_DE.UTF-8", 0x0409},
        {nullptr, "POSIX", "de_DE.UTF-8", 0x0409},
    };
    for (const Case& c : cases) {
        ScopedEnvironment::set("LC_ALL", c.all);
        ScopedEnvironment::set("LC_MESSAGES", c.messages);
        ScopedEnvironment::set("LANG", c.lang);
        EXPECT_EQ(s::platform::userInterfaceLanguageId(), c.id)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

}  // namespace
