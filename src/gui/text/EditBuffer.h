#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace s::gui::text {

// Text from outside (typed, pasted, set by the program) as one line of an edit holds it:
// bytes that are not UTF-8 become U+FFFD, each run of line breaks and tabs one space, other
// control characters (C0, DEL, C1) go, and at most maxCharacters characters (code points) are
// kept. The work is bounded by what is kept and what is dropped, never more than the input.
std::string singleLineText(std::string_view text, std::size_t maxCharacters);

// The text of a single-line edit and the edits on it: the caret and the selection's other end
// (its anchor) are byte offsets at the places a caret can stand (between grapheme clusters, as
// Pango breaks the text), the text is always what singleLineText makes, never longer than the
// length limit, and every user's edit can be undone (and redone) step by step. No layout: where
// things are on screen is the field's business.
class EditBuffer {
public:
    // No line of the toolkit lays out more characters (TextEngine::kMaxCharacters).
    static constexpr std::size_t kMaxLength = 8192;
    // Undo keeps at most this many steps, and drops the oldest while they hold more bytes.
    static constexpr std::size_t kUndoSteps = 100;
    static constexpr std::size_t kUndoBytes = 1 << 20;

    EditBuffer();

    const std::string& text() const { return m_text; }
    // In characters (code points).
    std::size_t length() const { return m_offsets.size() - 1; }
    std::size_t caret() const { return m_caret; }
    std::size_t anchor() const { return m_anchor; }
    std::size_t selectionStart() const { return std::min(m_caret, m_anchor); }
    std::size_t selectionEnd() const { return std::max(m_caret, m_anchor); }
    bool hasSelection() const { return m_caret != m_anchor; }
    std::string_view selectedText() const;

    // Characters at most (0 to kMaxLength); a longer text is cut, without an undo step.
    void setMaxLength(std::size_t characters);
    std::size_t maxLength() const { return m_maxLength; }

    // The program's text: everything replaced, the caret at the end, undo forgotten. True when
    // the text changed.
    bool setText(std::string_view text);
    // Empties the text and forgets undo (a widget given back to its pool).
    void clear();

    // The caret to offset (moved back to the nearest place a caret can stand); extend keeps the
    // anchor, so the selection grows or shrinks (Shift).
    void moveTo(std::size_t offset, bool extend);
    void select(std::size_t anchor, std::size_t caret);
    void selectAll() { select(0, m_text.size()); }

    // Places around an offset: the caret places before and after it, the start of the word
    // before it and of the word after it (or the text's ends), and the word, or the run of
    // spaces and punctuation between words, that holds the character starting at the offset (a
    // double click's selection).
    std::size_t previousCaretPlace(std::size_t offset) const;
    std::size_t nextCaretPlace(std::size_t offset) const;
    std::size_t previousWordStart(std::size_t offset) const;
    std::size_t nextWordStart(std::size_t offset) const;
    std::pair<std::size_t, std::size_t> wordAt(std::size_t offset) const;

    // The user's edits; each answers whether the text changed. Text that comes in is made
    // single-line and cut to the room the length limit leaves once the selection is gone.
    // Typing replaces the selection; a run of typing with nothing else between is one undo step.
    bool type(std::string_view typed);
    // A paste is a step of its own.
    bool paste(std::string_view pasted);
    // The selection, else the character (with word: back to the word's start) before the caret.
    bool deleteBackward(bool word);
    // The selection, else the character (with word: up to the next word's start) after it.
    bool deleteForward(bool word);
    // The selection goes (a cut).
    bool deleteSelection();
    bool undo();
    bool redo();
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }

private:
    struct State {
        std::string text;
        std::size_t caret = 0;
        std::size_t anchor = 0;
    };
    enum class Run { None, Typing, Deleting };

    bool insert(std::string_view incoming, Run run);
    // Replaces [start, end) with clean text and puts the caret after it; starts an undo step
    // unless the edit continues the run.
    bool replace(std::size_t start, std::size_t end, std::string_view clean, Run run);
    void remember(Run run);
    void trimUndo();
    void restore(State state);
    // Reads the text's breaks (character offsets, caret places, word starts and ends).
    void analyse();
    // The index of the character at offset (the one starting there, or the end).
    std::size_t indexOf(std::size_t offset) const;
    // The nearest place before (after) offset with a break of that kind, else the text's start
    // (end).
    std::size_t previousBreak(std::size_t offset, std::uint8_t kind) const;
    std::size_t nextBreak(std::size_t offset, std::uint8_t kind) const;

    std::string m_text;
    std::size_t m_caret = 0;
    std::size_t m_anchor = 0;
    std::size_t m_maxLength = kMaxLength;
    // Per character index, and one past the last: its byte offset and its break flags.
    std::vector<std::size_t> m_offsets;
    std::vector<std::uint8_t> m_breaks;
    std::vector<State> m_undo;
    std::vector<State> m_redo;
    Run m_run = Run::None;
};

}  // namespace s::gui::text
