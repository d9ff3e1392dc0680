// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the fuzz targets' seed corpora, made in code: small bitmaps of the
// sizes and header kinds that lead into each operation's paths, and
// settings files with each kind of line ending.
//   make_fuzz_seeds <folder>   makes <folder>/<target>/seed-N for every target
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "slots/bitmap_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

struct Shape {
    std::int32_t width, height;
    std::int32_t clrUsed = 4;  // a short colour table keeps the seeds small
    std::uint16_t bitCount = 8;
    std::uint32_t infoSize = 40;
    std::uint32_t compression = 0;
};

Bytes Bitmap(const Shape& s, bool withPixels = true)
{
    const std::int64_t stride = glimmerly::StoredRowSize(s.width);
    const std::uint32_t offBits = 14 + s.infoSize + static_cast<std::uint32_t>(s.clrUsed) * 4;
    glimmerly::BitmapInfoHeader ih;
    ih.biSize = s.infoSize;
    ih.biWidth = s.width;
    ih.biHeight = s.height;
    ih.biPlanes = 1;
    ih.biBitCount = s.bitCount;
    ih.biCompression = s.compression;
    ih.biClrUsed = s.clrUsed;
    glimmerly::BitmapFileHeader fh;
    fh.bfType = glimmerly::kBitmapSignature;
    fh.bfOffBits = offBits;
    fh.bfSize = static_cast<std::uint32_t>(offBits + stride * s.height);
    Bytes out;
    for (auto b : fh.encode())
        out.push_back(b);
    for (auto b : ih.encode())
        out.push_back(b);
    out.resize(14 + s.infoSize, 0);
    for (int i = 0; i < s.clrUsed; ++i)
        for (const int c : {i * 60, 255 - i * 50, i * 30, 0})
            out.push_back(static_cast<std::uint8_t>(c));
    if (withPixels)
        for (std::int32_t y = 0; y < s.height; ++y)
            for (std::int64_t x = 0; x < stride; ++x)
                out.push_back(x < s.width ? static_cast<std::uint8_t>((x + y) % s.clrUsed) : 0xEE);
    return out;
}

Bytes Text(const std::string& s) { return {s.begin(), s.end()}; }

void Write(const fs::path& folder, const std::vector<Bytes>& seeds)
{
    fs::create_directories(folder);
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(folder / ("seed-" + std::to_string(i)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
    }
}

Bytes Prefixed(std::uint8_t first, Bytes rest)
{
    rest.insert(rest.begin(), first);
    return rest;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
        return 2;
    }
    const fs::path top = argv[1];
    // Small sources: doubling, halving, odd widths, long headers, refusals.
    const std::vector<Bytes> small = {
        Bitmap({7, 5}),    Bitmap({99, 3}),  Bitmap({321, 2}), Bitmap({5, 201}), Bitmap({641, 1}),
        Bitmap({3, 3, 4, 8, 124}), Bitmap({3, 3, 4, 8, 52}), Bitmap({2, 2, 4, 0}), Bitmap({2, 2, 2, 24}),
        Bitmap({4, 4, 4, 8, 40, 1}), Bitmap({1, 1, 1}),
    };
    Write(top / "read_bitmap", small);
    Write(top / "tile", small);
    Write(top / "center", small);
    // Full-size bitmaps: the headers and a few rows; the targets repeat
    // the bytes after the headers up to a whole file.
    const Bytes full = Bitmap({320, 400, 16}, false);
    const Bytes full256 = Bitmap({320, 400, 0}, false);
    Write(top / "reduce", {Prefixed(10, full), Prefixed(0x80 | 3, full), Prefixed(200, full256)});
    Bytes pair = {1, 128};
    pair.insert(pair.end(), full.begin(), full.end());
    pair.insert(pair.end(), full.begin(), full.end());
    Bytes pairStaticFront = pair;
    pairStaticFront[0] = 2;
    Write(top / "merge", {pair, pairStaticFront, {3, 255}});
    Bytes logo = Bitmap({320, 400, 0}, false);
    logo[46] = 0;  // clrUsed 0: 256 entries
    logo[50] = 16; // clrImportant: the animation starts at 16
    Write(top / "check_logo", {Prefixed(1, logo), Prefixed(0, logo), Prefixed(1, small[0])});
    Write(top / "settings",
          {Text("[Settings]\r\nCanDo640x400=2\r\n\r\n[MainForm]\r\nLeft=10\r\nTop=20\r\n"),
           Text("\xEF\xBB\xBF[MainForm]\nLeft=1\n; comment\n[GenForm]\nShape=3"),
           Text("[MainForm]\rLeft=$10\rTop=0x20\r"), Text("junk\n[\n=\n[a]b=c\n")});
    Write(top / "telnet_receive", {Text("\xFF\xFB\x01hello\xFF\xFD\x18\r\n")});
    return 0;
}
