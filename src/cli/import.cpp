// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli import IN OUT [--colors N] [--dither|--no-dither] [--fit [--shape 640x400|4:3]]:
// any picture in as a 256-colour bitmap that Choose, tile and merge take.
#include <iostream>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/preview_args.h"
#include "cli/slot_args.h"
#include "import/import_picture.h"
#include "import/picture_decoder.h"
#include "import/import_rules.h"
#include "platform/text.h"
#include "slots/extension_rule.h"

namespace glimmerly::cli {

// Converts one picture file into a bitmap of limited colours, with the options collected in an
// ImportOptions. All option and file name checks come before the picture is read, so a wrong
// command line costs no decoding. Usage errors are thrown on to main, while the import's own
// refusals are caught here and end in exit status 1.
int RunImport(const std::vector<std::string>& args)
{
    const ParsedArgs parsed = ParseArgs(args, {"colors", "shape"}, {"dither", "no-dither", "fit"});
    if (parsed.positional.size() != 2)
        throw UsageError("expects IN and OUT");
    ImportOptions options;
    if (const std::string* colorsText = parsed.value("colors")) {
        // ParseInteger turns a number beyond 64 bits into the nearest limit, so
        // 99999999999999999999 fails the range test below and gets the same message as 300.
        const long long colors = ParseInteger(*colorsText, "--colors");
        if (colors < kMinImportColors || colors > kMaxImportColors)
            throw UsageError("--colors must be " + std::to_string(kMinImportColors) + " to " +
                             std::to_string(kMaxImportColors) + ", not " + *colorsText);
        options.colors = static_cast<int>(colors);
    }
    if (parsed.has("dither") && parsed.has("no-dither"))
        throw UsageError("--dither and --no-dither exclude each other");
    // Dithering is on unless switched off, so --dither only spells out the default.
    options.dither = !parsed.has("no-dither");
    options.fit = parsed.has("fit");
    // A shape without --fit is refused rather than ignored, so nobody takes it to have had an
    // effect.
    if (parsed.has("shape")) {
        if (!options.fit)
            throw UsageError("--shape is the shape --fit fits for, and needs --fit");
        options.shape = ShapeOption(parsed);
    }

    const std::string& in = parsed.positional[0];
    const std::string& out = parsed.positional[1];
    if (const auto refused = ExtensionRefusal(out, ".BMP"))
        return Refuse(*refused);
    // The picture itself is never changed, even when it is a bitmap already.
    if (const auto problem = ImportTargetProblem(in, out, ""))
        return Refuse(*problem);

    try {
        // The argument is evaluated first: a picture refused by ImportPictureFile throws before
        // WriteImportedPicture is entered.
        const ImportSummary done = WriteImportedPicture(ImportPictureFile(in, options), out);
        std::cout << out << ": " << done.width << "x" << done.height << ", " << done.colorsUsed << " colors\n";
    } catch (const UnfittedPictureRefused& e) {
        // The way out, in this program's words: its option.
        return Refuse(ShownName(e.path()) + " is " + std::to_string(e.size().width) + "x" +
                      std::to_string(e.size().height) + " pixels, more than the " +
                      std::to_string(kMaxUnfittedPixels / 1'000'000) +
                      " million pixels a picture may have unfitted; \"Fit to the logo\" (--fit) brings it in.");
    } catch (const ImportRefused& e) {
        return Refuse(e.what());
    }
    return kExitOk;
}

}  // namespace glimmerly::cli
