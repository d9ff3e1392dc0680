// SPDX-License-Identifier: GPL-3.0-or-later
// Files are C run-time descriptors opened through the wide calls, always in
// binary mode (in text mode a 0x1A byte ends a read and every "\n" gains a
// "\r"), not inherited by programs we start; reads and writes at an offset
// go through the descriptor's handle with a 64-bit position.
#include "platform/file_handle.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "platform/io_error.h"
#include "platform/windows/wide_text.h"

namespace glimmerly::file_handle {
namespace {

using windows::LastErrno;
using windows::Widen;

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

int openChecked(const std::string& path, int flags)
{
    const int fd = ::_wopen(Widen(path).c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        throw IoError::openFailed(errno, path);
    return fd;
}

OVERLAPPED at(std::int64_t offset)
{
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return where;
}

constexpr std::size_t kLargestTransfer = 1u << 30;

}  // namespace

int OpenRegular(const std::string& path, Access access)
{
    // A folder is refused by the open itself; a device name (NUL, COM1)
    // opens as a character device and is refused here.
    const std::wstring wide = Widen(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        throw IoError::notRegular("a folder", path);
    const int fd = openChecked(path, access == Access::Read ? _O_RDONLY : _O_RDWR);
    if (::GetFileType(handleOf(fd)) != FILE_TYPE_DISK) {
        ::_close(fd);
        throw IoError::notRegular("a device", path);
    }
    return fd;
}

int OpenForWriting(const std::string& path, bool exclusive)
{
    return openChecked(path, _O_WRONLY | _O_CREAT | (exclusive ? _O_EXCL : _O_TRUNC));
}

// A temporary file: shared for deletion, so that the console's control
// handler can remove it while it is still open (Windows removes the name
// once the last handle is closed, at the latest when the program ends).
int CreateNew(const std::string& path, int& err)
{
    const HANDLE handle = ::CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        err = LastErrno();
        return -1;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
    if (fd < 0) {
        err = errno;
        ::CloseHandle(handle);
    }
    return fd;
}

// Windows has no file without a name; ReplaceFile takes a named one.
int CreateUnnamed(const std::string&, int& err)
{
    err = ENOSYS;
    return -1;
}

// Windows removes a file opened for deletion on close when its last handle
// goes, also when the program is ended; its name is free for nobody else
// to open meanwhile (no sharing).
int CreateScratch(const std::string& folder, int& err)
{
    wchar_t name[MAX_PATH + 1] = {};
    if (::GetTempFileNameW(Widen(folder).c_str(), L"glm", 0, name) == 0) {
        err = LastErrno();
        return -1;
    }
    const HANDLE handle = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        err = LastErrno();
        ::DeleteFileW(name);
        return -1;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_RDWR);
    if (fd < 0) {
        err = errno;
        ::CloseHandle(handle);
    }
    return fd;
}

std::size_t ReadSomeAt(int fd, const std::string& path, std::int64_t offset, std::span<std::uint8_t> buf)
{
    if (offset < 0)
        throw IoError::readBeyondEnd(path);
    std::size_t done = 0;
    while (done < buf.size()) {
        OVERLAPPED where = at(offset + static_cast<std::int64_t>(done));
        DWORD n = 0;
        const auto want = static_cast<DWORD>(std::min(buf.size() - done, kLargestTransfer));
        if (!::ReadFile(handleOf(fd), buf.data() + done, want, &n, &where)) {
            if (::GetLastError() == ERROR_HANDLE_EOF)
                break;
            throw IoError::fromErrno(LastErrno(), path);
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

void WriteAllAt(int fd, const std::string& path, std::int64_t offset, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        OVERLAPPED where = at(offset + static_cast<std::int64_t>(done));
        DWORD n = 0;
        const auto want = static_cast<DWORD>(std::min(bytes.size() - done, kLargestTransfer));
        if (!::WriteFile(handleOf(fd), bytes.data() + done, want, &n, &where))
            throw IoError::fromErrno(LastErrno(), path);
        if (n == 0)
            throw IoError::fromErrno(ENOSPC, path);
        done += n;
    }
}

std::int64_t Size(int fd, const std::string& path)
{
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handleOf(fd), &size))
        throw IoError::fromErrno(LastErrno(), path);
    return size.QuadPart;
}

void Sync(int fd, const std::string& path)
{
    if (!::FlushFileBuffers(handleOf(fd)))
        throw IoError::fromErrno(LastErrno(), path);
}

void Close(int& fd, const std::string& path)
{
    const int old = fd;
    fd = -1;
    if (old >= 0 && ::_close(old) != 0)
        throw IoError::fromErrno(errno, path);
}

void CloseQuietly(int fd) { ::_close(fd); }

std::size_t NameLimit(const std::string&) { return 255; }

// A Windows file has no permission bits to take over: its folder's access
// list applies to the new file as it did to the old one.
void TakeOverMode(const std::string&, int) {}

int RenameReplacing(const std::string& from, const std::string& to)
{
    if (::MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return LastErrno();
}

bool UnnamedCanBeNamed(int) { return false; }

int LinkUnnamed(int, const std::string&) { return ENOSYS; }

bool RemoveName(const std::string& path) { return ::DeleteFileW(Widen(path).c_str()) != 0; }

}  // namespace glimmerly::file_handle
