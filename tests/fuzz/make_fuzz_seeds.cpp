// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the fuzz targets' seed corpora, made in code: small bitmaps of the
// sizes and header kinds that lead into each operation's paths, and
// settings files with each kind of line ending, small pictures in each
// format the import decodes, written by their own libraries, disks with
// FAT12, FAT16 and FAT32 boot sectors and MBR and GPT tables, and install
// journals, whole and of each hostile kind, and what qemu-img says of an
// emulator's image.
//   make_fuzz_seeds <folder>   makes <folder>/<target>/seed-N for every target
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>

#include "diskimage/journal_format.h"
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

// Small pictures in each format the import decodes, made with the same
// libraries: a gradient with a few hard edges, so quantizing has work.
constexpr int kPicW = 37, kPicH = 23;

std::uint8_t Channel(int x, int y, int c)
{
    return static_cast<std::uint8_t>((x * 7 + y * 11 + c * 85 + ((x / 8 + y / 8) % 2) * 100) & 0xFF);
}

Bytes Png(bool alpha)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kPicW;
    image.height = kPicH;
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const int n = alpha ? 4 : 3;
    Bytes pixels;
    for (int y = 0; y < kPicH; ++y)
        for (int x = 0; x < kPicW; ++x)
            for (int c = 0; c < n; ++c)
                pixels.push_back(c == 3 ? static_cast<std::uint8_t>(x < 10 ? 0 : 255) : Channel(x, y, c));
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    out.resize(size);
    return out;
}

Bytes Jpeg(bool progressive, int width = kPicW, int height = kPicH)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 75, TRUE);
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k)
                row[static_cast<std::size_t>(x * 3 + k)] = Channel(x, static_cast<int>(c.next_scanline), k);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes out(mem, mem + size);
    std::free(mem);
    return out;
}

int GifWrite(GifFileType* gif, const GifByteType* bytes, int n)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + n);
    return n;
}

Bytes Gif()
{
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    GifColorType colors[8];
    for (int i = 0; i < 8; ++i)
        colors[i] = {static_cast<GifByteType>(i * 36), static_cast<GifByteType>(255 - i * 30),
                     static_cast<GifByteType>(i * 20)};
    ColorMapObject* map = GifMakeMapObject(8, colors);
    EGifPutScreenDesc(gif, kPicW, kPicH, 3, 0, map);
    // A transparent entry, as a logo drawn over the start-up screen has.
    GifByteType control[4] = {1, 0, 0, 7};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    EGifPutImageDesc(gif, 0, 0, kPicW, kPicH, false, nullptr);
    std::vector<GifPixelType> line(kPicW);
    for (int y = 0; y < kPicH; ++y) {
        for (int x = 0; x < kPicW; ++x)
            line[static_cast<std::size_t>(x)] = static_cast<GifPixelType>((x / 5 + y / 3) % 8);
        EGifPutLine(gif, line.data(), kPicW);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

Bytes Webp()
{
    Bytes pixels;
    for (int y = 0; y < kPicH; ++y)
        for (int x = 0; x < kPicW; ++x)
            for (int c = 0; c < 3; ++c)
                pixels.push_back(Channel(x, y, c));
    std::uint8_t* mem = nullptr;
    const std::size_t size = WebPEncodeRGB(pixels.data(), kPicW, kPicH, kPicW * 3, 80, &mem);
    Bytes out(mem, mem + size);
    WebPFree(mem);
    return out;
}

void Put(Bytes& out, std::uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A 16-bit BMP with the 5-6-5 masks of BI_BITFIELDS.
Bytes Bmp16()
{
    const std::uint32_t stride = (kPicW * 2 + 3) / 4 * 4;
    const std::uint32_t offBits = 14 + 40 + 12;
    Bytes out = {'B', 'M'};
    Put(out, offBits + stride * kPicH, 4);
    Put(out, 0, 4);
    Put(out, offBits, 4);
    Put(out, 40, 4);
    Put(out, kPicW, 4);
    Put(out, kPicH, 4);
    Put(out, 1, 2);
    Put(out, 16, 2);
    Put(out, 3, 4);
    Put(out, stride * kPicH, 4);
    for (int i = 0; i < 4; ++i)
        Put(out, 0, 4);
    Put(out, 0xF800, 4);
    Put(out, 0x07E0, 4);
    Put(out, 0x001F, 4);
    for (int y = 0; y < kPicH; ++y) {
        for (int x = 0; x < kPicW; ++x)
            Put(out,
                static_cast<std::uint32_t>((Channel(x, y, 0) >> 3) << 11 | (Channel(x, y, 1) >> 2) << 5 |
                                           Channel(x, y, 2) >> 3),
                2);
        out.resize(out.size() + (stride - kPicW * 2), 0);
    }
    return out;
}

// A run-length bitmap (RLE8, or RLE4 with `four`) of 16 colours: runs,
// absolute runs, deltas, ends of line and an end of bitmap, on an OS/2 2.x
// header for RLE4 so that both header kinds are seeded.
Bytes BmpRle(bool four)
{
    Bytes pixels;
    for (int y = 0; y < kPicH; ++y) {
        if (y % 7 == 3) {
            pixels.insert(pixels.end(), {0, 2, 5, 1});  // delta: 5 right, 1 up
            continue;
        }
        for (int x = 0; x < kPicW; x += 9) {
            const auto v = static_cast<std::uint8_t>(Channel(x, y, 0) & 0x0F);
            pixels.insert(pixels.end(), {static_cast<std::uint8_t>(std::min(9, kPicW - x)),
                                         static_cast<std::uint8_t>(four ? v << 4 | (15 - v) : v)});
        }
        pixels.insert(pixels.end(), {0, 4, 0x12, 0x34, 0x56, 0x78, 0, 0});  // absolute run, end of line
    }
    pixels.insert(pixels.end(), {0, 1});
    const std::uint32_t header = four ? 64 : 40;
    const std::uint32_t offBits = 14 + header + 16 * 4;
    Bytes out = {'B', 'M'};
    Put(out, offBits + static_cast<std::uint32_t>(pixels.size()), 4);
    Put(out, 0, 4);
    Put(out, offBits, 4);
    Put(out, header, 4);
    Put(out, kPicW, 4);
    Put(out, kPicH, 4);
    Put(out, 1, 2);
    Put(out, four ? 4 : 8, 2);
    Put(out, four ? 2 : 1, 4);
    Put(out, static_cast<std::uint32_t>(pixels.size()), 4);
    Put(out, 0, 4);
    Put(out, 0, 4);
    Put(out, 16, 4);
    Put(out, 0, 4);
    out.resize(14 + header, 0);
    for (std::uint32_t i = 0; i < 16; ++i)
        Put(out, i * 0x0F0D0B, 4);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// An uncompressed 24-bit TGA, rows from the top.
Bytes Tga()
{
    Bytes out = {0, 0, 2};
    out.resize(12, 0);
    Put(out, kPicW, 2);
    Put(out, kPicH, 2);
    out.push_back(24);
    out.push_back(0x20);
    for (int y = 0; y < kPicH; ++y)
        for (int x = 0; x < kPicW; ++x)
            for (const int c : {2, 1, 0})
                out.push_back(Channel(x, y, c));
    return out;
}

// A FAT boot sector: `fat32` the FAT32 layout, else FAT12/16's.
struct Bpb {
    std::uint16_t reserved;
    std::uint8_t perCluster;
    std::uint16_t rootEntries;
    std::uint32_t totalSectors;
    std::uint32_t fatSectors;
    const char* name;  // "FAT12   ", "FAT16   ", "FAT32   "
    bool fat32;
};

Bytes BootSector(const Bpb& b)
{
    Bytes s(512, 0);
    s[0] = 0xEB, s[1] = 0x3C, s[2] = 0x90;
    std::memcpy(&s[3], "MSWIN4.1", 8);
    const auto put = [&](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            s[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(11, 512, 2);
    s[13] = b.perCluster;
    put(14, b.reserved, 2);
    s[16] = 2;
    put(17, b.rootEntries, 2);
    if (b.totalSectors < 65536 && !b.fat32)
        put(19, b.totalSectors, 2);
    else
        put(32, b.totalSectors, 4);
    s[21] = b.totalSectors == 2880 ? 0xF0 : 0xF8;
    if (b.fat32) {
        put(36, b.fatSectors, 4);
        put(44, 2, 4);  // the root folder's first cluster
        put(48, 1, 2);  // FSInfo
        put(50, 6, 2);  // the backup boot sector
        std::memcpy(&s[82], b.name, 8);
    } else {
        put(22, b.fatSectors, 2);
        std::memcpy(&s[54], b.name, 8);
    }
    s[510] = 0x55, s[511] = 0xAA;
    return s;
}

// The fat_volume target's input: the partition asked for, the disk's size
// in sectors, then its first bytes.
Bytes Disk(std::uint8_t partition, std::uint32_t sectors, const Bytes& head)
{
    Bytes out = {partition};
    Put(out, sectors, 4);
    out.insert(out.end(), head.begin(), head.end());
    return out;
}

// An MBR whose first entry is of `type`, from sector `start` for `sectors`.
Bytes Mbr(std::uint8_t type, std::uint32_t start, std::uint32_t sectors)
{
    Bytes s(512, 0);
    s[446 + 4] = type;
    for (int i = 0; i < 4; ++i) {
        s[446 + 8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(start >> (8 * i));
        s[446 + 12 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sectors >> (8 * i));
    }
    s[510] = 0x55, s[511] = 0xAA;
    return s;
}

std::vector<Bytes> DiskSeeds()
{
    const Bpb fat12{1, 1, 224, 2880, 9, "FAT12   ", false};
    const Bpb fat16{4, 4, 512, 40960, 40, "FAT16   ", false};
    const Bpb fat32{32, 1, 0, 69632, 540, "FAT32   ", true};
    Bytes partitioned = Mbr(0x06, 1, 40960);
    const Bytes boot16 = BootSector(fat16);
    partitioned.insert(partitioned.end(), boot16.begin(), boot16.end());
    Bytes gpt = Mbr(0xEE, 1, 0xFFFFFFFF);
    Bytes header(512, 0);
    std::memcpy(header.data(), "EFI PART", 8);
    gpt.insert(gpt.end(), header.begin(), header.end());
    Bytes shortFat16 = BootSector(fat16);  // more sectors than the disk holds
    return {Disk(0, 2880, BootSector(fat12)),
            Disk(0, 40960, BootSector(fat16)),
            Disk(0, 69632, BootSector(fat32)),
            Disk(0, 40961, partitioned),
            Disk(1, 40961, partitioned),
            Disk(3, 40961, partitioned),
            Disk(0, 2048, gpt),
            Disk(0, 100, shortFat16),
            Disk(2, 40961, partitioned)};
}

std::vector<Bytes> JournalSeeds()
{
    using glimmerly::JournalContents;
    JournalContents whole;
    whole.device = 0xfe01;
    whole.inode = 123456;
    whole.diskSize = 20 * 1024 * 1024;
    whole.volumeOffset = 1024 * 1024;
    whole.volumeBytes = whole.diskSize - whole.volumeOffset;
    whole.what = "install of LOGO.SYS";
    whole.bookkeeping = {{whole.volumeOffset, 116 * 512}};
    whole.restSum = 0x1234;
    glimmerly::JournalRestore fat;
    fat.offset = whole.volumeOffset + 4 * 512;
    fat.before.assign(1024, 0xF8);
    fat.afterSums = {glimmerly::SectorSum(Bytes(512, 1)), glimmerly::SectorSum(Bytes(512, 2))};
    glimmerly::JournalRestore root = fat;
    root.offset = whole.volumeOffset + 84 * 512;
    whole.restores = {fat, root};

    JournalContents atZero = whole, pastEnd = whole, negative = whole, escapes = whole;
    atZero.restores.front().offset = 0;
    pastEnd.restores.back().offset = whole.diskSize + 4096;
    negative.restores.front().offset = -512;
    escapes.what = "install of \x1b]0;owned\x07\x1b]52;c;cm0gLXJmIH4=\x07";
    std::vector<Bytes> seeds;
    for (const JournalContents* c : {&whole, &atZero, &pastEnd, &negative, &escapes})
        seeds.push_back(glimmerly::SerializeJournal(*c));
    Bytes cutShort = seeds.front();
    cutShort.resize(cutShort.size() / 2);
    Bytes hugeCount = seeds.front();
    // The bookkeeping list's count, at 20 + 5 * 8 + 8 + the text: as if it listed 2^60 ranges.
    hugeCount[20 + 48 + whole.what.size() + 7] = 0x10;
    seeds.push_back(cutShort);
    seeds.push_back(hugeCount);
    seeds.push_back(Text("GLIMMERLY JOURNAL 1\n"));
    return seeds;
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
        Bitmap({7, 5}),           Bitmap({99, 3}),
        Bitmap({321, 2}),         Bitmap({5, 201}),
        Bitmap({641, 1}),         Bitmap({3, 3, 4, 8, 124}),
        Bitmap({3, 3, 4, 8, 52}), Bitmap({2, 2, 4, 0}),
        Bitmap({2, 2, 2, 24}),    Bitmap({4, 4, 4, 8, 40, 1}),
        Bitmap({1, 1, 1}),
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
    logo[46] = 0;   // clrUsed 0: 256 entries
    logo[50] = 16;  // clrImportant: the animation starts at 16
    Write(top / "check_logo", {Prefixed(1, logo), Prefixed(0, logo), Prefixed(1, small[0])});
    Write(top / "settings", {Text("[Settings]\r\nCanDo640x400=2\r\n\r\n[MainForm]\r\nLeft=10\r\nTop=20\r\n"),
                             Text("\xEF\xBB\xBF[MainForm]\nLeft=1\n; comment\n[GenForm]\nShape=3"),
                             Text("[MainForm]\rLeft=$10\rTop=0x20\r"), Text("junk\n[\n=\n[a]b=c\n")});
    // The import's option byte: 0x80 fit, 0x40 JPEG arrays in the file,
    // 0x20 dither, the rest the colours.
    const std::vector<Bytes> pictures = {Png(false),           Png(true),    Jpeg(false), Jpeg(true),
                                         Jpeg(true, 300, 200), Gif(),        Webp(),      Bmp16(),
                                         BmpRle(false),        BmpRle(true), Tga()};
    std::vector<Bytes> importSeeds;
    for (const std::uint8_t first : {std::uint8_t{0x80 | 0x20 | 14}, std::uint8_t{0x40 | 3}})
        for (const Bytes& picture : pictures)
            importSeeds.push_back(Prefixed(first, picture));
    Write(top / "import", importSeeds);
    Write(top / "fat_volume", DiskSeeds());
    Write(top / "journal", JournalSeeds());
    Write(top / "telnet_receive", {Text("\xFF\xFB\x01hello\xFF\xFD\x18\r\n")});
    // qemu-img info of one layer (qcow2 over a backing file, with a data
    // file, marked corrupt; VMDK of one file and of extents elsewhere),
    // qemu-img check's counts, and QEMU's failures as it words them.
    const std::string qcow2 = R"({"virtual-size": 33554432, "filename": "/proc/self/fd/3", "cluster-size": 65536,
        "format": "qcow2", "actual-size": 200704, "format-specific": {"type": "qcow2", "data": {"compat": "1.1",
        "compression-type": "zlib", "lazy-refcounts": false, "refcount-bits": 16, "corrupt": false,
        "extended-l2": false}}, "dirty-flag": false)";
    Write(top / "image_info",
          {Text(qcow2 + "}"), Text(qcow2 + R"(, "backing-filename": "../base.qcow2", "backing-filename-format": "qcow2",
               "full-backing-filename": "/proc/self/fd/../base.qcow2"})"),
           Text(qcow2 + R"(, "backing-filename": "json:{"driver":"raw","file":{"driver":"file",)"
                        R"("filename":"/home/u/victim]0;x"}}", "backing-filename-format": "raw"})"),
           Text(R"({"format": "qcow2", "encrypted": true, "format-specific": {"type": "qcow2", "data":
               {"data-file": "victim-disk.img", "data-file-raw": true, "corrupt": true}}})"),
           Text(R"({"virtual-size": 10485760, "filename": "/proc/self/fd/3", "format": "vmdk", "format-specific":
               {"type": "vmdk", "data": {"cid": 826370388, "parent-cid": 4294967295, "create-type": "monolithicSparse",
               "extents": [{"virtual-size": 10485760, "filename": "/proc/self/fd/3", "cluster-size": 65536,
               "format": ""}]}}})"),
           Text(R"({"format": "vmdk", "format-specific": {"type": "vmdk", "data": {"create-type": "monolithicFlat",
               "extents": [{"filename": "/tmp/cwd/parts.bin", "format": "FLAT"},
               {"filename": "/home/u/.bashrc", "format": "FLAT"}]}}})"),
           Text(R"({"image-end-offset": 262144, "total-clusters": 512, "check-errors": 0, "allocated-clusters": 17,
               "filename": "/proc/self/fd/3", "format": "qcow2", "compressed-clusters": 16, "fragmented-clusters": 2})"),
           Text("qemu-nbd: Failed to blk_new_open 'json:{\"driver\":\"qcow2\",\"file\":{\"driver\":\"file\","
                "\"filename\":\"/proc/self/fd/3\"},\"backing\":null}': Failed to get \"write\" lock\n"
                "Is another process using the image [/proc/self/fd/3]?\n"),
           Text("qemu-img: Could not open 'json:{}': Could not open '/vm/gone.raw': No such file or directory\n"),
           Text("qemu-nbd: Failed to blk_new_open 'json:{}': qcow2: Image is corrupt; cannot be opened read/write\n")});
    return 0;
}
