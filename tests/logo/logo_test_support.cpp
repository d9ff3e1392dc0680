/*
 * Builds the exact bytes a finished 320x400 logo file should have, reads stored bitmaps back, and
 * compares results byte by byte. Expected pictures are held as a canvas with the top row first,
 * while the file stores the bottom row first, so FinishedFile turns the rows over as it writes.
 * Pillow and ImageMagick can also decode a file, and what they see is compared with the same
 * palette and canvas. Comparisons return a text that is empty when all agrees, so a test can print
 * the reason for a failure.
 */
#include "logo/logo_test_support.h"

#include <algorithm>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "fixtures/bmp_builder.h"
#include "fixtures/run_command.h"

namespace glimmerly::test {
namespace {

// Low byte first. at() throws on a file too short to hold the field, and the casts come before the
// shifts because a byte of 128 or more shifted by 24 would overflow an int.
std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b.at(at)) | static_cast<std::uint32_t>(b.at(at + 1)) << 8 |
           static_cast<std::uint32_t>(b.at(at + 2)) << 16 | static_cast<std::uint32_t>(b.at(at + 3)) << 24;
}

// Keeps the low 16 bits, low byte first: 0x4D42 is written as 42 4D, the letters BM.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int s = 0; s < 32; s += 8)
        out.push_back(static_cast<std::uint8_t>(v >> s));
}

// Has Pillow decode the file and dump what it sees to dumpPath: a text line with mode, size and
// palette length, then the palette, then the pixels.
std::string pillowProblems(const std::string& path, const ColorTable& palette, const Canvas& canvas,
                           const std::string& dumpPath)
{
    // Image.open reads only the header, so load() is what makes Pillow decode the pixels.
    // getpalette() gives None for an image without a palette, hence the empty list.
    const std::string script =
        "import sys\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1])\n"
        "im.load()\n"
        "pal = im.getpalette() or []\n"
        "with open(sys.argv[2], 'wb') as f:\n"
        "    f.write(('%s %d %d %d\\n' % (im.mode, im.size[0], im.size[1], len(pal))).encode())\n"
        "    f.write(bytes(pal[:768]))\n"
        "    f.write(im.tobytes())\n";
    const CommandResult r = RunCommand({"/usr/bin/python3", "-c", script, path, dumpPath});
    if (r.exitCode != 0)
        return "Pillow failed: " + r.err;
    const std::vector<std::uint8_t> dump = ReadBytes(dumpPath);
    const auto nl = std::find(dump.begin(), dump.end(), '\n');
    const std::string head(dump.begin(), nl);
    // 768 is 256 colours of three bytes. An empty dump also returns here, before nl + 1 could step
    // past the end.
    if (head != "P 320 400 768")
        return "Pillow sees \"" + head + "\", not a 320x400 palette image of 256 colours";
    // Same order as the dump: red, green, blue per entry, then rows from the top. In a reported
    // difference, bytes 0 to 767 are palette and later ones pixels, so byte 1088 is pixel 320, the
    // start of the second row.
    std::vector<std::uint8_t> expected;
    for (const RgbQuad& q : palette)
        expected.insert(expected.end(), {q.rgbRed, q.rgbGreen, q.rgbBlue});
    expected.insert(expected.end(), canvas.begin(), canvas.end());
    const std::vector<std::uint8_t> seen(nl + 1, dump.end());
    const std::string diff = FirstDifference(seen, expected);
    return diff.empty() ? "" : "Pillow (palette, then pixels from the top): " + diff;
}

// Two checks: convert shows the colours of the pixels, identify the colour table. The second is
// needed because a wrong entry that no pixel uses would not show in the first.
std::string magickProblems(const std::string& path, const ColorTable& palette, const Canvas& canvas,
                           const std::string& rgbPath)
{
    // The bmp: prefix sets the format whatever the file's extension, and rgb: writes bare samples
    // with no header, one byte each at depth 8.
    const CommandResult conv = RunCommand({"/usr/bin/convert", "bmp:" + path, "-depth", "8", "rgb:" + rgbPath});
    if (conv.exitCode != 0)
        return "ImageMagick convert failed: " + conv.err;
    std::vector<std::uint8_t> expected;
    for (const std::uint8_t index : canvas) {
        const RgbQuad& q = palette[index];
        expected.insert(expected.end(), {q.rgbRed, q.rgbGreen, q.rgbBlue});
    }
    if (const std::string diff = FirstDifference(ReadBytes(rgbPath), expected); !diff.empty())
        return "ImageMagick pixels (RGB from the top): " + diff;

    const CommandResult id = RunCommand({"/usr/bin/identify", "-verbose", "bmp:" + path});
    if (id.exitCode != 0)
        return "ImageMagick identify failed: " + id.err;
    if (id.out.find("Geometry: 320x400+0+0") == std::string::npos)
        return "ImageMagick does not see 320x400";
    // Takes the index and three colour values from a line such as "  17: (  8, 16,255)", giving
    // 17, 8, 16 and 255; the spaces that pad the numbers are allowed for.
    const std::regex entry(R"(^\s+(\d+): \(\s*(\d+),\s*(\d+),\s*(\d+)\))");
    std::istringstream lines(id.out.substr(id.out.find("Colormap:")));
    std::string line;
    // Drops the "Colormap:" heading, which would not match and would end the loop at once.
    std::getline(lines, line);
    int entries = 0;
    while (std::getline(lines, line)) {
        std::smatch m;
        // The first line that is not an entry ends the table.
        if (!std::regex_search(line, m, entry))
            break;
        const auto i = static_cast<std::size_t>(std::stoi(m[1]));
        const RgbQuad& q = palette.at(i);
        if (std::stoi(m[2]) != q.rgbRed || std::stoi(m[3]) != q.rgbGreen || std::stoi(m[4]) != q.rgbBlue)
            return "ImageMagick colormap entry " + line;
        ++entries;
    }
    // The loop checks only entries that were listed, so a short or empty list is caught here.
    if (entries != 256)
        return "ImageMagick lists " + std::to_string(entries) + " colormap entries";
    return "";
}

}  // namespace

// Takes the header fields from their fixed offsets without using the program's own reader. It
// expects 8-bit uncompressed pixels and a positive height, and leaves the rows in file order.
StoredPicture LoadStoredPicture(const std::string& path)
{
    const std::vector<std::uint8_t> b = ReadBytes(path);
    StoredPicture p;
    const std::uint32_t offBits = get32(b, 10);
    const std::uint32_t infoSize = get32(b, 14);
    p.width = static_cast<std::int32_t>(get32(b, 18));
    p.height = static_cast<std::int32_t>(get32(b, 22));
    const auto clrUsed = static_cast<std::int32_t>(get32(b, 46));
    // Rows are padded to a multiple of 4 bytes: width 101 gives 104, width 100 stays 100.
    p.stride = (static_cast<std::int64_t>(p.width) + 3) / 4 * 4;
    // A count of 0 means a full table of 256; the loop's second limit keeps a larger count from
    // writing past the palette.
    const std::size_t entries = clrUsed > 0 ? static_cast<std::size_t>(clrUsed) : 256;
    for (std::size_t i = 0; i < entries && i < 256; ++i) {
        // The table follows the info header at its stated size, so a longer header moves it: entry
        // 0 is at 54 for 40 bytes, at 138 for 124.
        const std::size_t at = 14 + infoSize + i * 4;
        p.palette[i] = RgbQuad{b.at(at), b.at(at + 1), b.at(at + 2), b.at(at + 3)};
    }
    const auto size = static_cast<std::size_t>(p.stride * p.height);
    // Without this test the copy below would read past the end of a short file. Extra bytes after
    // the pixels are ignored.
    if (b.size() < offBits + size)
        throw std::runtime_error(path + " is shorter than its pixel data");
    p.bytes.assign(b.begin() + offBits, b.begin() + offBits + static_cast<std::ptrdiff_t>(size));
    return p;
}

Canvas BlankCanvas(std::uint8_t fill) { return Canvas(kFinishedImageSize, fill); }

// Written field by field, so struct padding cannot affect the layout. The total is 14 + 40 + 1024
// + 128000 = 129078; size, offset and dimensions are fixed, and the other fields come from h.
std::vector<std::uint8_t> FinishedFile(const FinishedHeader& h, const ColorTable& palette, const Canvas& canvas)
{
    std::vector<std::uint8_t> out;
    put16(out, 0x4D42);
    put32(out, 129078);
    put16(out, h.reserved1);
    put16(out, h.reserved2);
    put32(out, 1078);
    put32(out, h.biSize);
    put32(out, 320);
    put32(out, 400);
    put16(out, h.planes);
    put16(out, h.bitCount);
    put32(out, h.compression);
    put32(out, h.sizeImage);
    put32(out, static_cast<std::uint32_t>(h.xPels));
    put32(out, static_cast<std::uint32_t>(h.yPels));
    put32(out, static_cast<std::uint32_t>(h.clrUsed));
    put32(out, static_cast<std::uint32_t>(h.clrImportant));
    // The file stores blue first, unlike the red-first order compared with the outside readers.
    for (const RgbQuad& q : palette)
        out.insert(out.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed, q.rgbReserved});
    // The first row written is canvas row 399, at offset 127680. 320 is a multiple of 4, so no
    // filler follows a row.
    for (int fromBottom = 0; fromBottom < 400; ++fromBottom) {
        const auto top = static_cast<std::size_t>(399 - fromBottom) * 320;
        out.insert(out.end(), canvas.begin() + static_cast<std::ptrdiff_t>(top),
                   canvas.begin() + static_cast<std::ptrdiff_t>(top + 320));
    }
    return out;
}

// Compares the common length first, so a size message means that the shorter file matches the
// start of the longer one.
std::string FirstDifference(const std::vector<std::uint8_t>& actual, const std::vector<std::uint8_t>& expected)
{
    const std::size_t n = std::min(actual.size(), expected.size());
    for (std::size_t i = 0; i < n; ++i)
        if (actual[i] != expected[i])
            return "byte " + std::to_string(i) + " is " + std::to_string(actual[i]) + ", expected " +
                   std::to_string(expected[i]);
    if (actual.size() != expected.size())
        return "size " + std::to_string(actual.size()) + ", expected " + std::to_string(expected.size());
    return "";
}

bool HavePillow()
{
    // Static, so Python is started once per test process however many files are checked.
    static const bool have = RunCommand({"/usr/bin/python3", "-c", "import PIL"}).exitCode == 0;
    return have;
}

bool HaveMagick() { return HaveProgram("/usr/bin/convert") && HaveProgram("/usr/bin/identify"); }

// A reader that is not installed goes into missing, not problems, so empty problems mean full
// agreement only if missing is empty too.
OutsideCheck CheckWithOutsideReaders(const std::string& path, const ColorTable& palette, const Canvas& canvas)
{
    OutsideCheck check;
    TempDir scratch;
    if (HavePillow())
        check.problems += pillowProblems(path, palette, canvas, scratch.file("pillow.dump"));
    else
        check.missing.push_back("Pillow (/usr/bin/python3 -c 'import PIL')");
    if (HaveMagick()) {
        const std::string p = magickProblems(path, palette, canvas, scratch.file("magick.rgb"));
        // The separator is added only when both readers found something.
        check.problems += (check.problems.empty() || p.empty() ? "" : "; ") + p;
    } else {
        check.missing.push_back("ImageMagick (/usr/bin/convert, /usr/bin/identify)");
    }
    return check;
}

}  // namespace glimmerly::test
