// SPDX-License-Identifier: GPL-3.0-or-later
// Editing the animation's palette: the rows listed, which values are marked
// as changed, what an edit's text does to the working colour, and copying a
// row's colour from the row above. Whatever shows the edit only shows this.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "slots/bitmap_file.h"

namespace glimmerly {

enum class ColorComponent : std::uint8_t { Red = 1, Green = 2, Blue = 3 };

// The value an edit's text stands for: a decimal integer, or 0 for a text
// that is none (an empty one too, and one too long for 32 bits). Values
// outside 0..255 are returned as they are; the caller ignores them.
std::int64_t ComponentValueOf(const std::string& text);

std::uint8_t ComponentOf(const RgbQuad& color, ColorComponent c);

// The index label, the three edits and Copy from above, for one row.
struct PaletteDetails {
    std::string indexText;
    std::string redText, greenText, blueText;
    bool copyAboveEnabled = false;
};

class PaletteEdit {
public:
    // The working copy starts as `slotPalette`, reserved bytes included.
    // Rows list the indices with a count of 1 or more, ascending, at most
    // `colorCount` of them.
    PaletteEdit(const ColorTable& slotPalette, const std::array<std::int32_t, 256>& counts, std::int32_t colorCount);

    // Data rows are numbered from 1, as the grid below its header row.
    int rowCount() const { return rowCount_; }
    std::uint8_t indexOfRow(int row) const { return rowIndex_[static_cast<std::size_t>(row - 1)]; }
    const std::array<std::uint8_t, 256>& rowIndex() const { return rowIndex_; }

    const ColorTable& workPalette() const { return work_; }
    const ColorTable& slotPalette() const { return slot_; }
    const RgbQuad& colorOfRow(int row) const { return work_[indexOfRow(row)]; }
    // True when the value differs from the colour as the edit found it (shown bold).
    bool changed(int row, ColorComponent c) const;

    // The selected row: 1 when the edit starts, 0 only when nothing is listed.
    int selectedRow() const { return selected_; }
    // Moves the selection; a row outside the list is not taken.
    void select(int row);
    PaletteDetails details() const;

    // An edit's text changed: sets the selected row's component when the
    // text stands for 0..255. Returns whether the colour took the value.
    bool editComponent(ColorComponent c, const std::string& text);

    // Gives the selected row (2 or more) the red, green and blue of the row
    // above, the reserved byte kept, and moves the selection one row down;
    // on the last row it copies and the selection stays. Returns false, and
    // does nothing, on row 1.
    bool copyFromAbove();

private:
    ColorTable slot_;
    ColorTable work_;
    std::array<std::uint8_t, 256> rowIndex_{};
    int rowCount_ = 0;
    int selected_ = 0;
};

}  // namespace glimmerly
