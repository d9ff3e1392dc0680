// SPDX-License-Identifier: GPL-3.0-or-later
// What glimmerly-cli import refuses: pictures that cannot be decoded (each
// with its message naming the file, exit 1, nothing written) and wrong
// command lines (exit 2).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixtures/bmp_builder.h"
#include "fixtures/run_command.h"
#include "fixtures/pictures.h"

namespace glimmerly {
namespace {

// The signature and header chunk of a PNG of width x height, and nothing
// after: a decoder that looked past the header would fail differently.
std::vector<std::uint8_t> PngHeaderOnly(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (const std::uint32_t v : {width, height})
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(static_cast<std::uint8_t>(v >> s));
    b.insert(b.end(), {8, 2, 0, 0, 0, 0, 0, 0, 0});  // 8-bit RGB; the CRC is not looked at
    return b;
}

std::vector<std::uint8_t> TruncatedPng()
{
    test::TempDir dir;
    test::WritePng(dir.file("full.png"), test::PhotoLikePicture(200, 100));
    auto b = test::ReadBytes(dir.file("full.png"));
    b.resize(b.size() / 2);
    return b;
}

struct Refusal {
    const char* name;
    const char* file;
    std::function<std::vector<std::uint8_t>()> bytes;
    const char* message;  // after the file's path
};

TEST(ImportRefusals, EachPictureIsRefusedWithItsMessageAndNothingIsWritten)
{
    const Refusal cases[] = {
        {"zero-byte file", "empty.png", [] { return std::vector<std::uint8_t>{}; }, " is empty."},
        {"truncated PNG", "cut.png", TruncatedPng, " is truncated or damaged: its pixels cannot be decoded"},
        {"100000-pixel-wide PNG header", "wide.png", [] { return PngHeaderOnly(100000, 16); },
         " is 100000x16 pixels; pictures of more than 16384 pixels a side cannot be imported."},
        {"100000-pixel-high BMP header", "high.bmp",
         [] {
             test::BmpSpec s;
             s.width = 16;
             s.height = 100000;
             s.bitCount = 24;
             s.clrUsed = 1;
             s.truncateTo = 200;
             return test::BuildBmp(s);
         },
         " is 16x100000 pixels; pictures of more than 16384 pixels a side cannot be imported."},
        {"truncated 32-bit BMP", "cut.bmp",
         [] {
             test::TempDir dir;
             test::WriteBmp32(dir.file("full.bmp"), test::PhotoLikePicture(64, 64));
             auto b = test::ReadBytes(dir.file("full.bmp"));
             b.resize(b.size() - 1000);
             return b;
         },
         " is truncated: the file ends before its pixels do."},
        {"run-length compressed bitmap", "rle.bmp",
         [] {
             test::BmpSpec s;
             s.width = 16;
             s.height = 16;
             s.compression = 1;
             return test::BuildBmp(s);
         },
         " is a run-length compressed bitmap, which cannot be imported. Save it uncompressed first."},
        {"text file", "notes.png", [] { return std::vector<std::uint8_t>(300, 'x'); },
         " is not a picture that can be imported (PNG, JPEG, GIF, WebP, BMP, TGA, PSD, PNM)."},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string in = dir.file(c.file);
        test::WriteBytes(in, c.bytes());
        const auto r = test::RunCommand({test::CliPath(), "import", in, dir.file("OUT.BMP"), "--fit"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("glimmerly-cli: " + in + c.message), std::string::npos) << r.err;
        EXPECT_EQ(test::FilesIn(dir.path()), std::vector<std::string>{c.file});
    }
}

TEST(ImportRefusals, ARefusedPictureLeavesAnExistingTargetAsItWas)
{
    test::TempDir dir;
    test::WriteBytes(dir.file("cut.png"), TruncatedPng());
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    test::WriteBytes(dir.file("OUT.BMP"), old);
    EXPECT_EQ(test::RunCommand({test::CliPath(), "import", dir.file("cut.png"), dir.file("OUT.BMP")}).exitCode, 1);
    EXPECT_EQ(test::ReadBytes(dir.file("OUT.BMP")), old);
    auto files = test::FilesIn(dir.path());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"OUT.BMP", "cut.png"}));
}

TEST(ImportRefusals, OutputNameAndSourceAreChecked)
{
    test::TempDir dir;
    test::WritePng(dir.file("a.png"), test::GradientPicture(8, 8));
    const auto wrongExtension = test::RunCommand({test::CliPath(), "import", dir.file("a.png"), dir.file("b.png")});
    EXPECT_EQ(wrongExtension.exitCode, 1);
    EXPECT_NE(wrongExtension.err.find("Extension must be .BMP"), std::string::npos);

    // A bitmap imported onto itself would be lost; the picture is never changed.
    test::BmpSpec s;
    s.bitCount = 24;
    s.clrUsed = 1;
    s.width = 8;
    s.height = 8;
    test::WriteBmp(dir.file("self.bmp"), s);
    const auto before = test::ReadBytes(dir.file("self.bmp"));
    const auto self = test::RunCommand({test::CliPath(), "import", dir.file("self.bmp"), dir.path() + "/./self.bmp"});
    EXPECT_EQ(self.exitCode, 1);
    EXPECT_NE(self.err.find("is the picture being imported"), std::string::npos) << self.err;
    EXPECT_EQ(test::ReadBytes(dir.file("self.bmp")), before);
}

TEST(ImportRefusals, WrongCommandLinesAreUsageErrors)
{
    test::TempDir dir;
    test::WritePng(dir.file("a.png"), test::GradientPicture(8, 8));
    const std::string in = dir.file("a.png");
    const std::string out = dir.file("OUT.BMP");
    const std::vector<std::vector<std::string>> lines = {
        {in},
        {in, out, "extra"},
        {in, out, "--colors", "1"},
        {in, out, "--colors", "257"},
        {in, out, "--colors", "many"},
        {in, out, "--colors"},
        {in, out, "--dither", "--no-dither"},
        {in, out, "--fill"},
    };
    for (const auto& line : lines) {
        std::vector<std::string> argv = {test::CliPath(), "import"};
        argv.insert(argv.end(), line.begin(), line.end());
        const auto r = test::RunCommand(argv);
        EXPECT_EQ(r.exitCode, 2) << line.back();
        EXPECT_NE(r.err.find("Usage: glimmerly-cli import IN OUT"), std::string::npos) << r.err;
    }
    EXPECT_EQ(test::FilesIn(dir.path()), std::vector<std::string>{"a.png"});
    const auto help = test::RunCommand({test::CliPath(), "import", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--no-dither"), std::string::npos);
}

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
folder = sys.argv[1]
n = 16384
png(folder + '/big.png', n, n, rows(n), 1)
bomb(folder + '/bomb.png', 3 << 29)
from PIL import Image
g = Image.linear_gradient('L').resize((n, n))
img = Image.merge('RGB', (g, g.transpose(Image.Transpose.ROTATE_90), g.transpose(Image.Transpose.FLIP_TOP_BOTTOM)))
img.save(folder + '/baseline.jpg', 'JPEG', quality=85)
img.save(folder + '/progressive.jpg', 'JPEG', quality=85, progressive=True)
)";

TEST(ImportMemory, LargePicturesStayWithinTheirBudget)
{
    if (!test::HavePillow())
        GTEST_SKIP() << "Pillow (/usr/bin/python3 with python3-pil) writes the large JPEGs";
    test::TempDir dir;
    ASSERT_EQ(test::RunCommand({"/usr/bin/python3", "-c", kMakeLargePictures, dir.path()}).exitCode, 0);
    const std::string scratch = dir.file("scratch");
    std::filesystem::create_directory(scratch);
    [[maybe_unused]] constexpr long kBudget = 256L << 20;
    const std::string diskFull = " could not be decoded: this JPEG of several scans (16384x16384) keeps 768 MB of its "
                                 "data in a temporary file in " + scratch +
                                 " while it is decoded, and that failed (Disk full). Nothing was written.";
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

}  // namespace
}  // namespace glimmerly
