/*
 * Exercises WindowListeners through Families, a test object that is both the source named in every
 * notification and the registry, with the protected notify methods made public. Recorder appends
 * the listener's name, the source and the code to a shared log. Each test registers listeners,
 * fires notify calls, and then compares what the listeners logged, read back or changed. The
 * family table ties each registration method to its WindowEvent and to the literal code listeners
 * receive, so a renumbered enumeration fails the comparison. Hot-key atoms are checked on their
 * own at the end.
 */
#include "gui/component/HotKeyAtoms.h"
#include "foundation/IObject.h"
#include "gui/component/WindowListeners.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using s::gui::events::IEventListener;
using s::gui::win::EventRecord;
using s::gui::win::hotKeyAtom;
using s::gui::win::WindowEvent;
using s::gui::win::WindowListeners;

// The families as a window offers them, with the code each receives.
class Families final : public s::base::IObject, public WindowListeners {
public:
    // The base keeps the source it reports, and passing *this makes listeners receive &window,
    // which the expected logs compare by address.
    Families() : WindowListeners(static_cast<s::base::IObject&>(*this)) {}
    const char* getClassName() const override { return "test_Families"; }
    s::base::IObject* newInstance() const override { return new Families(); }

    using WindowListeners::notify;
    using WindowListeners::notifyCaptureEnd;
    using WindowListeners::notifyEvent;
    using WindowListeners::notifyHotKey;
    using WindowListeners::notifyKey;
    using WindowListeners::notifySizing;
    using WindowListeners::notifyTimer;
    using WindowListeners::notifyWheel;
};

// Defaulted equality lets whole logs be compared in one EXPECT_EQ, with the source compared as a
// pointer.
struct Told {
    std::string who;
    s::base::IObject* source;
    int code;
    bool operator==(const Told&) const = default;
};

// Holds only a reference to the log, so the log must outlive every Recorder writing to it.
class Recorder final : public IEventListener {
public:
    Recorder(std::vector<Told>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    int onEvent(s::base::IObject* source, int code) override
    {
        m_log.push_back({m_name, source, code});
        return 0;
    }

private:
    std::vector<Told>& m_log;
    std::string m_name;
};

using Registration = void (WindowListeners::*)(IEventListener*);

struct Family {
    Registration add;
    WindowEvent event;
    int code;
};

// The codes as written in the window's contract, independent of the enumeration's values.
const Family kFamilies[] = {
    {&WindowListeners::addCloseListener, WindowEvent::Close, 1},
    {&WindowListeners::addRightButtonDownListener, WindowEvent::RightButtonDown, 3},
    {&WindowListeners::addLeftButtonDownListener, WindowEvent::LeftButtonDown, 5},
    {&WindowListeners::addRightButtonUpListener, WindowEvent::RightButtonUp, 24},
    {&WindowListeners::addLeftButtonUpListener, WindowEvent::LeftButtonUp, 25},
    {&WindowListeners::addTrayClickListener, WindowEvent::TrayClick, 22},
    {&WindowListeners::addDoubleClickListener, WindowEvent::DoubleClick, 16},
    {&WindowListeners::addMiddleButtonListener, WindowEvent::MiddleButton, 9},
    {&WindowListeners::addSizeStateListener, WindowEvent::SizeState, 4},
    {&WindowListeners::addActivatedListener, WindowEvent::Activated, 6},
    {&WindowListeners::addDeactivatedListener, WindowEvent::Deactivated, 7},
    {&WindowListeners::addPositionChangingListener, WindowEvent::PositionChanging, 10},
    {&WindowListeners::addMovedListener, WindowEvent::Moved, 11},
    {&WindowListeners::addKeyListener, WindowEvent::Key, 12},
    {&WindowListeners::addTrayMenuListener, WindowEvent::TrayMenu, 18},
    {&WindowListeners::addContextMenuListener, WindowEvent::ContextMenu, 19},
    {&WindowListeners::addRestoredListener, WindowEvent::Restored, 21},
    {&WindowListeners::addEventListener, WindowEvent::Event, 2},
    {&WindowListeners::addSizingListener, WindowEvent::Sizing, 8},
    {&WindowListeners::addMouseMoveListener, WindowEvent::MouseMove, 13},
    {&WindowListeners::addWheelListener, WindowEvent::Wheel, 14},
    {&WindowListeners::addSecondMessageListener, WindowEvent::SecondMessage, 15},
    {&WindowListeners::addCaptureEndListener, WindowEvent::CaptureEnd, 17},
    {&WindowListeners::addLanguageListener, WindowEvent::Language, 20},
    {&WindowListeners::addHotKeyListener, WindowEvent::HotKey, 23},
    {&WindowListeners::addTimerListener, WindowEvent::Timer, 26},
    {&WindowListeners::addClipboardListener, WindowEvent::Clipboard, 27},
};

// Every family: its listeners get its code, in registration order, a listener appended during the
// notification is called in the same notification, and no other family hears of it.
TEST(WindowListenersTest, EveryFamilyTellsItsCodeInRegistrationOrderIncludingLateListeners)
{
    // Fixes the table at 27 rows, so adding or dropping a family also requires changing this
    // count.
    static_assert(std::size(kFamilies) == 27);
    for (const Family& family : kFamilies) {
        Families window;
        std::vector<Told> log;
        Recorder first(log, "first");
        Recorder late(log, "late");
        Recorder other(log, "other");
        // Registers `late` on the same family from inside the notification. The flag limits this
        // to one registration, and `late` appearing in the log proves it was called in that same
        // pass.
        struct Appender final : IEventListener {
            Appender(Families& w, Registration r, IEventListener& l) : window(w), add(r), toAdd(l) {}
            int onEvent(s::base::IObject*, int) override
            {
                if (!added)
                    (window.*add)(&toAdd);
                added = true;
                return 0;
            }
            Families& window;
            Registration add;
            IEventListener& toAdd;
            bool added = false;
        } appender(window, family.add, late);

        // The codes in the table are distinct, so `other` joins every family except the one under
        // test; any notification leaking into another family would add an "other" entry.
        for (const Family& f : kFamilies) {
            if (f.code != family.code)
                (window.*f.add)(&other);
        }
        (window.*family.add)(&first);
        (window.*family.add)(&appender);
        EXPECT_TRUE(window.hasListeners(family.event));
        window.notify(family.event);

        // Appender logs nothing itself, so only `first` and then `late` may appear, both with this
        // object as source.
        const std::vector<Told> expected = {{"first", &window, family.code}, {"late", &window, family.code}};
        EXPECT_EQ(log, expected) << "family of code " << family.code;

        // After clearing, the family reports no listeners, and a second notify must reach nobody.
        window.clearListeners();
        EXPECT_FALSE(window.hasListeners(family.event));
        log.clear();
        window.notify(family.event);
        EXPECT_TRUE(log.empty());
    }
}

TEST(WindowListenersTest, EventRecordsAreReadBackAndListenersSetTheResult)
{
    Families window;
    struct Reader final : IEventListener {
        explicit Reader(Families& w) : window(w) {}
        int onEvent(s::base::IObject*, int) override
        {
            name = std::string(window.getEventName());
            text = std::string(window.getEventValue1().text());
            number = window.getEventValue2().number();
            third = window.getEventValue3().isText();
            // The result counts calls: the first delivery sets 41 + 1 = 42, which notifyEvent
            // returns, and the nested check later sees 43 and 44.
            window.setEventResult(41 + ++calls);
            return 0;
        }
        Families& window;
        std::string name;
        std::string text;
        std::int64_t number = 0;
        bool third = true;
        int calls = 0;
    } reader(window);
    window.addEventListener(&reader);

    const std::string busy = " Disk Busy:  7% ";
    // The record carries the name, text, number and an empty fourth field, which is why the third
    // value does not read as text.
    EXPECT_EQ(window.notifyEvent(EventRecord{"UpdateStatusBarLabel", busy, 12, {}}), 42);
    EXPECT_EQ(reader.name, "UpdateStatusBarLabel");
    EXPECT_EQ(reader.text, busy);
    EXPECT_EQ(reader.number, 12);
    EXPECT_FALSE(reader.third);
    // The record ends with its delivery: its texts belong to the sender.
    EXPECT_TRUE(window.getEventName().empty());

    // An event sent from inside another's delivery leaves the outer record as it was.
    struct Nested final : IEventListener {
        explicit Nested(Families& w) : window(w) {}
        int onEvent(s::base::IObject*, int) override
        {
            // Acting only on "outer" stops the inner delivery from nesting again.
            if (window.getEventName() == "outer") {
                inner = window.notifyEvent(EventRecord{"inner", {}, {}, {}});
                after = std::string(window.getEventName());
            }
            return 0;
        }
        Families& window;
        s::platform::LResult inner = 0;
        std::string after;
    } nested(window);
    window.addEventListener(&nested);
    // Reader's second call sets 43 for the outer delivery, and its third sets 44 inside it; the
    // outer result stays 43 and its name is back to "outer" afterwards.
    EXPECT_EQ(window.notifyEvent(EventRecord{"outer", {}, {}, {}}), 43);
    EXPECT_EQ(nested.inner, 44);
    EXPECT_EQ(nested.after, "outer");
}

TEST(WindowListenersTest, SizingListenersReadTheEdgeAndChangeTheRectangle)
{
    using namespace s::platform;
    Families window;
    struct Sizer final : IEventListener {
        explicit Sizer(Families& w) : window(w) {}
        int onEvent(s::base::IObject*, int) override
        {
            edges = {window.isSizingLeft(),     window.isSizingRight(),      window.isSizingTop(),
                     window.isSizingBottom(),   window.isSizingTopLeft(),    window.isSizingTopRight(),
                     window.isSizingBottomLeft(), window.isSizingBottomRight()};
            // Rect fields are left, top, right, bottom. From {10, 20, 110, 220} the listener sets
            // right to 10 + 500 = 510 and bottom to 221, and notifySizing leaves these in the
            // caller's rect.
            window.setSizingRight(window.getSizingLeft() + 500);
            window.setSizingBottom(window.getSizingBottom() + 1);
            return 0;
        }
        Families& window;
        std::vector<bool> edges;
    } sizer(window);
    window.addSizingListener(&sizer);

    const int edgeCodes[] = {WMSZ_LEFT,    WMSZ_RIGHT,   WMSZ_TOP,        WMSZ_BOTTOM,
                             WMSZ_TOPLEFT, WMSZ_TOPRIGHT, WMSZ_BOTTOMLEFT, WMSZ_BOTTOMRIGHT};
    // Each edge code must raise exactly its own flag out of the eight, and the rect is rebuilt
    // each pass so the same change is checked every time.
    for (int i = 0; i < 8; ++i) {
        Rect rect{10, 20, 110, 220};
        window.notifySizing(edgeCodes[i], &rect);
        std::vector<bool> expected(8, false);
        expected[static_cast<std::size_t>(i)] = true;
        EXPECT_EQ(sizer.edges, expected) << "edge " << edgeCodes[i];
        EXPECT_EQ(rect, (Rect{10, 20, 510, 221}));
    }
}

TEST(WindowListenersTest, KeysWheelTimersHotKeysAndCaptureEndsAreReadBack)
{
    Families window;
    struct Reader final : IEventListener {
        explicit Reader(Families& w) : window(w) {}
        int onEvent(s::base::IObject*, int code) override
        {
            switch (static_cast<WindowEvent>(code)) {
            case WindowEvent::Key: values.push_back(window.getLastKey()); break;
            case WindowEvent::Wheel: values.push_back(window.getWheelLines()); break;
            case WindowEvent::Timer:
                values.push_back(window.getTimerId());
                // Only timer 2 is marked handled, and notifyTimer reports exactly that: false for
                // 1, true for 2.
                if (window.getTimerId() == 2)
                    window.setTimerHandled();
                break;
            // The hot key sent as "show window" matches "Show Window" because atoms ignore ASCII
            // case, giving 1; "Other" gives 0.
            case WindowEvent::HotKey: values.push_back(window.isHotKey("Show Window") ? 1 : 0); break;
            case WindowEvent::CaptureEnd:
                values.push_back(window.getCaptureEndX());
                values.push_back(window.getCaptureEndY());
                break;
            default: break;
            }
            return 0;
        }
        Families& window;
        std::vector<int> values;
    } reader(window);
    window.addKeyListener(&reader);
    window.addWheelListener(&reader);
    window.addTimerListener(&reader);
    window.addHotKeyListener(&reader);
    window.addCaptureEndListener(&reader);

    window.notifyKey(s::platform::VK_RETURN);
    window.notifyWheel(-3);
    EXPECT_FALSE(window.notifyTimer(1));
    EXPECT_TRUE(window.notifyTimer(2));
    window.notifyHotKey(hotKeyAtom("show window"));
    window.notifyHotKey(hotKeyAtom("Other"));
    window.notifyCaptureEnd({-4, 900});
    EXPECT_EQ(reader.values, (std::vector<int>{s::platform::VK_RETURN, -3, 1, 2, 1, 0, -4, 900}));
}

TEST(HotKeyAtomsTest, NamesGetOneNumberEachWithoutAsciiCase)
{
    const int atom = hotKeyAtom("Ostrel Show");
    // Atoms fall in 0xC000 to 0xFFFF.
    EXPECT_GE(atom, 0xC000);
    EXPECT_LE(atom, 0xFFFF);
    EXPECT_EQ(hotKeyAtom("OSTREL SHOW"), atom);
    EXPECT_NE(hotKeyAtom("Ostrel Hide"), atom);
    // An empty name or one of 256 characters yields 0, while 255 characters still gets a number.
    EXPECT_EQ(hotKeyAtom(""), 0);
    EXPECT_EQ(hotKeyAtom(std::string(256, 'x')), 0);
    EXPECT_NE(hotKeyAtom(std::string(255, 'x')), 0);
}

}  // namespace
