// SPDX-License-Identifier: GPL-3.0-or-later
// glimmerly-cli given a FIFO, a device or a folder as its source: each
// command says what the name is and exits 1 at once. Every run is bounded
// by coreutils' timeout, so a blocking open fails the test (exit 124).
// And a file size limit is a full disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "fixtures/bmp_builder.h"
#include "fixtures/run_command.h"

namespace glimmerly {
namespace {

TEST(OddSources, AreRefusedByNameWithoutWaiting)
{
    test::TempDir dir;
    const std::string fifo = dir.file("f.bmp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::create_directory(dir.file("d.bmp"));
    const std::string out = dir.file("out.bmp");
    const struct {
        std::string source;
        std::string message;
    } sources[] = {
        {fifo, fifo + " is a FIFO, not a regular file."},
        {"/dev/zero", "/dev/zero is a device, not a regular file."},
        {dir.file("d.bmp"), dir.file("d.bmp") + " is a folder, not a regular file."},
    };
    for (const auto& s : sources)
        for (const std::string command : {"info", "tile", "center"}) {
            SCOPED_TRACE(command + " " + s.source);
            std::vector<std::string> argv = {"timeout", "10", test::CliPath(), command, s.source};
            if (command != "info")
                argv.push_back(out);
            const test::CommandResult r = test::RunCommand(argv);
            EXPECT_EQ(r.exitCode, 1);
            // The file commands name the tool first, as all their refusals do.
            EXPECT_EQ(r.err, (command == "info" ? "" : "glimmerly-cli: ") + s.message + "\n");
            EXPECT_FALSE(std::filesystem::exists(out));
        }
}

// Under `ulimit -f` the write past the limit must not end the tool by
// SIGXFSZ: it is "Disk full" about the file asked for, and nothing stays.
TEST(FileSizeLimit, IsDiskFullAboutTheTargetAndLeavesNoFile)
{
    test::TempDir dir;
    test::BitmapLayout spec;
    spec.width = 160;
    spec.height = 100;
    test::WriteBmp(dir.file("src.bmp"), spec);
    const std::string out = dir.file("out.bmp");
    const test::CommandResult r = test::RunCommand(
        {"sh", "-c", "ulimit -f 64 && exec \"$0\" tile \"$1\" \"$2\"", test::CliPath(), dir.file("src.bmp"), out});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err, "glimmerly-cli: " + out + ": Disk full\n");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"src.bmp"});
}

}  // namespace
}  // namespace glimmerly
