#include "view/HtmlLogPage.h"

#include "foundation/HiddenCharacters.h"
#include "foundation/Utf8.h"

#include <array>

namespace s::file::gui::dialogs::fileaccess {
namespace {

constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kStyle =
    "<STYLE TYPE=\"text/css\">table{border-collapse: collapse;}td{font-size: 14px;white-space: nowrap;"
    "padding-top: 3px;padding-right: 5px;padding-bottom: 3px;padding-left: 5px;border: 1px solid #aaaaaa;}</STYLE>";

// Each cell is a paragraph of its own with its own direction, as in the list: names, folders and
// extensions read left to right, the other texts and the headers by their first letter. A
// right-to-left name cannot move its neighbours.
// The direction is the column table's (changeColumnTable()).
std::string_view rowCellOpening(std::size_t column)
{
    const bool leftToRight = column < changeColumnTable().size() && changeColumnTable()[column].leftToRight;
    return leftToRight ? "<td dir=\"ltr\">" : "<td dir=\"auto\">";
}

void appendHeaderCells(std::string& line, const LogCells& cells)
{
    line += "<tr>";
    for (std::string_view cell : cells) {
        line += "<td dir=\"auto\">";
        appendHtmlText(line, cell);
        line += "</td>";
    }
    line += "</tr>";
}

void appendRowCells(std::string& line, const LogCells& cells)
{
    line += "<tr>";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        line += rowCellOpening(i);
        appendHtmlName(line, cells[i]);
        line += "</td>";
    }
    line += "</tr>";
}

void appendHtml(std::string& out, std::string_view text, bool showHidden)
{
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (static_cast<unsigned char>(c) >= 0x80) {
            char32_t code = 0;
            const std::size_t length = base::decodeUtf8(text, at, code);
            if (length == 0) {
                out += "\xEF\xBF\xBD";
                ++at;
            } else {
                // A character reference would not do: the browser would apply it.
                if (showHidden && base::isHiddenCharacter(code))
                    appendHtml(out, base::visibly(text.substr(at, length)), false);
                else
                    out.append(text, at, length);
                at += length;
            }
            continue;
        }
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\r': out += "&#13;"; break;
        case '\n': out += "&#10;"; break;
        default: out += c; break;
        }
        ++at;
    }
}

// Every occurrence of two spaces, read from the left without overlap, becomes one space.
void appendWithSpacesHalved(std::string& out, std::string_view line)
{
    for (std::size_t i = 0; i < line.size(); ++i) {
        out += line[i];
        if (line[i] == ' ' && i + 1 < line.size() && line[i + 1] == ' ')
            ++i;
    }
}

}  // namespace

void appendHtmlText(std::string& out, std::string_view text)
{
    appendHtml(out, text, false);
}

void appendHtmlName(std::string& out, std::string_view text)
{
    appendHtml(out, text, true);
}

HtmlLogPage::HtmlLogPage(std::string_view title, const LogCells& headers)
{
    m_page += "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />";
    m_page += kLineBreak;
    m_page += "<title>";
    appendHtmlName(m_page, title);
    m_page += "</title>";
    m_page += kStyle;
    m_page += "</head><body><strong><bdi>";
    appendHtmlName(m_page, title);
    m_page += "</bdi></strong><table>";
    m_page += kLineBreak;
    appendHeaderCells(m_page, headers);
}

void HtmlLogPage::addRow(const LogCells& cells)
{
    m_line.clear();
    appendRowCells(m_line, cells);
    m_page += kLineBreak;
    appendWithSpacesHalved(m_page, m_line);
    ++m_rows;
}

std::string HtmlLogPage::finish()
{
    m_page += kLineBreak;
    m_page += "</table></body></html>";
    std::string page;
    page.swap(m_page);
    m_rows = 0;
    return page;
}

}  // namespace s::file::gui::dialogs::fileaccess
