/*
 * Builds the five Change cell texts, either from three given captions or from a localizer's
 * current language, and wraps each in a shared KindCaption that also holds its UTF-16LE sort
 * bytes. textsOf fixes the kind order, captionsOf turns the texts into owned captions, and follow
 * later rewrites those same objects in place, so rows that hold references show the new texts.
 */
#include "changelog/KindCaptions.h"

#include "gui/list/TextCompare.h"
#include "lang/Localizer.h"
#include "lang/TextIds.h"

namespace s::file::gui::dialogs::fileaccess {

namespace {

namespace text = lang::text;

// The five texts in kind order.
std::array<std::string, kChangeKindCount> textsOf(const std::string& created, const std::string& deleted,
                                                  const std::string& renamed)
{
    // Position in this array is the kind's numeric value, as caption() indexes it; written shows
    // ">", and both rename halves share one caption, told apart by " -" and " +".
    return {created, deleted, ">", renamed + " -", renamed + " +"};
}

std::array<std::string, kChangeKindCount> textsIn(lang::Localizer& localizer)
{
    return textsOf(localizer.getText(text::kChangeCreated), localizer.getText(text::kChangeDeleted),
                   localizer.getText(text::kChangeRenamed));
}

base::Ref<KindCaption> captionOf(std::string text)
{
    std::string sortBytes = ::s::gui::listbox2::toUtf16Le(text);
    return base::Ref<KindCaption>::adopt(new KindCaption(std::move(text), std::move(sortBytes)));
}

std::array<base::Ref<KindCaption>, kChangeKindCount> captionsOf(std::array<std::string, kChangeKindCount> texts)
{
    std::array<base::Ref<KindCaption>, kChangeKindCount> captions;
    for (std::size_t i = 0; i < texts.size(); ++i)
        captions[i] = captionOf(std::move(texts[i]));
    return captions;
}

}  // namespace

KindCaptions::KindCaptions(const std::string& created, const std::string& deleted, const std::string& renamed)
    : m_captions(captionsOf(textsOf(created, deleted, renamed)))
{
}

KindCaptions::KindCaptions(lang::Localizer& localizer) : m_captions(captionsOf(textsIn(localizer))) {}

const KindCaption* KindCaptions::caption(ChangeKind kind) const
{
    const auto index = static_cast<std::size_t>(kind);
    // A kind whose value lies past the five entries yields null instead of reading beyond the
    // array.
    return index < m_captions.size() ? m_captions[index].get() : nullptr;
}

const std::string& KindCaptions::changeText(ChangeKind kind) const
{
    // Static, so the reference returned for an unknown kind stays valid after the call returns.
    static const std::string kNoText;
    const KindCaption* found = caption(kind);
    return found != nullptr ? found->text() : kNoText;
}

void KindCaptions::follow(lang::Localizer& localizer)
{
    std::array<std::string, kChangeKindCount> texts = textsIn(localizer);
    // The shared objects change, not the references: the rows made with them follow.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The sort bytes are converted before the text is moved out of texts[i]; in the other
        // order they would be converted from an emptied string.
        m_captions[i]->m_utf16le = ::s::gui::listbox2::toUtf16Le(texts[i]);
        m_captions[i]->m_text = std::move(texts[i]);
    }
}

}  // namespace s::file::gui::dialogs::fileaccess
