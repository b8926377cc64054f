/*
 * Builds the toolkit's main gallery page into a window and logs what its widgets report. buildInto
 * stacks rows of labels, buttons, check boxes, a flow box, a pile, script samples, the DrawerPanel
 * and a skin switcher, with a menu bar, context menu, status bar and an owned popup window.
 * Widgets are registered with name() so that onEvent can log "label:code". Menu commands are
 * logged as "bar:" and "context:" entries, and skin changes come back from the skinner to restyle
 * the pile. The event log is shared between threads and read through events() under m_lock.
 */
#include "Gallery.h"

#include "DiskSeries.h"
#include "gui/component/PrivateMessages.h"
#include "gui/menu/MenuItem.h"
#include "gui/widgets/Spacer.h"
#include "platform/Display.h"

namespace s::gui::gallery {

using namespace win;

// A source may be registered more than once; onEvent then logs one entry for each registration.
void Gallery::name(base::IObject* source, std::string label)
{
    m_names.emplace_back(source, std::move(label));
}

void Gallery::buildInto(Window& window)
{
    Box* root = makeBox(100, 100, 0, 0, -1, 8, 8, 8, layout::kVertical);

    Box* titleRow = makeBox(100, -1, 0, 1, -1, -1, -1, -1, layout::kHorizontal);
    titleRow->setFixedHeight(26, false);
    // Creates menuBar, which the next line adds, so this call must come first.
    makeMenus(window);
    titleRow->add(menuBar);
    title = makeLabel("Ostrel toolkit gallery", false, -104);
    titleRow->add(title);
    titleRow->add(makeSpacerPercent(100));
    // These two glyph buttons get no listener; they are only shown.
    for (const char* glyph : {"#_", "#\u25A1"}) {
        titleRow->add(makeButton(glyph, 18, 18));
        titleRow->add(makeSpacer(0, 2));
    }
    close = makeButton("#X", 18, 18);
    close->addClickListener(this);
    titleRow->add(close);
    root->add(titleRow);

    Box* labels = makeBox(100, -1, 0, 2, 10, -1, -1, -1, layout::kHorizontal);
    plain = makeLabel("Plain text", false, 105);
    labels->add(plain);
    for (int effect = 1; effect <= 7; ++effect) {
        Label* label = makeLabel("Effect " + std::to_string(effect), false, 2);
        label->setEffect(effect);
        labels->add(label);
    }
    root->add(labels);

    Box* linkRow = makeBox(100, -1, 0, 1, 12, -1, -1, -1, layout::kHorizontal);
    link = makeLabel("A link that goes nowhere", false, 0);
    link->setLink(true);
    link->addClickListener(this);
    name(link, "link");
    linkRow->add(link);
    Label* ellipsis = makeLabel("An ellipsis cuts what does not fit into its place", true, 0);
    linkRow->add(ellipsis);
    root->add(linkRow);

    Box* buttons = makeBox(100, -1, 0, 1, 8, -1, -1, -1, layout::kHorizontal);
    push = makeButton("Push", 80, 24);
    toggle = makeButton("Toggle", 80, 24);
    toggle->setToggle(true, true, false, false);
    pushed = makeButton("Pushed", 80, 24);
    pushed->setToggle(true, false, false, false);
    // Starts in the pushed state.
    pushed->setPushed(true);
    repeat = makeButton("#Up", 24, 24);
    repeat->setAutoRepeat(true);
    // Click and after-click events both reach onEvent, so one click on a named button can log two
    // entries with different codes.
    for (Button* b : {push, toggle, pushed, repeat}) {
        b->addClickListener(this);
        b->addAfterClickListener(this);
        buttons->add(b);
    }
    // Press events are wired only for the auto-repeat button.
    repeat->addPressListener(this);
    name(push, "push");
    name(toggle, "toggle");
    name(pushed, "pushed");
    name(repeat, "repeat");
    for (const char* glyph : {"#Play", "#Pause", "#Stop", "#Check", "#Plus", "#Minus", "#TurnLeft", "#FitWindow"})
        buttons->add(makeButton(glyph, 24, 24));
    root->add(buttons);

    Box* checks = makeBox(100, -1, 0, 1, 16, -1, -1, -1, layout::kHorizontal);
    check = makeCheckBox("Check & see", false);
    bound = makeCheckBox("Enabled while checked", false);
    bound->setEnabled(false);
    // bound starts disabled and follows check's checked state from then on.
    check->enableWhileChecked(bound);
    check->addCheckedListener(this);
    check->addUncheckedListener(this);
    name(check, "check");
    checks->add(check);
    checks->add(bound);
    checks->add(makeCheckBox("Checked from the start", true));
    root->add(checks);

    flow = makeBox(100, -1, 0, 0, 6, 4, -1, -1, layout::kFlow);
    for (int i = 1; i <= 14; ++i)
        flow->add(makeLabel("Flow item " + std::to_string(i), false, 0));
    root->add(flow);

    Box* lower = makeBox(100, -1, 0, 0, 16, -1, -1, -1, layout::kHorizontal);
    pile = makeBox(-1, -1, 2, 2, -1, -1, 6, 4, layout::kPile);
    pile->setFixedWidth(210, false);
    pile->setFixedHeight(56, false);
    // No skin means no background drawer yet; onEvent sets it when the skinner reports a skin.
    if (drawer::ISkin* skin = m_skinner.getCurrentSkin())
        pile->setBackgroundDrawer(skin->getWindowDrawer(), false);
    pile->add(makeLabel("Under, right and bottom", false, 0));
    pile->add(makeLabel("Pile", false, 100));
    lower->add(pile);
    Box* scripts = makeBox(-1, -1, 0, 0, -1, 2, -1, -1, layout::kVertical);
    for (const char* text : {"文件更改监视 (中文)", "تغيير الملف (العربية)", "تغییر پرونده (فارسی)",
                             "Изменение файла (русский)"})
        scripts->add(makeLabel(text, false, 0));
    lower->add(scripts);
    root->add(lower);

    Box* drawerRow = makeBox(100, -1, 0, 0, 10, -1, -1, -1, layout::kHorizontal);
    drawers = m_panel.make();
    drawerRow->add(drawers);
    menu = makeButton("Menu", 80, 24);
    menu->addClickListener(this);
    name(menu, "menu");
    drawerRow->add(menu);
    root->add(drawerRow);

    Box* skinRow = makeBox(100, -1, 0, 1, 10, -1, -1, -1, layout::kHorizontal);
    nextSkin = makeButton("Next skin", 100, 24);
    nextSkin->addClickListener(this);
    name(nextSkin, "nextSkin");
    // The label stays empty when no skin is selected.
    skinName = makeLabel(m_skinner.getCurrentSkin() != nullptr ? m_skinner.getCurrentSkin()->getName() : "", false, 0);
    skinRow->add(nextSkin);
    skinRow->add(skinName);
    root->add(skinRow);

    statusBar = makeStatus();
    grip = statusBar->getGrip();

    // The popup needs the owner window's id, so it is made after the window exists.
    makePopup(window);
    // Paired with removeListener in the destructor.
    m_skinner.addListener(this);
    // Kept for the close button, which posts its message by window id.
    m_window = window.getWindowId();
    window.add(root);
    window.setStatusBar(statusBar);
}

void Gallery::makeMenus(Window& window)
{
    using menuitem::makeMenuItem;
    menuBar = makeMenuBar();
    viewMenu = makePopupMenu("View", nullptr);
    refreshMenu = makePopupMenu("Refresh Frequency", nullptr);
    refreshMenu->addItem(makeMenuItem("Real Time", 501));
    refreshMenu->addItem(makeMenuItem("0.5 Second", 505));
    refreshMenu->addItem(makeMenuItem("1 Second", 500));
    // Index 2 is "1 Second" (command 500).
    refreshMenu->checkRadioAt(2);
    viewMenu->addSubmenu(refreshMenu);
    viewMenu->addItem(menuitem::makeSeparator());
    viewMenu->addItem(makeMenuItem("Keep on Top", 100));
    viewMenu->setChecked(100, true);
    viewMenu->addItem(makeMenuItem("Iconize on Mouse-Wheel Click", 110));
    viewMenu->addItem(menuitem::makeSeparator());
    viewMenu->addItem(makeMenuItem("Exit", 999));
    PopupMenu* about = makePopupMenu("About", nullptr);
    about->addItem(makeMenuItem("Version Information", 10000));
    about->addItem(menuitem::makeSeparator());
    about->addItem(makeMenuItem("Software Page (online)", 10100));
    menuBar->addSubmenu(viewMenu);
    menuBar->addSubmenu(about);
    menuBar->addListener(this);

    contextMenu = makePopupMenu("Gallery Popup Menu", nullptr);
    contextMenu->addItem(makeMenuItem("Locate the File", 800));
    contextMenu->addItem(menuitem::makeSeparator());
    contextMenu->addItem(makeMenuItem("Exit", 990));
    contextMenu->addListener(this);
    window.setMenuBar(menuBar);
    window.setContextMenu(contextMenu, true);
}

StatusBar* Gallery::makeStatus()
{
    StatusBar* bar = makeStatusBar();
    bar->setFixedHeight(16, false);
    bar->add(makeLabel("Ready", false, 100001));
    bar->add(makeSpacer(0, 7));
    graph = makeCounter(-1, 90);
    graph->setFixedWidth(120, false);
    graph->setShowSecondSeries(true);
    testing::setUpAsDiskSeries(*graph->getFirstSeries());
    testing::setUpAsDiskSeries(*graph->getSecondSeries());
    // A few minutes of a disk's life: quiet, a burst of writing, reading with some writing.
    for (int i = 0; i < 150; ++i) {
        // Writing happens in 12 of every 40 samples and reading in 8 of every 25. At i = 3,
        // written is 600 + 150 = 750 and read is 1500 + 300 = 1800, so the first series gets 2550
        // and the second gets 750. At i = 20 both bursts are off: read is (20 mod 3)·120 = 240 and
        // written is 0.
        const std::int64_t written = i % 40 < 12 ? 600 + 50 * (i % 7) : 0;
        const std::int64_t read = i % 25 < 8 ? 1500 + 100 * (i % 5) : (i % 3) * 120;
        // The first series carries read plus written and the second only written, so the second
        // always stays at or under the first.
        graph->getFirstSeries()->addValue(read + written);
        graph->getSecondSeries()->addValue(written);
    }
    bar->add(graph);
    bar->add(makeSpacer(0, 12));
    bar->add(makeLabel("Read: 1.2 KB/s", false, 100001));
    return bar;
}

void Gallery::makePopup(Window& owner)
{
    popup = thread::take<Window>();
    popup->setFrameKind(platform::WindowKind::Popup);
    popup->setOwner(owner.getWindowId());
    popup->setBounds(0, 0, 150, 62);
    popup->setClientEdge(false);
    popup->setSkinner(&m_skinner);
    // The native popup is created on the owner's thread, and only if that thread has a current
    // display.
    owner.runOnThread([this] {
        if (platform::Display* display = platform::currentDisplay())
            popup->createIn(*display);
    });
    Box* items = makeBox(100, 100, 0, 0, -1, 2, 4, 4, layout::kVertical);
    popupFirst = makeButton("First item", 142, 24);
    popupSecond = makeButton("Second item", 142, 24);
    for (Button* item : {popupFirst, popupSecond}) {
        item->setDrawerFlag(false);
        item->addClickListener(this);
        items->add(item);
    }
    name(popupFirst, "popupFirst");
    name(popupSecond, "popupSecond");
    popup->add(items);
}

std::vector<std::string> Gallery::events() const
{
    // Returns a copy, so callers never hold the lock while reading.
    std::lock_guard guard(m_lock);
    return m_events;
}

Gallery::~Gallery()
{
    m_skinner.removeListener(this);
    // The popup is the only window owned here; the main window belongs to the caller.
    if (popup != nullptr)
        popup->recycle();
}

int Gallery::onEvent(base::IObject* source, int code)
{
    // The pile's frame is the current skin's window drawer.
    if (source == &m_skinner) {
        // Every skinner notification re-applies the current skin's window drawer to the pile, and
        // nothing else reacts to it.
        if (drawer::ISkin* skin = m_skinner.getCurrentSkin())
            pile->setBackgroundDrawer(skin->getWindowDrawer(), false);
        return 0;
    }
    // Closed after the click has been handled, as the desktop's close would.
    if (source == close && code == Button::kClicked)
        platform::postMessage(m_window, msg::kDefaultClose);
    if (source == menu && code == Button::kClicked)
        popup->openPopup({menu->getScreenX(), menu->getScreenY() + menu->getHeight()}, PopupPlacement::Below);
    if ((source == popupFirst || source == popupSecond) && code == Button::kClicked)
        popup->closePopup();
    // The null check keeps a null source from matching a menu bar that was never made. Menu bar
    // events return here, so they are never looked up in m_names.
    if (source != nullptr && source == menuBar) {
        const std::int32_t command = menuBar->getCommand();
        if (command == 501 || command == 505 || command == 500)
            refreshMenu->checkRadioById(command);
        if (command == 100)
            menuBar->setChecked(100, !menuBar->isChecked(100));
        std::lock_guard guard(m_lock);
        m_events.push_back("bar:" + std::to_string(command));
        return 0;
    }
    if (source != nullptr && source == contextMenu) {
        std::lock_guard guard(m_lock);
        m_events.push_back("context:" + std::to_string(contextMenu->getCommand()));
        return 0;
    }
    if (source == nextSkin && code == Button::kClicked) {
        // Steps to the next skin and wraps around: with 3 skins, index 2 goes to 0.
        m_skinner.selectSkinByIndex((static_cast<std::size_t>(m_skinner.getCurrentIndex()) + 1) % m_skinner.getSkinCount());
        skinName->setText(m_skinner.getCurrentSkin()->getName());
    }
    // Runs after the specific handlers, so named buttons such as menu and nextSkin are also logged
    // as "label:code".
    for (const auto& [object, label] : m_names) {
        if (object == source) {
            std::lock_guard guard(m_lock);
            m_events.push_back(label + ":" + std::to_string(code));
        }
    }
    return 0;
}

}  // namespace s::gui::gallery
