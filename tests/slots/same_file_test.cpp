// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "fixtures/bmp_builder.h"
#include "slots/same_file.h"

namespace glimmerly {
namespace {

TEST(SameFile, RecognisesOneFileUnderEveryName)
{
    test::TempDir dir;
    test::WriteBytes(dir.file("a.bmp"), {1, 2, 3});
    test::WriteBytes(dir.file("b.bmp"), {1, 2, 3});
    std::filesystem::create_directory(dir.file("sub"));
    ::symlink(dir.file("a.bmp").c_str(), dir.file("link.bmp").c_str());
    ::link(dir.file("a.bmp").c_str(), dir.file("hard.bmp").c_str());
    // The case with the bare name a.bmp needs the test's folder as working directory. That setting
    // belongs to the whole process, so the old one is kept to be put back.
    const std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(dir.path());

    const struct {
        std::string first, second;
        bool same;
    } cases[] = {
        {dir.file("a.bmp"), dir.file("a.bmp"), true},
        {dir.file("a.bmp"), "a.bmp", true},
        {dir.file("a.bmp"), dir.file("sub/../a.bmp"), true},
        {dir.file("a.bmp"), dir.file("link.bmp"), true},
        {dir.file("a.bmp"), dir.file("hard.bmp"), true},
        {dir.file("a.bmp"), dir.file("b.bmp"), false},
        {dir.file("a.bmp"), dir.file("missing.bmp"), false},
        {dir.file("missing.bmp"), dir.file("missing.bmp"), false},
        {"", dir.file("a.bmp"), false},
    };
    // The checks in this loop do not end the test when they fail, so the working directory is
    // still restored afterwards.
    for (const auto& c : cases) {
        EXPECT_EQ(SameFile(c.first, c.second), c.same) << c.first << " vs " << c.second;
        // The refusal is the test's own answer, with the one sentence that says it.
        const std::optional<std::string> refused = SameFileRefusal(c.first, c.second);
        EXPECT_EQ(refused.value_or(""),
                  c.same ? "You cannot use the same file for the animation bitmap and the static bitmap" : "")
            << c.first << " vs " << c.second;
    }
    // Put back before dir goes out of scope, so that later tests do not run from a temporary
    // folder.
    std::filesystem::current_path(cwd);
}

}  // namespace
}  // namespace glimmerly
