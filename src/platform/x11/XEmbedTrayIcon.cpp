/*
 * Keeps the program's icon docked in an XEmbed system tray. The constructor finds the screen's
 * tray manager, show() creates a small window and asks that manager to dock it, and the display
 * passes events to filter(), which repaints on expose or resize, follows managers coming and
 * going, and posts button presses to the owner. The manager window (m_tray), the icon window
 * (m_window) and the last reported availability are the state that dock, dropWindow and report
 * keep in step. Icons are chosen by size, premultiplied and scaled with cairo, then written with
 * XPutImage, laid over the tray's background when the window has no alpha.
 */
#include "platform/x11/XEmbedTrayIcon.h"

#include "platform/Display.h"
#include "platform/Messages.h"
#include "platform/x11/ErrorTrap.h"
#include "platform/x11/Properties.h"
#include "platform/x11/X11Display.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace s::platform::x11 {

namespace {

// The dock opcode and the mapped flag of _XEMBED_INFO, as the system tray and XEmbed protocols
// number them.
constexpr long kRequestDock = 0;
constexpr long kXEmbedMapped = 1;
// Before a tray says otherwise, the size trays usually give.
constexpr int kDefaultSide = 22;

// The icon of the group that suits a square of that side: the smallest not smaller, else the
// largest.
const Icon* pickIcon(const std::vector<Icon>& icons, int side)
{
    // Icons with no width, or with fewer pixels than width × height, are passed over, and sizes
    // are compared by width alone. For widths 16, 24 and 48 at side 22 the loop keeps 16, then 24
    // (the first that fits), and 48 does not replace it; at side 64 none fits and it ends on 48.
    // Returns null when no icon is usable.
    const Icon* best = nullptr;
    for (const Icon& icon : icons) {
        if (icon.width <= 0 || icon.pixels.size() < static_cast<std::size_t>(icon.width) * icon.height)
            continue;
        const bool fits = icon.width >= side;
        if (best == nullptr || (fits && (best->width < side || icon.width < best->width)) ||
            (!fits && best->width < side && icon.width > best->width))
            best = &icon;
    }
    return best;
}

// The icon scaled into the middle of a width × height surface, premultiplied ARGB32.
cairo_surface_t* drawIcon(const Icon& icon, int width, int height)
{
    cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, icon.width, icon.height);
    auto* row = cairo_image_surface_get_data(source);
    const int stride = cairo_image_surface_get_stride(source);
    cairo_surface_flush(source);
    for (int y = 0; y < icon.height; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(row + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < icon.width; ++x) {
            const std::uint32_t p = icon.pixels[static_cast<std::size_t>(y) * icon.width + x];
            // Cairo wants premultiplied colour, rounded to nearest: a channel of 200 at alpha 128
            // becomes (200·128+127)/255 = 100.
            const std::uint32_t a = p >> 24;
            const auto scaled = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            out[x] = (a << 24) | (scaled((p >> 16) & 255) << 16) | (scaled((p >> 8) & 255) << 8) | scaled(p & 255);
        }
    }
    cairo_surface_mark_dirty(source);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(target);
    // The icon stays square and centred: on a 24×22 surface the side is 22 and the translation is
    // (1, 0).
    const int side = std::min(width, height);
    const double factor = static_cast<double>(side) / icon.width;
    cairo_translate(cr, (width - side) / 2, (height - side) / 2);
    cairo_scale(cr, factor, static_cast<double>(side) / icon.height);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(source);
    cairo_surface_flush(target);
    return target;
}

}  // namespace

XEmbedTrayIcon::XEmbedTrayIcon(X11Display& display, WindowId owner, unsigned message)
    : m_display(display), m_owner(owner), m_message(message)
{
    ::Display* x = display.x();
    // Each screen has its own tray selection, for example _NET_SYSTEM_TRAY_S0 on screen 0.
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(display.screen());
    m_selection = XInternAtom(x, selection.c_str(), False);
    m_manager = XInternAtom(x, "MANAGER", False);
    m_opcode = XInternAtom(x, "_NET_SYSTEM_TRAY_OPCODE", False);
    m_trayVisual = XInternAtom(x, "_NET_SYSTEM_TRAY_VISUAL", False);
    m_xembedInfo = XInternAtom(x, "_XEMBED_INFO", False);
    display.addTrayIcon(this);
    // The manager is looked for with the server held, so that it cannot go between the look
    // and the watch.
    XGrabServer(x);
    const ::Window manager = XGetSelectionOwner(x, m_selection);
    if (manager != 0)
        watchManager(manager);
    XUngrabServer(x);
    XFlush(x);
    // m_reported starts at -1, so this first report always posts, whether or not a tray was found.
    report(m_tray != 0);
}

XEmbedTrayIcon::~XEmbedTrayIcon()
{
    m_display.removeTrayIcon(this);
    dropWindow();
    // The colormap outlives each icon window, so it is freed only here, and not at all once the
    // connection is lost.
    if (m_colormap != 0 && !m_display.isLost())
        XFreeColormap(m_display.x(), m_colormap);
}

void XEmbedTrayIcon::setIcons(const std::vector<Icon>& icons)
{
    m_icons = icons;
    paint();
}

void XEmbedTrayIcon::setTitle(const std::string& title)
{
    m_title = title;
    writeTitle();
}

void XEmbedTrayIcon::show(bool on)
{
    // A repeat of the current value does nothing, so a second show(true) does not dock again.
    if (m_shown == on)
        return;
    m_shown = on;
    if (on)
        dock();
    else
        dropWindow();
}

void XEmbedTrayIcon::watchManager(::Window manager)
{
    ErrorTrap trap(m_display.x());
    // Its end (DestroyNotify) comes to this connection.
    XSelectInput(m_display.x(), manager, StructureNotifyMask);
    // The manager is kept only if selecting its events raised no X error; a window that vanished
    // in between leaves m_tray at 0, and the icon waits for the next manager's announcement.
    m_tray = trap.passed() ? manager : 0;
}

void XEmbedTrayIcon::dock()
{
    // Docking waits until the icon is shown and a manager is known; filter calls dock again when a
    // manager appears.
    if (!m_shown || m_tray == 0 || m_display.isLost())
        return;
    // A window the previous manager gave back is not taken again: the new manager gets a fresh one.
    dropWindow();
    makeWindow();
    if (m_window == 0)
        return;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = m_tray;
    request.xclient.message_type = m_opcode;
    request.xclient.format = 32;
    // The request carries the last event time, the dock opcode and the icon window.
    request.xclient.data.l[0] = static_cast<long>(m_display.lastEventTime());
    request.xclient.data.l[1] = kRequestDock;
    request.xclient.data.l[2] = static_cast<long>(m_window);
    ErrorTrap trap(m_display.x());
    XSendEvent(m_display.x(), m_tray, False, NoEventMask, &request);
    XFlush(m_display.x());
}

void XEmbedTrayIcon::makeWindow()
{
    ::Display* x = m_display.x();
    ErrorTrap trap(x);
    // A tray that composites names a visual with alpha for its icons; otherwise the icon shows
    // the tray's own background through its transparent pixels.
    Visual* visual = CopyFromParent;
    // The default depth unless the tray names a 32-bit visual; m_depth later chooses paint's path.
    m_depth = DefaultDepth(x, m_display.screen());
    const std::vector<long> named = cardinals(x, m_tray, m_trayVisual, XA_VISUALID);
    if (!named.empty()) {
        XVisualInfo wanted{};
        wanted.visualid = static_cast<VisualID>(named[0]);
        int count = 0;
        XVisualInfo* found = XGetVisualInfo(x, VisualIDMask, &wanted, &count);
        if (found != nullptr && count > 0 && found->depth == 32) {
            visual = found->visual;
            m_depth = 32;
            // The colormap is made for the first 32-bit window only; later windows reuse it.
            if (m_colormap == 0)
                m_colormap = XCreateColormap(x, m_display.root(), visual, AllocNone);
        }
        if (found != nullptr)
            XFree(found);
    }
    XSetWindowAttributes attributes{};
    unsigned long mask = CWEventMask;
    attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask;
    // A 32-bit window on a visual other than its parent's needs its own colormap and border pixel,
    // or XCreateWindow fails; a background pixel of 0 is fully transparent.
    if (m_depth == 32) {
        attributes.colormap = m_colormap;
        attributes.background_pixel = 0;
        attributes.border_pixel = 0;
        mask |= CWColormap | CWBackPixel | CWBorderPixel;
    } else {
        // ParentRelative lets the tray's panel show behind the icon when the window has no alpha.
        attributes.background_pixmap = ParentRelative;
        mask |= CWBackPixmap;
    }
    // The window starts at 22×22; the manager's ConfigureNotify later gives the real size.
    m_width = m_height = kDefaultSide;
    m_window = XCreateWindow(x, m_display.root(), 0, 0, static_cast<unsigned>(m_width), static_cast<unsigned>(m_height),
                             0, m_depth == 32 ? 32 : static_cast<int>(CopyFromParent), InputOutput, visual, mask,
                             &attributes);
    if (m_window == 0)
        return;
    // Protocol version 0 and the mapped flag, so the embedder shows the window once it is docked.
    const long info[2] = {0, kXEmbedMapped};
    XChangeProperty(x, m_window, m_xembedInfo, m_xembedInfo, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(info), 2);
    XClassHint hint{const_cast<char*>("ostrel"), const_cast<char*>("Ostrel")};
    XSetClassHint(x, m_window, &hint);
    // Embedders size an icon by its size hints; without them some give it a single pixel.
    XSizeHints size{};
    size.flags = PMinSize | PBaseSize;
    size.min_width = size.min_height = size.base_width = size.base_height = kDefaultSide;
    XSetWMNormalHints(x, m_window, &size);
    writeTitle();
    // Any error in the steps above throws the half-made window away, leaving m_window at 0, so
    // dock sends no request.
    if (!trap.passed())
        dropWindow();
}

void XEmbedTrayIcon::dropWindow()
{
    // Once the connection is lost no X call is made, but m_window is still cleared so later calls
    // see no window.
    if (m_window != 0 && !m_display.isLost()) {
        ErrorTrap trap(m_display.x());
        XDestroyWindow(m_display.x(), m_window);
        XFlush(m_display.x());
    }
    m_window = 0;
}

void XEmbedTrayIcon::writeTitle()
{
    if (m_window == 0)
        return;
    ::Display* x = m_display.x();
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_title.data());
    // Both the UTF-8 _NET_WM_NAME and the older WM_NAME are written, for trays that read either.
    XChangeProperty(x, m_window, m_display.atoms().netWmName, m_display.atoms().utf8String, 8, PropModeReplace, bytes,
                    static_cast<int>(m_title.size()));
    XStoreName(x, m_window, m_title.c_str());
}

void XEmbedTrayIcon::paint()
{
    // The icon is chosen for the smaller side of the window as the manager sized it.
    const Icon* icon = pickIcon(m_icons, std::min(m_width, m_height));
    if (m_window == 0 || icon == nullptr || m_width <= 0 || m_height <= 0 || m_display.isLost())
        return;
    ::Display* x = m_display.x();
    ErrorTrap trap(x);
    cairo_surface_t* drawn = drawIcon(*icon, m_width, m_height);
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(drawn));
    // The stride is counted in 32-bit pixels, because the loop below indexes the cairo data as
    // uint32 values.
    const int stride = cairo_image_surface_get_stride(drawn) / 4;
    XImage* image = nullptr;
    if (m_depth == 32) {
        image = XCreateImage(x, nullptr, 32, ZPixmap, 0, nullptr, static_cast<unsigned>(m_width),
                             static_cast<unsigned>(m_height), 32, 0);
    } else {
        // The tray's background shows through: read it and lay the icon over it.
        XClearWindow(x, m_window);
        image = XGetImage(x, m_window, 0, 0, static_cast<unsigned>(m_width), static_cast<unsigned>(m_height), AllPlanes,
                          ZPixmap);
    }
    if (image != nullptr && m_depth == 32) {
        // The image owns this buffer: XDestroyImage frees it along with the image.
        image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * m_height));
        if (image->data == nullptr) {
            XDestroyImage(image);
            image = nullptr;
        }
    }
    // The background is read channel by channel only when it is laid out as 8-bit 0xRRGGBB;
    // otherwise the icon is blended over black.
    const bool plainTrueColour = image != nullptr && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                                 image->blue_mask == 0xFF;
    if (image != nullptr) {
        for (int row = 0; row < m_height; ++row) {
            for (int column = 0; column < m_width; ++column) {
                const std::uint32_t p = pixels[row * stride + column];
                unsigned long out = p;
                if (m_depth != 32) {
                    const unsigned long under = plainTrueColour ? XGetPixel(image, column, row) : 0;
                    // This is source-over with premultiplied colour: each channel is the icon's
                    // plus the background's times (255 − alpha)/255. Alpha 0 leaves the background
                    // as it was, and alpha 255 replaces it.
                    const std::uint32_t keep = 255 - (p >> 24);
                    const auto blend = [&](int shift) {
                        return (((p >> shift) & 255) + (((under >> shift) & 255) * keep + 127) / 255) << shift;
                    };
                    out = blend(16) | blend(8) | blend(0);
                }
                XPutPixel(image, column, row, out);
            }
        }
        XPutImage(x, m_window, m_display.gc(), image, 0, 0, 0, 0, static_cast<unsigned>(m_width),
                  static_cast<unsigned>(m_height));
        XDestroyImage(image);
    }
    cairo_surface_destroy(drawn);
    XFlush(x);
}

void XEmbedTrayIcon::report(bool available)
{
    // Only a change of availability is posted; a repeat of the last value is dropped.
    if (m_reported == (available ? 1 : 0))
        return;
    m_reported = available ? 1 : 0;
    postMessage(m_owner, m_message, 0, available ? kTrayHostAvailable : kTrayHostGone);
}

bool XEmbedTrayIcon::filter(const XEvent& event)
{
    // A new manager announces itself to every client through the root window.
    if (event.type == ClientMessage && event.xclient.window == m_display.root() &&
        event.xclient.message_type == m_manager && static_cast<Atom>(event.xclient.data.l[1]) == m_selection) {
        watchManager(static_cast<::Window>(event.xclient.data.l[2]));
        report(m_tray != 0);
        dock();
        return false;  // other icons of the process hear it too
    }
    // The manager's destruction reaches this connection through the StructureNotify selection that
    // watchManager made.
    if (m_tray != 0 && event.type == DestroyNotify && event.xdestroywindow.window == m_tray) {
        m_tray = 0;
        dropWindow();
        report(false);
        return true;
    }
    // Everything below concerns the icon's own window; its events are consumed even when no case
    // handles them.
    if (m_window == 0 || event.xany.window != m_window)
        return false;
    switch (event.type) {
    case Expose:
        // Only the last Expose of a run repaints, and it repaints the whole icon.
        if (event.xexpose.count == 0)
            paint();
        break;
    case ConfigureNotify:
        // The icon repaints only when the embedder changed its size; a plain move does nothing.
        if (event.xconfigure.width != m_width || event.xconfigure.height != m_height) {
            m_width = event.xconfigure.width;
            m_height = event.xconfigure.height;
            paint();
        }
        break;
    case ReparentNotify:
        // Given back to the root: the manager went away (it kept the icon in its save set).
        if (event.xreparent.parent == m_display.root()) {
            dropWindow();
            m_tray = 0;
            report(false);
        }
        break;
    case ButtonPress: {
        const XButtonEvent& b = event.xbutton;
        // The press is recorded as user input, with its time and root position, before the owner
        // hears of it.
        m_display.noteUserInput(b.time, {b.x_root, b.y_root});
        LParam press = 0;
        if (b.button == Button1)
            press = WM_LBUTTONDOWN;
        else if (b.button == Button3)
            press = WM_RBUTTONDOWN;
        else if (b.button == Button2)
            press = WM_MBUTTONDOWN;
        // Only buttons 1 to 3 post a message; any other button is consumed silently.
        if (press != 0)
            postMessage(m_owner, m_message, 0, press);
        break;
    }
    default:
        break;
    }
    return true;
}

std::unique_ptr<TrayIcon> X11Display::createTrayIcon(NativeWindow& owner, unsigned message)
{
    // No icon is made once the connection is lost; the caller gets null.
    if (m_lost)
        return nullptr;
    return std::make_unique<XEmbedTrayIcon>(*this, owner.id(), message);
}

void X11Display::removeTrayIcon(XEmbedTrayIcon* icon)
{
    // Erase-remove drops every occurrence of the icon; an icon that is not listed leaves the list
    // unchanged.
    m_trayIcons.erase(std::remove(m_trayIcons.begin(), m_trayIcons.end(), icon), m_trayIcons.end());
}

}  // namespace s::platform::x11
