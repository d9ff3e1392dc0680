// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli thumbnail LOGO OUT SIZE [--shape 640x400|4:3]: the logo's first frame, small, as
// a file manager's thumbnailer asks for it. The file manager names OUT
// itself, so its extension is not checked. Every file of the logo's MIME
// type gets one: an animated logo, and a still start-up or shut-down screen
// too, under any name.
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/preview_args.h"
#include "platform/replace_file.h"
#include "preview/png_frame.h"

namespace glimmerly::cli {

int RunThumbnail(const std::vector<std::string>& args)
{
    const ParsedArgs parsed = ParseArgs(args, {"shape"}, {});
    if (parsed.positional.size() != 3)
        throw UsageError("expects LOGO, OUT and SIZE");
    const int size = static_cast<int>(
        IntegerIn(parsed.positional[2], "SIZE", 1, 1024, "SIZE must be 1 to 1024, not " + parsed.positional[2]));
    LogoPictureLoad load = LoadScreenPicture(parsed.positional[0], ShapeOption(parsed));
    for (const std::string& message : load.messages)
        Refuse(message);
    if (!load.picture)
        return kExitRefused;
    const LogoPicture* picture = &*load.picture;
    const std::string& out = parsed.positional[1];
    const std::vector<std::uint8_t> bytes = EncodeSmallFramePng(*picture, 0, size, out);
    ReplaceFile(TempFileName(out), out, [&](OutputFile& file) { file.write(bytes); });
    return kExitOk;
}

}  // namespace glimmerly::cli
