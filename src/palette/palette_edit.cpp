// SPDX-License-Identifier: GPL-3.0-or-later
#include "palette/palette_edit.h"

#include <algorithm>
#include <charconv>

namespace glimmerly {
namespace {

// Keeps two copies of a palette, the one the edit started from and a working one, and lets a
// single selected row change the working copy. Rows map to palette indices through a list built
// once in the constructor, so editing does not reorder or drop rows. Text goes through a strict
// number parser before it reaches a colour, and change marks come from comparing the two copies.
std::uint8_t& componentRef(RgbQuad& color, ColorComponent c)
{
    switch (c) {
    case ColorComponent::Red:
        return color.rgbRed;
    case ColorComponent::Green:
        return color.rgbGreen;
    case ColorComponent::Blue:
        break;
    }
    return color.rgbBlue;
}

}  // namespace

std::int64_t ComponentValueOf(const std::string& text)
{
    // Like the edit boxes always did: an optional sign, digits, nothing else.
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars accepts a minus sign but no plus, so a leading plus is stepped over here.
    if (first != last && *first == '+')
        ++first;
    std::int32_t value = 0;
    const auto [end, err] = std::from_chars(first, last, value);
    // Trailing characters and overflow both give 0: "12a" stops before its end, and "99999999999"
    // does not fit 32 bits.
    if (err != std::errc() || end != last || first == last)
        return 0;
    return value;
}

std::uint8_t ComponentOf(const RgbQuad& color, ColorComponent c)
{
    RgbQuad copy = color;
    return componentRef(copy, c);
}

PaletteEdit::PaletteEdit(const ColorTable& slotPalette, const std::array<std::int32_t, 256>& counts,
                         std::int32_t colorCount)
    : slot_(slotPalette), work_(slotPalette)
{
    const int limit = std::clamp(colorCount, 0, 256);
    // Counts of 0, 5, 0, 2 with a colorCount of 2 list indices 1 and 3 as rows 1 and 2.
    for (int index = 0; index < 256 && rowCount_ < limit; ++index)
        if (counts[static_cast<std::size_t>(index)] >= 1)
            rowIndex_[static_cast<std::size_t>(rowCount_++)] = static_cast<std::uint8_t>(index);
    selected_ = rowCount_ > 0 ? 1 : 0;
}

bool PaletteEdit::changed(int row, ColorComponent c) const
{
    // The row must be between 1 and rowCount_, as indexOfRow does not check it. Setting a value
    // back to its first state clears the mark.
    const std::uint8_t index = indexOfRow(row);
    return ComponentOf(work_[index], c) != ComponentOf(slot_[index], c);
}

void PaletteEdit::select(int row)
{
    if (row >= 1 && row <= rowCount_)
        selected_ = row;
}

PaletteDetails PaletteEdit::details() const
{
    PaletteDetails d;
    // Row 0 has no entry in rowIndex_, so this return has to come before any lookup.
    if (selected_ == 0)
        return d;
    const RgbQuad& color = colorOfRow(selected_);
    d.indexText = std::to_string(indexOfRow(selected_));
    d.redText = std::to_string(color.rgbRed);
    d.greenText = std::to_string(color.rgbGreen);
    d.blueText = std::to_string(color.rgbBlue);
    d.copyAboveEnabled = selected_ >= 2;
    return d;
}

bool PaletteEdit::editComponent(ColorComponent c, const std::string& text)
{
    const std::int64_t v = ComponentValueOf(text);
    // Text that is no number arrives as 0 and is stored as 0, whereas 300 or -1 leaves the colour
    // alone.
    if (selected_ == 0 || v < 0 || v > 255)
        return false;
    componentRef(work_[indexOfRow(selected_)], c) = static_cast<std::uint8_t>(v);
    return true;
}

bool PaletteEdit::copyFromAbove()
{
    if (selected_ < 2)
        return false;
    // Read from the working copy, so repeated calls carry one colour down the list: starting at
    // row 2, row 1's colour reaches row 2, then row 3.
    const RgbQuad& above = work_[indexOfRow(selected_ - 1)];
    RgbQuad& target = work_[indexOfRow(selected_)];
    target.rgbRed = above.rgbRed;
    target.rgbGreen = above.rgbGreen;
    target.rgbBlue = above.rgbBlue;
    // The last row has none below it: the selection stays on the entry just
    // copied, so the panel keeps naming a listed one.
    if (selected_ < rowCount_)
        ++selected_;
    return true;
}

}  // namespace glimmerly
