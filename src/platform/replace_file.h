// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing a file without ever losing it: the new content is written to a
// temporary file, flushed to the disk, and only then renamed over the target.
// Every writer of bitmaps and of the settings file goes through ReplaceFile.
#pragma once

#include <functional>
#include <string>

#include "platform/binary_file.h"

namespace glimmerly {

// The temporary file of an operation on `source`: its path without the
// extension (from the last "." after the last "/"), followed by "_temp.BMP".
std::string TempFileName(const std::string& source);

// Writes the new content of `target` with `write` into a fresh file named
// `tempName` (or a free variant of it, so no existing file is overwritten),
// syncs it and renames it over `target`. If `write` or anything else fails,
// the temporary file is removed, the target is left as it was, and the
// error (IoError, or whatever `write` threw) propagates. When the target
// lies on another file system, the content is copied beside the target
// first, so the final step is still one rename. If the temporary file's
// folder cannot be written, the target's folder is used instead.
void ReplaceFile(const std::string& tempName, const std::string& target,
                 const std::function<void(OutputFile&)>& write);

}  // namespace glimmerly
