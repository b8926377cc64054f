#pragma once

#include "gui/list/CellValue.h"

#include <string>

namespace s::gui::listbox2 {

// The cleaner of values that point to a T made with new: deletes it.
template <class T>
class DeleteValue final : public IValueCleaner {
public:
    // Never destroyed: rows may still be released while static objects are destroyed.
    static DeleteValue& instance()
    {
        static DeleteValue& cleaner = *new DeleteValue;
        return cleaner;
    }
    void release(CellValue value) override { delete value.pointer<T>(); }
};

// The cleaner of values that hold one owner of a shared object (base::RefCounted): lets it go.
template <class T>
class ReleaseValue final : public IValueCleaner {
public:
    // Never destroyed, as above.
    static ReleaseValue& instance()
    {
        static ReleaseValue& cleaner = *new ReleaseValue;
        return cleaner;
    }
    void release(CellValue value) override
    {
        if (const T* shared = value.pointer<const T>())
            shared->release();
    }
};

// The text maker of values that point to a std::string: the string itself.
inline void stringText(CellValue value, lang::Localizer*, std::string& text)
{
    if (const auto* string = value.pointer<const std::string>())
        text = *string;
}

}  // namespace s::gui::listbox2
