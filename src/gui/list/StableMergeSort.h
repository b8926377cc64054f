#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace s::gui::listbox2 {

// The list's stable merge sort. It sorts from a copy of the array: ranges of fewer than 7
// elements by insertion (an element moves left while its left neighbour compares greater); two
// sorted halves whose boundary is already in order are copied without merging; a merge takes from
// the lower half while its head compares not greater than the upper half's head. Elements that
// compare equal keep their order. compare(a, b) is negative, 0 or positive.
template <class T, class Compare>
void stableMergeSort(std::vector<T>& items, Compare compare)
{
    constexpr std::ptrdiff_t kInsertionLimit = 7;

    struct Sorter {
        Compare& compare;

        // Sorts dest[low, high) using src, which holds the same elements at [low + off, high + off).
        void sort(T* src, T* dest, std::ptrdiff_t low, std::ptrdiff_t high, std::ptrdiff_t off)
        {
            const std::ptrdiff_t length = high - low;
            if (length < kInsertionLimit) {
                for (std::ptrdiff_t i = low; i < high; ++i) {
                    for (std::ptrdiff_t j = i; j > low && compare(dest[j - 1], dest[j]) > 0; --j)
                        std::swap(dest[j], dest[j - 1]);
                }
                return;
            }
            const std::ptrdiff_t destLow = low;
            const std::ptrdiff_t destHigh = high;
            low += off;
            high += off;
            const std::ptrdiff_t mid = low + (high - low) / 2;
            sort(dest, src, low, mid, -off);
            sort(dest, src, mid, high, -off);
            if (compare(src[mid - 1], src[mid]) <= 0) {
                std::copy(src + low, src + high, dest + destLow);
                return;
            }
            for (std::ptrdiff_t i = destLow, p = low, q = mid; i < destHigh; ++i) {
                if (q >= high || (p < mid && compare(src[p], src[q]) <= 0))
                    dest[i] = src[p++];
                else
                    dest[i] = src[q++];
            }
        }
    };

    if (items.size() < 2)
        return;
    std::vector<T> copy(items);
    Sorter{compare}.sort(copy.data(), items.data(), 0, static_cast<std::ptrdiff_t>(items.size()), 0);
}

}  // namespace s::gui::listbox2
