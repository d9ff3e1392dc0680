// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli info FILE: a bitmap's headers and status, one "key: value" a line.
#include <iostream>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "logo/tile_chop.h"
#include "platform/text.h"
#include "slots/bitmap_stuff.h"

namespace glimmerly::cli {

// Reads one bitmap into a TBitmapStuff and prints its header fields and status on standard output,
// one per line, for scripts to pick apart. A refused file prints nothing there; its reason goes to
// standard error, with a hint at import when the reader says that would help.
int RunInfo(const std::vector<std::string>& args)
{
    const ParsedArgs parsed = ParseArgs(args, {}, {});
    if (parsed.positional.size() != 1)
        throw UsageError("expects exactly one FILE");
    const std::string& file = parsed.positional[0];

    TBitmapStuff slot;
    bool importable = false;
    if (const auto refused = ReadBitmap(file, slot, &importable)) {
        std::cerr << BitmapRefusalText(*refused, importable) << "\n";
        return kExitRefused;
    }
    // The comparison relies on the order of the status values: colours are counted from stFullSize
    // upwards. Below it the colors_present line is still printed, with nothing after the colon, so
    // the set of keys stays the same for every file that is read.
    const bool counted = slot.Status >= stFullSize;
    if (counted)
        CountColors(slot);

    const BitmapFileHeader& fh = slot.FileHeader;
    const BitmapInfoHeader& ih = slot.InfoHeader;
    std::cout << "file: " << ShownName(slot.FileName) << "\n"
              << "status: " << StatusName(slot.Status) << "\n"
              << "width: " << ih.biWidth << "\n"
              << "height: " << ih.biHeight << "\n"
              << "planes: " << ih.biPlanes << "\n"
              << "bit_count: " << ih.biBitCount << "\n"
              << "compression: " << ih.biCompression << "\n"
              << "bf_size: " << fh.bfSize << "\n"
              << "bf_off_bits: " << fh.bfOffBits << "\n"
              << "bi_size_image: " << ih.biSizeImage << "\n"
              << "bi_clr_used: " << ih.biClrUsed << "\n"
              << "bi_clr_important: " << ih.biClrImportant << "\n"
              << "colors_present: " << (counted ? std::to_string(slot.ColorsPresent) : "") << "\n"
              << "adjustment: " << SizeAdjustmentText(ih.biWidth, ih.biHeight) << "\n";
    return kExitOk;
}

}  // namespace glimmerly::cli
