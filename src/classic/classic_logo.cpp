// SPDX-License-Identifier: GPL-3.0-or-later
// The classic look: the import's fit above the band, the generator's
// stripes for the band, the merge with the picture in front.
#include "classic/classic_logo.h"

#include <stdexcept>

#include "generator/generate_file.h"
#include "import/import_picture.h"
#include "import/write_indexed_bitmap.h"
#include "platform/paths.h"
#include "platform/replace_file.h"

namespace glimmerly {
namespace {

ImportOptions StillImportOptions(const ClassicOptions& options)
{
    ImportOptions import;
    import.colors = ClassicPictureColors(options.band.colors);
    import.dither = options.dither;
    import.fit = true;
    import.shape = options.shape;
    import.fitRows = kFullHeight - options.bandRows;
    return import;
}

void RequireClassicOptions(const ClassicOptions& options)
{
    if (const auto refused = ClassicOptionsRefusal(options))
        throw std::invalid_argument(*refused);
}

// The picture's own entries, then the band rows' one. Its colour never
// shows in the logo (the band is seen through it); the gradient's first
// colour there tells the still page's viewer where the band will run.
IndexedPicture WithBandRows(IndexedPicture still, const ClassicOptions& options)
{
    const int band = still.paletteSize;
    still.palette[static_cast<std::size_t>(band)] =
        RgbQuad{BlueOf(options.band.color1), GreenOf(options.band.color1), RedOf(options.band.color1), 0};
    ++still.paletteSize;
    const std::size_t first = static_cast<std::size_t>(kFullHeight - options.bandRows) * kFullWidth;
    for (std::size_t i = first; i < still.indices.size(); ++i)
        still.indices[i] = static_cast<std::uint8_t>(band);
    return still;
}

// A slot read back from a file this operation has just written.
TBitmapStuff ReadWritten(const std::string& path)
{
    TBitmapStuff slot;
    if (const auto refused = ReadBitmap(path, slot))
        throw std::logic_error(path + ": " + *refused);
    CountColors(slot);
    return slot;
}

}  // namespace

std::string BandRowsRangeText() { return std::to_string(kMinBandRows) + " to " + std::to_string(kMaxBandRows); }

std::optional<std::string> ClassicOptionsRefusal(const ClassicOptions& options)
{
    if (!BandRowsInRange(options.bandRows))
        return "The band must be " + BandRowsRangeText() + " rows high, not " + std::to_string(options.bandRows);
    if (!ColorsInRange(options.band.colors))
        return "The band's colors must be " + ColorsRangeText() + ", not " + std::to_string(options.band.colors);
    if (!WidthInRange(options.band.width))
        return "The band's width must be " + WidthRangeText() + ", not " + std::to_string(options.band.width);
    return std::nullopt;
}

GenSettings ClassicBandSettings(const ClassicOptions& options)
{
    GenSettings band = options.band;
    band.shape = shVertStripes;
    return band;
}

IndexedPicture ClassicStillPicture(const DecodedPicture& picture, const ClassicOptions& options,
                                   const std::atomic<bool>* cancel)
{
    RequireClassicOptions(options);
    return WithBandRows(ImportedPicture(picture, StillImportOptions(options), cancel), options);
}

IndexedPicture ClassicStillPictureFile(const std::string& source, const ClassicOptions& options,
                                       const std::atomic<bool>* cancel)
{
    RequireClassicOptions(options);
    return WithBandRows(ImportPictureFile(source, StillImportOptions(options), cancel), options);
}

ClassicFiles KeptClassicFiles(const std::string& logo)
{
    const std::string stem = WithoutExtension(logo);
    return ClassicFiles{stem + "_picture.BMP", stem + "_band.BMP", logo};
}

ClassicLogo WriteClassicLogo(const IndexedPicture& still, const ClassicOptions& options, const ClassicFiles& files)
{
    RequireClassicOptions(options);
    WriteIndexedBitmap(still, files.picture);
    GenerateFile(files.band, ClassicBandSettings(options));
    ClassicLogo made;
    made.animStuff = ReadWritten(files.band);
    made.statStuff = ReadWritten(files.picture);
    // The budget leaves the merge room by construction; a refusal here
    // would be a fault of ours, not of the picture.
    if (const auto refused = MakeLogoRefusal(made.animStuff, made.statStuff))
        throw std::logic_error(*refused);
    made.merge = MakeLogo(made.animStuff, made.statStuff, /*animFront=*/false, files.logo, made.logoStuff);
    return made;
}

ClassicLogo MakeClassicLogo(const std::string& source, const ClassicOptions& options, const std::string& logo,
                            bool keep)
{
    const IndexedPicture still = ClassicStillPictureFile(source, options);
    const ClassicFiles kept = KeptClassicFiles(logo);
    if (keep)
        return WriteClassicLogo(still, options, kept);
    // Named for what they hold, so that one left by a power cut explains
    // itself; a name the user's file has already is never taken.
    const IntermediateFile picture(WithoutExtension(kept.picture) + "_temp.BMP");
    const IntermediateFile band(WithoutExtension(kept.band) + "_temp.BMP");
    return WriteClassicLogo(still, options, ClassicFiles{picture.path(), band.path(), logo});
}

}  // namespace glimmerly
