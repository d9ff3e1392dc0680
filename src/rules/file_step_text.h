// SPDX-License-Identifier: GPL-3.0-or-later
// What the window says when a file step fails: the step and the file the
// user asked for, then the system's reason ("Could not save anim.BMP: Disk
// full"). The window's one wording for these; the command line keeps its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "slots/bitmap_stuff.h"

namespace glimmerly {

class IoError;

enum class FileStep {
    Read,       // a bitmap or logo read in
    Save,       // a new file written (Tile/Chop, Center, Fewer Colors, Create, Export)
    Change,     // a file changed in place (the palette written back)
    WriteInto,  // a file written into a disk image
};

// "Could not <step> <name>: <reason>", the name without its folder.
std::string FileStepFailure(FileStep step, const std::string& fileName, const std::string& reason);

// The same for an error met while working towards `target` with `step`:
// an error about another file (a source that vanished) says that file
// could not be read, one about `target` or about no file names `target`;
// a new file that could not be created because its folder is missing or
// cannot be written says so, as SaveTargetProblem does.
std::string FileStepFailure(FileStep step, const std::string& target, const IoError& error);

// Why a new file cannot be saved as `target`, asked before long work that
// ends in writing it: its folder is missing or cannot be written. Nothing
// when it can (a full disk is only found by writing).
std::optional<std::string> SaveTargetProblem(const std::string& target);

// What Export says once the GIF is written: its name, its frames and their
// size in pixels (which the screen shape decides), and its size on disk.
std::string GifExportNotice(const std::string& fileName, int frames, int width, int height, long long bytes);

// A bitmap that Choose refused can still come in through the import when
// the bitmap reader reads it (another depth, compression, header or row
// order): `refusal` with that hint added when ReadBitmap said `importable`.
std::string ChooseRefusalText(const std::string& refusal, bool importable);

// What Choose says of a name that does not end in .BMP when its bitmap
// filter was in use: "Extension must be .BMP", with the same hint when the
// name is that of a picture the import reads (photo.png).
std::string ChooseExtensionRefusalText(const std::string& name);

}  // namespace glimmerly
