// Frameless resizing: the borders of a resizable top-level window, and the drag that follows a
// press on one (the window manager's when it offers one, else the window's own), both within the
// sizing limits and told to the sizing listeners.
#include "gui/base/PaintScale.h"
#include "gui/component/Window.h"

#include <algorithm>

namespace s::gui::win {

using platform::Point;
using platform::Rect;

namespace {

// At 96 DPI: the border's width and the length of a corner along each side.
constexpr int kBorder = 5;
constexpr int kCorner = 30;

bool movesLeft(int hit)
{
    return hit == platform::HTLEFT || hit == platform::HTTOPLEFT || hit == platform::HTBOTTOMLEFT;
}
bool movesRight(int hit)
{
    return hit == platform::HTRIGHT || hit == platform::HTTOPRIGHT || hit == platform::HTBOTTOMRIGHT;
}
bool movesTop(int hit)
{
    return hit == platform::HTTOP || hit == platform::HTTOPLEFT || hit == platform::HTTOPRIGHT;
}
bool movesBottom(int hit)
{
    return hit == platform::HTBOTTOM || hit == platform::HTBOTTOMLEFT || hit == platform::HTBOTTOMRIGHT;
}

// The WM_SIZING edge of a border's hit code.
int sizingEdge(int hit)
{
    using namespace platform;
    switch (hit) {
    case HTLEFT: return WMSZ_LEFT;
    case HTRIGHT: return WMSZ_RIGHT;
    case HTTOP: return WMSZ_TOP;
    case HTTOPLEFT: return WMSZ_TOPLEFT;
    case HTTOPRIGHT: return WMSZ_TOPRIGHT;
    case HTBOTTOM: return WMSZ_BOTTOM;
    case HTBOTTOMLEFT: return WMSZ_BOTTOMLEFT;
    default: return WMSZ_BOTTOMRIGHT;
    }
}

}  // namespace

int Window::borderAt(Point p) const
{
    using namespace platform;
    if (!m_resizable || m_kind != WindowKind::TopLevel || m_native == nullptr || m_native->isMaximized() ||
        m_native->isMinimized())
        return HTNOWHERE;
    const int w = getWidth();
    const int h = getHeight();
    const int border = scalePixels(kBorder, m_scale);
    const int corner = scalePixels(kCorner, m_scale);
    if (p.x > w - border)
        return p.y > h - corner ? HTBOTTOMRIGHT : p.y < corner ? HTTOPRIGHT : HTRIGHT;
    if (p.y > h - border)
        return p.x > w - corner ? HTBOTTOMRIGHT : p.x < corner ? HTBOTTOMLEFT : HTBOTTOM;
    if (p.x < border)
        return p.y > h - corner ? HTBOTTOMLEFT : p.y < corner ? HTTOPLEFT : HTLEFT;
    if (p.y < border)
        return p.x > w - corner ? HTTOPRIGHT : p.x < corner ? HTTOPLEFT : HTTOP;
    return HTNOWHERE;
}

bool Window::startResize(int hitCode, Point screen)
{
    m_resize = {};
    if (hitCode < platform::HTLEFT || hitCode > platform::HTBOTTOMRIGHT || m_native == nullptr ||
        borderAt(m_native->screenToClient(screen)) != hitCode)
        return false;
    updateMinimumSize();
    if (m_native->beginResizeByDesktop(hitCode, screen)) {
        m_resize = {hitCode, screen, true};
        return true;
    }
    m_resize = {hitCode, screen, false};
    m_native->setCapture();
    return true;
}

void Window::followResize(Point screen)
{
    const int hit = m_resize.hit;
    if (m_native == nullptr || hit == 0 || screen == m_resize.origin)
        return;
    const Rect before = m_native->bounds();
    const int dx = screen.x - m_resize.origin.x;
    const int dy = screen.y - m_resize.origin.y;
    Rect wanted = before;
    if (movesLeft(hit))
        wanted.left += dx;
    if (movesRight(hit))
        wanted.right += dx;
    if (movesTop(hit))
        wanted.top += dy;
    if (movesBottom(hit))
        wanted.bottom += dy;
    m_native->send(platform::WM_SIZING, static_cast<platform::WParam>(sizingEdge(hit)),
                   reinterpret_cast<platform::LParam>(&wanted));
    setFrameBounds(wanted);
    if (m_native == nullptr)
        return;
    // The origin moves by what the edge really moved, so the edge keeps its distance to the
    // pointer while no limit holds it, and stays at a limit until the pointer comes back to it.
    const Rect after = m_native->bounds();
    if (movesLeft(hit))
        m_resize.origin.x += before.width() - after.width();
    if (movesRight(hit))
        m_resize.origin.x += after.width() - before.width();
    if (movesTop(hit))
        m_resize.origin.y += before.height() - after.height();
    if (movesBottom(hit))
        m_resize.origin.y += after.height() - before.height();
}

void Window::endResize(Point screen)
{
    followResize(screen);
    m_resize = {};
    if (m_native != nullptr && m_native->hasCapture())
        m_native->display().releaseCapture();
}

void Window::desktopResized()
{
    // The window manager sized the window: the limits and the sizing listeners may correct it.
    const Rect now = m_native->bounds();
    Rect wanted = now;
    m_native->send(platform::WM_SIZING, static_cast<platform::WParam>(sizingEdge(m_resize.hit)),
                   reinterpret_cast<platform::LParam>(&wanted));
    if (wanted != now)
        setFrameBounds(wanted);
}

void Window::updateMinimumSize()
{
    if (m_native == nullptr || m_kind != platform::WindowKind::TopLevel)
        return;
    // A minimum beyond the work area would let a window manager hold the window past the
    // screen's edge (a large scale on a small screen): the work area wins, and the content is
    // cut at the edge rather than out of reach.
    const Rect work = m_native->display().workArea(m_native->bounds());
    const Point minimum{m_enforceMinWidth ? std::min({getMinWidth(), kMaxSide, work.width()}) : 0,
                        m_enforceMinHeight ? std::min({getMinHeight(), kMaxSide, work.height()}) : 0};
    if (minimum == m_minimumSent)
        return;
    m_minimumSent = minimum;
    m_native->setMinimumSize(minimum.x, minimum.y);
}

void Window::setMinimumSizeEnforced(bool width, bool height)
{
    runOnThread([&] {
        m_enforceMinWidth = width;
        m_enforceMinHeight = height;
        updateMinimumSize();
    });
}

}  // namespace s::gui::win
