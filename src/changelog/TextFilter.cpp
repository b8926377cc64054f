/*
 * Turns the filter text into case-folded words and tests changes against them. The constructor
 * splits on ASCII whitespace, strips a leading '-' as negation, marks wildcard words and sets one
 * bit in m_needed for each plain, non-negated word without '/'. matches folds the subject's path
 * and program, or its name, into mutable buffers only when some word needs them, then requires
 * every word to hold. wordsHeldBy gives a prefilter the bits of m_needed that a text holds, and
 * mayMatch compares them.
 */
#include "changelog/TextFilter.h"

#include "changelog/FoldedText.h"
#include "foundation/Wildcard.h"

namespace s::file::gui::dialogs::fileaccess {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The text cut to at most limit bytes, not inside a UTF-8 sequence.
std::string_view cutAt(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    // Here text.size() > limit, so text[limit] exists; stepping back over continuation bytes
    // (10xxxxxx) lands on a lead byte. If a two-byte character starts at 4095, the cut keeps 4095
    // bytes.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// The text as it is when ASCII (searched with 'A' to 'Z' lowered in place), else folded into
// buffer.
std::string_view foldedUnlessAscii(std::string_view text, std::string& buffer)
{
    if (isAscii(text))
        return text;
    buffer.clear();
    appendFolded(buffer, text);
    return buffer;
}

}  // namespace

TextFilter::TextFilter(std::string_view text) : m_text(cutAt(text, kMaxBytes))
{
    const std::string_view all = m_text;
    std::size_t at = 0;
    while (at < all.size()) {
        while (at < all.size() && isSpace(all[at]))
            ++at;
        std::size_t end = at;
        while (end < all.size() && !isSpace(all[end]))
            ++end;
        std::string_view raw = all.substr(at, end - at);
        at = end;
        if (raw.empty())
            continue;
        Word word;
        if (raw.front() == '-') {
            word.negated = true;
            raw.remove_prefix(1);
        }
        // A lone "-" is empty here and adds no word.
        if (raw.empty())
            continue;
        word.wildcard = base::hasWildcard(raw);
        word.text = folded(raw);
        // A 64-bit mask has room for the first 64 words only; later words are still matched but
        // never prefiltered.
        if (!word.negated && !word.wildcard && word.text.find('/') == std::string::npos && m_words.size() < 64)
            m_needed |= std::uint64_t{1} << m_words.size();
        m_anyWildcard = m_anyWildcard || word.wildcard;
        m_anyPlain = m_anyPlain || !word.wildcard;
        m_words.push_back(std::move(word));
    }
}

bool TextFilter::matches(const MatchSubject& subject) const
{
    if (m_words.empty())
        return true;
    // Most paths and program names are ASCII: they are not copied to be folded.
    std::string_view path;
    std::string_view program;
    if (m_anyPlain) {
        path = foldedUnlessAscii(subject.path, m_path);
        program = foldedUnlessAscii(subject.program, m_program);
    }
    if (m_anyWildcard) {
        m_name.clear();
        appendFolded(m_name, subject.name);
    }
    for (const Word& word : m_words) {
        const bool found = word.wildcard ? base::matchesWildcard(word.text, m_name)
                                         : containsLowered(path, word.text) || containsLowered(program, word.text);
        // Fails when a plain word is missing or a negated word is present.
        if (found == word.negated)
            return false;
    }
    return true;
}

std::uint64_t TextFilter::wordsHeldBy(std::string_view text) const
{
    std::string buffer;
    const std::string_view searched = foldedUnlessAscii(text, buffer);
    std::uint64_t held = 0;
    for (std::size_t i = 0; i < m_words.size() && i < 64; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        if ((m_needed & bit) != 0 && containsLowered(searched, m_words[i].text))
            held |= bit;
    }
    return held;
}

}  // namespace s::file::gui::dialogs::fileaccess
