// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/file_step_text.h"

#include <cerrno>

#include "import/import_rules.h"
#include "platform/file_status.h"
#include "platform/io_error.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "slots/extension_rule.h"

namespace glimmerly {

// The common wording that the other failure texts here are built on. WriteInto is the last branch,
// so a new FileStep would read "write into" until it gets a branch of its own.
std::string FileStepFailure(FileStep step, const std::string& fileName, const std::string& reason)
{
    const char* verb = step == FileStep::Read     ? "read"
                       : step == FileStep::Save   ? "save"
                       : step == FileStep::Change ? "change"
                                                  : "write into";
    return std::string("Could not ") + verb + " " + ShownName(BaseNameOf(fileName)) + ": " + reason;
}

std::string FileStepFailure(FileStep step, const std::string& target, const IoError& error)
{
    // The paths are compared as plain text. An error about another file is reported as a failed
    // read whatever `step` is, because the target is not what went wrong.
    if (!error.path().empty() && error.path() != target)
        return FileStepFailure(FileStep::Read, error.path(), error.what());
    // Putting a new file into a folder that is not there fails with the
    // system's "File not found" (at the file's creation, or at the rename
    // when the temporary file lies elsewhere), which reads as if the file
    // being saved should have existed: say what is missing instead.
    const bool aboutTheFolder = error.kind() == IoError::Kind::OpenFailed || error.code() == ENOENT ||
                                error.code() == EACCES || error.code() == EPERM;
    // These errors only raise the suspicion; SaveTargetProblem then looks at the folder itself. If
    // it finds nothing wrong, as when the folder is fine but the file is protected, the system's
    // own reason is given below.
    if (step == FileStep::Save && aboutTheFolder)
        if (const std::optional<std::string> problem = SaveTargetProblem(target))
            return *problem;
    return FileStepFailure(step, target, error.what());
}

// Existence is asked first, so that a missing folder is called missing and not unwritable. The
// answer holds for the moment of asking, so the later write still needs its own error handling.
std::optional<std::string> SaveTargetProblem(const std::string& target)
{
    const std::string folder = FolderOf(target);
    if (!FileExists(folder))
        return FileStepFailure(FileStep::Save, target, "its folder " + ShownName(folder) + " does not exist");
    if (!FileWritable(folder))
        return FileStepFailure(FileStep::Save, target, "its folder " + ShownName(folder) + " cannot be written");
    return std::nullopt;
}

std::string GifExportNotice(const std::string& fileName, int frames, int width, int height, long long bytes)
{
    // Rounds up to whole units of 1024 bytes, so a small file never shows as 0 KB: 1 byte gives 1,
    // 2048 give 2 and 2049 give 3.
    const long long kib = (bytes + 1023) / 1024;
    return ShownName(BaseNameOf(fileName)) + " written: " + std::to_string(frames) +
           (frames == 1 ? " frame" : " frames") + " of " + std::to_string(width) + "x" + std::to_string(height) + ", " +
           std::to_string(kib) + " KB.";
}

namespace {

// Begins with a blank line because it is appended directly to a finished refusal text.
const char* const kImportHint = "\n\nChoose it under \"Other pictures\" to import it as a 256-color bitmap.";

}  // namespace

std::string ChooseRefusalText(const std::string& refusal, bool importable)
{
    return importable ? refusal + kImportHint : refusal;
}

std::string ChooseExtensionRefusalText(const std::string& name)
{
    // An accepted extension becomes an empty text, which is also what the caller gets back for it.
    const std::string refusal = ExtensionRefusal(name, "BMP").value_or("");
    // The hint goes only to names the import takes: photo.png gets it, while notes.txt gets the
    // bare refusal.
    if (refusal.empty() || !IsImportPictureName(name))
        return refusal;
    return refusal + kImportHint;
}

}  // namespace glimmerly
