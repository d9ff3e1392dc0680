// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_status.h"

#include <io.h>
#include <windows.h>

#include "platform/windows/wide_text.h"

namespace glimmerly {
namespace {

using windows::Widen;

class AttributeHandle {
public:
    // Only the attributes are read; every sharing mode is allowed, so that a
    // file another program holds open can still be compared.
    explicit AttributeHandle(const std::string& path)
        : handle_(::CreateFileW(Widen(path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr))
    {
    }
    ~AttributeHandle()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }
    AttributeHandle(const AttributeHandle&) = delete;
    AttributeHandle& operator=(const AttributeHandle&) = delete;

    bool identity(BY_HANDLE_FILE_INFORMATION& info) const
    {
        return handle_ != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(handle_, &info) != 0;
    }

private:
    HANDLE handle_;
};

}  // namespace

bool FileExists(const std::string& path)
{
    return ::GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FileWritable(const std::string& path) { return ::_waccess(Widen(path).c_str(), 2) == 0; }

// The volume's serial number and the file index name a file as device and
// inode do elsewhere (the C run time's st_ino is always 0 here).
bool SameFileIdentity(const std::string& a, const std::string& b)
{
    const AttributeHandle first(a);
    const AttributeHandle second(b);
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    if (!first.identity(ia) || !second.identity(ib))
        return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

}  // namespace glimmerly
