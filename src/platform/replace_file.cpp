// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/replace_file.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/io_error.h"
#include "platform/paths.h"

namespace glimmerly {
namespace {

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

// Opens the temporary file: beside `tempName` when that folder can be
// written, else beside the target.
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
    throw IoError::fromErrno(err, tempName);
}

void removeQuietly(const std::string& path) { ::unlink(path.c_str()); }

// The target keeps its permission bits when it is replaced.
void takeOverMode(const std::string& target, const OutputFile& temp)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(temp.fd(), st.st_mode & 07777);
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
    if (::rename(from.c_str(), target.c_str()) == 0)
        return;
    if (errno != EXDEV)
        throw IoError::fromErrno(errno, target);

    // Another file system: copy beside the target, then rename there.
    OutputFile beside = [&] {
        int err = 0;
        if (auto file = claimFreeName(FolderOf(target) + "/" + BaseNameOf(from), err))
            return std::move(*file);
        throw IoError::fromErrno(err, target);
    }();
    try {
        copyFile(from, beside);
        takeOverMode(target, beside);
        beside.syncAndClose();
        if (::rename(beside.path().c_str(), target.c_str()) != 0)
            throw IoError::fromErrno(errno, target);
    } catch (...) {
        removeQuietly(beside.path());
        throw;
    }
    removeQuietly(from);
}

}  // namespace

std::string TempFileName(const std::string& source)
{
    return WithoutExtension(source) + "_temp.BMP";
}

void ReplaceFile(const std::string& tempName, const std::string& target,
                 const std::function<void(OutputFile&)>& write)
{
    OutputFile temp = claimTemporary(tempName, target);
    const std::string tempPath = temp.path();
    try {
        write(temp);
        takeOverMode(target, temp);
        temp.syncAndClose();
        renameOver(tempPath, target);
    } catch (...) {
        removeQuietly(tempPath);
        throw;
    }
    // The folder itself is not synced: after a crash the name leads to the
    // old file or to the new one, and both are complete.
}

}  // namespace glimmerly
