// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli generate: options reach GenerateFile as the dialog would pass
// them, out-of-range values are refused with exit 2, file errors exit 1.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "fixtures/bmp_builder.h"
#include "fixtures/run_command.h"
#include "generator/generate_file.h"
#include "generator/random_below.h"

namespace glimmerly {
namespace {

// Checks the generate command by running the program and comparing the bytes of its output with a
// file that GenerateFile writes inside the test process from the same settings and seed. Cli runs
// the program and returns its exit status and text; Reference sets the shared random seed,
// generates and reads the bytes back. No expected picture is stored, so a mismatch means that the
// options led to other settings or another seed than the test spelled out. The other tests look at
// exit status and messages: 2 for a wrong command line, 1 for a file error, 0 for help.
struct CliRun {
    int status = -1;
    std::string out, err;
};

// The program's path is put in front here, so args begins with the command name. Files are passed
// as full paths from dir.file.
CliRun Cli(const test::TempDir&, const std::vector<std::string>& args)
{
    std::vector<std::string> argv{test::CliPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    const test::CommandResult r = test::RunCommand(argv);
    return {r.exitCode, r.out, r.err};
}

// A true result means that something of that name is there, be it file or directory; a failing
// stat for whatever reason counts as absent.
bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::uint8_t> Reference(const test::TempDir& dir, const GenSettings& s, std::uint32_t seed)
{
    // RandomState is shared by the whole test process, so the seed must be set right before each
    // GenerateFile call; otherwise the result would depend on what ran earlier. A second call with
    // the same dir replaces reference.bmp, which is why the bytes are returned and not the path.
    RandomState = seed;
    GenerateFile(dir.file("reference.bmp"), s);
    return test::ReadBytes(dir.file("reference.bmp"));
}

TEST(GenerateCli, DefaultsAreTheDialogsDefaults)
{
    test::TempDir dir;
    const CliRun run = Cli(dir, {"generate", dir.file("out.bmp"), "--seed", "99"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(test::ReadBytes(dir.file("out.bmp")), Reference(dir, GenSettings{}, 99));
}

TEST(GenerateCli, OptionsReachTheGenerator)
{
    test::TempDir dir;
    // The spellings vary on purpose: the shape name is in capitals, and the colours come plain,
    // with a # in lower case, and in upper case.
    const CliRun run =
        Cli(dir, {"generate", dir.file("out.bmp"), "--shape",  "VERT WAVES", "--direction", "in",       "--gradient",
                  "0",        "--colors",          "64",       "--width",    "8",           "--color1", "102030",
                  "--color2", "#abcdef",           "--color3", "FFFFFF",     "--seed",      "7"});
    ASSERT_EQ(run.status, 0) << run.err;
    GenSettings s;
    s.shape = shVertWaves;
    s.direction = 1;
    s.gradient = 0;
    s.colors = 64;
    s.width = 8;
    s.color1 = ColorWord(0x10, 0x20, 0x30);
    s.color2 = ColorWord(0xAB, 0xCD, 0xEF);
    s.color3 = ColorWord(0xFF, 0xFF, 0xFF);
    const auto b = test::ReadBytes(dir.file("out.bmp"));
    EXPECT_EQ(b, Reference(dir, s, 7));
    // Entry 10 stands in the file as blue, green, red.
    ASSERT_EQ(b.size(), 129078u);
    // Palette entries of four bytes follow the 14-byte file header and the 40-byte info header, so
    // entry 10 starts at 54 + 10 * 4 = 94. It holds --color1 102030, last byte first. The size
    // asserted above is 54 + 256 * 4 + 320 * 400 = 129078, which also keeps these indexes in
    // bounds.
    EXPECT_EQ(b[54 + 40], 0x30);
    EXPECT_EQ(b[54 + 41], 0x20);
    EXPECT_EQ(b[54 + 42], 0x10);
}

TEST(GenerateCli, ShapeByNameOrNumberAndRepeatableSeeds)
{
    test::TempDir dir;
    // 4000000000 is above 2147483647, so a seed read as a signed 32-bit number would not get
    // through. Files a and b must match because 5 is the number of the same shape; c differs from
    // a in its seed.
    ASSERT_EQ(Cli(dir, {"generate", dir.file("a.bmp"), "--shape", "fuzzy circle", "--seed", "4000000000"}).status, 0);
    ASSERT_EQ(Cli(dir, {"generate", dir.file("b.bmp"), "--shape", "5", "--seed", "4000000000"}).status, 0);
    ASSERT_EQ(Cli(dir, {"generate", dir.file("c.bmp"), "--shape", "Fuzzy Circle", "--seed", "4000000001"}).status, 0);
    EXPECT_EQ(test::ReadBytes(dir.file("a.bmp")), test::ReadBytes(dir.file("b.bmp")));
    EXPECT_NE(test::ReadBytes(dir.file("a.bmp")), test::ReadBytes(dir.file("c.bmp")));
    GenSettings s;
    s.shape = shFuzzyCircle;
    EXPECT_EQ(test::ReadBytes(dir.file("a.bmp")), Reference(dir, s, 4000000000u));

    // No --seed is given here, and the reference uses 0, so this also pins the default seed.
    ASSERT_EQ(Cli(dir, {"generate", dir.file("d.bmp"), "--shape", "Vert. Stripes", "--direction", "OUT"}).status, 0);
    s = GenSettings{};
    s.shape = shVertStripes;
    EXPECT_EQ(test::ReadBytes(dir.file("d.bmp")), Reference(dir, s, 0));
}

TEST(GenerateCli, RefusesValuesOutOfRange)
{
    struct Case {
        std::vector<std::string> options;
        const char* message;
    };
    // Each entry needs an option and a value, since the failure text reads options[1]. The values
    // sit just outside the limits where there are any, such as 0 and 68 for 4 to 64, or
    // 4294967296, which is 2 to the power of 32.
    const std::vector<Case> cases = {
        {{"--colors", "30"}, "--colors must be 4 to 64 in steps of 4, not 30"},
        {{"--colors", "0"}, "--colors must be 4 to 64 in steps of 4"},
        {{"--colors", "68"}, "--colors must be 4 to 64 in steps of 4"},
        {{"--colors", "many"}, "--colors must be a whole number"},
        {{"--width", "0"}, "--width must be 1 to 8"},
        {{"--width", "9"}, "--width must be 1 to 8"},
        {{"--gradient", "4"}, "--gradient must be 0 to 3"},
        {{"--gradient", "-1"}, "--gradient must be 0 to 3"},
        {{"--shape", "20"}, "--shape must be a shape name or 0 to 19"},
        {{"--shape", "Sircle"}, "--shape must be a shape name or 0 to 19"},
        {{"--direction", "up"}, "--direction must be out or in"},
        {{"--color1", "12345"}, "--color1 must be a colour RRGGBB"},
        {{"--color3", "GG0000"}, "--color3 must be a colour RRGGBB"},
        {{"--seed", "-1"}, "--seed must be 0 to 4294967295"},
        {{"--seed", "4294967296"}, "--seed must be 0 to 4294967295"},
        {{"--size", "3"}, "unknown option --size"},
    };
    test::TempDir dir;
    // All cases share one directory and one output name, so a file left behind by one case would
    // fail the following ones too.
    for (const Case& c : cases) {
        std::vector<std::string> args = {"generate", dir.file("out.bmp")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun run = Cli(dir, args);
        EXPECT_EQ(run.status, 2) << c.options[0] << " " << c.options[1];
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(Exists(dir.file("out.bmp"))) << c.options[0];
    }
    const CliRun none = Cli(dir, {"generate"});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("expects exactly one OUT file"), std::string::npos) << none.err;
}

TEST(GenerateCli, HelpListsTheShapes)
{
    test::TempDir dir;
    const CliRun run = Cli(dir, {"generate", "--help"});
    EXPECT_EQ(run.status, 0);
    // The names come from the generator's own table, so a shape added there must show up in the
    // help as well.
    for (const std::string_view name : kShapeNames)
        EXPECT_NE(run.out.find(name), std::string::npos) << name;
    for (const char* option : {"--shape", "--direction", "--gradient", "--colors", "--width", "--color1", "--seed"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

TEST(GenerateCli, FileErrorExitsOne)
{
    test::TempDir dir;
    // The directory "missing" is not created, so the output cannot be opened. The command line
    // itself is correct, hence 1 and not 2.
    const CliRun run = Cli(dir, {"generate", dir.file("missing/out.bmp")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("File not found"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace glimmerly
