#include "platform/linux/desktop/FileManager.h"

#include "foundation/AsciiCase.h"
#include "platform/linux/desktop/BusThread.h"

#include <memory>

namespace s::platform {

namespace {

// The unreserved characters of RFC 3986; fileUri percent-encodes every other byte except '/'.
bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Takes ownership of the callback allocated for the call, so it is freed whether or not it is
// empty. The reply's content and error are not looked at: success means only that a reply arrived.
void shown(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<std::function<void(bool)>> done(static_cast<std::function<void(bool)>*>(data));
    GVariant* reply = g_dbus_connection_call_finish(reinterpret_cast<GDBusConnection*>(source), result, nullptr);
    if (reply != nullptr)
        g_variant_unref(reply);
    if (*done)
        (*done)(reply != nullptr);
}

}  // namespace

std::string fileUri(std::string_view path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    uri.reserve(uri.size() + path.size() * 3);
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte) || byte == '/') {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 15];
        }
    }
    return uri;
}

bool pathOfFileUri(std::string_view uri, std::string& path)
{
    if (!base::startsWithIgnoringAsciiCase(uri, "file://"))
        return false;
    std::string_view rest = uri.substr(7);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
        return false;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !base::equalsIgnoringAsciiCase(host, "localhost"))
        return false;
    // Keeps the slash, so the decoded path always starts with '/'.
    rest = rest.substr(slash);
    std::string decoded;
    decoded.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '?' || c == '#')
            break;
        if (c == '%') {
            // An escape needs two more characters: "/a%4" fails, "/a%41" decodes to "/aA".
            if (i + 2 >= rest.size())
                return false;
            const int high = g_ascii_xdigit_value(rest[i + 1]);
            const int low = g_ascii_xdigit_value(rest[i + 2]);
            if (high < 0 || low < 0)
                return false;
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        // A NUL, literal or from "%00", is refused because the path would be cut short as a C
        // string.
        if (c == '\0')
            return false;
        decoded += c;
    }
    // path is written only on success; on false it keeps what it held.
    path = std::move(decoded);
    return true;
}

void showItemsInFileManager(DesktopBus& bus, const std::vector<std::string>& paths, const std::string& startupId,
                            std::function<void(bool shown)> done)
{
    std::vector<std::string> uris;
    uris.reserve(paths.size());
    for (const std::string& path : paths)
        uris.push_back(fileUri(path));
    DesktopBus::Impl& impl = bus.impl();
    // Runs later on the bus thread. The URIs and done are moved into the lambda, startupId is
    // copied, and impl is referenced, so the bus must outlive the posted call.
    impl.post([&impl, uris = std::move(uris), startupId, done = std::move(done)]() mutable {
        GDBusConnection* connection = impl.connection();
        // done(false) on the bus thread when there is no connection or no paths, or when startupId
        // is not valid UTF-8 and so cannot be a D-Bus string.
        if (connection == nullptr || uris.empty() || !g_utf8_validate(startupId.c_str(), -1, nullptr)) {
            if (done)
                done(false);
            return;
        }
        GVariantBuilder list;
        // The builder is ended by g_variant_new's "(ass)", which takes &list.
        g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
        for (const std::string& uri : uris)
            g_variant_builder_add(&list, "s", uri.c_str());
        // The file manager may be started by the bus for this call: allow it the usual time.
        g_dbus_connection_call(connection, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                               "org.freedesktop.FileManager1", "ShowItems",
                               g_variant_new("(ass)", &list, startupId.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                               nullptr, &shown, new std::function<void(bool)>(std::move(done)));
    });
}

}  // namespace s::platform
