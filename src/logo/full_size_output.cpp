// SPDX-License-Identifier: GPL-3.0-or-later
// Mode, row geometry and result headers shared by TileChopBitmap and CenterBitmap.
#include "logo/full_size_output.h"

#include <algorithm>

namespace glimmerly {

SizeMode TileMode(std::int32_t width, std::int32_t height)
{
    if (width == kFullWidth && height == kFullHeight)
        return SizeMode::OneToOne;
    if (DoublesHeight(width, height))
        return SizeMode::DoubleHeight;
    return SizeMode::HalveWidth;
}

SourceRows SourceRowsOf(const TBitmapStuff& slot)
{
    SourceRows rows;
    rows.offBits = slot.FileHeader.bfOffBits;
    rows.stride = StoredRowSize(slot.InfoHeader.biWidth);
    rows.readLength = std::min<std::int64_t>(slot.InfoHeader.biWidth, kMaxSourceRead);
    return rows;
}

FinishedHeaders TiledHeaders(const TBitmapStuff& slot)
{
    FinishedHeaders h = FinishedHeadersFrom(slot.FileHeader, slot.InfoHeader);
    h.info.biSizeImage = 0;
    h.info.biClrImportant = 0;
    return h;
}

void AdoptFullSizeFile(TBitmapStuff& slot, const std::string& target, const FinishedHeaders& headers)
{
    slot.FileHeader = headers.file;
    slot.InfoHeader = headers.info;
    slot.FileName = target;
    slot.Status = stFullSize;
    // The new file has the plain 40-byte header; its colour table follows it.
    slot.ColorTableOffset = BitmapFileHeader::kSize + BitmapInfoHeader::kSize;
}

}  // namespace glimmerly
