#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace s::reg::win {

using Bytes = std::vector<std::uint8_t>;

// The registry's value types, with their system numbers (they are also what the store's file
// falls back to for a type it has no name for).
enum ValueType : std::uint32_t {
    kRegNone = 0,
    kRegSz = 1,
    kRegExpandSz = 2,
    kRegBinary = 3,
    kRegDword = 4,
    kRegMultiSz = 7,
    kRegQword = 11,
};

// Numbers in value data are little-endian whatever the machine: the low Size bytes of bits.
template <std::size_t Size>
std::array<std::uint8_t, Size> littleEndianBytes(std::uint64_t bits)
{
    static_assert(Size <= 8);
    std::array<std::uint8_t, Size> data{};
    for (std::size_t i = 0; i < Size; ++i)
        data[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return data;
}

// The number the bytes hold, low byte first; callers check the length (at most 8).
inline std::uint64_t fromLittleEndian(std::span<const std::uint8_t> data)
{
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < data.size() && i < 8; ++i)
        bits |= std::uint64_t{data[i]} << (8 * i);
    return bits;
}

enum class Hive {
    CurrentUser,   // the user's own store, kept in a file
    LocalMachine,  // machine-wide keys: none exist on this system, and writes are refused
};

}  // namespace s::reg::win
