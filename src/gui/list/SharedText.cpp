/*
 * Creates and destroys SharedText objects whose characters sit in the same block right after the
 * object, where view() reads them from this + 1. make and destroy belong together, since the block
 * comes from raw operator new.
 */
#include "gui/list/SharedText.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace s::gui::listbox2 {

base::Ref<const SharedText> SharedText::make(std::string_view text)
{
    // Longer texts are cut; nothing shown in a cell comes near 4 GiB.
    const std::size_t length = std::min<std::size_t>(text.size(), std::numeric_limits<std::uint32_t>::max());
    // One block for the object and its bytes; no terminating null is added.
    void* block = ::operator new(sizeof(SharedText) + length);
    auto* made = new (block) SharedText(static_cast<std::uint32_t>(length));
    if (length > 0)
        std::memcpy(static_cast<char*>(block) + sizeof(SharedText), text.data(), length);
    return base::Ref<const SharedText>::adopt(made);
}

void SharedText::destroy(const SharedText* text)
{
    text->~SharedText();
    ::operator delete(const_cast<SharedText*>(text));
}

}  // namespace s::gui::listbox2
