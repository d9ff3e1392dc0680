// SPDX-License-Identifier: GPL-3.0-or-later
// ReplaceFile: the new content is written to a file without a name in the
// target's folder, named only once it is complete and on the disk, then
// renamed over the target; so neither a failure nor a kill nor a power cut
// leaves a half file under any name. Where the file system cannot create
// unnamed files, a named temporary file is used and removed on failure and
// on the end signals.
#include "platform/replace_file.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/io_error.h"
#include "platform/paths.h"
#include "platform/temporary_file_guard.h"

namespace glimmerly {
namespace {

std::atomic<bool> unnamedAllowed{true};
std::atomic<void (*)()> afterWriteHook{nullptr};

void runAfterWriteHook()
{
    if (const auto hook = afterWriteHook.load())
        hook();
}

// `name` with "-n" put before its extension: "a_temp.BMP" -> "a_temp-2.BMP".
std::string variantOf(const std::string& name, int n)
{
    if (n == 0)
        return name;
    return WithoutExtension(name) + "-" + std::to_string(n) + ExtensionOf(name);
}

bool isAccessError(int err) { return err == EACCES || err == EPERM || err == EROFS; }

// Creates a new file under `name` or its first free variant.
std::optional<OutputFile> claimFreeName(const std::string& name, int& lastErrno)
{
    for (int n = 0; n < 1000; ++n) {
        if (auto file = OutputFile::createNew(variantOf(name, n), lastErrno))
            return file;
        if (lastErrno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

// Opens the named temporary file: beside `tempName` when that folder can
// be written, else beside the target.
OutputFile claimTemporary(const std::string& tempName, const std::string& target)
{
    int err = 0;
    if (auto file = claimFreeName(tempName, err))
        return std::move(*file);
    if (isAccessError(err) && FolderOf(tempName) != FolderOf(target)) {
        const std::string besideTarget = FolderOf(target) + "/" + BaseNameOf(tempName);
        if (auto file = claimFreeName(besideTarget, err))
            return std::move(*file);
    }
    throw IoError::openFailed(err, target);
}

void removeQuietly(const std::string& path) { ::unlink(path.c_str()); }

// The target keeps its permission bits when it is replaced.
void takeOverMode(const std::string& target, const OutputFile& temp)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(temp.fd(), st.st_mode & 07777);
}

int renameRetried(const std::string& from, const std::string& to)
{
    int result;
    do {
        result = ::rename(from.c_str(), to.c_str());
    } while (result != 0 && errno == EINTR);
    return result;
}

void copyFile(const std::string& from, OutputFile& to)
{
    InputFile in(from);
    std::array<std::uint8_t, 65536> buf{};
    std::int64_t offset = 0;
    for (;;) {
        const std::size_t n = in.readSomeAt(offset, buf);
        if (n == 0)
            break;
        to.write(std::span<const std::uint8_t>(buf.data(), n));
        offset += static_cast<std::int64_t>(n);
    }
    in.close();
}

void renameOver(const std::string& from, const std::string& target)
{
    if (renameRetried(from, target) == 0)
        return;
    if (errno != EXDEV)
        throw IoError::fromErrno(errno, target);

    // Another file system: copy beside the target, then rename there.
    OutputFile beside = [&] {
        int err = 0;
        if (auto file = claimFreeName(FolderOf(target) + "/" + BaseNameOf(from), err))
            return std::move(*file);
        throw IoError::openFailed(err, target);
    }();
    const TemporaryFileGuard guard(beside.path());
    try {
        copyFile(from, beside);
        takeOverMode(target, beside);
        beside.syncAndClose();
        if (renameRetried(beside.path(), target) != 0)
            throw IoError::fromErrno(errno, target);
    } catch (const IoError& e) {
        removeQuietly(beside.path());
        if (e.path() == beside.path())
            throw e.about(target);
        throw;
    } catch (...) {
        removeQuietly(beside.path());
        throw;
    }
    removeQuietly(from);
}

// The unnamed file can be given a name through its entry in /proc (linkat
// with AT_EMPTY_PATH would need a privilege ordinary users lack).
std::string procEntryOf(const OutputFile& file) { return "/proc/self/fd/" + std::to_string(file.fd()); }

// Gives the complete unnamed file the first free variant of `name`.
std::string linkFreeName(const OutputFile& file, const std::string& name, const std::string& target)
{
    const std::string entry = procEntryOf(file);
    for (int n = 0; n < 1000; ++n) {
        const std::string candidate = variantOf(name, n);
        int result;
        do {
            result = ::linkat(AT_FDCWD, entry.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW);
        } while (result != 0 && errno == EINTR);
        if (result == 0)
            return candidate;
        if (errno != EEXIST)
            throw IoError::fromErrno(errno, target);
    }
    throw IoError::fromErrno(EEXIST, target);
}

// The unnamed way; nothing when this file system or system cannot do it.
std::optional<OutputFile> openUnnamed(const std::string& target)
{
    if (!unnamedAllowed.load())
        return std::nullopt;
    int err = 0;
    auto file = OutputFile::createUnnamed(FolderOf(target), target, err);
    if (file && ::access(procEntryOf(*file).c_str(), F_OK) != 0)
        return std::nullopt;  // no /proc to name it through
    return file;
}

void replaceThroughUnnamed(OutputFile& out, const std::string& tempName, const std::string& target,
                           const std::function<void(OutputFile&)>& write)
{
    write(out);
    runAfterWriteHook();
    takeOverMode(target, out);
    out.sync();
    // The rename must stay on one file system, so the name is given in the
    // target's folder; from here to the rename the file is complete.
    const std::string linked = linkFreeName(out, FolderOf(target) + "/" + BaseNameOf(tempName), target);
    const TemporaryFileGuard guard(linked);
    try {
        out.close();
        if (renameRetried(linked, target) != 0)
            throw IoError::fromErrno(errno, target);
    } catch (const IoError&) {
        removeQuietly(linked);
        throw;
    }
}

void replaceThroughNamed(const std::string& tempName, const std::string& target,
                         const std::function<void(OutputFile&)>& write)
{
    OutputFile temp = claimTemporary(tempName, target);
    const std::string tempPath = temp.path();
    const TemporaryFileGuard guard(tempPath);
    try {
        write(temp);
        runAfterWriteHook();
        takeOverMode(target, temp);
        temp.syncAndClose();
        renameOver(tempPath, target);
    } catch (const IoError& e) {
        removeQuietly(tempPath);
        // A full disk or a failed sync concerns the file the user asked for,
        // not the temporary file they never named.
        if (e.path() == tempPath)
            throw e.about(target);
        throw;
    } catch (...) {
        removeQuietly(tempPath);
        throw;
    }
    // The folder itself is not synced: after a crash the name leads to the
    // old file or to the new one, and both are complete.
}

}  // namespace

std::string TempFileName(const std::string& source)
{
    return WithoutExtension(source) + "_temp.BMP";
}

void AllowUnnamedTemporaryFiles(bool allowed) { unnamedAllowed.store(allowed); }

void SetAfterWriteHookForTests(void (*hook)()) { afterWriteHook.store(hook); }

void ReplaceFile(const std::string& tempName, const std::string& target,
                 const std::function<void(OutputFile&)>& write)
{
    IgnoreFileSizeSignal();
    if (auto unnamed = openUnnamed(target)) {
        replaceThroughUnnamed(*unnamed, tempName, target, write);
        return;
    }
    replaceThroughNamed(tempName, target, write);
}

}  // namespace glimmerly
