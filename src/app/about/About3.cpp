/*
 * Keeps a single About window for the run in a function-local record. The first showAbout makes a
 * skinner, an AppWindow object set up as "AboutWindow" and a pooled About3 controller, and every
 * call then shows that controller. end closes the window, returns all three objects to their pools
 * and clears the record. Each show builds a fresh AppFrame and content tree and puts the owner
 * into modal state. onEvent ends that state on the content window's code 1, closes on the owner's
 * code 1, and opens pages from the two link labels.
 */
#include "app/about/About3.h"

#include "app/IAppBase.h"
#include "app/win/AppFrame.h"
#include "app/win/AppWindow.h"
#include "foundation/AsciiCase.h"
#include "gui/component/Box.h"
#include "gui/component/DesktopOpening.h"
#include "gui/component/Window.h"
#include "gui/drawer/Skinner.h"
#include "gui/skin/ThinWindow.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "lang/Localizer.h"
#include "lang/Placeholders.h"
#include "lang/TextIds.h"
#include "platform/DesktopServices.h"

namespace s::gui::dialogs {

namespace {

constexpr char kSkinName[] = "Classic LG";

// The About window of the run: its object with its own skinner, and its controller.
struct AboutOfTheRun {
    drawer::Skinner* skinner = nullptr;
    app::win::AppWindow* applicationWindow = nullptr;
    About3* controller = nullptr;
};

// The static local is made on the first call and lives until the program ends; end only empties
// it.
AboutOfTheRun& theRun()
{
    static AboutOfTheRun run;
    return run;
}

}  // namespace

About3::About3() = default;

About3::~About3()
{
    reset();
}

About3* About3::showAbout(app::IAppBase& application, win::Window& owner)
{
    AboutOfTheRun& run = theRun();
    // Only the first call uses application; later calls reuse the controller made then and pass
    // just owner on to show.
    if (run.controller == nullptr) {
        run.skinner = drawer::skin::makeSkinner();
        run.applicationWindow = thread::take<app::win::AppWindow>();
        app::win::AppWindow::Defaults defaults;
        defaults.width = 340;
        defaults.height = 285;
        defaults.middleClick = app::MiddleClickAction::Close;
        defaults.skinName = kSkinName;
        run.applicationWindow->setup(&application, "AboutWindow", defaults, run.skinner);
        run.controller = thread::take<About3>();
        // setup has to come before show, because show reads m_application and m_applicationWindow.
        run.controller->setup(&application, run.applicationWindow);
    }
    run.controller->show(owner);
    return run.controller;
}

About3* About3::current()
{
    return theRun().controller;
}

void About3::end()
{
    AboutOfTheRun& run = theRun();
    if (run.controller != nullptr) {
        // The window is closed before the controller goes back to the pool, whose reset drops the
        // frame.
        run.controller->closeWindow();
        run.controller->recycle();
    }
    if (run.applicationWindow != nullptr)
        run.applicationWindow->recycle();
    if (run.skinner != nullptr)
        run.skinner->recycle();
    // Clearing the record makes current() return null and lets the next showAbout make everything
    // anew.
    run = AboutOfTheRun{};
}

void About3::setup(app::IAppBase* application, app::IAppWindow* applicationWindow)
{
    m_application = application;
    m_applicationWindow = applicationWindow;
    m_localizer = applicationWindow->getLocalizer();
    // The donation page text is found by offset from the product's text base, for example base +
    // kDonationPageOffset.
    m_donationTextId = applicationWindow->getTextBase() + lang::text::kDonationPageOffset;
}

bool About3::isShowing() const
{
    // m_content is checked first so m_frame is not used when no window was made; the two are set
    // and cleared together.
    return m_content != nullptr && !m_frame->isClosed() && m_content->isVisible();
}

void About3::show(win::Window& owner)
{
    // Asked again while it is shown: the shown one comes forward (it keeps the owner modal).
    if (isShowing()) {
        m_frame->activate();
        return;
    }
    // Registering only when the owner changes keeps repeated showings over the same owner from
    // adding the listener again.
    if (m_owner != &owner) {
        // The owner closing (Exit from the tray) closes this window first.
        owner.addCloseListener(this);
        m_owner = &owner;
    }
    // Assigning a new frame destroys the one from the previous showing.
    m_frame = std::make_unique<app::win::AppFrame>();
    m_content = &m_frame->window();
    m_content->setResizable(false);
    m_content->setClientEdge(false);
    m_content->setOwner(owner.getWindowId());
    // If creation fails, both members are cleared so isShowing stays false; the owner stays
    // registered.
    if (!m_content->create(owner.services())) {
        m_frame.reset();
        m_content = nullptr;
        return;
    }
    m_frame->attach(m_applicationWindow, false);
    m_content->setTitleTextId(lang::text::kAboutTitle);
    // The software type is compared without regard to ASCII case, so "FREEWARE" also gets the
    // donation box.
    const bool freeware = base::equalsIgnoringAsciiCase(m_application->getSoftwareType(), "Freeware");
    m_parts = buildAboutContent(m_applicationWindow->getTextBase(), freeware, m_application->getIcon16(), this);
    m_parts.closeButton->addClickListener(this);
    m_parts.headerButton->addClickListener(this);
    m_content->add(m_parts.root);
    m_content->addCloseListener(this);
    m_content->doLayout();
    m_content->moveOntoScreen();
    m_frame->show(true, true);
    m_content->doLayout();
    // m_modal records that the owner entered modal state, so onEvent ends that state only once.
    owner.beginModalState();
    m_modal = true;
}

void About3::closeWindow()
{
    if (isShowing())
        m_content->close();
}

int About3::onEvent(base::IObject* source, int code)
{
    if (m_content != nullptr && source == static_cast<base::IObject*>(m_content)) {
        // m_modal is cleared before endModalState, so a second code 1 from the content window does
        // not end the owner's modal state again.
        if (code == 1 && m_modal && m_owner != nullptr) {
            m_modal = false;
            m_owner->endModalState();
        }
    } else if (m_owner != nullptr && source == static_cast<base::IObject*>(m_owner)) {
        if (code == 1)
            closeWindow();
    } else if (source == static_cast<base::IObject*>(m_parts.closeButton) ||
               source == static_cast<base::IObject*>(m_parts.headerButton)) {
        m_content->close();
    } else if (source == static_cast<base::IObject*>(m_parts.link)) {
        // The web-page link opens the address its own label shows.
        openPage(m_parts.link->getText());
    } else if (m_parts.donation != nullptr && source == static_cast<base::IObject*>(m_parts.donation)) {
        // Without a localizer the donation link opens an empty address.
        openPage(m_localizer != nullptr ? m_localizer->getText(m_donationTextId) : std::string());
    }
    return 0;
}

void About3::openPage(const std::string& address) const
{
    // A set opener replaces all of the fallbacks below, and its bool result is ignored.
    if (m_openPage) {
        m_openPage(address);
        return;
    }
    // Told over the About window (in its skin) when no browser could open the page.
    win::Window* teller = m_content != nullptr ? m_content : m_owner;
    // With no window or no localizer to report through, the desktop opens the page directly, and
    // nothing happens if there is no desktop.
    if (teller == nullptr || m_localizer == nullptr) {
        if (platform::DesktopServices* desktop =
                m_application != nullptr ? m_application->getWindowServices().desktop : nullptr)
            desktop->openWebPage(address, {});
        return;
    }
    win::openForWindow(*teller, address, true, lang::fillIn(m_localizer->getText(lang::text::kOpenWebPageFailed), {address}));
}

// Returns every member to its default so a pooled controller starts clean; the destructor calls it
// too.
void About3::reset()
{
    m_frame.reset();
    m_content = nullptr;
    m_parts = AboutContent{};
    m_application = nullptr;
    m_owner = nullptr;
    m_applicationWindow = nullptr;
    m_localizer = nullptr;
    m_donationTextId = 0;
    m_modal = false;
    m_openPage = nullptr;
}

}  // namespace s::gui::dialogs
