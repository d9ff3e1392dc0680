// SPDX-License-Identifier: GPL-3.0-or-later
// How a picture file reaches a slot (see import_rules.h).
#include "import/import_rules.h"

#include <algorithm>

#include "import/picture_decoder.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "slots/bitmap_file.h"
#include "slots/same_file.h"

namespace glimmerly {
namespace {

// Answers the questions that come up before an import: which route a file takes, how many colours
// and which name to propose, whether to fit, and whether a target is allowed. Each function works
// from its arguments and constants alone and keeps no state. Extensions are compared in upper
// case.
constexpr int kLogoPaletteEntries = 256;
constexpr int kFewestImportColors = 2;

}  // namespace

std::string OtherPicturesFilterText()
{
    std::string shown;
    std::string patterns;
    for (int i = 0; i < kDecodableExtensionCount; ++i) {
        const std::string pattern = std::string("*") + kDecodableExtensions[i];
        // Extensions .A and .B would give "Other pictures (*.A *.B)|*.A;*.B".
        shown += (i ? " " : "") + pattern;
        patterns += (i ? ";" : "") + pattern;
    }
    return "Other pictures (" + shown + ")|" + patterns;
}

ChooseRoute RouteChosenFile(int filterIndex, const std::string& path)
{
    const bool bitmap = UpperExtension(path) == ".BMP";
    // Any index other than kOtherPicturesFilter is treated as the bitmap filter.
    if (filterIndex != kOtherPicturesFilter)
        return bitmap ? ChooseRoute::Choose : ChooseRoute::RefuseExtension;
    return bitmap ? ChooseRoute::ChooseOrImport : ChooseRoute::Import;
}

bool IsImportPictureName(const std::string& path)
{
    const std::string ext = UpperExtension(path);
    return ext != ".BMP" && std::any_of(kDecodableExtensions, kDecodableExtensions + kDecodableExtensionCount,
                                        [&](const char* e) { return ext == e; });
}

int DefaultImportColors(const TBitmapStuff& otherSlot)
{
    if (otherSlot.Status < stFullSize)
        return kLogoPaletteEntries;
    // Another slot with 200 colours leaves 56; one with 256 leaves 0, which is raised to 2.
    return std::clamp(kLogoPaletteEntries - otherSlot.ColorsPresent, kFewestImportColors, kLogoPaletteEntries);
}

bool DefaultImportFit(std::int32_t width, std::int32_t height)
{
    return !(width == kFullWidth && height == kFullHeight);
}

std::optional<std::string> ImportTargetProblem(const std::string& source, const std::string& target,
                                               const std::string& otherSlotFile)
{
    if (SameFile(source, target))
        return ShownName(target) + " is the picture being imported; write the bitmap to another file";
    // The source is checked first, so its message wins if both files are the same.
    return SameFileRefusal(target, otherSlotFile);
}

std::string ProposedImportName(const std::string& source)
{
    // Beside photo.bmp, a photo.BMP would differ from it by case alone.
    const bool bitmap = UpperExtension(source) == ".BMP";
    // photo.png becomes photo.BMP, and photo.bmp becomes photo-8bit.BMP.
    return WithoutExtension(source) + (bitmap ? "-8bit.BMP" : ".BMP");
}

}  // namespace glimmerly
