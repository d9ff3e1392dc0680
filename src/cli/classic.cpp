// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli classic PICTURE LOGO [options]: any picture to the classic
// start-up look, a still picture above a moving band, in one step.
#include <iostream>

#include "classic/classic_logo.h"
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/gen_args.h"
#include "cli/preview_args.h"
#include "import/import_rules.h"
#include "slots/extension_rule.h"

namespace glimmerly::cli {

// Turns the command line into ClassicOptions, checks the files about to be written and leaves the
// work to MakeClassicLogo. Arguments come first, then the logo's extension, then each target
// against the picture, so that a call refused by these checks has written nothing. The help text
// builds its ranges and defaults from the shared constants and range functions, and so follows
// them when they change.
std::string ClassicHelp()
{
    return "Makes the logo LOGO (.SYS) in the classic look from any picture PICTURE (any\n"
           "format import reads): the picture fitted above a band of N rows along the\n"
           "bottom, in which vertical stripes glide. The picture is imported to\n"
           "255 - C colours, the band is generate's \"Vert. Stripes\" of C colours, and\n"
           "the two are merged with the picture in front; prints both counts.\n"
           "  --band-height  N, the band's rows of the 400: " +
           BandRowsRangeText() + " (default " + std::to_string(kDefaultBandRows) +
           ")\n"
           "  --colors       C, the band's colours: " +
           ColorsRangeText() + " (default " + std::to_string(kDefaultColors) +
           ")\n"
           "  --gradient, --color1, --color2, --color3, --direction, --width\n"
           "                 the band's, as for generate (direction out: moving right)\n"
           "  --shape        640x400 (default) or 4:3: the screen the picture is fitted\n"
           "                 for, as import's --fit\n"
           "  --no-dither    import the picture without dithering\n"
           "  --keep         keep the two bitmaps beside LOGO as NAME_band.BMP and\n"
           "                 NAME_picture.BMP, which merge --static NAME_picture.BMP\n"
           "                 --front static makes into the same logo; without it only\n"
           "                 LOGO is written";
}

int RunClassic(const std::vector<std::string>& args)
{
    const ParsedArgs parsed = ParseArgs(
        args, {"band-height", "colors", "gradient", "color1", "color2", "color3", "direction", "width", "shape"},
        {"no-dither", "keep"});
    if (parsed.positional.size() != 2)
        throw UsageError("expects PICTURE and LOGO");
    ClassicOptions options;
    // Without the option the default from ClassicOptions stands. At the upper limit of 200 rows
    // the picture still has 400 - 200 = 200 rows to be fitted into.
    if (const std::string* rows = parsed.value("band-height"))
        options.bandRows =
            static_cast<int>(IntegerIn(*rows, "--band-height", kMinBandRows, kMaxBandRows,
                                       "--band-height must be " + BandRowsRangeText() + ", not " + *rows));
    ReadGeneratorOptions(parsed, options.band);
    options.shape = ShapeOption(parsed);
    options.dither = !parsed.has("no-dither");
    const bool keep = parsed.has("keep");

    const std::string& picture = parsed.positional[0];
    const std::string& logo = parsed.positional[1];
    if (const auto refused = ExtensionRefusal(logo, ".SYS"))
        return Refuse(*refused);
    // The picture is never written over, also not by a kept bitmap.
    const ClassicFiles kept = KeptClassicFiles(logo);
    // The logo is checked in every case, the two bitmaps only with --keep, because otherwise they
    // are made under temporary names that never take an existing file's. For boot.SYS the kept
    // targets are boot_picture.BMP and boot_band.BMP, and a PICTURE that is one of them must not
    // be overwritten.
    for (const std::string& target : {logo, kept.picture, kept.band})
        if (keep || target == logo)
            if (const auto problem = ImportTargetProblem(picture, target, ""))
                return Refuse(*problem);

    // Only a refused import becomes a refusal here; other exceptions, such as a failed write, pass
    // on to the caller. MakeClassicLogo imports before its first write, so a refused picture
    // leaves an existing logo as it was.
    try {
        const ClassicLogo made = MakeClassicLogo(picture, options, logo, keep);
        // A band of 64 colours gives 256 - 64 - 1 = 191 for the picture; the one taken off is the
        // transparent entry under the band rows, which the merge drops.
        std::cout << "Band: " << options.band.colors
                  << " colors; picture: " << ClassicPictureColors(options.band.colors) << " colors\n";
        // The notice goes to the error stream, so that standard output carries just the two result
        // lines.
        if (made.merge.notice)
            std::cerr << "glimmerly-cli: " << *made.merge.notice << "\n";
        std::cout << UsesColorsText(made.merge.colorsPresent) << "\n";
    } catch (const ImportRefused& e) {
        return Refuse(e.what());
    }
    return kExitOk;
}

}  // namespace glimmerly::cli
