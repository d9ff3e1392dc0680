// SPDX-License-Identifier: GPL-3.0-or-later
// The rotation of a logo's cycled palette entries, given for any tick at
// once rather than step by step, so a view may skip ticks freely.
#include "preview/palette_cycle.h"

#include <stdexcept>
#include <string>

namespace glimmerly {

int FirstCycledEntry(std::int32_t biClrImportant)
{
    return static_cast<int>(static_cast<std::uint32_t>(biClrImportant) & 0xFFu);
}

int CycleLength(int firstCycled)
{
    if (firstCycled < 0 || firstCycled > 255)
        throw std::invalid_argument("first cycled entry " + std::to_string(firstCycled) + " is not 0 to 255");
    return 256 - firstCycled;
}

ColorTable PaletteAtTick(const ColorTable& loaded, int firstCycled, std::uint64_t tick)
{
    const int length = CycleLength(firstCycled);
    const auto shift = static_cast<std::size_t>(tick % static_cast<std::uint64_t>(length));
    const auto first = static_cast<std::size_t>(firstCycled);
    const auto n = static_cast<std::size_t>(length);
    ColorTable shown = loaded;
    for (std::size_t k = first; k < 256; ++k)
        shown[k] = loaded[first + (k - first + shift) % n];
    return shown;
}

}  // namespace glimmerly
