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
#include <optional>

#include "platform/file_handle.h"
#include "platform/io_error.h"
#include "platform/paths.h"
#include "platform/temporary_file_guard.h"
#include "platform/test_seams.h"

namespace glimmerly {
namespace {

std::atomic<bool> unnamedAllowed{true};
std::atomic<void (*)()> afterWriteHook{nullptr};

void runAfterWriteHook()
{
    if (const auto hook = afterWriteHook.load())
        hook();
}

// How many names are tried before giving up; a variant adds at most
// kVariantBytes to a name.
constexpr int kVariants = 1000;
constexpr std::size_t kVariantBytes = 4;  // "-999"

// `name` with "-n" put before its extension: "a_temp.BMP" -> "a_temp-2.BMP".
std::string variantOf(const std::string& name, int n)
{
    if (n == 0)
        return name;
    return WithoutExtension(name) + "-" + std::to_string(n) + ExtensionOf(name);
}

// The longest name `folder`'s file system takes.
std::size_t nameLimitOf(const std::string& folder) { return file_handle::NameLimit(folder); }

// `path` with its name made by TemporaryName for `target`, to fit the
// limit of the folder it lies in.
std::string fittedName(const std::string& path, const std::string& target)
{
    const std::string folder = FolderOf(path);
    const std::string name = TemporaryName(BaseNameOf(path), target, nameLimitOf(folder));
    return folder == "/" ? folder + name : folder + "/" + name;
}

bool isAccessError(int err) { return err == EACCES || err == EPERM || err == EROFS; }

// Creates a new file under `name` or its first free variant, recorded in
// `guard` before its name exists.
std::optional<OutputFile> claimFreeName(TemporaryFileGuard& guard, const std::string& name, int& lastErrno)
{
    for (int n = 0; n < kVariants; ++n) {
        std::optional<OutputFile> file;
        const std::string candidate = variantOf(name, n);
        lastErrno = EINTR;
        if (guard.create(candidate, [&] {
                if (auto made = OutputFile::createNew(candidate, lastErrno))
                    file.emplace(std::move(*made));
                return file.has_value();
            }))
            return file;
        if (lastErrno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

// Opens the named temporary file: beside `tempName` when that folder can
// be written, else beside the target.
OutputFile claimTemporary(TemporaryFileGuard& guard, const std::string& tempName, const std::string& target)
{
    int err = 0;
    if (auto file = claimFreeName(guard, fittedName(tempName, target), err))
        return std::move(*file);
    if (isAccessError(err) && FolderOf(tempName) != FolderOf(target)) {
        const std::string besideTarget = FolderOf(target) + "/" + BaseNameOf(tempName);
        if (auto file = claimFreeName(guard, fittedName(besideTarget, target), err))
            return std::move(*file);
    }
    throw IoError::openFailed(err, target);
}

// The target keeps its permission bits when it is replaced.
void takeOverMode(const std::string& target, const OutputFile& temp) { file_handle::TakeOverMode(target, temp.fd()); }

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

// Renames the guarded file `from` over the target within one file system.
void renameOver(TemporaryFileGuard& guard, const std::string& from, const std::string& target)
{
    int err = EINTR;
    if (!guard.handOver([&] {
            err = file_handle::RenameReplacing(from, target);
            return err == 0;
        }))
        throw IoError::fromErrno(err, target);
}

// Renames the guarded file `from` over the target, copying it beside the
// target first when the target lies on another file system.
void moveOver(TemporaryFileGuard& guard, const std::string& from, const std::string& target)
{
    int err = EINTR;
    if (guard.handOver([&] {
            err = file_handle::RenameReplacing(from, target);
            return err == 0;
        }))
        return;
    if (err != EXDEV)
        throw IoError::fromErrno(err, target);

    // Another file system: copy beside the target, then rename there.
    TemporaryFileGuard besideGuard;
    OutputFile beside = [&] {
        int openErr = 0;
        const std::string name = fittedName(FolderOf(target) + "/" + BaseNameOf(from), target);
        if (auto file = claimFreeName(besideGuard, name, openErr))
            return std::move(*file);
        throw IoError::openFailed(openErr, target);
    }();
    try {
        copyFile(from, beside);
        takeOverMode(target, beside);
        beside.syncAndClose();
        renameOver(besideGuard, beside.path(), target);
    } catch (const IoError& e) {
        besideGuard.remove();
        if (e.path() == beside.path())
            throw e.about(target);
        throw;
    } catch (...) {
        besideGuard.remove();
        throw;
    }
    guard.remove();
}

// Gives the complete unnamed file the first free variant of `name`,
// recorded in `guard` before the name exists; returns that name.
std::string linkFreeName(TemporaryFileGuard& guard, const OutputFile& file, const std::string& name,
                         const std::string& target)
{
    for (int n = 0; n < kVariants; ++n) {
        const std::string candidate = variantOf(name, n);
        int err = EINTR;
        if (guard.create(candidate, [&] {
                err = file_handle::LinkUnnamed(file.fd(), candidate);
                return err == 0;
            }))
            return candidate;
        if (err != EEXIST)
            throw IoError::fromErrno(err, target);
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
    if (file && !file_handle::UnnamedCanBeNamed(file->fd()))
        return std::nullopt;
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
    TemporaryFileGuard guard;
    const std::string linked =
        linkFreeName(guard, out, fittedName(FolderOf(target) + "/" + BaseNameOf(tempName), target), target);
    try {
        out.close();
        renameOver(guard, linked, target);
    } catch (const IoError&) {
        guard.remove();
        throw;
    }
}

void replaceThroughNamed(const std::string& tempName, const std::string& target,
                         const std::function<void(OutputFile&)>& write)
{
    TemporaryFileGuard guard;
    OutputFile temp = claimTemporary(guard, tempName, target);
    const std::string tempPath = temp.path();
    try {
        write(temp);
        runAfterWriteHook();
        takeOverMode(target, temp);
        temp.syncAndClose();
        moveOver(guard, tempPath, target);
    } catch (const IoError& e) {
        guard.remove();
        // A full disk or a failed sync concerns the file the user asked for,
        // not the temporary file they never named.
        if (e.path() == tempPath)
            throw e.about(target);
        throw;
    } catch (...) {
        guard.remove();
        throw;
    }
    // The folder itself is not synced: after a crash the name leads to the
    // old file or to the new one, and both are complete.
}

}  // namespace

std::string TempFileName(const std::string& source) { return WithoutExtension(source) + "_temp.BMP"; }

std::string TemporaryName(const std::string& tempName, const std::string& target, std::size_t nameLimit)
{
    // An extension too long to leave room for a name is no help in telling
    // what the file is.
    const std::size_t longestExtension = nameLimit / 3;
    std::string extension = UpperExtension(target);
    if (extension.empty() || extension.size() > longestExtension)
        extension = ExtensionOf(tempName);
    if (extension.size() > longestExtension)
        extension.clear();
    std::string stem = WithoutExtension(tempName);
    const std::size_t room = nameLimit - std::min(nameLimit, extension.size() + kVariantBytes);
    if (stem.size() > room) {
        // Cut between characters, never inside one of UTF-8's.
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80)
            --cut;
        stem.resize(cut);
    }
    return stem + extension;
}

void AllowUnnamedTemporaryFiles(bool allowed) { unnamedAllowed.store(allowed); }

void SetAfterWriteHookForTests(void (*hook)()) { afterWriteHook.store(hook); }

void ReplaceFile(const std::string& tempName, const std::string& target, const std::function<void(OutputFile&)>& write)
{
    IgnoreFileSizeSignal();
    if (auto unnamed = openUnnamed(target)) {
        replaceThroughUnnamed(*unnamed, tempName, target, write);
        return;
    }
    replaceThroughNamed(tempName, target, write);
}

IntermediateFile::IntermediateFile(const std::string& name)
{
    int err = 0;
    std::optional<OutputFile> file = claimFreeName(guard_, fittedName(name, name), err);
    if (!file)
        throw IoError::openFailed(err, name);
    path_ = file->path();
    file->close();
}

IntermediateFile::~IntermediateFile() { guard_.remove(); }

}  // namespace glimmerly
