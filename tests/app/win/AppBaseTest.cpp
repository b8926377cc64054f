/*
 * Tests the application base object. Each test builds a fresh AppBase over a registry store kept
 * in a temporary settings file and initializes it with the fixture's skinner and some command-line
 * arguments. It then checks what the object loaded and what it wrote to the save-data and product
 * keys. start() records requested pages in `opened` rather than opening them, and saveData() opens
 * the save-data key so tests can seed values before start or inspect them after. A test that swaps
 * `skinner` must do so before calling start, because initialize receives the pointer held at that
 * moment.
 */
#include "app/win/AppBase.h"

#include "gui/drawer/ISkin.h"
#include "gui/drawer/Skinner.h"
#include "gui/skin/SkinColours.h"
#include "gui/skin/ThinWindow.h"
#include "image/IconGroup.h"
#include "image/Image.h"
#include "lang/Localizer.h"
#include "resources/ResourceIds.h"
#include "settings/IMappedData.h"
#include "settings/RegMappedData.h"
#include "settings/RegistryStore.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using s::app::win::AppBase;
using s::testing::ScopedEnvironment;

class AppBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pins LC_ALL to C before any application is started in the test.
        ScopedEnvironment::set("LC_ALL", "C");
        skinner.reset(s::gui::drawer::skin::makeSkinner());
    }

    // A fresh application object started with the arguments over the test's registry.
    s::thread::PooledPtr<AppBase> start(std::initializer_list<const char*> given = {})
    {
        // The first entry stands for the program name and is not counted by getCommandLine: three
        // given arguments give a count of 3.
        std::vector<const char*> arguments{"ostrel"};
        arguments.insert(arguments.end(), given.begin(), given.end());
        s::thread::PooledPtr<AppBase> app(s::thread::take<AppBase>());
        app->setRegistry(&registry);
        // Records each requested page and reports success, so tests can count openings.
        app->setPageOpener([this](const std::string& page) {
            opened.push_back(page);
            return true;
        });
        std::string error;
        // On failure the error text is printed with the test result.
        EXPECT_TRUE(app->initialize({}, skinner.get(), static_cast<int>(arguments.size()), arguments.data(), &error))
            << error;
        return app;
    }
    s::thread::PooledPtr<s::reg::MappedData> saveData()
    {
        return s::reg::MappedData::open(registry, s::reg::saveDataKeyPath("Quillon Ostrel"));
    }

    // Declared first, so it is constructed before and destroyed after every other member.
    ScopedEnvironment environment{"LC_ALL"};
    s::testing::TempFolder folder;
    // Built after `folder`, whose path it needs, so every test starts from an empty settings file.
    s::reg::win::RegistryStore registry{folder.path().string() + "/settings.xml"};
    s::thread::PooledPtr<s::gui::drawer::Skinner> skinner;
    std::vector<std::string> opened;
};

TEST_F(AppBaseTest, StartsWithItsResourcesAndWritesItsIdentity)
{
    auto app = start();
    EXPECT_EQ(app->getSoftwareType(), "Freeware");
    EXPECT_EQ(app->getTextBase(), 500000);
    ASSERT_NE(app->getLocalizer(), nullptr);
    EXPECT_EQ(app->getLocalizer()->getLanguageCount(), 34u);
    EXPECT_FALSE(app->getExecutablePath().empty());
    // rfind with position 0 only matches at the start, so this checks the path begins with the
    // folder plus a slash.
    EXPECT_EQ(app->getExecutablePath().rfind(app->getExecutableFolder() + "/", 0), 0u);

    ASSERT_NE(app->getApplicationIcon(), nullptr);
    const s::image::Image* icons[] = {app->getIcon16(), app->getIcon32(), app->getIcon64()};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(icons[i], nullptr) << i;
        // 16 << i gives widths 16, 32 and 64 for i = 0, 1 and 2.
        EXPECT_EQ(icons[i]->getWidth(), 16 << i);
    }
    const s::image::Image* wide = app->getResourceImage(s::resources::kWideTextureId);
    const s::image::Image* tall = app->getResourceImage(s::resources::kTallTextureId);
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(wide->getWidth(), 700);
    EXPECT_EQ(wide->getHeight(), 230);
    EXPECT_EQ(tall->getWidth(), 230);
    EXPECT_EQ(tall->getHeight(), 700);
    // An id with no image yields null rather than failing.
    EXPECT_EQ(app->getResourceImage(130), nullptr);

    auto store = saveData();
    EXPECT_EQ(store->getString("SoftwareType", "", ""), "Freeware");
    EXPECT_EQ(store->getString("SoftwareID", "", ""), "Quillon Ostrel");
    EXPECT_EQ(store->getString("Version", "", ""), "1.11");
    // The first start stores no language (the captions follow the system's until one is chosen)
    // and keeps the default skin.
    EXPECT_FALSE(store->hasValue("Language", ""));
    EXPECT_EQ(app->getLanguageSetting(), "English");
    EXPECT_EQ(app->getSkinName(), "Black Black II");
    EXPECT_EQ(skinner->getCurrentSkin()->getName(), "Black Black II");
}

TEST_F(AppBaseTest, TakesTheLanguageAndSkinFromTheSettings)
{
    {
        // The inner scope releases the store before start() opens the same key.
        auto store = saveData();
        store->setString("Language", "", "German");
        store->setString("Skin", "", "Pink");
    }
    auto app = start();
    EXPECT_EQ(app->getLocalizer()->getCurrentLanguage()->getEnglishName(), "German");
    EXPECT_EQ(skinner->getCurrentSkin()->getName(), "Pink");
}

TEST_F(AppBaseTest, AnUnknownStoredSkinGivesTheDefaultThenTheFirst)
{
    saveData()->setString("Skin", "", "No Such Skin");
    {
        auto app = start();
        EXPECT_EQ(app->getSkinName(), "Black Black II");
        EXPECT_EQ(skinner->getCurrentSkin()->getName(), "Black Black II");
    }
    // A skinner without the default skin falls back to its first one.
    skinner.reset(s::thread::take<s::gui::drawer::Skinner>());
    for (const char* name : {"Ivory", "Pink"}) {
        // Both skins reuse the colours of the first table entry; only their names differ.
        const s::gui::drawer::skin::SkinColours colours{name, s::gui::drawer::skin::skinTable()[0].rrggbb};
        skinner->addSkin(s::gui::drawer::skin::makeThinWindowSkin(colours));
    }
    auto app = start();
    EXPECT_EQ(skinner->getCurrentSkin()->getName(), "Ivory");
}

TEST_F(AppBaseTest, AnUnknownStoredLanguageIsRemovedSoThatTheSystemsIsFollowed)
{
    saveData()->setString("Language", "", "Klingon");
    auto app = start();
    // Reopened to read what initialization left in the store.
    EXPECT_FALSE(saveData()->hasValue("Language", ""));
    EXPECT_EQ(app->getLocalizer()->getCurrentLanguage()->getEnglishName(),
              app->getLocalizer()->getSystemLanguageName());
}

TEST_F(AppBaseTest, KeepsTheArgumentsWithTheOptionMarkMadeOne)
{
    // The leading "/" is turned into "-". contains("-startup") then matches "-STARTUP", but not an
    // argument written without the mark.
    auto app = start({"/STARTUP", "startup", "-x"});
    const auto& line = app->getCommandLine();
    ASSERT_EQ(line.getCount(), 3u);
    EXPECT_EQ(line.getArgument(0), "-STARTUP");
    EXPECT_EQ(line.getArgument(1), "startup");
    EXPECT_TRUE(line.contains("-startup"));
    auto plain = start({"startup"});
    EXPECT_FALSE(plain->getCommandLine().contains("-startup"));
}

TEST_F(AppBaseTest, TheFirstRunMarkOpensTheProductPageOnce)
{
    auto product = s::reg::MappedData::open(registry, s::reg::productKeyPath("Quillon Ostrel"));
    // Sets the first-run mark on the product key. After it is handled the mark reads false, so the
    // second call opens nothing.
    product->setU32("", "Silent", 1);
    auto app = start();
    app->handleSilentInstallMark();
    ASSERT_EQ(opened.size(), 1u);
    // Text id 500003 lies three past the text base of 500000 checked in the first test.
    EXPECT_EQ(opened[0], app->getLocalizer()->getText(500003));
    EXPECT_FALSE(product->getBool("", "Silent", true));
    app->handleSilentInstallMark();
    EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
