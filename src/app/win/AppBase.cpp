/*
 * Sets up and tears down the window front-end's application object. `initialize` takes the archive
 * and icon group from their pools, loads the language pack and textures, and opens the settings
 * store under the product's id. It fails only when the language pack is missing or has no
 * languages. `reset` gives every pooled object back and saves the settings unless `saveSettings`
 * already ran. The settings and language getters fall back to defaults when no settings store is
 * open.
 */
#include "app/win/AppBase.h"

#include "archive/Archive.h"
#include "gui/drawer/Skinner.h"
#include "gui/skin/SkinColours.h"
#include "gui/skin/SkinSetting.h"
#include "image/IconGroup.h"
#include "image/JpegReader.h"
#include "lang/LanguageSetting.h"
#include "lang/Localizer.h"
#include "lang/PackLoader.h"
#include "lang/TextIds.h"
#include "platform/DynamicLibrary.h"
#include "platform/DesktopServices.h"
#include "resources/ResourceIds.h"
#include "settings/RegMappedData.h"
#include "settings/RegistryStore.h"

namespace s::app::win {

namespace {

// The pointer is set to null whether or not it held an object, so a second `reset` finds nothing
// to release.
template <class T>
void release(T*& object)
{
    if (object != nullptr)
        object->recycle();
    object = nullptr;
}

}  // namespace

bool AppBase::initialize(const gui::win::WindowServices& services, gui::drawer::Skinner* skinner, int argc,
                         const char* const* argv, std::string* error)
{
    m_services = services;
    m_softwareType = kSoftwareType;
    m_textBase = lang::text::kProductTextBase;
    m_commandLine.parse(argc, argv);
    m_executablePath = platform::executablePath();
    m_executableFolder = platform::executableFolder();
    m_archive = thread::take<archive::dll::win::Archive>();
    m_archive->openExecutable();
    m_icon = thread::take<image::IconGroup>();
    // When the icon group cannot be read, the three sized icons stay null.
    if (m_icon->read(m_archive->readResource(resources::kGroupIconType, resources::kApplicationIconId))) {
        m_icon16 = m_icon->findImage(16);
        m_icon32 = m_icon->findImage(32);
        m_icon64 = m_icon->findImage(64);
    }
    m_localizer = lang::loadLanguagePack(*m_archive, resources::kPackType, resources::kPackId);
    // A pack with no languages counts as missing. What was already taken stays held until `reset`,
    // which the destructor also calls.
    if (m_localizer == nullptr || m_localizer->getLanguageCount() == 0) {
        if (error != nullptr)
            *error = "the language pack built into the program is missing or damaged";
        return false;
    }
    m_skinner = skinner;
    loadImages();
    m_defaultSkinName = gui::drawer::skin::kDefaultSkinName;

    // `productId` reads the localizer, so the store can be opened only after the pack check above.
    m_settings = reg::MappedData::open(registry(), reg::saveDataKeyPath(productId())).release();
    // The writes up to the end of initialize happen with auto-save off; it is turned back on only
    // as the last step.
    m_settings->setAutoSave(false);
    // The program's identity, at the top level of the store, on every start.
    m_settings->setString("SoftwareType", "", m_softwareType);
    m_settings->setString("SoftwareID", "", productId());
    m_settings->setString("Version", "", m_localizer->getText(m_textBase + lang::text::kVersionOffset));
    // The stored language is applied before the stored skin is selected.
    lang::applyLanguageSetting(*m_localizer, *m_settings);
    if (m_skinner != nullptr)
        m_skinner->selectSkin(getSkinName());
    m_settings->setAutoSave(true);
    return true;
}

void AppBase::loadImages()
{
    const auto decode = [this](int id) {
        return image::JpegReader::decode(m_archive->readResource(resources::kImageType, id));
    };
    m_wideTexture = decode(resources::kWideTextureId);
    m_tallTexture = decode(resources::kTallTextureId);
}

std::string AppBase::productId() const
{
    return m_localizer->getText(lang::text::kSoftwareId);
}

reg::win::RegistryStore& AppBase::registry() const
{
    // This is evaluated on each call, so a registry set later also applies to
    // `handleSilentInstallMark`.
    return m_registry != nullptr ? *m_registry : reg::win::RegistryStore::currentUser();
}

void AppBase::handleSilentInstallMark()
{
    if (m_localizer == nullptr)
        return;
    // The mark is read from the product's key, not from the save-data key the settings use.
    thread::PooledPtr<reg::MappedData> product = reg::MappedData::open(registry(), reg::productKeyPath(productId()));
    if (!product->getBool("", "Silent", false))
        return;
    product->setBool("", "Silent", false);
    const std::string page = m_localizer->getText(m_textBase + lang::text::kProductPageOffset);
    if (m_openPage)
        m_openPage(page);
    else if (m_services.desktop != nullptr)
        m_services.desktop->openWithDesktop(page, {});
}

const image::Image* AppBase::getResourceImage(int id) const
{
    if (id == resources::kWideTextureId)
        return m_wideTexture;
    if (id == resources::kTallTextureId)
        return m_tallTexture;
    // Only the two texture ids are known; every other id gives null.
    return nullptr;
}

map::IMappedData* AppBase::getSettings() const
{
    return m_settings;
}

bool AppBase::saveSettings()
{
    // This is set before saving and regardless of the result, so `reset` will not save again even
    // after a failed save.
    m_saved = true;
    // Having no settings store counts as success.
    return m_settings == nullptr || m_settings->save();
}

std::string AppBase::getLanguageSetting() const
{
    const lang::LangPack* current = m_localizer != nullptr ? m_localizer->getCurrentLanguage() : nullptr;
    // The fallback is the current language's English name, or empty when no language is current.
    const std::string fallback = current != nullptr ? current->getEnglishName() : std::string();
    return m_settings != nullptr ? lang::readLanguageSetting(*m_settings, fallback) : fallback;
}

bool AppBase::setLanguageSetting(const std::string& englishName)
{
    return m_settings != nullptr && lang::storeLanguageSetting(*m_settings, englishName);
}

std::string AppBase::getSkinName() const
{
    if (m_settings == nullptr)
        return m_defaultSkinName;
    if (m_skinner == nullptr)
        return m_settings->getString(gui::drawer::skin::kSkinSettingPath, "", m_defaultSkinName);
    return gui::drawer::skin::readSkinName(*m_settings, *m_skinner, m_defaultSkinName);
}

bool AppBase::setSkinName(const std::string& name)
{
    return m_settings != nullptr && gui::drawer::skin::storeSkinName(*m_settings, name);
}

void AppBase::reset()
{
    m_commandLine.reset();
    m_executablePath.clear();
    m_executableFolder.clear();
    release(m_archive);
    release(m_localizer);
    release(m_icon);
    m_icon16 = m_icon32 = m_icon64 = nullptr;
    release(m_wideTexture);
    release(m_tallTexture);
    // The settings are saved here only when `saveSettings` was never called.
    if (m_settings != nullptr && !m_saved)
        m_settings->save();
    release(m_settings);
    // This is cleared so that a pooled object taken again starts unsaved.
    m_saved = false;
    m_skinner = nullptr;
    m_softwareType.clear();
    m_textBase = 0;
    m_defaultSkinName.clear();
    m_registry = nullptr;
    m_openPage = nullptr;
    m_services = {};
}

}  // namespace s::app::win
