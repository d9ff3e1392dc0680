// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/page_decisions.h"

#include "logo/center.h"
#include "logo/make_logo.h"
#include "logo/tile_chop.h"
#include "platform/io_error.h"
#include "platform/paths.h"
#include "reduce/reduce_colors.h"
#include "rules/file_step_text.h"
#include "slots/same_file.h"

namespace glimmerly {
namespace {

// Works out from the two bitmap slots which controls are enabled, what the labels say and why a
// command is refused. ShowStuff first settles the one slot its role names, emptying it or counting
// its colours, and only then calls CheckColors, which reads both slots. ReasonsDisabled asks the
// same refusal functions but changes no slot, so its answers reflect the slots as they were last
// left.
SlotPageView emptyPage() { return SlotPageView{}; }

}  // namespace

void EmptySlot(TBitmapStuff& slot) { slot = TBitmapStuff{}; }

std::string ChooseDialogStartName(const std::string& lastName, const std::string& otherSlotFile)
{
    // With either name missing there is no clash to avoid, and the last name goes back as it is,
    // even when empty.
    if (lastName.empty() || otherSlotFile.empty())
        return lastName;
    // Equal text settles the matter at once; SameFile is asked only about names that are spelled
    // differently.
    if (lastName != otherSlotFile && !SameFile(lastName, otherSlotFile))
        return lastName;
    const std::string folder = FolderOf(lastName);
    // back() needs a non-empty string, so this relies on FolderOf returning one. The root folder
    // already ends in a slash and gets no second one.
    return folder.back() == '/' ? folder : folder + "/";
}

ThumbnailSize ThumbnailSizeFor(std::int32_t width, std::int32_t height)
{
    constexpr int frameWidth = kThumbnailFrameWidth;
    constexpr int frameHeight = kThumbnailFrameHeight;
    if (width <= frameWidth && height <= frameHeight)
        return {width, height};
    // The ratio tells which side meets the frame first, the frame's own being 1.6. 320x400 has
    // 0.8, so the height becomes 100 and the width 320 * 100 / 400 = 80. 640x200 has 3.2, so the
    // width becomes 160 and the height 200 * 160 / 640 = 50. The division rounds down, so a very
    // thin bitmap can get a side of 0.
    const double ratio = static_cast<double>(width) / height;
    // 64-bit products: a damaged header's huge sizes must not overflow.
    if (ratio <= static_cast<double>(frameWidth) / frameHeight)
        return {static_cast<int>(std::int64_t{width} * frameHeight / height), frameHeight};
    return {frameWidth, static_cast<int>(std::int64_t{height} * frameWidth / width)};
}

ColorCheckView CheckColors(const TBitmapStuff& animStuff, const TBitmapStuff& statStuff)
{
    ColorCheckView view;
    // The comparison relies on the order of the status values; below stFullSize the label stays
    // empty.
    if (statStuff.Status >= stFullSize)
        view.statColorsLabel = UsesColorsText(statStuff.ColorsPresent);
    view.createEnabled = !MakeLogoRefusal(animStuff, statStuff);
    // Only the colours can stop Create once both sizes are right: the
    // static bitmap is then offered its reduction when one can help.
    if (view.createEnabled || MakeLogoSizeRefusal(animStuff, statStuff) || statStuff.Status == stEmpty)
        return view;
    const int room = StaticColorRoom(animStuff);
    // udMin keeps its default of kFewestReducedColors, so a smaller room would put the upper bound
    // below the lower one.
    if (room >= kFewestReducedColors && !ReduceColorsRefusal(statStuff)) {
        view.fewerColorsEnabled = true;
        view.udMax = room;
        view.udPosition = room;
        view.edColorsText = std::to_string(room);
        view.statColorsLabel = "Must reduce colors";
    } else {
        // The animation leaves fewer than the two colours a reduction
        // can make: reducing the static bitmap cannot help.
        view.statColorsLabel = "Too many animation colors";
    }
    return view;
}

namespace {

// Only a bitmap that must still change size waits for a size command; the
// others are done, or not there.
PageReasons SizeReasons(const TBitmapStuff& slot)
{
    PageReasons why;
    if (slot.Status == stMustResize) {
        why.tileChop = TileChopRefusal(slot);
        why.center = CenterRefusal(slot);
    }
    return why;
}

}  // namespace

DisabledReasons ReasonsDisabled(const TBitmapStuff& anim, const TBitmapStuff& stat)
{
    DisabledReasons why;
    why.create = MakeLogoRefusal(anim, stat);
    why.animation = SizeReasons(anim);
    why.statics = SizeReasons(stat);
    // Fewer Colors matters only while the colours stop the logo.
    if (stat.Status != stEmpty && why.create && !CheckColors(anim, stat).fewerColorsEnabled) {
        // The static bitmap's own refusal comes first. Failing that, Create's stands in, but only
        // when both sizes are right. It is copied, not moved, because the logo page still needs
        // it.
        if (auto refused = ReduceColorsRefusal(stat))
            why.statics.fewerColors = std::move(refused);
        else if (!MakeLogoSizeRefusal(anim, stat))
            why.statics.fewerColors = why.create;
    }
    return why;
}

// The name is tested too, because InstallChoices offers this slot's file for writing.
bool IsStillScreen(const TBitmapStuff& slot) { return slot.Status == stFullSize && !slot.FileName.empty(); }

std::optional<std::string> PageReasons::pageLine() const
{
    // The order sets the priority: size reasons come before the colour reason.
    for (const auto* reason : {&tileChop, &center, &fewerColors})
        if (*reason)
            return *reason;
    return std::nullopt;
}

PageUpdate ShowStuff(SlotRole role, TBitmapStuff& animStuff, TBitmapStuff& statStuff)
{
    TBitmapStuff& slot = role == SlotRole::Animation ? animStuff : statStuff;
    PageUpdate update;

    // Either sign of an empty slot resets all of it, so a name without a status, or the reverse,
    // does not linger.
    if (slot.FileName.empty() || slot.Status == stEmpty) {
        EmptySlot(slot);
        update.page = emptyPage();
        update.colors = CheckColors(animStuff, statStuff);
        return update;
    }

    SlotPageView& page = update.page;
    const BitmapInfoHeader& ih = slot.InfoHeader;
    page.nameLabel = BaseNameOf(slot.FileName);
    page.detailsEnabled = true;
    page.emptyEnabled = true;

    if (slot.Status == stMustResize) {
        page.resizeEnabled = !TileChopRefusal(slot);
        page.centerEnabled = !CenterRefusal(slot);
        page.sizeLabel = std::to_string(ih.biWidth) + "x" + std::to_string(ih.biHeight) + " (must resize)";
        // No colours are counted before the size is right; -1 replaces a count left from earlier.
        slot.ColorsPresent = -1;
        const ThumbnailSize thumb = ThumbnailSizeFor(ih.biWidth, ih.biHeight);
        page.thumbnailShown = true;
        page.thumbnailWidth = thumb.width;
        page.thumbnailHeight = thumb.height;
        update.colors = CheckColors(animStuff, statStuff);
        return update;
    }

    try {
        CountColors(slot);
    } catch (const IoError& e) {
        // A file shorter than its header promises cannot stay in the slot:
        // the page would show a bitmap the operations cannot read.
        update.error = FileStepFailure(FileStep::Read, slot.FileName, e);
        // The error text is made before this call, which wipes the file name it was given.
        EmptySlot(slot);
        // The labels and flags set above described the rejected file, so the whole page is
        // replaced.
        update.page = emptyPage();
        update.colors = CheckColors(animStuff, statStuff);
        return update;
    }
    const std::string colors = std::to_string(slot.ColorsPresent);
    page.sizeLabel = std::to_string(ih.biWidth) + "x" + std::to_string(ih.biHeight) + " (" + colors + " colors)";
    page.colorsLabel = UsesColorsText(slot.ColorsPresent);
    page.paletteEnabled = role == SlotRole::Animation;
    page.stillInstallEnabled = role == SlotRole::Static && IsStillScreen(slot);
    page.thumbnailShown = true;
    // ThumbnailSizeFor is passed over here: it would turn 320x400 into 80x100, while a full-size
    // bitmap is to fill the frame.
    page.thumbnailWidth = kThumbnailFrameWidth;
    page.thumbnailHeight = kThumbnailFrameHeight;
    update.colors = CheckColors(animStuff, statStuff);
    return update;
}

LogoPageView LogoPage(const TBitmapStuff& logo, int colorsShown)
{
    LogoPageView view;
    view.nameLabel = BaseNameOf(logo.FileName);
    view.colorsLabel = UsesColorsText(colorsShown);
    return view;
}

}  // namespace glimmerly
