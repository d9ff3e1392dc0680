// SPDX-License-Identifier: GPL-3.0-or-later
// A helper started under a WriteConfinement writes the one file it was
// given, by its descriptor, and makes and removes a socket in the one
// folder; it cannot write, make or remove anything else, even by a name
// that leads to the same folder. This process is not confined.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "fixtures/bmp_builder.h"
#include "platform/supervised_process.h"
#include "platform/write_confinement.h"

namespace glimmerly::test {
namespace {

std::string Text(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(WriteConfinement, TheHelperWritesOnlyItsFileAndSockets)
{
    const TempDir dir;
    const std::string image = dir.file("image");
    const std::string other = dir.file("other");
    const std::string sockets = dir.file("sockets");
    std::filesystem::create_directory(sockets);
    std::ofstream(image) << "before";
    std::ofstream(other) << "untouched";
    const int fd = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);

    const WriteConfinement confinement(fd, sockets);
    if (confinement.ruleset() < 0) {
        ::close(fd);
        GTEST_SKIP() << "this kernel cannot confine a program's writes (no Landlock)";
    }
    // Each step says whether it worked; none stops the script.
    const std::string script = "exec 2>/dev/null\n"
                               "echo after > /proc/self/fd/3 && echo image-written\n"
                               "echo owned > '" +
                               other +
                               "' && echo other-written\n"
                               "touch '" +
                               dir.file("new") +
                               "' && echo file-made\n"
                               "rm -f '" +
                               other +
                               "' && echo other-removed\n"
                               "mkdir '" +
                               sockets +
                               "/d' && echo folder-made\n"
                               "/usr/bin/python3 -c 'import socket; s = socket.socket(socket.AF_UNIX); s.bind(\"" +
                               sockets +
                               "/s\")' "
                               "&& echo socket-made\n"
                               "rm '" +
                               sockets + "/s' && echo socket-removed\n";
    SupervisedProcess helper({"sh", "-c", script}, {"PATH=/usr/bin:/bin"}, {fd}, SIGTERM, {}, confinement.ruleset());
    ::close(fd);
    ASSERT_TRUE(helper.started());
    ASSERT_TRUE(helper.waitFor(30000));
    const std::string out = helper.output();
    for (const char* done : {"image-written", "socket-made", "socket-removed"})
        EXPECT_NE(out.find(done), std::string::npos) << done << ": " << out;
    for (const char* refused : {"other-written", "file-made", "other-removed", "folder-made"})
        EXPECT_EQ(out.find(refused), std::string::npos) << refused << ": " << out;
    EXPECT_EQ(Text(image), "after\n");
    EXPECT_EQ(Text(other), "untouched");
    EXPECT_FALSE(std::filesystem::exists(dir.file("new")));
    EXPECT_FALSE(std::filesystem::exists(sockets + "/d"));

    // We were never confined.
    std::ofstream(other) << "ours";
    EXPECT_EQ(Text(other), "ours");
}

}  // namespace
}  // namespace glimmerly::test
