#pragma once

#include "app/IAppBase.h"
#include "app/win/CommandLine.h"
#include "foundation/ClassPool.h"
#include "foundation/IPoolable.h"

#include <functional>
#include <string>

namespace s::archive::dll::win {
class Archive;
}
namespace s::reg {
class MappedData;
namespace win {
class RegistryStore;
}
}  // namespace s::reg

namespace s::app::win {

// The application object of the window front-end: the command line, the executable's resources
// (language pack, icon, textures), the settings store with the program's identity in it, and the
// language and skin chosen from the settings.
class AppBase final : public IAppBase, public thread::IPoolable {
public:
    static constexpr int kPoolCapacity = 1000;
    static constexpr char kSoftwareType[] = "Freeware";
    // Opens a web page with the desktop's handler; false when it could not be started.
    using PageOpener = std::function<bool(const std::string& address)>;

    AppBase() = default;
    ~AppBase() override { reset(); }
    AppBase(const AppBase&) = delete;
    AppBase& operator=(const AppBase&) = delete;

    // Where the settings live (before initialize): the current user's registry unless set.
    void setRegistry(reg::win::RegistryStore* registry) { m_registry = registry; }
    // How web pages are opened: the desktop's handler unless set.
    void setPageOpener(PageOpener opener) { m_openPage = std::move(opener); }

    // The start-up of the application object with the services its windows are made with, in
    // order: the command line, the executable's path
    // and resources, the language pack (the system's language), the skinner and the textures, the
    // settings store with the program's identity written to it, the stored language, then the
    // stored skin. False with a one-line reason when the program cannot run (its language pack
    // is missing or unreadable); missing images only leave their getters null.
    bool initialize(const gui::win::WindowServices& services, gui::drawer::Skinner* skinner, int argc,
                    const char* const* argv, std::string* error);

    // The first-run mark "Silent" (in the product's own key, beside the settings): when it is
    // set, it is cleared first and then the product page is opened, so the page opens once.
    void handleSilentInstallMark();

    const gui::win::WindowServices& getWindowServices() const override { return m_services; }
    const std::string& getSoftwareType() const override { return m_softwareType; }
    const std::string& getExecutablePath() const override { return m_executablePath; }
    const std::string& getExecutableFolder() const override { return m_executableFolder; }
    const process::commandline::win::CommandLine& getCommandLine() const override { return m_commandLine; }
    const image::IconGroup* getApplicationIcon() const override { return m_icon; }
    image::Image* getIcon16() const override { return m_icon16; }
    image::Image* getIcon32() const override { return m_icon32; }
    image::Image* getIcon64() const override { return m_icon64; }
    const image::Image* getResourceImage(int id) const override;
    int getTextBase() const override { return m_textBase; }
    lang::Localizer* getLocalizer() const override { return m_localizer; }
    map::IMappedData* getSettings() const override;
    bool saveSettings() override;
    bool hasSkinner() const override { return m_skinner != nullptr; }
    gui::drawer::Skinner* getSkinner() const override { return m_skinner; }
    std::string getLanguageSetting() const override;
    bool setLanguageSetting(const std::string& englishName) override;
    std::string getSkinName() const override;
    bool setSkinName(const std::string& name) override;
    const std::string& getDefaultSkinName() const override { return m_defaultSkinName; }

    const char* getClassName() const override { return "s_app_win_AppBase"; }
    base::IObject* newInstance() const override { return thread::take<AppBase>(); }
    void recycle() override { thread::giveBack(this); }
    // Releases everything in the order it was taken, saving the settings first when they were
    // not saved explicitly.
    void reset() override;

private:
    void loadImages();
    std::string productId() const;
    reg::win::RegistryStore& registry() const;

    std::string m_softwareType;
    int m_textBase = 0;
    process::commandline::win::CommandLine m_commandLine;
    std::string m_executablePath;
    std::string m_executableFolder;
    archive::dll::win::Archive* m_archive = nullptr;
    lang::Localizer* m_localizer = nullptr;
    gui::drawer::Skinner* m_skinner = nullptr;
    image::IconGroup* m_icon = nullptr;
    image::Image* m_icon16 = nullptr;
    image::Image* m_icon32 = nullptr;
    image::Image* m_icon64 = nullptr;
    image::Image* m_wideTexture = nullptr;
    image::Image* m_tallTexture = nullptr;
    reg::MappedData* m_settings = nullptr;
    bool m_saved = false;
    std::string m_defaultSkinName;
    reg::win::RegistryStore* m_registry = nullptr;
    PageOpener m_openPage;
    gui::win::WindowServices m_services;
};

}  // namespace s::app::win
