// SPDX-License-Identifier: GPL-3.0-or-later
// The theme folder: each picture's moving band found once, its frames
// encoded by the preview's PNG export at every multiple the memory bound
// allows, all written into a fresh folder that then takes the theme's name.
#include "plymouth/theme_writer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "platform/binary_file.h"
#include "platform/durable_file.h"
#include "platform/file_status.h"
#include "platform/folder_swap.h"
#include "platform/io_error.h"
#include "platform/make_folders.h"
#include "platform/parallel_for.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "plymouth/theme_name.h"
#include "plymouth/theme_script.h"
#include "preview/logo_picture.h"
#include "preview/png_frame.h"
#include "slots/bitmap_stuff.h"

namespace glimmerly {
namespace {

// Beyond 6 the 640x400 picture outgrows every screen made today (6 is
// 3840x2400); more multiples would only fill the boot image.
constexpr int kLargestMultiple = 6;

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

LogoPicture LoadLogo(const std::string& path, ScreenShape shape)
{
    LogoPictureLoad load = LoadLogoPicture(path, shape);
    if (!load.accepted())
        throw ThemeRefusal(Joined(load.messages));
    return std::move(*load.picture);
}

// A still screen (LOGOW.SYS, LOGOS.SYS): a 320x400 256-colour bitmap whose
// colours never move, shown as the logo's picture is.
LogoPicture LoadStill(const std::string& path, ScreenShape shape, const std::string& screenName)
{
    TBitmapStuff slot;
    const std::string refusal = "Sorry, " + ShownName(path) + " is not a 320x400 256-color bitmap for " + screenName;
    if (const auto refused = ReadBitmap(path, slot))
        throw ThemeRefusal(*refused + "\n" + refusal);
    if (slot.Status < stFullSize)
        throw ThemeRefusal(refusal);
    std::vector<std::uint8_t> stored(kFinishedImageSize);
    InputFile in(path);
    in.readAt(slot.FileHeader.bfOffBits, stored);
    in.close();
    LogoPicture picture;
    picture.fileName = path;
    picture.palette = slot.Palette;
    picture.firstCycled = 255;  // one entry "cycles": nothing changes
    picture.stored.resize(stored.size());
    for (std::size_t fromTop = 0; fromTop < kFullHeight; ++fromTop) {
        const std::uint8_t* row = stored.data() + (kFullHeight - 1 - fromTop) * kFullWidth;
        std::copy(row, row + kFullWidth, picture.stored.data() + fromTop * kFullWidth);
    }
    return picture.inShape(shape);
}

// The rows holding a pixel whose colour changes at some tick of the cycle.
void FindBand(const LogoPicture& picture, ThemePicture& layout)
{
    std::array<bool, 256> changes{};
    for (int tick = 1; tick < layout.ticks; ++tick) {
        const ColorTable table = picture.paletteAt(static_cast<std::uint64_t>(tick));
        for (std::size_t i = 0; i < 256; ++i)
            if (!(table[i] == picture.palette[i]))
                changes[i] = true;
    }
    int first = -1;
    int last = -1;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (changes[picture.indexAt(x, y)]) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    if (first < 0) {
        // Nothing moves: one picture, no bands.
        layout.ticks = 1;
        layout.bandTop = 0;
        layout.bandRows = picture.height;
        return;
    }
    layout.bandTop = first;
    layout.bandRows = last - first + 1;
}

// Bytes of decoded images Plymouth holds at multiple k: the whole picture,
// where only part moves, and two bands (the one shown and the next, loaded
// before the first is let go).
long long HeldBytes(const ThemePicture& layout, long long k)
{
    const long long width = layout.width * k;
    const long long still = layout.still() ? width * layout.height * k * 4 : 0;
    const long long band = width * layout.bandRows * k * 4;
    return still + (layout.ticks > 1 ? 2 * band : band);
}

ThemePicture Layout(const std::string& key, const LogoPicture& picture)
{
    ThemePicture layout;
    layout.key = key;
    layout.width = picture.width;
    layout.height = picture.height;
    layout.ticks = picture.cycleLength();
    FindBand(picture, layout);
    if (picture.shape == ScreenShape::Monitor4x3) {
        // Plymouth scales the 1600x1200 picture itself; the picture file is
        // held while it is scaled, and the scaled copies must fit beside it.
        const long long source = 4LL * layout.width * layout.height;
        const double perPixel = 4.0 * ((layout.still() ? 1.0 : 0.0) + (layout.ticks > 1 ? 2.0 : 1.0) * layout.bandRows /
                                                                          static_cast<double>(layout.height));
        layout.largestArea = static_cast<long long>(static_cast<double>(kDecodedImageBudget - source) / perPixel);
        layout.maxMultiple = 1;
    } else {
        layout.maxMultiple = 1;
        while (layout.maxMultiple < kLargestMultiple &&
               HeldBytes(layout, layout.maxMultiple + 1) <= kDecodedImageBudget)
            ++layout.maxMultiple;
    }
    return layout;
}

// The picture with each of its pixels repeated k times across and down.
LogoPicture Enlarged(const LogoPicture& picture, int k)
{
    if (k == 1)
        return picture;
    LogoPicture big;
    big.fileName = picture.fileName;
    big.palette = picture.palette;
    big.firstCycled = picture.firstCycled;
    big.shape = picture.shape;
    const PixelRepeat base = RepeatFor(picture.shape);
    big.width = picture.width * k;
    big.height = picture.height * k;
    big.pixels = RepeatPixels(picture.stored, PixelRepeat{base.across * k, base.down * k});
    return big;
}

class FolderFiller {
public:
    explicit FolderFiller(std::string folder) : folder_(std::move(folder)) {}
    void add(const std::string& name, std::span<const std::uint8_t> bytes)
    {
        WriteNewFile(folder_ + "/" + name, bytes, 0644);
        ++files_;
    }
    void add(const std::string& name, const std::string& text)
    {
        add(name, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    int files() const { return files_; }

private:
    std::string folder_;
    int files_ = 0;
};

// Writes the picture's files at each multiple from 1 up, its steps encoded
// side by side, while the theme's files stay within `bytesLeft` (the first
// multiple always goes in); lowers layout.maxMultiple to the last one
// written.
void WritePictures(FolderFiller& out, const LogoPicture& picture, ThemePicture& layout, long long& bytesLeft)
{
    for (int k = 1; k <= layout.maxMultiple; ++k) {
        const LogoPicture big = Enlarged(picture, k);
        const std::string prefix = layout.key + "-" + std::to_string(k);
        const std::size_t stills = layout.still() ? 1 : 0;
        const std::size_t count = stills + static_cast<std::size_t>(layout.ticks);
        std::vector<std::string> names(count);
        std::vector<std::vector<std::uint8_t>> files(count);
        ParallelFor(count, HardwareThreads(), [&](std::size_t i) {
            if (i < stills) {
                names[i] = prefix + ".png";
                files[i] = EncodeFramePng(big, 0, names[i]);
                return;
            }
            const auto tick = static_cast<std::uint64_t>(i - stills);
            names[i] = prefix + "-" + std::to_string(tick) + ".png";
            files[i] = EncodeFrameBandPng(big, tick, layout.bandTop * k, layout.bandRows * k, names[i]);
        });
        long long bytes = 0;
        for (const auto& file : files)
            bytes += static_cast<long long>(file.size());
        if (k > 1 && bytes > bytesLeft) {
            layout.maxMultiple = k - 1;
            return;
        }
        for (std::size_t i = 0; i < count; ++i)
            out.add(names[i], files[i]);
        bytesLeft -= bytes;
    }
}

// One black pixel, which the script scales to the strip behind text.
std::vector<std::uint8_t> BlackPixelPng()
{
    LogoPicture black;
    black.firstCycled = 255;
    black.width = 1;
    black.height = 1;
    black.pixels = {0};
    return EncodeFramePng(black, 0, "black.png");
}

}  // namespace

bool IsOurThemeFolder(const std::string& folder, const std::string& name)
{
    const auto descriptor = ReadFileIfPresent(folder + "/" + name + ".plymouth");
    if (!descriptor)
        return false;
    const std::string mark = kDescriptorMark;
    return descriptor->size() >= mark.size() && std::equal(mark.begin(), mark.end(), descriptor->begin());
}

ThemeWritten WritePlymouthTheme(const ThemeRequest& request, const std::string& dir)
{
    if (const auto problem = ThemeNameProblem(request.name))
        throw ThemeRefusal(*problem);
    const LogoPicture logo = LoadLogo(request.logoPath, request.shape);
    std::optional<LogoPicture> wait;
    std::optional<LogoPicture> shutdown;
    if (!request.waitPath.empty())
        wait = LoadStill(request.waitPath, request.shape, "LOGOW.SYS");
    if (!request.shutdownPath.empty())
        shutdown = LoadStill(request.shutdownPath, request.shape, "LOGOS.SYS");

    const std::string target = (dir.empty() ? std::string(".") : dir) + "/" + request.name;
    if (NameTaken(target)) {
        if (!IsRealFolder(target) || !IsOurThemeFolder(target, request.name))
            throw ThemeRefusal(ShownName(target) +
                               " is there already and is no theme made by Glimmerly; it is left as it is");
    }

    ThemePicture logoLayout = Layout("logo", logo);
    ThemePicture waitLayout = wait ? Layout("wait", *wait) : ThemePicture{};
    ThemePicture shutdownLayout = shutdown ? Layout("shutdown", *shutdown) : ThemePicture{};

    MakeFolders(FolderOf(target));
    const std::string fresh = MakeFolderBeside(target);
    ThemeWritten written;
    try {
        FolderFiller out(fresh);
        // The pictures first: the boot image's room may leave out the
        // largest multiples, and the script must know which were written.
        long long bytesLeft = kThemeByteBudget;
        WritePictures(out, logo, logoLayout, bytesLeft);
        if (wait)
            WritePictures(out, *wait, waitLayout, bytesLeft);
        if (shutdown)
            WritePictures(out, *shutdown, shutdownLayout, bytesLeft);
        out.add("black.png", BlackPixelPng());
        out.add(request.name + ".plymouth", ThemeDescriptor(request.name, BaseNameOf(request.logoPath)));
        out.add(request.name + ".script", ThemeScript(logoLayout, waitLayout, shutdownLayout, request.shape));
        // One flush for all the files before the folder takes its name.
        SyncFileSystemOf(fresh);
        PutFolderInPlace(fresh, target);
        written.files = out.files();
    } catch (...) {
        // The half-made folder goes; what went wrong is still reported.
        try {
            RemoveFlatFolder(fresh);
        } catch (const IoError&) {
        }
        throw;
    }
    written.folder = target;
    written.ticks = logoLayout.ticks;
    return written;
}

}  // namespace glimmerly
