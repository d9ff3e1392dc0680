// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli generate OUT [options]: the generator dialog's work from the
// command line, with the dialog's defaults.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/gen_args.h"
#include "generator/gen_settings.h"
#include "generator/generate_file.h"
#include "generator/random_below.h"
#include "platform/text.h"
#include "slots/extension_rule.h"

namespace glimmerly::cli {
namespace {

// Turns the options of a generated background into GenSettings and writes the bitmap, and composes
// the help text from the same constants that bound the options. RunGenerate starts from the
// default settings, overrides what was given, sets the global RandomState and only then calls
// GenerateFile. ReadGeneratorOptions covers the options other than shape and seed, so that another
// command can share them. Bad option text becomes a UsageError along the way.
bool AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A whole number in min..max, or a UsageError naming the option and `range`.
long long OptionIn(const std::string& text, const std::string& option, long long min, long long max,
                   const std::string& range)
{
    const std::string what = "--" + option;
    // This text is for a number outside the range, such as "--seed must be 0 to 4294967295, not
    // -1". Text that is no number gets ParseWholeNumber's message instead.
    return IntegerIn(text, what, min, max, what + " must be " + range + ", not " + text);
}

std::string ShapeRange() { return "a shape name or 0 to " + std::to_string(kShapeCount - 1); }

int ShapeOption(const std::string& text)
{
    // Digits alone are an index and all else is looked up as a name. "-1" is therefore tried as a
    // name, and is refused by the last line if no shape is called that.
    if (AllDigits(text))
        return static_cast<int>(OptionIn(text, "shape", 0, kShapeCount - 1, ShapeRange()));
    if (const auto shape = ShapeByName(text))
        return *shape;
    throw UsageError("--shape must be " + ShapeRange() + " (see --help), not \"" + text + "\"");
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string HexColor(std::uint32_t color)
{
    // Six hex digits and the terminating zero.
    char text[7];
    std::snprintf(text, sizeof text, "%02X%02X%02X", RedOf(color), GreenOf(color), BlueOf(color));
    return text;
}

// The shapes in rows of four, each a right-aligned number and its name.
std::string ShapeTable()
{
    constexpr int kColumns = 4;
    constexpr std::size_t kNameWidth = 14;
    std::string table;
    for (int i = 0; i < kShapeCount; ++i) {
        if (i % kColumns == 0)
            table += std::string(16, ' ');
        const std::string number = std::to_string(i);
        table += std::string(number.size() < 2 ? 2 - number.size() : 0, ' ') + number + " ";
        const std::string_view name = kShapeNames[static_cast<std::size_t>(i)];
        table += name;
        // The last shape ends its row even when the row is not full, so the table always closes
        // with a newline and GenerateHelp can append the next option directly.
        if (i % kColumns == kColumns - 1 || i == kShapeCount - 1)
            table += "\n";
        else
            table += std::string(name.size() < kNameWidth ? kNameWidth - name.size() : 0, ' ') + " ";
    }
    return table;
}

std::string GradientList()
{
    std::string list;
    for (std::size_t i = 0; i < kGradientNames.size(); ++i) {
        // Separators go in front of every entry but the first. The last entry starts a new line
        // indented by 15 columns, the width of "  --gradient   " in GenerateHelp, so that it lines
        // up under the first one.
        if (i > 0)
            list += i + 1 == kGradientNames.size() ? ",\n               " : ", ";
        list += std::to_string(i) + " " + Quoted(kGradientNames[i]);
        if (static_cast<int>(i) == kDefaultGradient)
            list += " (default)";
    }
    return list;
}

std::string DirectionList()
{
    // Indexed together with kDirectionNames, so it needs a word for each name there, in the order
    // of the numbers DirectionOption returns: out is 0, in is 1.
    const char* words[] = {"out", "in"};
    std::string list;
    for (std::size_t i = 0; i < kDirectionNames.size(); ++i) {
        if (i > 0)
            list += " or ";
        list += std::string(words[i]) + " (" + Quoted(kDirectionNames[i]) +
                (static_cast<int>(i) == kDefaultDirection ? ", default)" : ")");
    }
    return list;
}

int DirectionOption(const std::string& text)
{
    // Only the comparison uses lower case, so "OUT" works too; the error message quotes the text
    // as it was typed.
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
    // This check has to come before stoul, which would also accept a sign, a "0x" prefix or
    // trailing junk. After it the text is exactly six hex digits, so the conversion cannot throw
    // and the value fits in 24 bits.
    const bool wellFormed = hex.size() == 6 &&
                            std::all_of(hex.begin(), hex.end(), [](unsigned char c) { return std::isxdigit(c); });
    if (!wellFormed)
        throw UsageError("--" + option + " must be a colour RRGGBB of six hex digits, 000000 to FFFFFF, not \"" + text +
                         "\"");
    const auto rgb = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
    // Each cast keeps the low eight bits: for FF8000 the shifts give FF, then FF80 cut to 80, then
    // 00.
    return ColorWord(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                     static_cast<std::uint8_t>(rgb));
}

}  // namespace

void ReadGeneratorOptions(const ParsedArgs& parsed, GenSettings& settings)
{
    // Options are applied one after another, so when one throws, those before it are already in
    // settings.
    if (const auto* v = parsed.value("direction"))
        settings.direction = DirectionOption(*v);
    if (const auto* v = parsed.value("gradient"))
        settings.gradient =
            static_cast<int>(OptionIn(*v, "gradient", 0, static_cast<long long>(kGradientNames.size()) - 1,
                                      "0 to " + std::to_string(kGradientNames.size() - 1)));
    if (const auto* v = parsed.value("colors")) {
        // OptionIn bounds the number before it is narrowed to int; ColorsInRange then has the last
        // word on values between the bounds, with the same message.
        settings.colors = static_cast<int>(OptionIn(*v, "colors", kMinColors, kMaxColors, ColorsRangeText()));
        if (!ColorsInRange(settings.colors))
            throw UsageError("--colors must be " + ColorsRangeText() + ", not " + *v);
    }
    if (const auto* v = parsed.value("width"))
        settings.width = static_cast<int>(OptionIn(*v, "width", kMinWidth, kMaxWidth, WidthRangeText()));
    if (const auto* v = parsed.value("color1"))
        settings.color1 = ColorOption(*v, "color1");
    if (const auto* v = parsed.value("color2"))
        settings.color2 = ColorOption(*v, "color2");
    if (const auto* v = parsed.value("color3"))
        settings.color3 = ColorOption(*v, "color3");
}

std::string GenerateHelp()
{
    // N entries counted from kFirstGradientEntry end at N + kFirstGradientEntry - 1, which is the
    // upper end printed here. Defaults and ranges come from the constants, so the help follows
    // when they change.
    return "Writes an animated background to OUT (.BMP), as the Generate dialog does: a\n"
           "320x400 8-bit bitmap whose pixels use palette entries " +
           std::to_string(kFirstGradientEntry) + " to N+" + std::to_string(kFirstGradientEntry - 1) +
           ".\n"
           "  --shape      a shape's name (any case) or number (default " +
           std::string(kShapeNames[static_cast<std::size_t>(kDefaultShape)]) + "):\n" + ShapeTable() +
           "  --direction  " + DirectionList() + "\n" + "  --gradient   " + GradientList() + "\n" +
           "  --colors     N, the number of colours: " + ColorsRangeText() + " (default " +
           std::to_string(kDefaultColors) + ")\n" + "  --width      W, the band width: " + WidthRangeText() +
           " (default " + std::to_string(kDefaultWidth) +
           ")\n"
           "  --color1, --color2, --color3\n"
           "               the gradient's colours as hex RRGGBB (default " +
           HexColor(kDefaultColor1) + ", " + HexColor(kDefaultColor2) + ", " + HexColor(kDefaultColor3) + ")\n" +
           "  --seed       0 to 4294967295: the same seed gives the same \"Random\" and\n"
           "               \"Fuzzy Circle\" (default: milliseconds since midnight, UTC)";
}

int RunGenerate(const std::vector<std::string>& args)
{
    // Every name read below or in ReadGeneratorOptions must be in this list, since ParseArgs
    // throws on any other. A new shared option has to be added here as well.
    const ParsedArgs parsed = ParseArgs(
        args, {"shape", "direction", "gradient", "colors", "width", "color1", "color2", "color3", "seed"}, {});
    if (parsed.positional.size() != 1)
        throw UsageError("expects exactly one OUT file");

    // The generator writes a bitmap, whatever name it is given.
    if (const auto refused = ExtensionRefusal(parsed.positional[0], ".BMP"))
        return Refuse(*refused);

    GenSettings settings;
    if (const auto* v = parsed.value("shape"))
        settings.shape = ShapeOption(*v);
    ReadGeneratorOptions(parsed, settings);
    // The upper bound is the largest 32-bit value, so the cast loses nothing. The state must be
    // set before GenerateFile runs, or a given seed could not repeat a picture.
    if (const auto* v = parsed.value("seed"))
        RandomState = static_cast<std::uint32_t>(OptionIn(*v, "seed", 0, 4294967295LL, "0 to 4294967295"));
    else
        SeedRandomState();

    GenerateFile(parsed.positional[0], settings);
    return kExitOk;
}

}  // namespace glimmerly::cli
