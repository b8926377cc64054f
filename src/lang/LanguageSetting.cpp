#include "lang/LanguageSetting.h"

#include "foundation/AsciiCase.h"
#include "foundation/Utf8.h"

namespace s::lang {

std::string readLanguageSetting(map::IMappedData& settings, std::string_view fallback)
{
    return settings.getString(kLanguageSettingPath, "", fallback);
}

bool storeLanguageSetting(map::IMappedData& settings, std::string_view englishName)
{
    return settings.setString(kLanguageSettingPath, "", englishName);
}

namespace {

// Whether a stored name can be shown as it is: UTF-8 without control characters.
bool isPlainText(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t length = base::decodeUtf8(text, at, code);
        if (length == 0 || code < 0x20 || (code >= 0x7F && code < 0xA0))
            return false;
        at += length;
    }
    return true;
}

}  // namespace

void applyLanguageSetting(Localizer& localizer, map::IMappedData& settings)
{
    LangPack* current = localizer.getCurrentLanguage();
    // Nothing stored: the captions follow the system's language, now and at later starts.
    if (current == nullptr || !settings.hasValue(kLanguageSettingPath, ""))
        return;
    const std::string stored = readLanguageSetting(settings, current->getEnglishName());
    if (localizer.findLanguage(stored) == nullptr) {
        settings.reportReplacedValue(
            (isPlainText(stored) ? "the language \"" + stored + "\", which Ostrel does not have"
                                 : std::string("a language name that is not valid text")) +
            "; it is removed, and the captions follow the system's language (" + current->getEnglishName() +
            ") until one is chosen in the window");
        settings.removeValue(kLanguageSettingPath, "");
        return;
    }
    localizer.selectLanguageByName(stored);
    // A family's name ("Chinese") is stored as the member it led to; a name that differs only in
    // case is left as stored.
    const std::string& chosen = localizer.getCurrentLanguage()->getEnglishName();
    if (!base::equalsIgnoringAsciiCase(chosen, stored))
        storeLanguageSetting(settings, chosen);
}

void chooseLanguage(Localizer& localizer, map::IMappedData& settings, std::size_t index)
{
    localizer.selectLanguageByIndex(index);
    if (LangPack* current = localizer.getCurrentLanguage())
        storeLanguageSetting(settings, current->getEnglishName());
}

}  // namespace s::lang
