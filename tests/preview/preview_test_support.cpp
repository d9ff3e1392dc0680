// SPDX-License-Identifier: GPL-3.0-or-later
// Fixtures and Pillow for the preview tests. Pillow composes a GIF's frames
// as it seeks, so what it gives for frame t is what a viewer shows at t.
#include "preview/preview_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "fixtures/run_command.h"

namespace glimmerly::test {

// Supplies both sides of the preview tests' comparisons. LogoSpec describes a logo, WriteAndLoad
// sends it through a real file and the loader, and ExpectedRgb turns the loaded picture into RGB
// bytes for a tick. ViewWithPillow has a Python process decode an exported image into a dump file,
// then parses that dump into bytes of the same layout, so FirstPixelDifference can compare the two
// directly.
BmpSpec LogoSpec(std::int32_t clrImportant)
{
    BmpSpec spec;
    spec.clrImportant = clrImportant;
    spec.color = [](int i) {
        // Blue alone tells all 256 entries apart; green wraps, entry 86 giving 258 - 256 = 2.
        return RgbQuad{static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 3),
                       static_cast<std::uint8_t>(i), 0};
    };
    // One step right adds 3, which shares no factor with 256, so any 256 neighbouring pixels of a
    // row use every index once.
    spec.pixel = [](int x, int y) { return static_cast<std::uint8_t>((x * 3 + y * 5) % 256); };
    return spec;
}

LogoPicture WriteAndLoad(const std::string& path, const BmpSpec& spec)
{
    WriteBmp(path, spec);
    LogoPictureLoad load = LoadLogoPicture(path);
    // Not an ASSERT, which needs a function returning void; after a refusal the caller goes on
    // with an empty picture.
    EXPECT_TRUE(load.accepted()) << (load.messages.empty() ? "" : load.messages[0]);
    return load.picture ? std::move(*load.picture) : LogoPicture{};
}

std::vector<std::uint8_t> ExpectedRgb(const LogoPicture& picture, std::uint64_t tick)
{
    const ColorTable colors = picture.paletteAt(tick);
    std::vector<std::uint8_t> rgb;
    rgb.reserve(picture.pixels.size() * 3);
    // Red goes first here, although RgbQuad stores blue first.
    for (const std::uint8_t index : picture.pixels)
        rgb.insert(rgb.end(), {colors[index].rgbRed, colors[index].rgbGreen, colors[index].rgbBlue});
    return rgb;
}

// Failures come back in view.error, with the other fields filled as far as the work got. Asking
// for a frame the image lacks makes the script's frames[w] raise, which ends in a non-zero exit
// code.
PillowView ViewWithPillow(const std::string& path, const std::vector<int>& framesWanted, const std::string& dumpPath)
{
    // First line: format, mode, size, frame count, loop; second: durations;
    // then the RGB bytes of each wanted frame, one after another.
    const std::string script =
        "import sys\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1])\n"
        "wanted = [int(w) for w in sys.argv[3].split(',') if w]\n"
        "head = '%s %s %d %d %d %d' % (im.format, im.mode, im.size[0], im.size[1],\n"
        "                              getattr(im, 'n_frames', 1), im.info.get('loop', -1))\n"
        "durations = []\n"
        "frames = {}\n"
        "for i in range(getattr(im, 'n_frames', 1)):\n"
        "    im.seek(i)\n"
        "    im.load()\n"
        "    durations.append(str(im.info.get('duration', -1)))\n"
        "    if i in wanted:\n"
        "        frames[i] = im.convert('RGB').tobytes()\n"
        "with open(sys.argv[2], 'wb') as f:\n"
        "    f.write((head + '\\n' + ' '.join(durations) + '\\n').encode())\n"
        "    for w in wanted:\n"
        "        f.write(frames[w])\n";
    std::string wanted;
    // Leaves a trailing comma, {0, 3} giving "0,3,"; the script skips the empty last piece, and an
    // empty list works too.
    for (const int w : framesWanted)
        wanted += std::to_string(w) + ",";
    PillowView view;
    // With -c, sys.argv[0] is "-c" itself, so path, dumpPath and wanted arrive as argv[1] to
    // argv[3].
    const CommandResult r = RunCommand({"/usr/bin/python3", "-c", script, path, dumpPath, wanted});
    if (r.exitCode != 0) {
        view.error = "Pillow failed: " + r.err;
        return view;
    }
    const std::vector<std::uint8_t> dump = ReadBytes(dumpPath);
    // Just the first two newlines are separators; a later byte of value 10 is pixel data.
    const auto firstEnd = std::find(dump.begin(), dump.end(), '\n');
    const auto secondEnd = std::find(firstEnd + 1, dump.end(), '\n');
    std::istringstream head(std::string(dump.begin(), firstEnd));
    head >> view.format >> view.mode >> view.width >> view.height >> view.frames >> view.loop;
    std::istringstream durations(std::string(firstEnd + 1, secondEnd));
    for (int d = 0; durations >> d;)
        view.durations.push_back(d);
    const std::size_t frameBytes = static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height) * 3;
    auto at = secondEnd + 1;
    for (std::size_t i = 0; i < framesWanted.size(); ++i) {
        // Checked before the copy, which would otherwise run past the end of the dump.
        if (static_cast<std::size_t>(dump.end() - at) < frameBytes) {
            view.error = "Pillow's dump ends before frame " + std::to_string(framesWanted[i]);
            return view;
        }
        view.rgb.emplace_back(at, at + static_cast<std::ptrdiff_t>(frameBytes));
        at += static_cast<std::ptrdiff_t>(frameBytes);
    }
    return view;
}

bool HavePillow()
{
    // Being static, the result is kept, so Python is started for this once per test process.
    static const bool have = RunCommand({"/usr/bin/python3", "-c", "import PIL"}).exitCode == 0;
    return have;
}

std::string FirstPixelDifference(const std::vector<std::uint8_t>& seen, const std::vector<std::uint8_t>& expected)
{
    // The loop below indexes both vectors by the size of one, so unequal sizes must end here.
    if (seen.size() != expected.size())
        return std::to_string(seen.size()) + " bytes, not " + std::to_string(expected.size());
    for (std::size_t i = 0; i < seen.size(); i += 3) {
        if (std::equal(seen.begin() + static_cast<std::ptrdiff_t>(i), seen.begin() + static_cast<std::ptrdiff_t>(i + 3),
                       expected.begin() + static_cast<std::ptrdiff_t>(i)))
            continue;
        // Byte 1929 belongs to pixel 643, which is (3, 1) at a width of 640. The coordinates fit
        // pictures kShownWidth wide.
        const std::size_t pixel = i / 3;
        std::ostringstream d;
        // int{} makes the stream print numbers; a std::uint8_t would come out as a character.
        d << "pixel (" << pixel % kShownWidth << ", " << pixel / kShownWidth << ") is " << int{seen[i]} << ","
          << int{seen[i + 1]} << "," << int{seen[i + 2]} << ", not " << int{expected[i]} << "," << int{expected[i + 1]}
          << "," << int{expected[i + 2]};
        return d.str();
    }
    return "";
}

}  // namespace glimmerly::test
