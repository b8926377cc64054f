#pragma once

#include <cstdint>
#include <string>

namespace s::lang {
class Localizer;
}

namespace s::gui::listbox2 {

// What a cell holds: a 64-bit integer or a pointer, chosen by the maker of the row. 64 bits hold
// either on every platform we build for.
class CellValue {
public:
    constexpr CellValue() = default;

    static constexpr CellValue ofInteger(std::int64_t value) { return CellValue(value); }
    template <class T>
    static CellValue ofPointer(T* pointer)
    {
        return CellValue(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(pointer)));
    }

    constexpr std::int64_t integer() const { return m_bits; }
    template <class T>
    T* pointer() const
    {
        return reinterpret_cast<T*>(static_cast<std::uintptr_t>(m_bits));
    }

    constexpr bool operator==(const CellValue&) const = default;

private:
    constexpr explicit CellValue(std::int64_t bits) : m_bits(bits) {}

    std::int64_t m_bits = 0;
};

// Releases what a cell's value owns when the cell is reset or its value replaced.
class IValueCleaner {
public:
    virtual void release(CellValue value) = 0;

protected:
    ~IValueCleaner() = default;
};

// Writes the display text of a value (the text is empty when called). A text in words takes them
// from the localizer of the window that shows the cell, asked as the text is made, so that it
// follows a change of language; the localizer is null where none is known.
using TextMaker = void (*)(CellValue value, lang::Localizer* localizer, std::string& text);

// Negative, 0 or positive as the first row's value orders before, with or after the second's.
using Comparator = int (*)(CellValue first, CellValue second, void* context);

}  // namespace s::gui::listbox2
