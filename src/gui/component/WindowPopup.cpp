// A window as a popup: opening at its anchor inside the work area, holding the pointer and the
// keyboard, and the ways it closes.
#include "gui/component/Window.h"

namespace s::gui::win {

using platform::LParam;
using platform::Point;
using platform::Rect;

bool Window::openPopup(Point anchor, PopupPlacement placement, bool takePointer)
{
    bool opened = false;
    runOnThread([&] {
        if (m_native == nullptr || m_kind != platform::WindowKind::Popup)
            return;
        closePopup();
        const Rect work = m_native->display().workArea(Rect::fromSize(anchor.x, anchor.y, 1, 1));
        m_native->setBounds(placePopup(anchor, getWidth(), getHeight(), work, placement));
        m_popupOpen = true;
        m_router.setWindowHoldsPointer(takePointer);
        m_native->show(platform::SW_SHOWNA);
        if (takePointer)
            m_native->setCapture();
        opened = m_popupOpen;
    });
    return opened;
}

bool Window::runPopup(Point anchor, PopupPlacement placement)
{
    if (!openPopup(anchor, placement))
        return false;
    platform::Display* display = platform::currentDisplay();
    if (display == nullptr || !isOnOwnThread())
        return true;
    if (!display->runUntil([this] { return !m_popupOpen || m_native == nullptr; }))
        closePopup();
    return true;
}

void Window::closePopup()
{
    runOnThread([&] {
        if (!m_popupOpen)
            return;
        m_popupOpen = false;
        m_router.setWindowHoldsPointer(false);
        if (m_native != nullptr) {
            if (m_native->hasCapture())
                m_native->display().releaseCapture();
            m_native->show(platform::SW_HIDE);
        }
        m_popupListeners.fire(this, kPopupClosed);
    });
}

bool Window::pressOutsidePopup(LParam lParam)
{
    // A component holding the pointer (a menu tracking its submenus and its bar) decides itself.
    if (!m_popupOpen || m_router.capturedBy() != nullptr ||
        Rect::fromSize(0, 0, getWidth(), getHeight()).contains(platform::pointFromLParam(lParam)))
        return false;
    closePopup();
    return true;
}

}  // namespace s::gui::win
