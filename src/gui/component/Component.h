#pragma once

#include "gui/component/IComponent.h"
#include "gui/input/Clickable.h"

#include <atomic>
#include <cstdint>

namespace s::lang {
class Localizer;
}

namespace s::gui::drawer {
class ISkin;
}

namespace s::gui::win {

class Window;

// The shared state and rules of every component: geometry and sizing, visibility, enabling,
// background, parent and window, and the services the window gives a windowless component
// (pointer capture, timers, repainting). It hosts the component's Clickable: by default the
// whole component is one clickable part.
class Component : public IComponent, protected IClickHost {
public:
    // Sizes are kept within [0, kMaxExtent]; sums are taken in 64 bits and cut to it.
    static constexpr int kMaxExtent = 1 << 24;
    // Where a hidden component is moved so that it takes no place on screen.
    static constexpr int kHiddenX = -10000;

    Component() = default;
    ~Component() override;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    int onEvent(base::IObject* source, int code) override;

    int getX() const override { return m_x; }
    void setX(int x) override { setPosition(x, m_y); }
    int getY() const override { return m_y; }
    void setY(int y) override { setPosition(m_x, y); }
    int getOriginX() const override { return m_originX; }
    int getOriginY() const override { return m_originY; }
    int getScreenX() const override;
    int getScreenY() const override;
    bool containsScreenPoint(int x, int y) const override;
    int getWidth() const override { return m_width; }
    void setWidth(int width) override { setSize(width, m_height); }
    int getHeight() const override { return m_height; }
    void setHeight(int height) override { setSize(m_width, height); }
    int getInnerWidth() const override { return m_width; }
    void setInnerWidth(int width) override { setWidth(width); }
    int getInnerHeight() const override { return m_height; }
    void setInnerHeight(int height) override { setHeight(height); }
    void setPosition(int x, int y) override;
    void setSize(int width, int height) override;
    void setBounds(int x, int y, int width, int height) override;
    void setOrigin(int originX, int originY) override;
    void moveOrigin(int dx, int dy) override;

    int getMinWidth() const override;
    int getMinHeight() const override;
    int getInnerMinWidth() const override { return getMinWidth(); }
    int getInnerMinHeight() const override { return getMinHeight(); }
    int getPreferredWidth() const override;
    int getPreferredHeight() const override;
    int getInnerPreferredWidth() const override { return getPreferredWidth(); }
    int getInnerPreferredHeight() const override { return getPreferredHeight(); }
    void setContentSizes(int minWidth, int minHeight, int prefWidth, int prefHeight) override;
    int getContentMinWidth() const override { return m_contentMinWidth; }
    int getContentMinHeight() const override { return m_contentMinHeight; }
    int getContentPrefWidth() const override { return m_contentPrefWidth; }
    int getContentPrefHeight() const override { return m_contentPrefHeight; }
    int getPercentWidth() const override { return m_percentWidth; }
    int getPercentHeight() const override { return m_percentHeight; }
    int getFixedWidth() const override { return m_fixedWidth; }
    int getFixedHeight() const override { return m_fixedHeight; }

    bool isVisible() const override { return m_visible && m_window != nullptr; }
    bool isShown() const override { return m_visible; }
    void setVisible(bool show, bool recurse) override;
    bool isEnabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override;
    void setEditable(bool) override {}
    // Size rules set by the program: a percentage of the parent's inner size, or fixed pixels
    // (96-DPI; the display's scale multiplies them); each clears the other of its dimension and
    // lays the parent out again.
    void setPercentWidth(int percent);
    void setPercentHeight(int percent);
    void setFixedWidth(int pixels);
    void setFixedHeight(int pixels);

    void centreInParent() override;
    void centreHorizontally() override;
    void centreVertically() override;

    Colour getBackgroundColor() const override { return m_background; }
    bool isTransparent() const override { return m_transparent; }
    void setTransparent(bool redraw) override;
    void setBackgroundWhite(bool redraw) override { setBackgroundColor(255, 255, 255, redraw); }
    void setBackgroundSystem(bool redraw) override;
    void setBackgroundBlack(bool redraw) override { setBackgroundColor(0, 0, 0, redraw); }
    void setBackgroundLight(bool redraw) override;
    void setBackgroundColor(int r, int g, int b, bool redraw) override;

    Window* getWindow() const override { return m_window; }
    IComponent* getParent() const override { return m_parent; }
    void setParent(IComponent* container) override;
    void add(IComponent*) override {}
    void remove(IComponent*, bool) override {}
    void removeAll(bool) override {}
    bool isContainer() const override { return false; }
    void redrawRect(int x, int y, int width, int height) override;
    void redraw() override { redrawRect(0, 0, m_width, m_height); }
    // Whether a point in component coordinates lies inside the component.
    bool contains(platform::Point local) const
    {
        return local.x >= 0 && local.y >= 0 && local.x < m_width && local.y < m_height;
    }
    void resizeWithin(int width, int height) override;
    void relayout() override { doLayout(); }
    int getChildCount() const override { return 0; }
    IComponent* getChild(int) const override { return nullptr; }
    const std::vector<IComponent*>& getChildren() const override;
    cairo_surface_t* getPaintBuffer(int* outX, int* outY) const override;
    bool isLayoutSuspended() const override { return m_layoutSuspended; }
    void suspendLayout() override;
    void resumeLayout() override;
    void doLayout() override {}
    ILayoutManager* getLayoutManager() const override { return nullptr; }

    void attachedToWindow() override {}
    void detachingFromWindow() override {}
    int hitTest(platform::Point local) const override;
    platform::Cursor cursorAt(platform::Point) const override { return platform::Cursor::Arrow; }
    platform::LResult handleMessage(unsigned code, platform::WParam wParam, platform::LParam lParam) override;
    bool takeWheel(platform::Point, int) override { return false; }
    bool isFocusable() const override { return false; }
    bool showsOwnFocus() const override { return false; }
    bool takeKey(unsigned, platform::WParam, platform::LParam) override { return false; }
    void paint(cairo_t* cr) override;
    void languageChanged() override {}
    // Takes the drawers of the new skin (takeDrawers) and, when any changed, drawersChanged.
    void skinChanged() override;

    // Carries a message to this component on its window's thread, like a send to a native
    // window: at once on that thread or while detached, else through the window's queue (the
    // caller waits). 0 when the component has left its window meanwhile.
    platform::LResult sendMessage(unsigned code, platform::WParam wParam = 0, platform::LParam lParam = 0);
    // Whether the calling thread is the one the component is used on: its window's, or any while
    // it has no window.
    bool onWindowThread() const;

    // The display scale of the component's window (1 while detached), and a length of the
    // 96-DPI layout (a fixed size, a margin, a spacing, a padding) at that scale.
    double scale() const;
    int scaled(int pixels) const;

    // The component's rectangle in its window's coordinates.
    platform::Rect windowRect() const;
    // The rectangle in its parent's client coordinates (position plus origin).
    platform::Rect rectInParent() const
    {
        return platform::Rect::fromSize(m_x + m_originX, m_y + m_originY, m_width, m_height);
    }

    void attachView(Window* window) override;
    void detachView() override;

protected:
    // Size rules. A percentage clears the fixed size of that dimension and the other way round;
    // negative values mean none.
    void storePercentWidth(int percent);
    void storePercentHeight(int percent);
    void storeFixedWidth(int pixels);
    void storeFixedHeight(int pixels);

    // The fixed sizes at the display's scale, -1 for none.
    int fixedWidthPixels() const { return m_fixedWidth >= 0 ? scaled(m_fixedWidth) : -1; }
    int fixedHeightPixels() const { return m_fixedHeight >= 0 ? scaled(m_fixedHeight) : -1; }
    // The inner size of the parent (0 without one).
    int parentInnerWidth() const;
    int parentInnerHeight() const;
    // Lays the parent out again, times over.
    void relayoutParent(int times = 1);
    // Whether this component currently holds the pointer.
    bool hasMouseCapture() const;
    void captureMouse();
    void releaseMouse();
    // The component's own timers; WM_TIMER arrives through handleMessage with the id.
    bool setTimer(std::uintptr_t id, int periodMs);
    void killTimer(std::uintptr_t id);
    // What a Clickable of the component asks: the part numbered 0 is the whole component, repainted whole.
    int clickPartAt(platform::Point local) const override { return contains(local) ? 0 : ClickTracker::kNone; }
    void clickPartChanged(int) override { redraw(); }
    bool holdsPointer() const override { return hasMouseCapture(); }
    void holdPointer(bool hold) override;
    bool startClickTimer(std::uintptr_t id, int periodMs) override { return setTimer(id, periodMs); }
    void stopClickTimer(std::uintptr_t id) override { killTimer(id); }
    // A widget's drawers follow its window's skin: takeDrawers takes the drawers of its kinds from
    // skin (null: the default drawers) into its DrawerSlots and answers whether any changed, and
    // drawersChanged then lets the widget inherit their font settings, measure and repaint. Both
    // run on attaching, on every skin change and on leaving the window.
    virtual bool takeDrawers(const drawer::ISkin*) { return false; }
    virtual void drawersChanged() {}
    // The current skin of the window's skinner, and the window's localizer; null without.
    drawer::ISkin* windowSkin() const;
    lang::Localizer* windowLocalizer() const;
    // Fills the rectangle with the background colour unless transparent.
    void paintBackground(cairo_t* cr) const;
    // Applies stored geometry: repaints where the component was and is.
    virtual void geometryApplied(const platform::Rect& before);
    // The values of a fresh component; detaches it from its parent first.
    void resetComponent();
    // Whether the component is being made part of a window right now.
    bool isAttaching() const { return m_attaching; }
    void setAttaching(bool on) { m_attaching = on; }

    IComponent* m_parent = nullptr;
    Window* m_window = nullptr;

private:
    // Stores geometry cut to what components keep (moveOrigin's sums may leave the int range).
    void applyGeometry(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height, std::int64_t originX,
                       std::int64_t originY);

    int m_x = 0;
    int m_y = 0;
    int m_originX = 0;
    int m_originY = 0;
    int m_width = 0;
    int m_height = 0;
    int m_contentMinWidth = 0;
    int m_contentMinHeight = 0;
    int m_contentPrefWidth = 0;
    int m_contentPrefHeight = 0;
    int m_percentWidth = -1;
    int m_percentHeight = -1;
    int m_fixedWidth = -1;
    int m_fixedHeight = -1;
    Colour m_background = system_colour::kButtonFace;
    bool m_transparent = true;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_layoutSuspended = false;
    bool m_geometryPending = false;
    bool m_attaching = false;
    // Where the component was last shown, in its parent's client coordinates.
    platform::Rect m_shownRect;
    // Its window's id while attached, for sends from other threads.
    std::atomic<platform::WindowId> m_windowId{0};
};

// Integer helpers of the size rules: a size within [0, kMaxExtent], a coordinate within
// [-kMaxExtent, kMaxExtent].
int clampExtent(std::int64_t value);
int clampCoordinate(std::int64_t value);
int alignOffset(int align, int leftover);

}  // namespace s::gui::win
