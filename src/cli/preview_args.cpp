// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a logo for animate and frame: each refusal message on a line of its own.
#include "cli/preview_args.h"

namespace glimmerly::cli {

ScreenShape ShapeOption(const ParsedArgs& parsed)
{
    const std::string* value = parsed.value("shape");
    if (value == nullptr)
        return ScreenShape::Wide640x400;
    if (const auto shape = ScreenShapeNamed(*value))
        return *shape;
    throw UsageError("--shape must be 640x400 or 4:3, not " + *value);
}

std::optional<LogoPicture> ReadLogoPicture(const std::string& path, ScreenShape shape)
{
    LogoPictureLoad load = LoadLogoPicture(path, shape);
    for (const std::string& message : load.messages)
        Refuse(message);
    return std::move(load.picture);
}

}  // namespace glimmerly::cli
