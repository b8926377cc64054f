#include "changelog/FoldedText.h"

#include "foundation/Utf8.h"
#include "gui/list/TextCompare.h"

namespace s::file::gui::dialogs::fileaccess {

void appendFolded(std::string& out, std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            out.push_back(byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + ('a' - 'A')) : static_cast<char>(byte));
            ++at;
            continue;
        }
        char32_t code = 0;
        const std::size_t length = base::decodeUtf8(text, at, code);
        if (length == 0) {
            out.push_back(static_cast<char>(byte));
            ++at;
            continue;
        }
        base::appendUtf8(out, ::s::gui::listbox2::foldCase(code));
        at += length;
    }
}

std::string folded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    appendFolded(out, text);
    return out;
}

}  // namespace s::file::gui::dialogs::fileaccess
