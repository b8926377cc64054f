/*
 * Keeps one window's view settings in the application's settings store under the window's name,
 * with the defaults given at setup as fallbacks. setup binds the application, name, defaults and
 * skinner, and writes the program's identity strings. Every getter below reads through settings()
 * and the View path, and falls back to the defaults when there is no store or no value. Every
 * setter returns false when there is no store. reset unbinds the object so it can be set up again.
 */
#include "app/win/AppWindow.h"

#include "app/IAppBase.h"
#include "gui/drawer/Skinner.h"
#include "gui/skin/SkinSetting.h"
#include "lang/Localizer.h"
#include "lang/TextIds.h"
#include "settings/IMappedData.h"

namespace s::app::win {

namespace {

// The keys are names of values under m_viewPath ("<window name>\View"), not whole paths;
// kOnMiddleClick holds the action as the name given by middleClickActionName.
constexpr char kX[] = "X";
constexpr char kY[] = "Y";
constexpr char kWidth[] = "Width";
constexpr char kHeight[] = "Height";
constexpr char kEasyDrag[] = "EasyDrag";
constexpr char kMaximized[] = "Maximized";
constexpr char kKeepOnTop[] = "KeepOnTop";
constexpr char kOnMiddleClick[] = "OnMClick";
constexpr bool kDefaultEasyDrag = true;
constexpr bool kDefaultMaximized = false;

}  // namespace

// application is dereferenced, so it must not be null. m_ownSkin is true only for a skinner other
// than the application's; only then does the window keep its own skin name under "<name>\Skin". A
// missing store or localizer returns before any write, so neither the identity strings nor the
// skin are touched.
void AppWindow::setup(IAppBase* application, std::string_view windowName, const Defaults& defaults,
                      gui::drawer::Skinner* skinner)
{
    m_application = application;
    m_windowName = std::string(windowName);
    m_viewPath = settingsPath("View");
    m_textBase = application->getTextBase();
    m_skinner = skinner;
    m_ownSkin = skinner != nullptr && skinner != application->getSkinner();
    m_defaults = defaults;

    map::IMappedData* store = settings();
    lang::Localizer* localizer = application->getLocalizer();
    if (store == nullptr || localizer == nullptr)
        return;
    store->setAutoSave(false);
    store->setString(settingsPath("SoftwareType"), "", application->getSoftwareType());
    store->setString(settingsPath("SoftwareID"), "", localizer->getText(lang::text::kSoftwareId));
    store->setString(settingsPath("Version"), "", localizer->getText(m_textBase + lang::text::kVersionOffset));
    if (m_ownSkin)
        m_skinner->selectSkin(getWindowSkin());
    store->setAutoSave(true);
}

// For example, window name "Main" and group "View" give "Main\View"; an empty window name gives
// "\View".
std::string AppWindow::settingsPath(std::string_view group) const
{
    return m_windowName + "\\" + std::string(group);
}

// Returns null before setup or after reset, when there is no application.
lang::Localizer* AppWindow::getLocalizer() const
{
    return m_application != nullptr ? m_application->getLocalizer() : nullptr;
}

map::IMappedData* AppWindow::settings() const
{
    return m_application != nullptr ? m_application->getSettings() : nullptr;
}

// With a shared skin, the application's skin name is returned, or an empty string when unbound.
// With an own skin, the name is read from the window's Skin path, and the default skin name is
// used when there is no store.
std::string AppWindow::getWindowSkin() const
{
    if (!m_ownSkin)
        return m_application != nullptr ? m_application->getSkinName() : std::string();
    map::IMappedData* store = settings();
    if (store == nullptr)
        return m_defaults.skinName;
    return gui::drawer::skin::readSkinName(*store, *m_skinner, m_defaults.skinName, settingsPath("Skin"));
}

bool AppWindow::setWindowSkin(const std::string& name)
{
    if (!m_ownSkin)
        return m_application != nullptr && m_application->setSkinName(name);
    map::IMappedData* store = settings();
    return store != nullptr && gui::drawer::skin::storeSkinName(*store, name, settingsPath("Skin"));
}

// Tells whether the value is present, whatever the fallback; attach uses this to tell a stored
// size or place from a default one.
bool AppWindow::has(std::string_view name) const
{
    map::IMappedData* store = settings();
    return store != nullptr && store->hasValue(m_viewPath, name);
}

// fallback is returned when there is no store and is also passed to the store for a value that is
// absent.
int AppWindow::getInt(std::string_view name, int fallback) const
{
    map::IMappedData* store = settings();
    return store != nullptr ? store->getS32(m_viewPath, name, fallback) : fallback;
}

bool AppWindow::setInt(std::string_view name, int value)
{
    map::IMappedData* store = settings();
    return store != nullptr && store->setS32(m_viewPath, name, value);
}

bool AppWindow::getFlag(std::string_view name, bool fallback) const
{
    map::IMappedData* store = settings();
    return store != nullptr ? store->getBool(m_viewPath, name, fallback) : fallback;
}

bool AppWindow::setFlag(std::string_view name, bool value)
{
    map::IMappedData* store = settings();
    return store != nullptr && store->setBool(m_viewPath, name, value);
}

// The four results are not combined, so a failed write of one value does not stop the others.
void AppWindow::setBounds(int x, int y, int width, int height)
{
    setX(x);
    setY(y);
    setWidth(width);
    setHeight(height);
}

void AppWindow::setSize(int width, int height)
{
    setWidth(width);
    setHeight(height);
}

// The report is built before the removal, so getWidth and getHeight still give the rejected stored
// size. Once the four values are gone, the has* getters are false and the getters give 0 for X and
// Y and the defaults for width and height.
void AppWindow::forgetGeometry()
{
    map::IMappedData* store = settings();
    if (store == nullptr)
        return;
    store->reportReplacedValue("a size of the window " + m_windowName + ", " + std::to_string(getWidth()) + " x " +
                               std::to_string(getHeight()) +
                               ", that no screen can show; it is removed, and the window opens at its default size "
                               "and place");
    for (const char* name : {kX, kY, kWidth, kHeight})
        store->removeValue(m_viewPath, name);
}

bool AppWindow::hasX() const { return has(kX); }
// A missing X reads as 0, the same as a stored 0; only hasX tells them apart.
int AppWindow::getX() const { return getInt(kX, 0); }
bool AppWindow::setX(int x) { return setInt(kX, x); }
bool AppWindow::hasY() const { return has(kY); }
int AppWindow::getY() const { return getInt(kY, 0); }
bool AppWindow::setY(int y) { return setInt(kY, y); }

// The range is inclusive: on a 1920-wide virtual screen, 10 and 1920 pass while 9 and 1921 fail.
// An absent width checks the default; attach calls this only when hasWidth.
bool AppWindow::isWidthValid(int virtualScreenWidth) const
{
    const int width = getWidth();
    return width >= 10 && width <= virtualScreenWidth;
}

bool AppWindow::hasWidth() const { return has(kWidth); }
int AppWindow::getWidth() const { return getInt(kWidth, m_defaults.width); }
bool AppWindow::setWidth(int width) { return setInt(kWidth, width); }

bool AppWindow::isHeightValid(int virtualScreenHeight) const
{
    const int height = getHeight();
    return height >= 10 && height <= virtualScreenHeight;
}

bool AppWindow::hasHeight() const { return has(kHeight); }
int AppWindow::getHeight() const { return getInt(kHeight, m_defaults.height); }
bool AppWindow::setHeight(int height) { return setInt(kHeight, height); }
bool AppWindow::getEasyDrag() const { return getFlag(kEasyDrag, kDefaultEasyDrag); }
bool AppWindow::setEasyDrag(bool on) { return setFlag(kEasyDrag, on); }
bool AppWindow::getMaximized() const { return getFlag(kMaximized, kDefaultMaximized); }
bool AppWindow::setMaximized(bool on) { return setFlag(kMaximized, on); }
bool AppWindow::getKeepOnTop() const { return getFlag(kKeepOnTop, m_defaults.keepOnTop); }
bool AppWindow::setKeepOnTop(bool on) { return setFlag(kKeepOnTop, on); }

bool AppWindow::isMiddleClickClose() const
{
    return getMiddleClickAction() == MiddleClickAction::Close;
}

bool AppWindow::isMiddleClickIconize() const
{
    return getMiddleClickAction() == MiddleClickAction::Iconize;
}

// The default action is turned into its name, read as a string, and parsed back, so a missing
// store and a missing value both give the default action.
MiddleClickAction AppWindow::getMiddleClickAction() const
{
    map::IMappedData* store = settings();
    const std::string_view fallback = middleClickActionName(m_defaults.middleClick);
    return parseMiddleClickAction(store != nullptr ? store->getString(m_viewPath, kOnMiddleClick, fallback)
                                                   : std::string(fallback));
}

bool AppWindow::setMiddleClickAction(MiddleClickAction action)
{
    map::IMappedData* store = settings();
    return store != nullptr && store->setString(m_viewPath, kOnMiddleClick, middleClickActionName(action));
}

// After this, settings() and getLocalizer() return null, so every getter gives the fallbacks from
// an empty Defaults.
void AppWindow::reset()
{
    m_application = nullptr;
    m_windowName.clear();
    m_viewPath.clear();
    m_textBase = 0;
    m_skinner = nullptr;
    m_ownSkin = false;
    m_defaults = Defaults{};
}

}  // namespace s::app::win
