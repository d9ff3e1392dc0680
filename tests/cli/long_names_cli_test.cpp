// SPDX-License-Identifier: GPL-3.0-or-later
// A source whose name is as long as the file system allows still goes into
// a short target: the temporary file's name is never longer than a name
// may be.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fixtures/bmp_builder.h"
#include "fixtures/run_command.h"

namespace glimmerly {
namespace {

namespace fs = std::filesystem;

test::BitmapLayout Sized(std::int32_t w, std::int32_t h)
{
    test::BitmapLayout spec;
    spec.width = w;
    spec.height = h;
    spec.pixel = [](int x, int y) { return static_cast<std::uint8_t>((x + 2 * y) % 30); };
    return spec;
}

TEST(LongNamesCli, ALongSourceNameTilesCentresAndReducesIntoAShortTarget)
{
    const struct {
        const char* command;
        std::int32_t width, height;
        std::vector<std::string> extra;
    } runs[] = {
        {"tile", 640, 480, {}},
        {"center", 200, 150, {}},
        {"reduce", 320, 400, {"--colors", "8"}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.command);
        test::TempDir dir;
        const std::string name = std::string(250, 'n') + ".bmp";
        test::WriteBmp(dir.file(name), Sized(run.width, run.height));
        std::vector<std::string> argv = {test::CliPath(), run.command, dir.file(name), dir.file("short.bmp")};
        argv.insert(argv.end(), run.extra.begin(), run.extra.end());
        const test::CommandResult r = test::RunCommand(argv);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out + r.err, "");
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{name, "short.bmp"}));
        EXPECT_EQ(fs::file_size(dir.file("short.bmp")), 129078u);
    }
}

}  // namespace
}  // namespace glimmerly
