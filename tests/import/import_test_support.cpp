// SPDX-License-Identifier: GPL-3.0-or-later
// Fixture pictures, their files, and the outside readers of our bitmaps.
#include "import_test_support.h"

#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <stb/stb_image_write.h>

#include "fixtures/bmp_builder.h"
#include "fixtures/run_command.h"
#include "slots/le_fields.h"

namespace glimmerly::test {
namespace {

// Makes test pictures from formulas, writes them as files through stb_image_write or Pillow, and
// reads finished bitmaps back in two ways, from their bytes and through a Pillow script. Both
// readers fill the same IndexedFile, so their results can be compared with each other, and Psnr
// scores one against its source picture. The stb writers and the byte reader throw on failure,
// while the Pillow helpers report a failed script in their return value. HavePillow tries the same
// interpreter the scripts run in, so ask it before using them.
constexpr const char* kPython = "/usr/bin/python3";

std::uint8_t Clamp(double v) { return static_cast<std::uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v)))); }

// Every byte starts at 255, alpha included, so a caller that sets just the three colours gets an
// opaque picture.
RgbaPicture Blank(std::int32_t width, std::int32_t height)
{
    RgbaPicture p;
    p.width = width;
    p.height = height;
    p.rgba.assign(std::size_t{4} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 255);
    return p;
}

std::uint8_t* At(RgbaPicture& p, std::int32_t x, std::int32_t y)
{
    // Rows are packed, four bytes to a pixel, top row first: in a picture 10 wide, (3, 2) starts
    // at byte (2 * 10 + 3) * 4 = 92.
    return &p.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4];
}

// stb_image_write returns 0 on failure; throwing here stops a test at its fixture instead of at a
// later, misleading decode error.
void CheckWritten(int ok, const std::string& path)
{
    if (ok == 0)
        throw std::runtime_error("stb_image_write could not write " + path);
}

// Drops alpha without blending, so a transparent pixel comes out opaque in whatever colour it
// carries.
std::vector<std::uint8_t> Rgb(const RgbaPicture& p)
{
    std::vector<std::uint8_t> rgb;
    rgb.reserve(p.rgba.size() / 4 * 3);
    for (std::size_t i = 0; i < p.rgba.size(); i += 4)
        rgb.insert(rgb.end(), p.rgba.begin() + static_cast<std::ptrdiff_t>(i),
                   p.rgba.begin() + static_cast<std::ptrdiff_t>(i + 3));
    return rgb;
}

}  // namespace

RgbaPicture GradientPicture(std::int32_t width, std::int32_t height)
{
    RgbaPicture p = Blank(width, height);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* px = At(p, x, y);
            // Dividing by width - 1 puts the last column at exactly 255. Green does the same down
            // the rows, and blue falls from 255 at the top left to 128 at the bottom right.
            px[0] = Clamp(255.0 * x / (width - 1));
            px[1] = Clamp(255.0 * y / (height - 1));
            px[2] = Clamp(255.0 - 127.0 * (x + y) / (width + height - 2));
        }
    return p;
}

RgbaPicture PhotoLikePicture(std::int32_t width, std::int32_t height)
{
    RgbaPicture p = Blank(width, height);
    // The fixed start gives the same grain on every run, so quality figures and pixel comparisons
    // are repeatable.
    std::uint32_t grain = 12345;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const double v = double(y) / height;
            // Sky above, ground below, a sun and a hill, a little sensor noise.
            double r = 90 + 120 * v, g = 140 + 60 * v, b = 230 - 150 * v;
            const double sun = std::exp(-((u - 0.7) * (u - 0.7) + (v - 0.25) * (v - 0.25)) * 60.0);
            r += 160 * sun;
            g += 120 * sun;
            b -= 40 * sun;
            // v grows downwards, so this is the ground under a wavy horizon between v = 0.48 and
            // 0.72. It replaces the sky's colour, glow included.
            if (v > 0.6 + 0.12 * std::sin(u * 7.0)) {
                r = 60 + 50 * std::sin(u * 40.0) * std::sin(v * 30.0);
                g = 110 + 60 * v + 20 * std::sin(u * 90.0);
                b = 40 + 20 * u;
            }
            // Unsigned arithmetic wraps by definition. The noise comes from bits 16 to 23, since
            // the lowest bits of such a generator repeat after short cycles.
            grain = grain * 1103515245u + 12345u;
            // Maps the byte 0..255 to -6..+6. All three channels get the same offset, so the grain
            // changes brightness rather than hue.
            const double n = double((grain >> 16) & 0xff) / 255.0 * 12.0 - 6.0;
            std::uint8_t* px = At(p, x, y);
            px[0] = Clamp(r + n);
            px[1] = Clamp(g + n);
            px[2] = Clamp(b + n);
        }
    return p;
}

RgbaPicture DiscOnClearPicture(std::int32_t width, std::int32_t height)
{
    RgbaPicture p = GradientPicture(width, height);
    const double cx = width / 2.0, cy = height / 2.0, radius = std::fmin(width, height) * 0.4;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            // Signed distance from the pixel's centre to the disc's edge, negative inside.
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) - radius;
            // Alpha falls by 32 per pixel across a band of four pixels either side of the edge: d
            // = 0 gives 128, d = 1 gives 96. A threshold of 128 therefore cuts at the edge itself.
            At(p, x, y)[3] = Clamp(d < -4 ? 255 : d > 4 ? 0 : 127.5 - d * 32);
        }
    return p;
}

void WritePng(const std::string& path, const RgbaPicture& picture)
{
    const auto rgb = Rgb(picture);
    CheckWritten(stbi_write_png(path.c_str(), picture.width, picture.height, 3, rgb.data(), picture.width * 3), path);
}

void WriteJpeg(const std::string& path, const RgbaPicture& picture)
{
    const auto rgb = Rgb(picture);
    CheckWritten(stbi_write_jpg(path.c_str(), picture.width, picture.height, 3, rgb.data(), 90), path);
}

void WriteBmp32(const std::string& path, const RgbaPicture& picture)
{
    CheckWritten(stbi_write_bmp(path.c_str(), picture.width, picture.height, 4, picture.rgba.data()), path);
}

bool HavePillow()
{
    // The cheap check comes first, so no process is started where the interpreter is absent.
    return ::access(kPython, X_OK) == 0 && RunCommand({kPython, "-c", "import PIL.Image"}).exitCode == 0;
}

bool HaveConvert() { return HaveProgram("/usr/bin/convert"); }

bool WriteGifWithPillow(const std::string& path, const RgbaPicture& picture)
{
    const std::string raw = path + ".rgba";
    WriteBytes(raw, picture.rgba);
    // The raw file has no header, so the size travels as arguments. Quantizing to 255 colours uses
    // indices 0 to 254 and keeps 255 free for transparency; the palette is padded to 768 bytes so
    // that entry 255 exists.
    const auto r = RunCommand({kPython, "-c", R"PY(
import sys
from PIL import Image
raw, w, h, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
rgba = Image.frombytes('RGBA', (w, h), open(raw, 'rb').read())
p = rgba.convert('RGB').quantize(255)
pal = p.getpalette()[:255 * 3]
p.putpalette(pal + [0] * (768 - len(pal)))
p.paste(255, mask=rgba.getchannel('A').point(lambda a: 255 if a < 128 else 0))
p.save(out, transparency=255)
)PY",
                               raw, std::to_string(picture.width), std::to_string(picture.height), path});
    ::unlink(raw.c_str());
    return r.exitCode == 0;
}

IndexedFile ReadIndexedFile(const std::string& path)
{
    const std::vector<std::uint8_t> b = ReadBytes(path);
    // 14 bytes of file header and 40 of info header.
    if (b.size() < 54)
        throw std::runtime_error(path + " is shorter than a bitmap's headers");
    IndexedFile f;
    // Starts at the pixel offset field, byte 10, and ends with the headers at byte 54. The reads
    // below must follow the field order.
    LeReader r(std::span<const std::uint8_t>(b).subspan(10, 44));
    const std::uint32_t offBits = r.u32();
    f.infoSize = r.u32();
    f.width = r.i32();
    f.height = r.i32();
    // The plane count, read just to move past it.
    r.u16();
    f.bitCount = r.u16();
    f.compression = r.u32();
    // A negative height marks a bitmap stored top row first, which the row flip below would turn
    // upside down.
    if (f.bitCount != 8 || f.width <= 0 || f.height <= 0)
        throw std::runtime_error(path + " is not a bottom-up 8-bit bitmap");
    // The colour table fills the space up to the pixels, in blue, green, red, reserved order; 256
    // entries end at 54 + 1024 = 1078.
    for (std::size_t e = 54; e + 4 <= offBits; e += 4)
        f.palette.push_back({b[e + 2], b[e + 1], b[e]});
    // Rows are padded to a multiple of four bytes: 320 stays 320, 321 becomes 324.
    const std::size_t stride = (static_cast<std::size_t>(f.width) + 3) / 4 * 4;
    if (b.size() < offBits + stride * static_cast<std::size_t>(f.height))
        throw std::runtime_error(path + " is shorter than its pixels");
    for (std::int32_t y = 0; y < f.height; ++y) {
        // The file's last row is the picture's top one. Copying just width bytes leaves the
        // padding out.
        const std::size_t row = offBits + stride * static_cast<std::size_t>(f.height - 1 - y);
        f.indices.insert(f.indices.end(), b.begin() + static_cast<std::ptrdiff_t>(row),
                         b.begin() + static_cast<std::ptrdiff_t>(row) + f.width);
    }
    return f;
}

std::optional<IndexedFile> ReadWithPillow(const std::string& path)
{
    // Pixels and palette come back as hex, so arbitrary bytes survive as text and can be split at
    // whitespace.
    const auto r = RunCommand({kPython, "-c", R"PY(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
print(im.mode, im.size[0], im.size[1])
print(bytes(im.getpalette()).hex())
print(im.tobytes().hex())
)PY",
                               path});
    if (r.exitCode != 0)
        return std::nullopt;
    std::istringstream in(r.out);
    std::string mode, paletteHex, pixelsHex;
    IndexedFile f;
    in >> mode >> f.width >> f.height >> paletteHex >> pixelsHex;
    if (mode != "P")
        return std::nullopt;
    auto bytes = [](const std::string& hex) {
        std::vector<std::uint8_t> v;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            v.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        return v;
    };
    const auto pal = bytes(paletteHex);
    for (std::size_t i = 0; i + 2 < pal.size(); i += 3)
        f.palette.push_back({pal[i], pal[i + 1], pal[i + 2]});
    f.indices = bytes(pixelsHex);
    // Mode P holds one byte per pixel. The header fields Pillow is not asked for, infoSize and
    // compression, stay 0.
    f.bitCount = 8;
    return f;
}

double Psnr(const RgbaPicture& source, const IndexedFile& result)
{
    double sum = 0;
    std::size_t n = 0;
    for (std::int32_t y = 0; y < source.height; ++y)
        for (std::int32_t x = 0; x < source.width; ++x) {
            const std::uint8_t* s =
                &source.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(source.width) +
                              static_cast<std::size_t>(x)) * 4];
            // Transparent pixels have no colour to preserve and would distort the score.
            if (s[3] < 128)
                continue;
            // Looked up with the result's own width, so the result must cover the source's full
            // size.
            const auto c = result.color(x, y);
            for (int k = 0; k < 3; ++k) {
                const double d = double(s[k]) - c[static_cast<std::size_t>(k)];
                sum += d * d;
                ++n;
            }
        }
    const double mse = n == 0 ? 0 : sum / double(n);
    // An exact match, or a source with no opaque pixel, would divide by zero and scores 99
    // instead. A mean squared error of 6.5 gives about 40 dB.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives the same empty list as an empty one. Names come in
    // directory order, unsorted.
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.emplace_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

}  // namespace glimmerly::test
