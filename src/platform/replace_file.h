// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing a file without ever losing it: the new content is written to a
// temporary file, flushed to the disk, and only then renamed over the target.
// Every writer of bitmaps and of the settings file goes through ReplaceFile.
#pragma once

#include <functional>
#include <string>

#include "platform/binary_file.h"
#include "platform/temporary_file_guard.h"

namespace glimmerly {

// The temporary file of an operation on `source`: its path without the
// extension (from the last "." after the last "/"), followed by "_temp.BMP".
std::string TempFileName(const std::string& source);

// The name the temporary file of `target` takes, made from the name
// `tempName` (no folder): its extension is the target's in capitals, so a
// GIF's temporary file says .GIF ("a_temp.BMP" for "out.gif" gives
// "a_temp.GIF"; `tempName`'s own extension where the target has none or an
// unreasonably long one), and the part before it is cut short where
// needed, so that the name and every free variant of it fit `nameLimit`
// bytes, whatever the lengths of the source's and the target's names.
std::string TemporaryName(const std::string& tempName, const std::string& target, std::size_t nameLimit);

// Writes the new content of `target` with `write`, syncs it and renames it
// over `target`. The content goes into a file without a name in the
// target's folder, which is named (the first free variant of the name
// TemporaryName makes of `tempName`'s, beside the target) only once it is
// complete and synced, just before the rename. Where the file system has
// no unnamed files, it goes into a fresh file in `tempName`'s folder under
// that name (or a free variant of it, so no existing file is overwritten;
// if that folder cannot be written, beside the target). SIGTERM, SIGINT
// and SIGHUP remove a named temporary file before they end the program,
// also while it is being given its name. If `write` or anything else
// fails, the temporary file is removed, the target is left as it was, and
// the error (IoError, or whatever `write` threw) propagates; an IoError
// about the temporary file names `target`. When the target lies on another
// file system, the content is copied beside the target first, so the final
// step is still one rename. A file size limit gives "Disk full" (SIGXFSZ
// is ignored).
void ReplaceFile(const std::string& tempName, const std::string& target, const std::function<void(OutputFile&)>& write);

// A file of our own for a result that is only a step on the way to another
// (a bitmap an operation merges and then throws away): made empty under
// `name` or, when that is taken, its first free variant, cut short as
// TemporaryName cuts it, so no file the user has is ever touched. Writers
// may replace it (ReplaceFile) under its name. It is removed when the
// object goes, and by SIGTERM, SIGINT and SIGHUP before they end the
// program. Throws IoError about `name` when it cannot be made.
class IntermediateFile {
public:
    explicit IntermediateFile(const std::string& name);
    ~IntermediateFile();
    IntermediateFile(const IntermediateFile&) = delete;
    IntermediateFile& operator=(const IntermediateFile&) = delete;

    const std::string& path() const { return path_; }

private:
    TemporaryFileGuard guard_;
    std::string path_;
};

}  // namespace glimmerly
