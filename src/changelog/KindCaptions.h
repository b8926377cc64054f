#pragma once

#include "changelog/ChangeKind.h"
#include "foundation/RefCounted.h"

#include <array>
#include <string>
#include <utility>

namespace s::lang {
class Localizer;
}

namespace s::file::gui::dialogs::fileaccess {

// One kind's Change cell text and the UTF-16LE bytes it sorts by, shared by every row of that
// kind (each row's cell holds one owner, so rows may outlive the captions they were made with).
// Its texts change only with KindCaptions::follow, on the one thread that reads them.
class KindCaption final : public base::RefCounted<KindCaption> {
public:
    KindCaption(std::string shown, std::string sortBytes) : m_text(std::move(shown)), m_utf16le(std::move(sortBytes)) {}

    const std::string& text() const { return m_text; }
    const std::string& utf16le() const { return m_utf16le; }

private:
    friend class KindCaptions;

    std::string m_text;
    std::string m_utf16le;
};

// The Change cell texts of the five kinds: created and deleted show their captions, written shows
// ">", the two halves of a rename the rename caption followed by " -" and " +".
class KindCaptions {
public:
    KindCaptions(const std::string& created, const std::string& deleted, const std::string& renamed);
    // The captions of the localizer's current language.
    explicit KindCaptions(lang::Localizer& localizer);

    const std::string& changeText(ChangeKind kind) const;
    // Null for a kind that is none of the five.
    const KindCaption* caption(ChangeKind kind) const;

    // Takes the captions of the localizer's current language: every row made with these captions
    // shows the new ones from then on. Only on the thread that reads the captions' texts (the
    // list's, for the window's rows); other threads may go on sharing the captions meanwhile.
    void follow(lang::Localizer& localizer);

private:
    std::array<base::Ref<KindCaption>, kChangeKindCount> m_captions;
};

}  // namespace s::file::gui::dialogs::fileaccess
