/*
 * Shows the main window without the main view. build takes a pooled Window, makes the tray menu
 * and the menu bar with its View and About menus, and builds content with its own minimize,
 * maximize and iconize glyph buttons. It then shows the window, or sends it to the tray when
 * started at boot. onEvent passes button clicks to the window, the size-state event to the
 * maximize glyph, and menu choices to ShellCommands::carryOut. makeMenus has to run before
 * ShellCommands is made, since that gets m_viewMenu, and before makeContent, which puts m_menuBar
 * into the top bar.
 */
#include "app/shell/PlaceholderView.h"

#include "app/IAppBase.h"
#include "app/IAppWindow.h"
#include "gui/component/Box.h"
#include "gui/component/BoxLayout.h"
#include "gui/component/Window.h"
#include "gui/menu/MenuEx.h"
#include "gui/menu/MenuItem.h"
#include "gui/menu/PopupMenu.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Image.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Spacer.h"
#include "lang/TextIds.h"

namespace s::app::shell {

namespace {

using namespace gui::win;
namespace layout = gui::layout;
using gui::menuitem::makeMenuItemById;
using gui::menuitem::makeSeparator;
namespace text = lang::text;

constexpr char kMinimizeGlyph[] = "#_";
// The maximize and restore glyphs are swapped on the one button by updateMaximizeGlyph.
constexpr char kMaximizeGlyph[] = "#\u25A1";
constexpr char kRestoreGlyph[] = "#\u2199";
constexpr char kIconizeGlyph[] = "#X";

// The About menu; the tray menu has one of its own.
PopupMenu* makeAboutMenu(lang::Localizer* localizer)
{
    // Every call makes a new menu, so the tray menu and the menu bar each hold an About menu of
    // their own.
    PopupMenu* about = makePopupMenuById(text::kMenuAbout, localizer);
    about->addItem(makeMenuItemById(text::kMenuVersionInformation, localizer, ShellCommands::kAbout, false));
    about->addItem(makeSeparator());
    about->addItem(makeMenuItemById(text::kMenuSoftwarePage, localizer, ShellCommands::kSoftwarePage, false));
    about->addItem(makeMenuItemById(text::kMenuTellDevelopers, localizer, ShellCommands::kTellDevelopers, false));
    about->addItem(makeSeparator());
    about->addItem(makeMenuItemById(text::kMoreSoftwareLinkText, localizer, ShellCommands::kMoreSoftware, false));
    about->addItem(makeSeparator());
    about->addItem(makeMenuItemById(text::kWorkplaceLinkText, localizer, ShellCommands::kCommercialUse, false));
    return about;
}

Spacer* across(int pixels)
{
    return makeSpacer(0, pixels);
}

}  // namespace

// The window lets go of its menus before it goes back to the pool; the tray menu is recycled
// separately, since the window only drops its reference.
PlaceholderView::~PlaceholderView()
{
    if (m_window != nullptr) {
        m_window->clearListeners();
        m_window->setMenuBar(nullptr);
        m_window->setTrayMenu(nullptr);
        m_window->setContextMenu(nullptr, false);
        m_window->recycle();
    }
    if (m_trayMenu != nullptr)
        m_trayMenu->recycle();
}

bool PlaceholderView::build(IAppBase& application, IAppWindow& mainWindow, bool startedAtBoot)
{
    // If create fails, m_window stays set and the destructor recycles it.
    m_window = thread::take<Window>();
    if (!m_window->create())
        return false;
    m_window->setResizable(true);
    m_window->setClientEdge(false);
    m_window->attachAppWindow(&mainWindow, false);
    makeMenus(application);
    // The commands work on the View menu, so updateMarks can set its marks from the start.
    m_commands = std::make_unique<ShellCommands>(application, *m_window, m_viewMenu);
    m_commands->updateMarks();
    makeContent(application);
    // The size-state listener is what delivers code 4 to onEvent.
    m_window->addSizeStateListener(this);
    m_window->setShowInTaskbar(true);
    m_window->setCloseToTray(true);
    m_window->setKeepTrayIcon(true);
    m_window->moveOntoScreen();
    if (startedAtBoot) {
        m_window->show(true, false);
        m_window->iconizeToTray();
    } else {
        m_window->show(true, true);
    }
    return true;
}

void PlaceholderView::makeMenus(IAppBase& application)
{
    lang::Localizer* localizer = application.getLocalizer();
    m_trayMenu = makePopupMenuById(-1, localizer);
    m_trayMenu->setTitle("Iconized Popup Menu");
    m_trayMenu->addItem(makeMenuItemById(text::kMenuOpenWindow, localizer, ShellCommands::kOpenWindow, false));
    m_trayMenu->addItem(makeSeparator());
    m_trayMenu->addSubmenu(makeAboutMenu(localizer));
    m_trayMenu->addItem(makeSeparator());
    m_trayMenu->addItem(makeMenuItemById(text::kMenuExit, localizer, ShellCommands::kTrayExit, false));
    // The menus tell this view, and onEvent reads the chosen command from whichever menu fired.
    m_trayMenu->addListener(this);
    m_window->setTrayMenu(m_trayMenu);

    m_viewMenu = makePopupMenuById(text::kMenuView, localizer);
    m_viewMenu->addItem(makeMenuItemById(text::kMenuKeepOnTop, localizer, ShellCommands::kKeepOnTop, false));
    m_viewMenu->addItem(
        makeMenuItemById(text::kMenuIconizeOnMiddleClick, localizer, ShellCommands::kIconizeOnMiddleClick, false));
    m_viewMenu->addItem(makeMenuItemById(text::kMenuStartOnBoot, localizer, ShellCommands::kStartWithSession, false));
    m_viewMenu->addItem(makeSeparator());
    m_viewMenu->addItem(makeMenuItemById(text::kMenuExit, localizer, ShellCommands::kExit, false));

    m_menuBar = makeMenuBar();
    m_menuBar->addSubmenu(m_viewMenu);
    m_menuBar->addSubmenu(makeAboutMenu(localizer));
    m_menuBar->addListener(this);
    m_window->setMenuBar(m_menuBar);
    // The View menu is also the window's context menu; the bar owns it.
    m_window->setContextMenu(m_viewMenu, false);
}

void PlaceholderView::makeContent(IAppBase& application)
{
    // 26 pixels high, like the top bar it sits in.
    Box* titleGroup = makeBox(100, -1, layout::kCentre, layout::kMiddle, 0, 0, 0, 0, layout::kHorizontal);
    titleGroup->setFixedHeight(26, false);
    titleGroup->add(makeImage(application.getIcon16()));
    titleGroup->add(across(5));
    titleGroup->add(makeLabelById(application.getTextBase(), false, -104));

    m_minimize = makeButton(kMinimizeGlyph, 18, 18);
    m_maximize = makeButton(kMaximizeGlyph, 18, 18);
    m_iconize = makeButton(kIconizeGlyph, 18, 18);
    Box* topBar = makeBox(100, -1, layout::kLeft, layout::kMiddle, 0, 0, 0, 0, layout::kHorizontal);
    topBar->setFixedHeight(26, false);
    topBar->add(m_menuBar);
    topBar->add(titleGroup);
    topBar->add(across(122));
    // A 2-pixel spacer follows each glyph but the last: minimize, gap, maximize, gap, iconize.
    for (Button* glyph : {m_minimize, m_maximize, m_iconize}) {
        glyph->addClickListener(this);
        topBar->add(glyph);
        if (glyph != m_iconize)
            topBar->add(across(2));
    }

    // No view yet, and nothing that pretends to be one.
    Box* middle = makeBox(100, 100, layout::kCentre, layout::kMiddle, 0, 0, 0, 0, layout::kVertical);
    middle->add(makeLabel("The main view is being built.", false, 0));

    // The root takes the menu bar row and the middle box, and fills the window.
    Box* root = makeBox(100, 100, 0, 0, -1, -1, 4, 4, layout::kVertical);
    root->add(topBar);
    root->add(middle);
    m_window->add(root);
}

void PlaceholderView::updateMaximizeGlyph()
{
    const bool maximized = m_window->isMaximized();
    // m_showsRestoreGlyph holds the glyph now shown, so the text is set only when the state really
    // changes.
    if (maximized != m_showsRestoreGlyph) {
        m_showsRestoreGlyph = maximized;
        m_maximize->setText(maximized ? kRestoreGlyph : kMaximizeGlyph);
    }
}

int PlaceholderView::onEvent(base::IObject* source, int code)
{
    if (source == static_cast<base::IObject*>(m_iconize)) {
        m_window->iconizeToTray();
    } else if (source == static_cast<base::IObject*>(m_maximize)) {
        if (m_window->isMaximized())
            m_window->showNormal();
        else
            m_window->maximize();
    } else if (source == static_cast<base::IObject*>(m_minimize)) {
        m_window->minimize();
    } else if (source == static_cast<base::IObject*>(m_window) && code == 4) {
        updateMaximizeGlyph();
    } else if (source == static_cast<base::IObject*>(m_trayMenu)) {
        // Tray choices and menu bar choices both go to the same ShellCommands, which carries out
        // the command the menu reports.
        m_commands->carryOut(m_trayMenu->getCommand());
    } else if (source == static_cast<base::IObject*>(m_menuBar)) {
        m_commands->carryOut(m_menuBar->getCommand());
    }
    return 0;
}

}  // namespace s::app::shell
