// SPDX-License-Identifier: GPL-3.0-or-later
// What glimmerly-cli import takes in memory: large pictures within their
// budget, measured as the kernel counts a child's resident size.
#include <algorithm>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <string_view>
#include <unistd.h>

#include "fixtures/bmp_builder.h"
#include "fixtures/pictures.h"
#include "fixtures/run_command.h"

namespace glimmerly {
namespace {

// The command run in a child whose output goes nowhere, with TMPDIR set to
// `tempFolder` and, where `fileSizeLimit` is not 0, the files it writes
// kept below that many bytes (as on a disk that is full): its exit status
// and its largest resident size, in bytes, as the kernel counted it.
struct ChildUse {
    int exitCode = -1;
    long maxResident = 0;
    std::string err;
};

ChildUse RunMeasured(const std::vector<std::string>& argv, const std::string& errFile, const std::string& tempFolder,
                     long fileSizeLimit)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> env = {"TMPDIR=" + tempFolder};
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string_view(*e).substr(0, 7) != "TMPDIR=")
            env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(null, 1);
        dup2(err, 2);
        if (fileSizeLimit > 0) {
            const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    ChildUse use;
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    use.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    use.maxResident = usage.ru_maxrss * 1024L;
    const auto bytes = test::ReadBytes(errFile);
    use.err.assign(bytes.begin(), bytes.end());
    return use;
}

// Large pictures written by Pillow and by zlib itself, a row at a time: a
// 16384x16384 PNG of smooth gradients, the same picture as a baseline and as
// a progressive JPEG, and a 1x1 PNG whose image data inflates to 1.5 GiB.
constexpr const char* kMakeLargePictures = R"(
import sys, zlib, struct
def chunk(t, d):
    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
def png(path, w, h, rows, level):
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)))
        c = zlib.compressobj(level)
        buf = []
        for r in rows:
            buf.append(c.compress(r))
            if sum(map(len, buf)) > 1 << 20:
                f.write(chunk(b'IDAT', b''.join(buf))); buf = []
        buf.append(c.flush())
        f.write(chunk(b'IDAT', b''.join(buf)))
        f.write(chunk(b'IEND', b''))
def rows(n):
    base = bytes((x * 255 // (n - 1)) for x in range(n))
    for y in range(n):
        row = bytearray(3 * n)
        row[0::3] = base
        row[1::3] = bytes([y * 255 // (n - 1)]) * n
        row[2::3] = base[::-1]
        yield b'\x00' + bytes(row)
def bomb(path, size):
    c = zlib.compressobj(9)
    block = bytes(1 << 24)
    out = [c.compress(b'\x00\x10\x20\x30')]
    left = size - 4
    while left > 0:
        n = min(left, len(block)); out.append(c.compress(block[:n])); left -= n
    out.append(c.flush())
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 1, 1, 8, 2, 0, 0, 0)))
        f.write(chunk(b'IDAT', b''.join(out)))
        f.write(chunk(b'IEND', b''))
folder, which = sys.argv[1], sys.argv[2]
n = 16384
if which == 'big.png':
    png(folder + '/big.png', n, n, rows(n), 1)
elif which == 'bomb.png':
    bomb(folder + '/bomb.png', 3 << 29)
else:
    from PIL import Image
    g = Image.linear_gradient('L').resize((n, n))
    img = Image.merge('RGB', (g, g.transpose(Image.Transpose.ROTATE_90), g.transpose(Image.Transpose.FLIP_TOP_BOTTOM)))
    img.save(folder + '/' + which, 'JPEG', quality=85, progressive=which == 'progressive.jpg')
)";

// One picture a test, each made only for its own cases, so that the four
// (each some seconds to make and to import) run side by side.
class LargePicture : public ::testing::TestWithParam<const char*> {};

TEST_P(LargePicture, StaysWithinItsBudget)
{
    if (!test::HavePillow())
        GTEST_SKIP() << "Pillow (/usr/bin/python3 with python3-pil) writes the large JPEGs";
    test::TempDir dir;
    ASSERT_EQ(test::RunCommand({"/usr/bin/python3", "-c", kMakeLargePictures, dir.path(), GetParam()}).exitCode, 0);
    const std::string scratch = dir.file("scratch");
    std::filesystem::create_directory(scratch);
    [[maybe_unused]] constexpr long kBudget = 256L << 20;
    const std::string diskFull = " could not be decoded: this JPEG of several scans (16384x16384) keeps 768 MB of its "
                                 "data in a temporary file in " +
                                 scratch + " while it is decoded, and that failed (Disk full). Nothing was written.";
    const struct {
        const char* file;
        bool fit;
        long fileSizeLimit;
        int exitCode;
        std::string message;  // after the file's path; empty when imported
    } cases[] = {
        {"big.png", true, 0, 0, ""},
        {"baseline.jpg", true, 0, 0, ""},
        // libjpeg keeps every coefficient of a progressive JPEG while it
        // decodes (768 MB here, whatever the scale): they wait on the disk.
        {"progressive.jpg", true, 0, 0, ""},
        {"progressive.jpg", true, 16L << 20, 1, diskFull},
        {"big.png", false, 0, 1,
         " is 16384x16384 pixels, more than the 50 million pixels a picture may have unfitted; "
         "\"Fit to the logo\" (--fit) brings it in."},
        {"progressive.jpg", false, 0, 1,
         " is 16384x16384 pixels, more than the 50 million pixels a picture may have unfitted; "
         "\"Fit to the logo\" (--fit) brings it in."},
        {"bomb.png", true, 0, 1,
         " is truncated or damaged: its pixels cannot be decoded (its image data goes on past its last row)."},
        {"bomb.png", false, 0, 1,
         " is truncated or damaged: its pixels cannot be decoded (its image data goes on past its last row)."},
    };
    for (const auto& c : cases) {
        if (std::string(c.file) != GetParam())
            continue;
        SCOPED_TRACE(std::string(c.file) + (c.fit ? " --fit" : "") + (c.fileSizeLimit > 0 ? ", disk full" : ""));
        const std::string in = dir.file(c.file);
        const std::string out = dir.file("OUT.BMP");
        std::vector<std::string> argv = {test::CliPath(), "import", in, out};
        if (c.fit)
            argv.push_back("--fit");
        const ChildUse use = RunMeasured(argv, dir.file("err.txt"), scratch, c.fileSizeLimit);
        EXPECT_EQ(use.exitCode, c.exitCode) << use.err;
#ifndef __SANITIZE_ADDRESS__  // AddressSanitizer's shadow memory would count too
        EXPECT_LT(use.maxResident, kBudget);
#endif
        if (c.exitCode == 0) {
            EXPECT_EQ(test::ReadIndexedFile(out).width, 320);
            std::remove(out.c_str());
        } else {
            EXPECT_NE(use.err.find("glimmerly-cli: " + in + c.message), std::string::npos) << use.err;
        }
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_EQ(test::FilesIn(scratch), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(ImportMemory, LargePicture,
                         ::testing::Values("big.png", "baseline.jpg", "progressive.jpg", "bomb.png"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             std::string name = p.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

}  // namespace
}  // namespace glimmerly
