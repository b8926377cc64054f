/*
 * Checks the HTML log page builder and the text writer it uses. An HtmlLogPage is made from a
 * title and seven header cells, takes rows through addRow and returns the whole page from finish.
 * Every text passes through appendHtmlText, which escapes markup, repairs invalid UTF-8 and writes
 * line breaks as character references. Direction and invisible characters in the title and in
 * names are written as visible tokens, while header texts keep theirs. The tests compare exact
 * markup, so any change of spacing, attribute or line ending in the builder shows up here.
 */
#include "view/HtmlLogPage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;

// The seven column captions, in the order in which every row below gives its cells.
const fa::LogCells kHeaders = {"Time", "Change", "File Name", "Size", "Folder", "Extension", "Process"};

// Returns the page from its line numbered first onward, counting from zero. Each step moves past
// the next CRLF, so first = 3 skips the two head lines and the header row.
std::string pageLines(const std::string& page, std::size_t first)
{
    std::size_t at = 0;
    for (std::size_t line = 0; line < first; ++line)
        at = page.find("\r\n", at) + 2;
    return page.substr(at);
}

TEST(HtmlLogPage, AnEmptyListGivesTheHeadTheHeaderRowAndTheEnd)
{
    fa::HtmlLogPage page("LOG-250102-0304", kHeaders);
    // With no rows the page has exactly three CRLFs: after the meta line, after the opening table
    // tag and after the header row. The closing tags end the page without one. The title is
    // written twice, once in title and once in the bold bdi heading, and every header cell gets
    // dir="auto".
    const std::string expected =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\r\n"
        "<title>LOG-250102-0304</title><STYLE TYPE=\"text/css\">table{border-collapse: collapse;}td{font-size: "
        "14px;white-space: nowrap;padding-top: 3px;padding-right: 5px;padding-bottom: 3px;padding-left: "
        "5px;border: 1px solid #aaaaaa;}</STYLE></head><body><strong><bdi>LOG-250102-0304</bdi></strong><table>\r\n"
        "<tr><td dir=\"auto\">Time</td><td dir=\"auto\">Change</td><td dir=\"auto\">File Name</td><td dir=\"auto\">Size</td><td dir=\"auto\">Folder</td>"
        "<td dir=\"auto\">Extension</td><td dir=\"auto\">Process</td></tr>\r\n"
        "</table></body></html>";
    EXPECT_EQ(page.finish(), expected);
}

TEST(HtmlLogPage, RowsAreOneLineEachWithTwoSpacesMadeOne)
{
    fa::HtmlLogPage page("t", kHeaders);
    // Time, change and size cells get dir="auto". Name, folder, extension and process cells get
    // dir="ltr", as the expected rows show.
    page.addRow({"Jan 2  03:04 05", "Create +", "a  b.txt", "1.50 KB", "/home/u", ".txt", "touch[42]"});
    // Spaces are folded by pairs from the left. The two spaces in "Jan 2  03:04 06" give one, and
    // the three in "three   spaces" give two. Empty cells are still written as empty td elements,
    // and ">" comes out as &gt;.
    page.addRow({"Jan 2  03:04 06", ">", "three   spaces", "0 B", "/", "", ""});
    EXPECT_EQ(page.getRowCount(), 2u);
    EXPECT_EQ(pageLines(page.finish(), 3),
              "<tr><td dir=\"auto\">Jan 2 03:04 05</td><td dir=\"auto\">Create +</td><td dir=\"ltr\">a b.txt</td><td dir=\"auto\">1.50 KB</td>"
              "<td dir=\"ltr\">/home/u</td><td dir=\"ltr\">.txt</td><td dir=\"ltr\">touch[42]</td></tr>\r\n"
              // Two spaces become one, read from the left: three become two.
              "<tr><td dir=\"auto\">Jan 2 03:04 06</td><td dir=\"auto\">&gt;</td><td dir=\"ltr\">three  spaces</td><td dir=\"auto\">0 B</td>"
              "<td dir=\"ltr\">/</td><td dir=\"ltr\"></td><td dir=\"ltr\"></td></tr>\r\n"
              "</table></body></html>");
}

TEST(HtmlLogPage, EveryTextIsEscapedSoNamesCannotAddMarkup)
{
    // Quotes, ampersands and angle brackets are escaped alike in the title, the header cells and
    // every row cell.
    fa::HtmlLogPage page("<x>&\"", {"<T>", "C", "N", "S", "F", "E", "P"});
    page.addRow({"t", "Delete -", "<img src=x onerror=alert(1)>", "-", "/a&b/\"q\"", ".<b>&\"", "p"});
    const std::string html = page.finish();
    EXPECT_NE(html.find("<title>&lt;x&gt;&amp;&quot;</title>"), std::string::npos);
    EXPECT_NE(html.find("<strong><bdi>&lt;x&gt;&amp;&quot;</bdi></strong>"), std::string::npos);
    EXPECT_NE(html.find("<td dir=\"auto\">&lt;T&gt;</td>"), std::string::npos);
    EXPECT_NE(html.find("<td dir=\"ltr\">&lt;img src=x onerror=alert(1)&gt;</td><td dir=\"auto\">-</td><td dir=\"ltr\">/a&amp;b/&quot;q&quot;</td>"
                        "<td dir=\"ltr\">.&lt;b&gt;&amp;&quot;</td>"),
              std::string::npos);
    // No raw "<img" may survive anywhere in the page, whichever cell the text came from.
    EXPECT_EQ(html.find("<img"), std::string::npos);
}

TEST(HtmlLogPage, TextIsMadeValidUtf8AndLineBreaksInNamesStayInTheirRow)
{
    // Each case pairs input bytes with the bytes appendHtmlText must append. Valid sequences pass
    // unchanged, and each invalid, cut, overlong or surrogate sequence is replaced as the written
    // column shows. CR and LF become numeric references, while a tab stays raw.
    const struct {
        std::string text;
        std::string written;
    } cases[] = {
        {"plain", "plain"},
        {"Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xF0\x9F\x98\x80", "Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xF0\x9F\x98\x80"},
        {"latin1-\xE9t\xE9", "latin1-\xEF\xBF\xBDt\xEF\xBF\xBD"},
        {"cut-\xE6\x97", "cut-\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong-\xC0\xAF", "overlong-\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate-\xED\xA0\x80", "surrogate-\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"two\r\nlines", "two&#13;&#10;lines"},
        {"tab\there", "tab\there"},
    };
    for (const auto& c : cases) {
        std::string out;
        fa::appendHtmlText(out, c.text);
        EXPECT_EQ(out, c.written) << c.text;
    }

    fa::HtmlLogPage page("t", kHeaders);
    page.addRow({"t", "c", "line\nbreak", "s", "f", "e", "p"});
    page.addRow({"t", "c", "n", "s", "f", "e", "p"});
    const std::string html = page.finish();
    // Every line feed must follow a carriage return. The name's own LF is written as a reference
    // and adds none, so the count is the head's two lines, the header row and one per row: 2 + 1 +
    // 2 = 5.
    std::size_t breaks = 0;
    for (std::size_t at = 0; at < html.size(); ++at) {
        if (html[at] == '\n') {
            EXPECT_TRUE(at > 0 && html[at - 1] == '\r') << "a bare line feed at " << at;
            ++breaks;
        }
    }
    EXPECT_EQ(breaks, 5u) << "the head (which holds one), header, two rows, end";
}

// A name with a character that turns the text around or shows nothing is written with that
// character as a visible token: a character reference would be obeyed by the browser just the
// same. The program's own texts (headers, where a language may need such a character) are not.
TEST(HtmlLogPage, HiddenCharactersOfNamesAreWrittenAsVisibleTokens)
{
    // The title and the names carry direction and invisible characters. The header carries one
    // too, to show that the program's own texts keep theirs raw.
    fa::HtmlLogPage page("log\u202Eedoc", {"Ti\u200Cme", "C", "N", "S", "F", "E", "P"});
    page.addRow({"t", "c", "rtl\u202Egnp.exe", "s", "/home/\u2067x\u2069\u200B", "\xEF\xBB\xBF.exe", "p"});
    const std::string html = page.finish();
    EXPECT_NE(html.find("<title>log&lt;U+202E&gt;edoc</title>"), std::string::npos) << html;
    EXPECT_NE(html.find("<bdi>log&lt;U+202E&gt;edoc</bdi>"), std::string::npos) << html;
    EXPECT_NE(html.find("<td dir=\"auto\">Ti\u200Cme</td>"), std::string::npos) << "a header is the language's own text";
    EXPECT_NE(html.find("<td dir=\"ltr\">rtl&lt;U+202E&gt;gnp.exe</td><td dir=\"auto\">s</td>"
                        "<td dir=\"ltr\">/home/&lt;U+2067&gt;x&lt;U+2069&gt;&lt;U+200B&gt;</td>"
                        "<td dir=\"ltr\">&lt;U+FEFF&gt;.exe</td><td dir=\"ltr\">p</td></tr>"),
              std::string::npos)
        << html;
    // The slice starts at the first "<tr>" after the header cell's "Ti", so the raw checks below
    // look at the data row only and not at the header, which may keep its character.
    const std::string row = html.substr(html.find("<tr>", html.find("Ti") + 1));
    for (const char* hidden : {"\u202E", "\u2067", "\u2069", "\u200B", "\xEF\xBB\xBF"})
        EXPECT_EQ(row.find(hidden), std::string::npos) << "a raw hidden character in the row";
}

}  // namespace
