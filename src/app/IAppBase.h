#pragma once

#include "foundation/IObject.h"
#include "gui/win/WindowServices.h"

#include <string>

namespace s::image {
class Image;
class IconGroup;
}  // namespace s::image
namespace s::lang {
class Localizer;
}
namespace s::map {
class IMappedData;
}
namespace s::gui::drawer {
class Skinner;
}
namespace s::process::commandline::win {
class CommandLine;
}

namespace s::app {

// The application object: what the whole program shares for its run (its texts, settings,
// skins, icons and identity).
class IAppBase : public base::IObject {
public:
    // "Freeware".
    virtual const std::string& getSoftwareType() const = 0;
    virtual const std::string& getExecutablePath() const = 0;
    virtual const std::string& getExecutableFolder() const = 0;
    virtual const process::commandline::win::CommandLine& getCommandLine() const = 0;
    // The icon group and its 16, 32 and 64 pixel images; null when the icon could not be read.
    virtual const image::IconGroup* getApplicationIcon() const = 0;
    virtual image::Image* getIcon16() const = 0;
    virtual image::Image* getIcon32() const = 0;
    virtual image::Image* getIcon64() const = 0;
    // A decoded image resource of the program (the two textures); null for any other id.
    virtual const image::Image* getResourceImage(int id) const = 0;
    // The language-pack id of the product name; the other product texts are offsets from it.
    virtual int getTextBase() const = 0;
    virtual lang::Localizer* getLocalizer() const = 0;
    virtual map::IMappedData* getSettings() const = 0;
    // Saves the settings and remembers that they were saved.
    virtual bool saveSettings() = 0;
    virtual bool hasSkinner() const = 0;
    virtual gui::drawer::Skinner* getSkinner() const = 0;
    // What the program's windows are made with: the window system, the desktop's services, the
    // message boxes.
    virtual const gui::win::WindowServices& getWindowServices() const = 0;

    // The top-level "Language" (the current language's English name when none is stored).
    virtual std::string getLanguageSetting() const = 0;
    virtual bool setLanguageSetting(const std::string& englishName) = 0;
    // The top-level "Skin"; the default skin name when none is stored or the skinner does not
    // know the stored one.
    virtual std::string getSkinName() const = 0;
    virtual bool setSkinName(const std::string& name) = 0;
    virtual const std::string& getDefaultSkinName() const = 0;

protected:
    ~IAppBase() override = default;
};

}  // namespace s::app
