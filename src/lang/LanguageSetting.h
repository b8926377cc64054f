#pragma once

#include "lang/Localizer.h"
#include "settings/IMappedData.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace s::lang {

// The user's choice of language: the string value at path "Language" with the empty value name,
// holding the language's English name.
inline constexpr char kLanguageSettingPath[] = "Language";

std::string readLanguageSetting(map::IMappedData& settings, std::string_view fallback);
bool storeLanguageSetting(map::IMappedData& settings, std::string_view englishName);

// The start-up steps after the pack is loaded (which chose the system's language): a stored
// language becomes current. Nothing is stored when nothing was: the captions follow the system's
// language until one is chosen in the window. A stored name of no language of the pack is removed
// and reported (the system's language stays); a family's name is stored as the member it led to;
// one that differs only in case is left as stored.
void applyLanguageSetting(Localizer& localizer, map::IMappedData& settings);

// The Language menu's item index was chosen: that language becomes current (the listeners
// re-label the interface) and its English name is stored, also when it was current already.
void chooseLanguage(Localizer& localizer, map::IMappedData& settings, std::size_t index);

}  // namespace s::lang
