#pragma once

#include "changelog/ChangeKind.h"
#include "foundation/RefCounted.h"

#include <array>
#include <string>
#include <utility>

namespace s::file::gui::dialogs::fileaccess {

// One kind's Change cell text and the UTF-16LE bytes it sorts by, shared by every row of that
// kind (each row's cell holds one owner, so rows may outlive the captions they were made with).
struct KindCaption final : base::RefCounted<KindCaption> {
    KindCaption(std::string shown, std::string sortBytes) : text(std::move(shown)), utf16le(std::move(sortBytes)) {}

    const std::string text;
    const std::string utf16le;
};

// The Change cell texts of the five kinds, made once from the view's kind captions: created and
// deleted show their captions, written shows ">", the two halves of a rename the rename caption
// followed by " -" and " +".
class KindCaptions {
public:
    KindCaptions(const std::string& created, const std::string& deleted, const std::string& renamed);

    const std::string& changeText(ChangeKind kind) const;
    // Null for a kind that is none of the five.
    const KindCaption* caption(ChangeKind kind) const;

private:
    std::array<base::Ref<KindCaption>, kChangeKindCount> m_captions;
};

}  // namespace s::file::gui::dialogs::fileaccess
