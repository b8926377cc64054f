#pragma once

#include <cstdint>

namespace s::platform {

// What the system said about the entry a change names, when it said anything: whether it is a
// directory, as lstat would tell (a symbolic link to a directory is no directory).
enum class EntryKind : std::uint8_t {
    Unknown = 0,
    Directory = 1,
    NotDirectory = 2,
};

constexpr EntryKind entryKindOf(bool isDirectory)
{
    return isDirectory ? EntryKind::Directory : EntryKind::NotDirectory;
}

// A stored value; anything that is not a kind reads as Unknown.
constexpr EntryKind entryKindFromByte(std::uint8_t value)
{
    return value == static_cast<std::uint8_t>(EntryKind::Directory) ||
                   value == static_cast<std::uint8_t>(EntryKind::NotDirectory)
               ? static_cast<EntryKind>(value)
               : EntryKind::Unknown;
}

}  // namespace s::platform
