#pragma once

#include "changelog/KindCaptions.h"
#include "foundation/IPoolable.h"
#include "lang/Localizer.h"

namespace s::app {

// The program's language pack, in the system's language, for the console's texts; null (told on
// standard error) when it is missing or damaged.
thread::PooledPtr<lang::Localizer> loadConsoleLanguage();

// The Change cells' texts in the localizer's language.
file::gui::dialogs::fileaccess::KindCaptions kindCaptionsOf(lang::Localizer& localizer);

}  // namespace s::app
