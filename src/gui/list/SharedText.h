#pragma once

#include "foundation/RefCounted.h"

#include <cstdint>
#include <string_view>

namespace s::gui::listbox2 {

// An immutable text in one allocation (the characters follow the object), shared by counting:
// what many cells name alike (a theme icon) is held once, and a cell's reference is one pointer.
class SharedText final : public base::RefCounted<SharedText> {
public:
    static base::Ref<const SharedText> make(std::string_view text);
    static void destroy(const SharedText* text);

    std::string_view view() const { return {reinterpret_cast<const char*>(this + 1), m_length}; }

private:
    explicit SharedText(std::uint32_t length) : m_length(length) {}
    ~SharedText() = default;

    std::uint32_t m_length;
};

}  // namespace s::gui::listbox2
