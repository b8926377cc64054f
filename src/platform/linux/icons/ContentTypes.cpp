/*
 * Guesses a file's content type from its name alone through GIO, with no file data, and collects
 * the names of that type's themed icon; an empty name, a name containing a NUL, or a failed guess
 * gives an empty FileType.
 */
#include "platform/linux/icons/ContentTypes.h"

#include <gio/gio.h>

#include <memory>
#include <string>

namespace s::platform::linux_impl {

FileType guessFileType(std::string_view fileName)
{
    FileType result;
    // A name with a NUL byte cannot be passed on; it has no type.
    if (fileName.empty() || fileName.find('\0') != std::string_view::npos)
        return result;
    // GIO needs a NUL-terminated string, so the view is copied first.
    const std::string name(fileName);
    gboolean uncertain = FALSE;
    const std::unique_ptr<gchar, decltype(&g_free)> type(g_content_type_guess(name.c_str(), nullptr, 0, &uncertain),
                                                          g_free);
    if (type == nullptr)
        return result;
    result.type = type.get();
    const std::unique_ptr<GIcon, decltype(&g_object_unref)> icon(g_content_type_get_icon(type.get()), g_object_unref);
    if (icon != nullptr && G_IS_THEMED_ICON(icon.get())) {
        const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon.get()));
        for (; names != nullptr && *names != nullptr; ++names)
            result.iconNames.emplace_back(*names);
    }
    return result;
}

}  // namespace s::platform::linux_impl
