// SPDX-License-Identifier: GPL-3.0-or-later
// Pillow and ImageMagick read every shape, direction and gradient the way we
// wrote it: same size, same pixels in the right row order, same colours.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "fixtures/bmp_builder.h"
#include "fixtures/run_command.h"
#include "fixtures/whole_picture.h"
#include "generator/generate_file.h"
#include "generator/random_below.h"

namespace glimmerly {
namespace {

// Writes 160 bitmaps with GenerateFile and has two independent programs read them back.
// GenerateAll makes the files in a temporary folder and counts the colours in each from its raw
// bytes; one test then runs a Python script that compares pixels and palette, the other compares
// what identify prints with those counts. Each test makes its own set of files, and is skipped
// when its reader is not installed.
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kIdentify = "/usr/bin/identify";

// What the command printed on standard output and standard error.
std::string Output(const std::vector<std::string>& argv)
{
    const test::CommandResult r = test::RunCommand(argv);
    // Warnings and errors are joined to the normal output, so a complaint from the reader makes
    // the comparison fail and appears in the message.
    return r.out + r.err;
}

// All 20 x 2 x 4 files, with the colour count and width varying along.
// Returns each file's name and the number of distinct colours its pixels show.
std::map<std::string, std::size_t> GenerateAll(const test::TempDir& dir)
{
    std::map<std::string, std::size_t> files;
    int combination = 0;
    for (int shape = 0; shape < kShapeCount; ++shape) {
        for (int direction = 0; direction < 2; ++direction) {
            for (int gradient = 0; gradient < 4; ++gradient, ++combination) {
                GenSettings s;
                s.shape = shape;
                s.direction = direction;
                s.gradient = gradient;
                // Gives the multiples of 4 from 4 to 64. As 7 and 16 share no factor, any sixteen
                // combinations in a row meet all sixteen counts; combination 1, for example, gets
                // 4 * (7 + 1) = 32 colours.
                s.colors = 4 * ((combination * 7) % 16 + 1);
                // Each shape takes eight combinations in a row, so it is drawn once at every width
                // from 1 to 8.
                s.width = combination % 8 + 1;
                // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "s" + std::to_string(...).
                std::string name = "s";
                name += std::to_string(shape);
                name += "_d" + std::to_string(direction);
                name += "_g" + std::to_string(gradient);
                name += ".bmp";
                // The seed is set anew for each file, so a picture does not depend on the draws
                // made before it.
                RandomState = static_cast<std::uint32_t>(combination);
                GenerateFile(dir.file(name), s);

                const auto b = test::ReadBytes(dir.file(name));
                std::set<std::tuple<int, int, int>> colours;
                // Pixels start after 14 + 40 bytes of headers and 256 table entries of 4 bytes: 54
                // + 1024 = 1078. Rows of 320 bytes are a multiple of 4 and need no padding, so
                // every byte up to the end is a pixel.
                for (std::size_t i = 1078; i < b.size(); ++i) {
                    // Pixel value 10, for example, has its entry at 54 + 40 = 94, with blue at 94,
                    // green at 95 and red at 96.
                    const std::size_t entry = 54 + 4 * std::size_t{b[i]};
                    // Colours go into the set, not pixel values: two entries holding the same
                    // colour count once, as they do in identify's %k.
                    colours.emplace(b[entry + 2], b[entry + 1], b[entry]);
                }
                files[name] = colours.size();
            }
        }
    }
    return files;
}

// The file stores its rows bottom up and its colours as blue, green, red, while Pillow hands out
// rows top down and colours as red, green, blue; the script turns both round before comparing. It
// prints a line for each file that differs and then how many there were.
constexpr const char* kPillowCheck = R"PY(
import sys, os
from PIL import Image
folder = sys.argv[1]
bad = 0
for name in sorted(os.listdir(folder)):
    if not name.endswith(".bmp"):
        continue
    path = os.path.join(folder, name)
    raw = open(path, "rb").read()
    with Image.open(path) as im:
        problems = []
        if im.format != "BMP": problems.append("format " + str(im.format))
        if im.size != (320, 400): problems.append("size " + str(im.size))
        if im.mode != "P": problems.append("mode " + im.mode)
        rows = [raw[1078 + 320 * r: 1078 + 320 * (r + 1)] for r in range(400)]
        if im.tobytes() != b"".join(reversed(rows)): problems.append("pixels differ")
        table = raw[54:1078]
        rgb = b"".join(table[4 * i + 2: 4 * i + 3] + table[4 * i + 1: 4 * i + 2] + table[4 * i: 4 * i + 1] for i in range(256))
        if bytes(im.getpalette()[:768]) != rgb: problems.append("palette differs")
    if problems:
        bad += 1
        print(name, "; ".join(problems))
print("checked", bad)
)PY";

TEST(OutsideReaders, PillowReadsEveryShape)
{
    if (!test::HavePillow())
        GTEST_SKIP() << "Pillow for /usr/bin/python3 is not installed (Debian package python3-pil)";
    test::TempDir dir;
    const auto files = GenerateAll(dir);
    // An empty folder would also make the script print "checked 0", so the number of files has to
    // be settled first.
    ASSERT_EQ(files.size(), 160u);
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete on disk before Python starts. It shares the folder with the pictures, but the
    // script passes over names without .bmp.
    std::ofstream(dir.file("check.py")) << kPillowCheck;
    const std::string out = Output({kPython, dir.file("check.py"), dir.path()});
    EXPECT_EQ(out, "checked 0\n");
}

TEST(OutsideReaders, ImageMagickReadsEveryShape)
{
    if (!test::HaveMagick())
        GTEST_SKIP() << kIdentify << " is not installed (Debian package imagemagick)";
    test::TempDir dir;
    const auto files = GenerateAll(dir);
    // The fields are split at white space when read back, which works because the generated names
    // contain none.
    std::vector<std::string> argv{kIdentify, "-format", "%f %m %w %h %k\n"};
    for (const auto& file : files)
        argv.push_back(dir.file(file.first));
    const std::string out = Output(argv);
    std::istringstream lines(out);
    std::size_t seen = 0;
    for (std::string name, format; lines >> name >> format;) {
        int w = 0, h = 0;
        std::size_t unique = 0;
        lines >> w >> h >> unique;
        // Any error text from identify is read as a name too and stops the test here, with the
        // start of the output shown. It also makes sure that files.at below finds its entry.
        ASSERT_TRUE(files.count(name)) << "identify said: " << out.substr(0, 500);
        EXPECT_EQ(format, "BMP3") << name;  // a Windows 3 bitmap: the 40-byte header
        EXPECT_EQ(w, 320) << name;
        EXPECT_EQ(h, 400) << name;
        EXPECT_EQ(unique, files.at(name)) << name;
        ++seen;
    }
    // If identify prints nothing the loop does not run at all, and only this count notices.
    EXPECT_EQ(seen, files.size()) << out.substr(0, 500);
}

}  // namespace
}  // namespace glimmerly
