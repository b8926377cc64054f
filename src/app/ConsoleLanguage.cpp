/*
 * Opens the running executable's resources, loads the language pack from them and returns its
 * localizer, or null after a message on standard error.
 */
#include "app/ConsoleLanguage.h"

#include "archive/Archive.h"
#include "lang/PackLoader.h"
#include "lang/TextIds.h"
#include "resources/ResourceIds.h"

#include <cstdio>

namespace s::app {

thread::PooledPtr<lang::Localizer> loadConsoleLanguage()
{
    archive::dll::win::Archive archive;
    const bool hasResources = archive.openExecutable();
    thread::PooledPtr<lang::Localizer> localizer(
        hasResources ? lang::loadLanguagePack(archive, resources::kPackType, resources::kPackId) : nullptr);
    // A pack that loads but holds no language at all is treated like a missing one.
    if (!localizer || localizer->getLanguageCount() == 0) {
        std::fputs("ostrel: the program's language pack is missing or damaged\n", stderr);
        return nullptr;
    }
    return localizer;
}
}  // namespace s::app
