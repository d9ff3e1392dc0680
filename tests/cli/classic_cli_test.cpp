// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli classic: the logo moves only inside the band rows, the
// still picture above them is the picture as Pillow scales it, the kept
// bitmaps merge into the same logo, and a refused picture writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "fixtures/bmp_builder.h"
#include "fixtures/pictures.h"
#include "fixtures/run_command.h"
#include "import/fit_to_logo.h"

namespace glimmerly {
namespace {

// Runs the command-line program as a child process on pictures made in temporary folders, and
// judges it by exit status, printed text, the files left behind and the pixels it renders. Cases()
// supplies pictures and options; the first test builds a logo from each, has the program extract
// frames 0 and 1, and hands them to CheckFrames, whose Python script prints key and value pairs
// that are parsed into a FrameCheck. The other tests look at the printed color shares, compare
// logos byte by byte, and check that refused runs add no file.
test::CommandResult Cli(std::vector<std::string> args)
{
    args.insert(args.begin(), test::CliPath());
    return test::RunCommand(args);
}

// Two frames of the logo and the picture as Pillow scales it to the fit:
// whether the rows above the band are the same in both, whether the band
// differs, the PSNR of the opaque pixels and whether every clear pixel is
// black in both frames.
constexpr const char* kFrameCheck = R"(
import sys
from PIL import Image
picture, f0, f1 = sys.argv[1:4]
band_top, left, top, w, h = (int(v) for v in sys.argv[4:9])
a = Image.open(f0).convert('RGB')
b = Image.open(f1).convert('RGB')
assert a.size == (640, 400) and b.size == (640, 400)
A, B = a.tobytes(), b.tobytes()
cut = band_top * 640 * 3
print('above_same', int(A[:cut] == B[:cut]))
print('band_differs', int(A[cut:] != B[cut:]))
src = Image.open(picture).convert('RGBA').resize((w, h), Image.LANCZOS)
sp = src.load()
ap, bp = a.load(), b.load()
se, n, clear_ok = 0.0, 0, 1
for y in range(h):
    for x in range(w):
        r, g, bl, al = sp[x, y]
        seen = ap[2 * (left + x), top + y]
        if al == 255:
            se += (r - seen[0]) ** 2 + (g - seen[1]) ** 2 + (bl - seen[2]) ** 2
            n += 3
        elif al == 0 and (seen != (0, 0, 0) or bp[2 * (left + x), top + y] != (0, 0, 0)):
            clear_ok = 0
import math
print('psnr', 99.0 if se == 0 else 10 * math.log10(255 * 255 * n / se))
print('clear_black', clear_ok)
)";

// The defaults are the failing values, so a key that the script never prints fails its check
// instead of passing unnoticed.
struct FrameCheck {
    bool aboveSame = false;
    bool bandDiffers = false;
    double psnr = 0;
    bool clearBlack = false;
};

// The script gets the band's first row as 400 - bandRows: 20 band rows give 380, and its byte cut
// falls at 380 * 640 * 3 = 729600. The fit counts columns 320 to the row while the frames are 640
// wide, which is why the script doubles x but not y.
FrameCheck CheckFrames(const std::string& picture, const std::string& f0, const std::string& f1, int bandRows,
                       const LogoFit& fit)
{
    const test::CommandResult r = test::RunCommand(
        {"/usr/bin/python3", "-c", kFrameCheck, picture, f0, f1, std::to_string(400 - bandRows),
         std::to_string(fit.left), std::to_string(fit.top), std::to_string(fit.width), std::to_string(fit.height)});
    // This can't be an ASSERT, since gtest's fatal assertions need a function that returns void.
    // After a failure the parsing below still runs on whatever was printed.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    FrameCheck check;
    std::istringstream in(r.out);
    std::string key;
    // Extraction skips line ends, so the order of the script's lines doesn't matter.
    while (in >> key) {
        // This value must be read as a real number: an int read of 31.7 would stop at the point
        // and leave ".7" to be taken for the next key.
        if (key == "psnr") {
            in >> check.psnr;
            continue;
        }
        // The conditional picks the field to assign to. Whatever isn't one of the two named keys
        // lands in clearBlack, so a further flag printed by the script needs its own branch here.
        int flag = 0;
        in >> flag;
        (key == "above_same"     ? check.aboveSame
         : key == "band_differs" ? check.bandDiffers
                                 : check.clearBlack) = flag != 0;
    }
    return check;
}

struct ClassicCase {
    const char* label;
    std::vector<std::string> options;
    // The band height the logo must end up with. It has to agree with any --band-height in the
    // options; the test adds the option itself when the value isn't 20 and the options lack it.
    int bandRows;
    ScreenShape shape;
    // The picture and the file it is written to (its name says its format).
    const char* file;
    std::function<void(const std::string&)> write;
    // Width and height must be those that write gives the picture, because the fit is computed
    // from them and a mismatch would compare the wrong pixels.
    std::int32_t width;
    std::int32_t height;
};

void Jpeg(const std::string& path, std::int32_t w, std::int32_t h)
{
    test::WriteJpeg(path, test::PhotoLikePicture(w, h));
}

// The JPEG pictures have no alpha, so all their pixels count toward the PSNR and the check for
// clear pixels has nothing to look at; that check depends on the transparency case.
std::vector<ClassicCase> Cases()
{
    const auto photo = [](const std::string& p) { Jpeg(p, 800, 600); };
    const auto wide = ScreenShape::Wide640x400;
    return {
        {"default", {}, 20, wide, "photo.jpg", photo, 800, 600},
        {"band-height 1", {"--band-height", "1"}, 1, wide, "photo.jpg", photo, 800, 600},
        {"band-height 200", {"--band-height", "200"}, 200, wide, "photo.jpg", photo, 800, 600},
        {"colors 4", {"--colors", "4"}, 20, wide, "photo.jpg", photo, 800, 600},
        {"colors 64", {"--colors", "64", "--width", "1"}, 20, wide, "photo.jpg", photo, 800, 600},
        {"4:3", {"--shape", "4:3"}, 20, ScreenShape::Monitor4x3, "photo.jpg", photo, 800, 600},
        {"transparency",
         {"--direction", "in"},
         30,
         wide,
         "disc.png",
         [](const std::string& p) { test::WritePng(p, test::DiscOnClearPicture(400, 400)); },
         400,
         400},
        {"16x16",
         {"--gradient", "0"},
         20,
         wide,
         "tiny.png",
         [](const std::string& p) { test::WritePng(p, test::PhotoLikePicture(16, 16)); },
         16,
         16},
    };
}

TEST(ClassicCli, MovesOnlyInsideTheBandAndKeepsThePictureAboveIt)
{
    if (!test::HavePillow())
        GTEST_SKIP() << "needs Pillow (/usr/bin/python3 -c 'import PIL')";
    for (const ClassicCase& c : Cases()) {
        SCOPED_TRACE(c.label);
        // Each case needs a fresh folder, or the count of two files below would take in what an
        // earlier case left.
        test::TempDir dir;
        const std::string picture = dir.file(c.file);
        c.write(picture);
        std::vector<std::string> args = {"classic", picture, dir.file("LOGO.SYS")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // The transparency case has 30 band rows and names only --direction, so it gets
        // "--band-height 30" here. The cases with 1 and 200 rows carry the option already, and
        // those with 20 rows rely on the program's default.
        if (c.bandRows != 20 && std::find(args.begin(), args.end(), "--band-height") == args.end())
            args.insert(args.end(), {"--band-height", std::to_string(c.bandRows)});
        const test::CommandResult made = Cli(args);
        ASSERT_EQ(made.exitCode, 0) << made.err;
        ASSERT_EQ(test::FilesIn(dir.path()).size(), 2u) << "only the logo is written beside the picture";

        const test::CommandResult info = Cli({"info", dir.file("LOGO.SYS")});
        EXPECT_NE(info.out.find("status: stAnimatedLogo"), std::string::npos) << info.out;
        ASSERT_EQ(Cli({"frame", dir.file("LOGO.SYS"), "0", dir.file("f0.png")}).exitCode, 0);
        ASSERT_EQ(Cli({"frame", dir.file("LOGO.SYS"), "1", dir.file("f1.png")}).exitCode, 0);
        const LogoFit fit = FitToLogo(c.width, c.height, c.shape, 400 - c.bandRows);
        const FrameCheck check = CheckFrames(picture, dir.file("f0.png"), dir.file("f1.png"), c.bandRows, fit);
        EXPECT_TRUE(check.aboveSame);
        EXPECT_TRUE(check.bandDiffers);
        // 25 dB allows a mean squared error of about 206 per channel, or some 14 levels, which
        // leaves room for the loss of a reduced palette.
        EXPECT_GE(check.psnr, 25.0);
        EXPECT_TRUE(check.clearBlack);
    }
}

// The shares add up to 255: the 12 colors asked for the band leave 243 for the picture.
TEST(ClassicCli, PrintsBothShares)
{
    test::TempDir dir;
    Jpeg(dir.file("photo.jpg"), 64, 48);
    const test::CommandResult r = Cli({"classic", dir.file("photo.jpg"), dir.file("L.SYS"), "--colors", "12"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Band: 12 colors; picture: 243 colors"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Uses "), std::string::npos) << r.out;
}

TEST(ClassicCli, KeptBitmapsMergeIntoTheSameLogo)
{
    test::TempDir dir;
    Jpeg(dir.file("photo.jpg"), 300, 200);
    ASSERT_EQ(Cli({"classic", dir.file("photo.jpg"), dir.file("LOGO.SYS"), "--keep", "--band-height", "33", "--colors",
                   "8", "--color1", "FFFF00", "--no-dither"})
                  .exitCode,
              0);
    std::vector<std::string> names = test::FilesIn(dir.path());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names, (std::vector<std::string>{"LOGO.SYS", "LOGO_band.BMP", "LOGO_picture.BMP", "photo.jpg"}));
    // Byte equality needs the same roles as in the classic run: the band as the animation bitmap,
    // the picture as the static one, with the static one in front.
    const test::CommandResult merged = Cli({"merge", dir.file("LOGO_band.BMP"), dir.file("AGAIN.SYS"), "--static",
                                            dir.file("LOGO_picture.BMP"), "--front", "static"});
    ASSERT_EQ(merged.exitCode, 0) << merged.err;
    EXPECT_EQ(test::ReadBytes(dir.file("AGAIN.SYS")), test::ReadBytes(dir.file("LOGO.SYS")));

    // Without --keep the same logo comes out, and only it.
    test::TempDir other;
    // The source picture stays in the first folder, so LOGO.SYS alone is the whole expected
    // content of this one.
    ASSERT_EQ(Cli({"classic", dir.file("photo.jpg"), other.file("LOGO.SYS"), "--band-height", "33", "--colors", "8",
                   "--color1", "FFFF00", "--no-dither"})
                  .exitCode,
              0);
    EXPECT_EQ(test::FilesIn(other.path()), std::vector<std::string>{"LOGO.SYS"});
    EXPECT_EQ(test::ReadBytes(other.file("LOGO.SYS")), test::ReadBytes(dir.file("LOGO.SYS")));
}

TEST(ClassicCli, RefusalsWriteNothing)
{
    test::TempDir dir;
    // The eight bytes of the PNG signature, then an end in the middle of the first chunk's length:
    // recognizable as a PNG but not decodable.
    test::WriteBytes(dir.file("broken.png"), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0});
    Jpeg(dir.file("photo.jpg"), 64, 48);
    // With --keep, L.SYS also calls for a bitmap named L_picture.BMP, so the run that reads this
    // file would have to write over its own input.
    Jpeg(dir.file("L_picture.BMP"), 64, 48);  // a JPEG under a bitmap's name
    struct Refused {
        std::vector<std::string> args;
        // 1 for a refused file or file name, 2 for a refused option value.
        int exitCode;
        const char* says;
    };
    const std::vector<Refused> cases = {
        {{"classic", dir.file("broken.png"), dir.file("L.SYS")}, 1, "broken.png"},
        {{"classic", dir.file("photo.jpg"), dir.file("L.BMP")}, 1, ".SYS"},
        {{"classic", dir.file("L_picture.BMP"), dir.file("L.SYS"), "--keep"}, 1, "L_picture.BMP"},
        {{"classic", dir.file("photo.jpg"), dir.file("L.SYS"), "--band-height", "0"},
         2,
         "--band-height must be 1 to 200"},
        {{"classic", dir.file("photo.jpg"), dir.file("L.SYS"), "--band-height", "201"}, 2, "--band-height"},
        {{"classic", dir.file("photo.jpg"), dir.file("L.SYS"), "--colors", "10"}, 2, "--colors"},
        {{"classic", dir.file("photo.jpg"), dir.file("L.SYS"), "--shape", "5:4"}, 2, "--shape"},
    };
    for (const Refused& c : cases) {
        const test::CommandResult r = Cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Listed after each run, since the cases share one folder. Uppercase sorts before
        // lowercase, which puts L_picture.BMP first.
        std::vector<std::string> names = test::FilesIn(dir.path());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"L_picture.BMP", "broken.png", "photo.jpg"})) << r.err;
    }
}

}  // namespace
}  // namespace glimmerly
