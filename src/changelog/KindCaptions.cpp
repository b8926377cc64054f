#include "changelog/KindCaptions.h"

#include "gui/list/TextCompare.h"

namespace s::file::gui::dialogs::fileaccess {

namespace {

base::Ref<KindCaption> captionOf(std::string text)
{
    std::string sortBytes = ::s::gui::listbox2::toUtf16Le(text);
    return base::Ref<KindCaption>::adopt(new KindCaption(std::move(text), std::move(sortBytes)));
}

}  // namespace

KindCaptions::KindCaptions(const std::string& created, const std::string& deleted, const std::string& renamed)
    : m_captions{captionOf(created), captionOf(deleted), captionOf(">"), captionOf(renamed + " -"),
                 captionOf(renamed + " +")}
{
}

const KindCaption* KindCaptions::caption(ChangeKind kind) const
{
    const auto index = static_cast<std::size_t>(kind);
    return index < m_captions.size() ? m_captions[index].get() : nullptr;
}

const std::string& KindCaptions::changeText(ChangeKind kind) const
{
    static const std::string kNoText;
    const KindCaption* found = caption(kind);
    return found != nullptr ? found->text : kNoText;
}

}  // namespace s::file::gui::dialogs::fileaccess
