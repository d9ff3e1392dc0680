// SPDX-License-Identifier: GPL-3.0-or-later
// The system side of the checked file layer and of ReplaceFile: the few
// calls on an open file or a name that differ between systems. Only
// binary_file.cpp and replace_file.cpp use it; each system's folder
// (posix/, windows/) implements it. A handle is a small non-negative
// number; -1 is none. Failures are errno values, so that the texts of
// IoErrorText are the same everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace glimmerly::file_handle {

enum class Access { Read, ReadWrite };

// An existing regular file (a FIFO, device or folder is refused with
// IoError::notRegular); throws IoError on failure.
int OpenRegular(const std::string& path, Access access);
// A file to write, made if missing: exclusive refuses an existing name,
// otherwise its old contents are cut off. Throws IoError::openFailed.
int OpenForWriting(const std::string& path, bool exclusive);
// A new file under a name no file has; -1 with err set when that fails
// (EEXIST when the name is taken).
int CreateNew(const std::string& path, int& err);
// A file without a name in folder, to be named later by LinkUnnamed; -1
// with err set where the system or the file system has none.
int CreateUnnamed(const std::string& folder, int& err);
// A file in folder to read and write that no name leads to once this
// returns, gone when it is closed (at the latest when the program ends);
// -1 with err set when none can be made there.
int CreateScratch(const std::string& folder, int& err);

// Reads up to buf.size() bytes at offset (fewer only at the end of the file).
std::size_t ReadSomeAt(int handle, const std::string& path, std::int64_t offset, std::span<std::uint8_t> buf);
void WriteAllAt(int handle, const std::string& path, std::int64_t offset, std::span<const std::uint8_t> bytes);
std::int64_t Size(int handle, const std::string& path);
void Sync(int handle, const std::string& path);
// Closes and sets handle to -1; throws when the close reports a failure.
void Close(int& handle, const std::string& path);
// Closes without a word: on the way out of a failed operation.
void CloseQuietly(int handle);

// The longest file name the folder takes, in bytes.
std::size_t NameLimit(const std::string& folder);
// The target's access rights given to the file that will replace it.
void TakeOverMode(const std::string& target, int handle);
// Renames from over to, replacing to atomically; 0 or an errno value
// (EXDEV when the two are on different volumes).
int RenameReplacing(const std::string& from, const std::string& to);
// Whether an unnamed file can be given a name (LinkUnnamed) at all.
bool UnnamedCanBeNamed(int handle);
// Gives the unnamed file a name; 0 or an errno value (EEXIST when taken).
int LinkUnnamed(int handle, const std::string& name);
// Removes a name; false when it cannot be removed.
bool RemoveName(const std::string& path);

}  // namespace glimmerly::file_handle
