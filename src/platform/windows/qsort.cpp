// SPDX-License-Identifier: GPL-3.0-or-later
// The qsort of the Windows programs, in glibc's order, linked into each
// executable as an object of its own, so that the linker takes it before
// the C run time's.
//
// libimagequant sorts its palette by popularity and its colours by distance
// with qsort, and its comparisons never say "equal": two colours of the same
// popularity each compare as the later one. What comes out for such entries
// is then decided by the very sequence of comparisons the sort makes, not
// by the entries. glibc's qsort is a merge sort (it falls back on a
// quicksort only when no buffer as large as the array can be had): the
// array halved at n/2, each half sorted the same way, the halves merged
// taking the left entry unless the comparison says it is greater than the
// right one. msvcrt's quicksort makes other comparisons, libimagequant then
// puts equal colours at other palette entries, and an imported picture
// would differ from the Linux build's. The same merge sort here makes the
// same comparisons in the same order and gives the same palette.
// For a comparison that does say "equal" it is a stable sort, as any
// qsort may be.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

using Compare = int (*)(const void*, const void*);

// Sorts the `count` entries at `bytes` with `buffer` (as large) to merge in.
void MergeSort(unsigned char* bytes, std::size_t count, std::size_t size, Compare compare, unsigned char* buffer)
{
    if (count < 2)
        return;
    const std::size_t leftCount = count / 2;
    unsigned char* const right = bytes + leftCount * size;
    MergeSort(bytes, leftCount, size, compare, buffer);
    MergeSort(right, count - leftCount, size, compare, buffer);

    unsigned char* left = bytes;
    unsigned char* const leftEnd = right;
    unsigned char* next = right;
    unsigned char* const end = bytes + count * size;
    unsigned char* out = buffer;
    while (left < leftEnd && next < end) {
        unsigned char*& taken = compare(left, next) <= 0 ? left : next;
        std::memcpy(out, taken, size);
        taken += size;
        out += size;
    }
    // What is left of the left half goes last; what is left of the right
    // half is in its place already.
    const std::size_t leftRest = static_cast<std::size_t>(leftEnd - left);
    std::memcpy(out, left, leftRest);
    out += leftRest;
    std::memcpy(bytes, buffer, static_cast<std::size_t>(out - buffer));
}

// Without memory for the buffer: an insertion sort in place, each entry
// moved before the first entry greater than it.
void InsertionSort(unsigned char* bytes, std::size_t count, std::size_t size, Compare compare)
{
    for (std::size_t i = 1; i < count; ++i) {
        unsigned char* const entry = bytes + i * size;
        std::size_t place = i;
        while (place > 0 && compare(bytes + (place - 1) * size, entry) > 0)
            --place;
        if (place != i)
            std::rotate(bytes + place * size, entry, entry + size);
    }
}

}  // namespace

extern "C" void qsort(void* base, std::size_t count, std::size_t size, Compare compare)
{
    if (count < 2 || size == 0)
        return;
    auto* const bytes = static_cast<unsigned char*>(base);
    if (auto* const buffer = static_cast<unsigned char*>(std::malloc(count * size))) {
        MergeSort(bytes, count, size, compare, buffer);
        std::free(buffer);
    } else {
        InsertionSort(bytes, count, size, compare);
    }
}
