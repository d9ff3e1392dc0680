// SPDX-License-Identifier: GPL-3.0-or-later
// The image builders and outside views declared in image_tools.h.
#include "diskimage/image_tools.h"

#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <random>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "fixtures/bmp_builder.h"

namespace glimmerly::test {
namespace {

// Creates FAT images by running command-line tools, then copies files in and out and inspects the
// result the same way. The Make functions return a TestVolume whose path, byte offset and size
// tell the later calls where the file system lies. Builders and file copies go through MustRun,
// which turns a nonzero exit into an exception; RootNames and FsckProblems read the command's
// result themselves. Scratch files are named after the image, so its folder must be writable.
std::vector<std::string> MtoolsArgs(const std::string& program, const TestVolume& volume)
{
    return {program, "-i", volume.mtoolsImage()};
}

}  // namespace

CommandResult RunWithInput(const std::vector<std::string>& argv, const std::string& input)
{
    if (input.empty())
        return RunCommand(argv);
    // Small inputs only (a partition script): they fit in the pipe at once.
    CommandResult result;
    int inPipe[2], outPipe[2];
    if (::pipe(inPipe) != 0 || ::pipe(outPipe) != 0)
        return result;
    const pid_t pid = ::fork();
    // The child must close its copy of the input pipe's write end, or the program would never see
    // end of file on standard input. Both output streams share one pipe, so error text lands in
    // result.out.
    if (pid == 0) {
        ::dup2(inPipe[0], 0);
        ::dup2(outPipe[1], 1);
        ::dup2(outPipe[1], 2);
        ::close(inPipe[1]);
        ::close(outPipe[0]);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    if (::write(inPipe[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        result.err = "short write to the child";
    ::close(inPipe[1]);
    char buf[4096];
    ssize_t n;
    // Ends once every write end is closed, hence the parent's own close above. Draining before
    // waitpid matters: a child blocked on a full pipe would never exit.
    while ((n = ::read(outPipe[0], buf, sizeof buf)) > 0)
        result.out.append(buf, static_cast<std::size_t>(n));
    ::close(outPipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gives -1, so MustRun counts it as a failure too.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

void MustRun(const std::vector<std::string>& argv, const std::string& input)
{
    const CommandResult r = RunWithInput(argv, input);
    if (r.exitCode != 0) {
        std::string line;
        for (const std::string& a : argv)
            line += a + " ";
        throw std::runtime_error(line + "failed (" + std::to_string(r.exitCode) + "): " + r.out + r.err);
    }
}

void MakeSparseFile(const std::string& path, std::int64_t bytes)
{
    WriteBytes(path, {});
    // Growing the file fills it with zeros without storing them; resize_file needs the file to
    // exist already.
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(bytes));
}

TestVolume MakePartitionedFat(const std::string& path, std::int64_t diskMiB, int fatBits, const std::string& type)
{
    MakeSparseFile(path, diskMiB * kMiB);
    MustRun({"sfdisk", "--quiet", path}, "label: dos\nstart=2048, type=" + type + "\n");
    // For 20 MiB the volume starts at 1048576 and holds 19 MiB, 19922944 bytes.
    TestVolume volume{path, kPartitionStart, diskMiB * kMiB - kPartitionStart};
    std::vector<std::string> mkfs = {"mkfs.fat", "-F", std::to_string(fatBits), "--offset", "2048"};
    if (fatBits == 32)
        mkfs.insert(mkfs.end(), {"-s", "1"});  // 512-byte clusters: enough of them for FAT32 on a small disk
    // The units differ: --offset counts 512-byte sectors, but this size is in 1024-byte blocks,
    // 19456 for a 20 MiB disk.
    mkfs.insert(mkfs.end(), {path, std::to_string(volume.size / 1024)});
    MustRun(mkfs);
    return volume;
}

TestVolume MakeFloppy(const std::string& path)
{
    MustRun({"mkfs.fat", "-C", path, "1440"});
    return {path, 0, 1440 * 1024};
}

TestVolume MakeFixedVhd(const TestVolume& raw, const std::string& path)
{
    // A fixed VHD is the raw data followed by a footer, so the volume's offset carries over.
    // force_size keeps the exact size instead of rounding it to a disk geometry.
    MustRun({"qemu-img", "convert", "-f", "raw", "-O", "vpc", "-o", "subformat=fixed,force_size=on", raw.image, path});
    return {path, raw.offset, raw.size};
}

void PutFile(const TestVolume& volume, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    const std::string local = volume.image + ".put";
    WriteBytes(local, bytes);
    // mdir fails while SUB is missing, so the folder is made for the first file only.
    if (name.starts_with("SUB/") && RunCommand({"mdir", "-i", volume.mtoolsImage(), "::/SUB"}).exitCode != 0)
        MustRun({"mmd", "-i", volume.mtoolsImage(), "::/SUB"});
    std::vector<std::string> args = MtoolsArgs("mcopy", volume);
    args.insert(args.end(), {local, "::/" + name});
    MustRun(args);
    std::filesystem::remove(local);
}

std::vector<std::uint8_t> GetFile(const TestVolume& volume, const std::string& name)
{
    const std::string local = volume.image + ".get";
    // A leftover copy would make mcopy ask before overwriting.
    std::filesystem::remove(local);
    std::vector<std::string> args = MtoolsArgs("mcopy", volume);
    args.insert(args.end(), {"::/" + name, local});
    MustRun(args);
    std::vector<std::uint8_t> bytes = ReadBytes(local);
    std::filesystem::remove(local);
    return bytes;
}

std::vector<std::string> RootNames(const TestVolume& volume)
{
    std::vector<std::string> args = MtoolsArgs("mdir", volume);
    args.insert(args.end(), {"-a", "-b", "::/"});
    const CommandResult r = RunCommand(args);
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < r.out.size()) {
        const auto end = r.out.find('\n', start);
        std::string line = r.out.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Keeps only entry lines: "::/LOGO.SYS" becomes "LOGO.SYS".
        if (line.starts_with("::/"))
            names.push_back(line.substr(3));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return names;
}

std::string FsckProblems(const TestVolume& volume)
{
    // fsck.fat takes no offset: it checks a copy of the volume's bytes.
    const std::string copy = volume.image + ".volume";
    {
        const int in = ::open(volume.image.c_str(), O_RDONLY);
        const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char> buf(1 << 20);
        std::int64_t done = 0;
        while (in >= 0 && out >= 0 && done < volume.size) {
            // Capped at the volume's end so that nothing after it, such as a VHD footer, is
            // copied. A floppy's 1474560 bytes take 1048576, then 425984 when reads are full.
            const auto want = static_cast<std::size_t>(std::min<std::int64_t>(volume.size - done, 1 << 20));
            const ssize_t n = ::pread(in, buf.data(), want, volume.offset + done);
            if (n <= 0 || ::write(out, buf.data(), static_cast<std::size_t>(n)) != n)
                break;
            done += n;
        }
        ::close(in);
        ::close(out);
        // A failed open, read or write leaves done short and is reported as a problem, not thrown.
        if (done != volume.size)
            return "could not copy the volume for fsck.fat";
    }
    const CommandResult r = RunCommand({"fsck.fat", "-n", copy});
    std::filesystem::remove(copy);
    return r.exitCode == 0 ? "" : "fsck.fat -n says (" + std::to_string(r.exitCode) + "): " + r.out + r.err;
}

std::vector<std::uint8_t> SomeBytes(std::size_t count, unsigned seed)
{
    // The standard fixes this generator's sequence, so equal seeds give equal bytes in every run.
    std::mt19937 gen(seed);
    std::vector<std::uint8_t> bytes(count);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(gen());
    return bytes;
}

}  // namespace glimmerly::test
