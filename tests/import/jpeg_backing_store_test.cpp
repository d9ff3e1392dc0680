// SPDX-License-Identifier: GPL-3.0-or-later
// The coefficients of a JPEG of several scans kept in a temporary file:
// the pixels are those of the library's own arrays in memory, byte for
// byte, whatever the sampling, the scan layout, the size (windows that
// meet the arrays' ends) and the scale; a decode that fails half way (the
// file cut or garbled, or of more scans than any picture needs), or a file
// that cannot be made, leaves no file, no descriptor and no memory behind,
// and the refusal says where the file was to go.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "fixtures/bmp_builder.h"
#include "fixtures/pictures.h"
#include "import/jpeg_backing_store.h"
#include "import/picture_decoder.h"
#include "import/test_seams.h"

namespace glimmerly {
namespace {

// libjpeg's own progression (10 scans for colour), baseline scans of one
// component each, or progressive scans of one coefficient each, in one or
// two passes of successive approximation.
enum class Scans { Progressive, OnePerComponent, EveryCoefficient, EveryCoefficientTwice };

struct JpegShape {
    int components;    // 1 grey, 3 YCbCr, 4 CMYK
    int lumaH, lumaV;  // the first component's sampling; the others take 1x1
    Scans scans;
};

std::vector<jpeg_scan_info> ScanScript(int components, Scans scans)
{
    std::vector<jpeg_scan_info> script;
    if (scans == Scans::OnePerComponent) {
        for (int i = 0; i < components; ++i)
            script.push_back({1, {i, 0, 0, 0}, 0, 63, 0, 0});
        return script;
    }
    const int passes = scans == Scans::EveryCoefficientTwice ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int ah = pass == 0 ? 0 : 1;
        const int al = passes - 1 - pass;
        script.push_back({components, {0, 1, 2, 3}, 0, 0, ah, al});
        for (int c = 0; c < components; ++c)
            for (int k = 1; k < DCTSIZE2; ++k)
                script.push_back({1, {c, 0, 0, 0}, k, k, ah, al});
    }
    return script;
}

// Written by libjpeg itself.
void WriteJpeg(const std::string& path, const RgbaPicture& p, const JpegShape& shape)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(p.width);
    c.image_height = static_cast<JDIMENSION>(p.height);
    c.input_components = shape.components;
    c.in_color_space = shape.components == 1 ? JCS_GRAYSCALE : shape.components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    c.comp_info[0].h_samp_factor = shape.lumaH;
    c.comp_info[0].v_samp_factor = shape.lumaV;
    for (int i = 1; i < c.num_components; ++i)
        c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    const std::vector<jpeg_scan_info> scans = ScanScript(shape.components, shape.scans);
    if (shape.scans == Scans::Progressive) {
        jpeg_simple_progression(&c);
    } else {
        c.scan_info = scans.data();
        c.num_scans = static_cast<int>(scans.size());
    }
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(shape.components));
    while (c.next_scanline < c.image_height) {
        const std::uint8_t* src = &p.rgba[std::size_t{c.next_scanline} * static_cast<std::size_t>(p.width) * 4];
        for (std::size_t x = 0; x < static_cast<std::size_t>(p.width); ++x)
            for (std::size_t k = 0; k < static_cast<std::size_t>(shape.components); ++k)
                row[x * static_cast<std::size_t>(shape.components) + k] =
                    k < 3 ? src[x * 4 + k] : static_cast<JSAMPLE>(255 - src[x * 4]);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

// The store's use and the temporary folder for one test, put back after it.
class StoreSetting {
public:
    StoreSetting()
    {
        if (const char* t = std::getenv("TMPDIR"))
            old_ = t;
    }
    ~StoreSetting()
    {
        SetJpegBackingStoreUseForTests(JpegBackingStoreUse::WhenLarge);
        if (old_)
            setenv("TMPDIR", old_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    void use(JpegBackingStoreUse u, const std::string& folder)
    {
        SetJpegBackingStoreUseForTests(u);
        setenv("TMPDIR", folder.c_str(), 1);
    }

private:
    std::optional<std::string> old_;
};

std::size_t OpenDescriptors()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

TEST(JpegBackingStore, GivesThePixelsOfTheArraysInMemory)
{
    const struct {
        const char* name;
        std::int32_t width, height;
        JpegShape shape;
        bool forFit;
    } cases[] = {
        {"4:2:0 progressive, 4096 a side, fitted", 4096, 4096, {3, 2, 2, Scans::Progressive}, true},
        {"4:2:0 progressive, 4096 a side", 4096, 4096, {3, 2, 2, Scans::Progressive}, false},
        // Sizes no MCU divides: the last window meets the arrays' ends.
        {"4:4:4 progressive", 1003, 517, {3, 1, 1, Scans::Progressive}, false},
        {"4:2:2 progressive, fitted", 2501, 1337, {3, 2, 1, Scans::Progressive}, true},
        {"4:2:0, one baseline scan per component", 1500, 1001, {3, 2, 2, Scans::OnePerComponent}, false},
        {"4:4:0, one baseline scan per component, fitted", 1999, 2003, {3, 1, 2, Scans::OnePerComponent}, true},
        {"grey progressive", 800, 611, {1, 1, 1, Scans::Progressive}, false},
        {"grey, 128 scans", 640, 480, {1, 1, 1, Scans::EveryCoefficientTwice}, false},
        {"CMYK progressive, fitted", 1280, 965, {4, 1, 1, Scans::Progressive}, true},
    };
    test::TempDir dir;
    const std::string scratch = dir.file("scratch");
    std::filesystem::create_directory(scratch);
    StoreSetting setting;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("in.jpg");
        WriteJpeg(path, test::PhotoLikePicture(c.width, c.height), c.shape);
        setting.use(JpegBackingStoreUse::Never, scratch);
        const DecodedPicture inMemory = DecodePicture(path, c.forFit);
        setting.use(JpegBackingStoreUse::Always, scratch);
        const DecodedPicture onDisk = DecodePicture(path, c.forFit);
        EXPECT_EQ(onDisk.pixels.width, inMemory.pixels.width);
        EXPECT_EQ(onDisk.pixels.height, inMemory.pixels.height);
        EXPECT_TRUE(onDisk.pixels.rgba == inMemory.pixels.rgba);
        EXPECT_EQ(test::FilesIn(scratch), std::vector<std::string>{});
        // The file was really used: where none can be made, nothing decodes.
        setting.use(JpegBackingStoreUse::Always, dir.file("missing"));
        EXPECT_THROW(DecodePicture(path, c.forFit), ImportRefused);
    }
}

TEST(JpegBackingStore, AFailureHalfWayLeavesNoFileNoDescriptorAndSaysWhy)
{
    test::TempDir dir;
    const std::string scratch = dir.file("scratch");
    std::filesystem::create_directory(scratch);
    const std::string good = dir.file("good.jpg");
    WriteJpeg(good, test::PhotoLikePicture(1200, 900), {3, 2, 2, Scans::Progressive});
    const std::vector<std::uint8_t> bytes = test::ReadBytes(good);
    std::vector<std::uint8_t> garbled = bytes;
    for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
        garbled[i] = static_cast<std::uint8_t>(i * 37);
    const std::vector<std::uint8_t> cut(bytes.begin(),
                                        bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() * 3 / 5));
    // However few bytes a scan has, each goes over all the arrays again.
    WriteJpeg(dir.file("scans.jpg"), test::PhotoLikePicture(1200, 900), {3, 2, 2, Scans::EveryCoefficientTwice});
    const struct {
        const char* name;
        std::vector<std::uint8_t> content;
        bool folderThere;
        const char* message;  // after the file's path
    } cases[] = {
        {"cut in a later scan", cut, true,
         " is truncated or damaged: its pixels cannot be decoded (the file ends early)."},
        {"garbled in a later scan", garbled, true, " is truncated or damaged: its pixels cannot be decoded ("},
        {"380 scans", test::ReadBytes(dir.file("scans.jpg")), true,
         " is truncated or damaged: its pixels cannot be decoded (it has more than 150 scans)."},
        {"no folder for the file", bytes, false,
         " could not be decoded: this JPEG of several scans (1200x900) keeps 4 MB of its data in a "
         "temporary file in "},
    };
    StoreSetting setting;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("in.jpg");
        test::WriteBytes(path, c.content);
        const std::string folder = c.folderThere ? scratch : dir.file("missing");
        setting.use(JpegBackingStoreUse::Always, folder);
        const std::size_t before = OpenDescriptors();
        try {
            DecodePicture(path, false);
            ADD_FAILURE() << "decoded";
        } catch (const ImportRefused& e) {
            EXPECT_EQ(std::string(e.what()).rfind(path + c.message, 0), 0U) << e.what();
            if (!c.folderThere) {
                EXPECT_EQ(std::string(e.what()), path + c.message + folder +
                                                     " while it is decoded, and that failed (File not found). "
                                                     "Nothing was written.");
            }
        }
        EXPECT_EQ(OpenDescriptors(), before);
        EXPECT_EQ(test::FilesIn(scratch), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace glimmerly
