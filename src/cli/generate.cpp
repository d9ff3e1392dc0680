// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli generate OUT [options]: the generator dialog's work from the
// command line, with the dialog's defaults.
#include <algorithm>
#include <cctype>
#include <string>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "generator/gen_settings.h"
#include "generator/generate_file.h"
#include "generator/random_below.h"
#include "platform/text.h"

namespace glimmerly::cli {
namespace {

bool AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A whole number in min..max, or a UsageError naming the option and `range`.
long long IntegerIn(const std::string& text, const std::string& option, long long min, long long max,
                    const std::string& range)
{
    const std::string what = "--" + option;
    const long long v = ParseInteger(text, what);
    if (v < min || v > max)
        throw UsageError(what + " must be " + range + ", not " + text);
    return v;
}

int ShapeOption(const std::string& text)
{
    if (AllDigits(text))
        return static_cast<int>(IntegerIn(text, "shape", 0, kShapeCount - 1, "a shape name or 0 to 19"));
    if (const auto shape = ShapeByName(text))
        return *shape;
    throw UsageError("--shape must be a shape name or 0 to 19 (see --help), not \"" + text + "\"");
}

int DirectionOption(const std::string& text)
{
    const std::string word = LowerCase(text);
    if (word == "out")
        return 0;
    if (word == "in")
        return 1;
    throw UsageError("--direction must be out or in, not \"" + text + "\"");
}

// "RRGGBB" (or "#RRGGBB") as the colour word the generator takes.
std::uint32_t ColorOption(const std::string& text, const std::string& option)
{
    const std::string hex = text.starts_with('#') ? text.substr(1) : text;
    const bool wellFormed = hex.size() == 6 && std::all_of(hex.begin(), hex.end(), [](unsigned char c) {
                                return std::isxdigit(c);
                            });
    if (!wellFormed)
        throw UsageError("--" + option + " must be a colour RRGGBB of six hex digits, 000000 to FFFFFF, not \"" +
                         text + "\"");
    const auto rgb = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
    return ColorWord(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                     static_cast<std::uint8_t>(rgb));
}

}  // namespace

int RunGenerate(const std::vector<std::string>& args)
{
    const ParsedArgs parsed = ParseArgs(
        args, {"shape", "direction", "gradient", "colors", "width", "color1", "color2", "color3", "seed"}, {});
    if (parsed.positional.size() != 1)
        throw UsageError("expects exactly one OUT file");

    GenSettings settings;
    if (const auto* v = parsed.value("shape"))
        settings.shape = ShapeOption(*v);
    if (const auto* v = parsed.value("direction"))
        settings.direction = DirectionOption(*v);
    if (const auto* v = parsed.value("gradient"))
        settings.gradient = static_cast<int>(IntegerIn(*v, "gradient", 0, 3, "0 to 3"));
    if (const auto* v = parsed.value("colors")) {
        settings.colors = static_cast<int>(IntegerIn(*v, "colors", kMinColors, kMaxColors, "4 to 64 in steps of 4"));
        if (!ColorsInRange(settings.colors))
            throw UsageError("--colors must be 4 to 64 in steps of 4, not " + *v);
    }
    if (const auto* v = parsed.value("width"))
        settings.width = static_cast<int>(IntegerIn(*v, "width", kMinWidth, kMaxWidth, "1 to 8"));
    if (const auto* v = parsed.value("color1"))
        settings.color1 = ColorOption(*v, "color1");
    if (const auto* v = parsed.value("color2"))
        settings.color2 = ColorOption(*v, "color2");
    if (const auto* v = parsed.value("color3"))
        settings.color3 = ColorOption(*v, "color3");
    if (const auto* v = parsed.value("seed"))
        RandomState = static_cast<std::uint32_t>(IntegerIn(*v, "seed", 0, 4294967295LL, "0 to 4294967295"));
    else
        SeedRandomState();

    GenerateFile(parsed.positional[0], settings);
    return kExitOk;
}

}  // namespace glimmerly::cli
