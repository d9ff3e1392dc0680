// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/bitmap_info_text.h"

#include <vector>

namespace glimmerly {

// Groups of three are counted from the right by fixing the length of the first group: 1234567 has
// seven digits, so the lead is 1 and the result is 1, 234, 567 joined by the separator.
std::string FormatThousands(std::int64_t value, const std::string& separator)
{
    const bool negative = value < 0;
    // Work on the unsigned magnitude so the most negative value has one too.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    // A digit count divisible by 3 needs a full first group; a lead of 0 would put a separator in
    // front of the number.
    const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out += digits.substr(0, lead);
    for (std::size_t i = lead; i < digits.size(); i += 3)
        out += separator + digits.substr(i, 3);
    return negative ? "-" + out : out;
}

// Tries ever shorter forms and returns the first that `textWidth` measures within `maxWidth`:
// C:/a/b/c.bmp, C:/.../b/c.bmp, C:/.../c.bmp, .../c.bmp, c.bmp. The file name is never cut, so the
// result can still be wider than `maxWidth`.
std::string ShortenPath(const std::string& path, int maxWidth, const std::function<int(const std::string&)>& textWidth)
{
    std::string drive;
    std::string rest = path;
    if (path.size() >= 2 && path[1] == ':') {
        drive = path.substr(0, 2);
        rest = path.substr(2);
    }
    const auto slash = rest.rfind('/');
    std::string dirPart = slash == std::string::npos ? "" : rest.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? rest : rest.substr(slash + 1);

    // The directories between the leading "/" and the file name.
    std::vector<std::string> dirs;
    {
        std::size_t start = !dirPart.empty() && dirPart[0] == '/' ? 1 : 0;
        while (start < dirPart.size()) {
            // A non-empty dirPart ends in '/', so the search succeeds for every start inside it.
            const auto end = dirPart.find('/', start);
            dirs.push_back(dirPart.substr(start, end - start));
            start = end + 1;
        }
    }

    // Both lambdas capture by reference, so each call measures the pieces as they stand after the
    // latest cut.
    auto shown = [&] { return drive + dirPart + name; };
    auto tooWide = [&] { return textWidth(shown()) > maxWidth; };

    std::size_t dropped = 0;  // leading directories replaced by "..."
    while (tooWide() && dropped < dirs.size()) {
        ++dropped;
        dirPart = "/.../";
        for (std::size_t i = dropped; i < dirs.size(); ++i)
            dirPart += dirs[i] + "/";
    }
    // The drive goes only once every directory has been replaced.
    if (tooWide() && dirPart == "/.../") {
        drive.clear();
        dirPart = ".../";
    }
    if (tooWide())
        dirPart.clear();
    return shown();
}

BitmapInfoTexts DescribeBitmap(const BitmapFileHeader& fh, const BitmapInfoHeader& ih, std::int32_t colorsPresent,
                               const std::string& sep)
{
    BitmapInfoTexts t;
    t.bfSize = FormatThousands(fh.bfSize, sep);
    t.bfOffBits = FormatThousands(fh.bfOffBits, sep);
    t.biWidth = FormatThousands(ih.biWidth, sep);
    t.biHeight = FormatThousands(ih.biHeight, sep);
    t.biSizeImage = FormatThousands(ih.biSizeImage, sep);
    t.biClrUsed = FormatThousands(ih.biClrUsed, sep);
    t.biClrImportant = FormatThousands(ih.biClrImportant, sep);
    // A negative count leaves the text empty, while 0 is shown as a number.
    t.colorsPresent = colorsPresent >= 0 ? FormatThousands(colorsPresent, sep) : "";
    t.status = SizeAdjustmentText(ih.biWidth, ih.biHeight);
    // Each flag compares the raw header value, not its text, with the value that earns bold; a
    // negative biHeight therefore stays plain.
    t.boldBfSize = fh.bfSize == kFinishedFileSize;
    t.boldBfOffBits = fh.bfOffBits == kFinishedOffBits;
    t.boldBiWidth = ih.biWidth == kFullWidth;
    t.boldBiHeight = ih.biHeight == kFullHeight;
    t.boldBiSizeImage = ih.biSizeImage == kFinishedImageSize;
    t.boldBiClrUsed = ih.biClrUsed == 0;
    return t;
}

}  // namespace glimmerly
