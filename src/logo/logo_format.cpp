// SPDX-License-Identifier: GPL-3.0-or-later
// CheckLogo: what loading a logo and the preview accept as an
// animated logo. Reading goes through ReadBitmap into a scratch slot.
#include "logo/logo_format.h"

#include "platform/text.h"

namespace glimmerly {
namespace {

// Gives the tail of a sentence that CheckLogo completes, such as "its width is 640, not 320".
std::string fieldProblem(const char* field, std::int64_t actual, const std::string& wanted)
{
    return std::string("its ") + field + " is " + std::to_string(actual) + ", not " + wanted;
}

}  // namespace

// Stops at the first field that differs, so the user sees one reason even when several values are
// off.
std::optional<std::string> PreviewHeaderProblem(const BitmapFileHeader& fh, const BitmapInfoHeader& ih)
{
    if (fh.bfSize != kFinishedFileSize)
        return fieldProblem("file size field", fh.bfSize, std::to_string(kFinishedFileSize));
    if (fh.bfOffBits != kFinishedOffBits)
        return fieldProblem("pixel data offset", fh.bfOffBits, std::to_string(kFinishedOffBits));
    if (ih.biWidth != kFullWidth)
        return fieldProblem("width", ih.biWidth, std::to_string(kFullWidth));
    if (ih.biHeight != kFullHeight)
        return fieldProblem("height", ih.biHeight, std::to_string(kFullHeight));
    if (ih.biSizeImage != kFinishedImageSize && ih.biSizeImage != 0)
        return fieldProblem("image size field", ih.biSizeImage, std::to_string(kFinishedImageSize) + " or 0");
    // In an 8-bit bitmap a colours-used field of 0 stands for the full 256-entry table, so both
    // values mean the same.
    if (ih.biClrUsed != 256 && ih.biClrUsed != 0)
        return fieldProblem("colors-used field", ih.biClrUsed, "256 or 0");
    return std::nullopt;
}

// Fills either `slot` or `messages`, not both: each refusal returns before the slot is set, which
// is what accepted() relies on.
LogoCheck CheckLogo(const std::string& path, LogoCheckLevel level)
{
    LogoCheck check;
    const std::string notLogo = "Sorry, " + ShownName(path) + " is not a Win95 animated logo bitmap";
    TBitmapStuff slot;
    if (const auto refused = ReadBitmap(path, slot)) {
        check.messages = {*refused, notLogo};
        return check;
    }
    // The file was read as a bitmap but is of another kind, so there is no reader's message to put
    // in front.
    if (slot.Status != stAnimatedLogo) {
        check.messages = {notLogo};
        return check;
    }
    // Header values are compared at Preview level alone, so a file can load as a logo and still be
    // refused here.
    if (level == LogoCheckLevel::Preview) {
        if (const auto problem = PreviewHeaderProblem(slot.FileHeader, slot.InfoHeader)) {
            check.messages = {"Sorry, " + ShownName(path) + " cannot be previewed: " + *problem};
            return check;
        }
    }
    check.slot = std::move(slot);
    return check;
}

}  // namespace glimmerly
