#pragma once

#include "foundation/IPoolable.h"
#include "lang/Localizer.h"

namespace s::app {

// The program's language pack, in the system's language, for the console's texts; null (told on
// standard error) when it is missing or damaged.
thread::PooledPtr<lang::Localizer> loadConsoleLanguage();

}  // namespace s::app
