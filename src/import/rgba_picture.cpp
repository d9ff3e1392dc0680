// SPDX-License-Identifier: GPL-3.0-or-later
// The size and extent checks every RGBA picture passes before it is used.
#include "import/rgba_picture.h"
#include "platform/text.h"

namespace glimmerly {

// Guards the size of a picture by throwing ImportRefused: one check takes bare dimensions and
// names the file, the other takes a view and also proves that its buffer covers every row. Both
// hold sides to kMaxPictureSide, and only the second refuses sides below 1.
void RefuseOversizedPicture(const std::string& path, std::int64_t width, std::int64_t height)
{
    if (width > kMaxPictureSide || height > kMaxPictureSide)
        throw ImportRefused(ShownName(path) + " is " + std::to_string(width) + "x" + std::to_string(height) +
                            " pixels; pictures of more than " + std::to_string(kMaxPictureSide) +
                            " pixels a side cannot be imported.");
}

void CheckRgbaView(const RgbaView& picture)
{
    if (picture.width < 1 || picture.height < 1 || picture.width > kMaxPictureSide || picture.height > kMaxPictureSide)
        throw ImportRefused("a picture of " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                            " pixels cannot be imported (1 to " + std::to_string(kMaxPictureSide) + " pixels a side)");
    const std::int64_t rowBytes = std::int64_t{picture.width} * 4;
    if (picture.rowStride() < rowBytes)
        throw ImportRefused("the picture's rows overlap (stride below 4 bytes a pixel)");
    // The last row needs just its pixels, not a full stride: 10x3 with a stride of 64 needs 2 * 64
    // + 40 = 168 bytes.
    const std::int64_t needed = (picture.height - 1) * picture.rowStride() + rowBytes;
    if (static_cast<std::int64_t>(picture.rgba.size()) < needed)
        throw ImportRefused("the picture holds fewer bytes than its size needs");
}

}  // namespace glimmerly
