/*
 * Holds one line of editable text together with its caret, selection and undo history, after
 * singleLineText has cleaned whatever comes in. Every change to the text goes through analyse,
 * which rebuilds the per-character byte offsets and Pango's caret-place and word flags; caret
 * movement, word lookup and the length limit are all read from those two tables. User edits pass
 * through insert or the delete methods into replace. replace calls remember before changing
 * anything, so the undo stack holds the text as it was; undo and redo swap whole states between
 * the two stacks.
 */
#include "gui/text/EditBuffer.h"

#include "foundation/Utf8.h"
#include "gui/text/TextEngine.h"

#include <pango/pango.h>

#include <algorithm>

namespace s::gui::text {

namespace {

// Appended in place of each byte that does not start a valid UTF-8 sequence.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Bit flags, combined per character index in m_breaks.
enum Break : std::uint8_t { kCaretPlace = 1, kWordStart = 2, kWordEnd = 4 };

bool isLineBreakOrTab(char32_t code)
{
    return code == '\t' || code == '\n' || code == '\v' || code == '\f' || code == '\r' || code == 0x85 ||
           code == 0x2028 || code == 0x2029;
}

bool isControl(char32_t code)
{
    return code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0);
}

}  // namespace

std::string singleLineText(std::string_view text, std::size_t maxCharacters)
{
    std::string out;
    std::size_t characters = 0;
    bool afterBreak = false;
    std::size_t position = 0;
    // Input beyond the limit is never decoded, so the work stops once maxCharacters are out.
    while (position < text.size() && characters < maxCharacters) {
        char32_t code = 0;
        const std::size_t length = base::decodeUtf8(text, position, code);
        // A malformed byte advances one byte and counts as one character.
        if (length == 0) {
            out.append(kReplacement);
            ++characters;
            ++position;
            afterBreak = false;
            continue;
        }
        const std::string_view bytes = text.substr(position, length);
        position += length;
        // A run of breaks gives one space, and only that space counts toward the limit. For
        // example, "a\r\n\tb" becomes "a b", three characters.
        if (isLineBreakOrTab(code)) {
            if (!afterBreak) {
                out.push_back(' ');
                ++characters;
            }
            afterBreak = true;
            continue;
        }
        // Control characters are dropped without clearing afterBreak, so "\n\x01\n" still gives a
        // single space.
        if (isControl(code))
            continue;
        out.append(bytes);
        ++characters;
        afterBreak = false;
    }
    return out;
}

EditBuffer::EditBuffer()
{
    // Fills m_offsets with the end entry, so length() is 0 and both ends are caret places even
    // before any text is set.
    analyse();
}

std::string_view EditBuffer::selectedText() const
{
    return std::string_view(m_text).substr(selectionStart(), selectionEnd() - selectionStart());
}

void EditBuffer::setMaxLength(std::size_t characters)
{
    // Both undo stacks are cleared whether or not the text is cut.
    m_maxLength = std::min(characters, kMaxLength);
    // Steps kept from before might not fit any more.
    m_undo.clear();
    m_redo.clear();
    m_run = Run::None;
    if (length() <= m_maxLength)
        return;
    // m_offsets[m_maxLength] is the byte where the character at that index starts, so the cut
    // never splits a character. With "héllo" and a limit of 2, it is 3, leaving "hé".
    m_text.resize(m_offsets[m_maxLength]);
    analyse();
    m_caret = std::min(m_caret, m_text.size());
    m_anchor = std::min(m_anchor, m_text.size());
    // Snaps the clamped caret back to a caret place and keeps the clamped anchor.
    moveTo(m_caret, true);
}

bool EditBuffer::setText(std::string_view text)
{
    std::string clean = singleLineText(text, m_maxLength);
    // Compared after cleaning, so text that cleans to the current text reports no change, even
    // though undo is still forgotten.
    const bool changed = clean != m_text;
    m_text = std::move(clean);
    m_caret = m_anchor = m_text.size();
    m_undo.clear();
    m_redo.clear();
    m_run = Run::None;
    analyse();
    return changed;
}

void EditBuffer::clear()
{
    // The limit goes back to the maximum before setText cleans, so the buffer's next user starts
    // without the old limit.
    m_maxLength = kMaxLength;
    setText({});
}

std::size_t EditBuffer::indexOf(std::size_t offset) const
{
    // m_offsets is sorted. An offset inside a multi-byte character gives the index of the next
    // character, and one past the end gives m_offsets.size().
    return static_cast<std::size_t>(std::lower_bound(m_offsets.begin(), m_offsets.end(), offset) - m_offsets.begin());
}

void EditBuffer::moveTo(std::size_t offset, bool extend)
{
    offset = std::min(offset, m_text.size());
    std::size_t i = indexOf(offset);
    // For offsets {0,1,3,4} ("aéb") and offset 2, lower_bound finds index 2 (byte 3), so i steps
    // back to 1.
    if (m_offsets[i] > offset)
        --i;
    // Index 0 always carries kCaretPlace (see analyse), so this walk stops there at the latest.
    while (i > 0 && (m_breaks[i] & kCaretPlace) == 0)
        --i;
    m_caret = m_offsets[i];
    if (!extend)
        m_anchor = m_caret;
    // Any caret move ends a typing or deleting run, so the next edit starts a new undo step.
    m_run = Run::None;
}

void EditBuffer::select(std::size_t anchor, std::size_t caret)
{
    moveTo(anchor, false);
    moveTo(caret, true);
}

std::size_t EditBuffer::previousBreak(std::size_t offset, std::uint8_t kind) const
{
    // The decrement happens before each test, so only indices before the offset's own index are
    // looked at.
    for (std::size_t i = std::min(indexOf(offset), length()); i-- > 0;) {
        if ((m_breaks[i] & kind) != 0)
            return m_offsets[i];
    }
    return 0;
}

std::size_t EditBuffer::nextBreak(std::size_t offset, std::uint8_t kind) const
{
    // The end index is not tested, because the fallback below already returns the end.
    for (std::size_t i = indexOf(offset) + 1; i < length(); ++i) {
        if ((m_breaks[i] & kind) != 0)
            return m_offsets[i];
    }
    return m_text.size();
}

std::size_t EditBuffer::previousCaretPlace(std::size_t offset) const
{
    return previousBreak(offset, kCaretPlace);
}

std::size_t EditBuffer::nextCaretPlace(std::size_t offset) const
{
    return nextBreak(offset, kCaretPlace);
}

std::size_t EditBuffer::previousWordStart(std::size_t offset) const
{
    return previousBreak(offset, kWordStart);
}

std::size_t EditBuffer::nextWordStart(std::size_t offset) const
{
    return nextBreak(offset, kWordStart);
}

std::pair<std::size_t, std::size_t> EditBuffer::wordAt(std::size_t offset) const
{
    const std::size_t n = length();
    if (n == 0)
        return {0, 0};
    // Clamped so that an offset at the text's end takes the last character.
    const std::size_t i = std::min(indexOf(offset), n - 1);
    std::size_t start = i;
    // Both scans stop at any word start or word end. For "ab cd", offset 2 finds the end flag at 2
    // and the start flag at 3, which gives {2,3}, the space.
    while (start > 0 && (m_breaks[start] & (kWordStart | kWordEnd)) == 0)
        --start;
    std::size_t end = i + 1;
    while (end < n && (m_breaks[end] & (kWordStart | kWordEnd)) == 0)
        ++end;
    return {m_offsets[start], m_offsets[end]};
}

bool EditBuffer::type(std::string_view typed)
{
    return insert(typed, Run::Typing);
}

bool EditBuffer::paste(std::string_view pasted)
{
    return insert(pasted, Run::None);
}

bool EditBuffer::insert(std::string_view incoming, Run run)
{
    // The room the limit leaves once the selection is gone.
    const std::size_t kept = length() - (indexOf(selectionEnd()) - indexOf(selectionStart()));
    // With a limit of 10, 8 characters and 3 of them selected, kept is 5 and 5 may come in. The
    // min stops the unsigned subtraction from wrapping.
    const std::string clean = singleLineText(incoming, m_maxLength - std::min(kept, m_maxLength));
    if (clean.empty())
        return false;
    return replace(selectionStart(), selectionEnd(), clean, run);
}

bool EditBuffer::deleteBackward(bool word)
{
    if (hasSelection())
        return deleteSelection();
    if (m_caret == 0)
        return false;
    return replace(word ? previousWordStart(m_caret) : previousCaretPlace(m_caret), m_caret, {}, Run::Deleting);
}

bool EditBuffer::deleteForward(bool word)
{
    if (hasSelection())
        return deleteSelection();
    if (m_caret == m_text.size())
        return false;
    return replace(m_caret, word ? nextWordStart(m_caret) : nextCaretPlace(m_caret), {}, Run::Deleting);
}

bool EditBuffer::deleteSelection()
{
    if (!hasSelection())
        return false;
    return replace(selectionStart(), selectionEnd(), {}, Run::None);
}

bool EditBuffer::replace(std::size_t start, std::size_t end, std::string_view clean, Run run)
{
    if (start == end && clean.empty())
        return false;
    // Called before the text changes, so the step it saves holds the text as it was before the
    // edit.
    remember(run);
    m_text.replace(start, end - start, clean);
    m_caret = m_anchor = start + clean.size();
    // A new edit makes the redo states stale.
    m_redo.clear();
    analyse();
    return true;
}

void EditBuffer::remember(Run run)
{
    // Typing on where the last typing ended (or deleting on) adds to the same step.
    const bool continues = run != Run::None && run == m_run && !hasSelection();
    m_run = run;
    if (continues)
        return;
    m_undo.push_back({m_text, m_caret, m_anchor});
    trimUndo();
}

void EditBuffer::trimUndo()
{
    std::size_t bytes = 0;
    for (const State& s : m_undo)
        bytes += s.text.size();
    std::size_t drop = 0;
    // Drops from the front, where the oldest steps are, until both limits hold. A single step
    // larger than kUndoBytes is dropped too. With 101 steps under the byte limit, drop is 1.
    while (drop < m_undo.size() && (m_undo.size() - drop > kUndoSteps || bytes > kUndoBytes)) {
        bytes -= m_undo[drop].text.size();
        ++drop;
    }
    m_undo.erase(m_undo.begin(), m_undo.begin() + static_cast<std::ptrdiff_t>(drop));
}

bool EditBuffer::undo()
{
    if (m_undo.empty())
        return false;
    // The current state goes on the redo stack first, so redo can bring it back.
    m_redo.push_back({m_text, m_caret, m_anchor});
    State previous = std::move(m_undo.back());
    m_undo.pop_back();
    restore(std::move(previous));
    return true;
}

bool EditBuffer::redo()
{
    if (m_redo.empty())
        return false;
    m_undo.push_back({m_text, m_caret, m_anchor});
    State next = std::move(m_redo.back());
    m_redo.pop_back();
    restore(std::move(next));
    return true;
}

void EditBuffer::restore(State state)
{
    m_text = std::move(state.text);
    m_caret = state.caret;
    m_anchor = state.anchor;
    // A typing run that resumes after an undo starts a fresh step.
    m_run = Run::None;
    analyse();
}

void EditBuffer::analyse()
{
    m_offsets.clear();
    for (std::size_t position = 0; position < m_text.size();) {
        m_offsets.push_back(position);
        char32_t code = 0;
        // A malformed byte advances by one, matching how singleLineText counts it.
        position += std::max<std::size_t>(1, base::decodeUtf8(m_text, position, code));
    }
    // The extra end entry makes count one more than the characters, which is the size
    // pango_get_log_attrs fills.
    m_offsets.push_back(m_text.size());
    const std::size_t count = m_offsets.size();
    std::vector<PangoLogAttr> attributes(count);
    const std::string language = userInterfaceLanguage();
    // Pango is given -1 as the paragraph level, so it guesses the base direction.
    pango_get_log_attrs(m_text.data(), static_cast<int>(m_text.size()), -1,
                        pango_language_from_string(language.c_str()), attributes.data(), static_cast<int>(count));
    m_breaks.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const PangoLogAttr& a = attributes[i];
        m_breaks[i] = static_cast<std::uint8_t>((a.is_cursor_position ? kCaretPlace : 0) |
                                                (a.is_word_start ? kWordStart : 0) | (a.is_word_end ? kWordEnd : 0));
    }
    // Both ends are caret places whatever the text.
    m_breaks.front() |= kCaretPlace;
    m_breaks.back() |= kCaretPlace;
}

}  // namespace s::gui::text
