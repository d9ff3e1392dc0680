// SPDX-License-Identifier: GPL-3.0-or-later
// What an emulator image names besides itself, read from `qemu-img info
// --output=json` of one layer at a time, and the one refusal of each reason
// an image is not served: another file for its data or its extents, a
// backing file that is not the user's own plain file or is less private
// than the image, QEMU's own refusals in our words. Pure functions of the
// text and the file facts they are given, so they can be fuzzed and tested
// without QEMU.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/owned_file.h"

namespace glimmerly {

// One layer as qemu-img info tells it (opened without its backing file).
struct LayerInfo {
    std::string format;  // QEMU's driver name: "qcow2", "vmdk"...
    bool encrypted = false;
    bool corrupt = false;                    // qcow2's "marked corrupt" flag
    std::string createType;                  // VMDK's: "monolithicSparse", "monolithicFlat"...
    std::vector<std::string> extents;        // VMDK's extents' file names, as QEMU opens them
    std::optional<std::string> dataFile;     // qcow2's external data file, however it was named
    std::optional<std::string> backingName;  // as the layer spells it, relative or not
    std::string backingFormat;               // "" when the layer does not say
};

// The layer `json` describes; nothing when it is not qemu-img info's
// object (not JSON, another shape, a field of another type).
std::optional<LayerInfo> ReadLayerInfo(std::string_view json);

// The compressed clusters qemu-img check --output=json counted (0 when it
// names none).
std::int64_t CompressedClusters(std::string_view json);

// Why the layer, which QEMU was given as `ownName` (/proc/self/fd/N), is not
// written in place: it is encrypted, stream-optimised, marked corrupt, or
// reads or writes another file than itself for its sectors. "" when none of
// these holds. `imagePath` names the image the user gave.
std::string LayerRefusal(const LayerInfo& layer, const std::string& ownName, const std::string& imagePath,
                         const std::string& formatName);

// The one refusal of a layer QEMU marked corrupt, from its info or its words.
std::string CorruptRefusal(const std::string& imagePath, const std::string& formatName);

// The refusal of a backing name that is no plain file's (a protocol such as
// nbd: or a json: description, which QEMU would open as it says); "" for a
// file name.
std::string BackingNameRefusal(const std::string& imagePath, const std::string& backingName);

// Whether someone who may read the image may not read the backing file: the
// image's other readers, group and owner each checked against the backing
// file's bits (a group counts only when it is the same group). Copy-on-write
// puts the backing file's sectors into the image, so such a reader would
// see what the backing file keeps from them.
bool ReadableByFewer(const FileIdentity& image, const FileIdentity& backing);

// The refusal of a backing file that QEMU would read into the image: not
// the running user's own (`userId`), or readable by fewer people than the
// image. "" when it may be used.
std::string BackingAccessRefusal(const std::string& imagePath, const std::string& backingPath,
                                 const FileIdentity& image, const FileIdentity& backing, unsigned userId);

// The refusals of an image another program holds: writing it (an emulator,
// most likely), or reading it under a lock that lets nobody write it
// meanwhile (an emulator started read-only, qemu-img convert).
std::string HeldRefusal(const std::string& imagePath);
std::string HeldForReadingRefusal(const std::string& imagePath);

// qemu-img's or qemu-nbd's failure on the image, in our words: held by
// another program for writing or for reading, marked corrupt, a file it
// names missing, or QEMU's own reason otherwise, with every byte of what
// QEMU said that is not ours shown escaped.
std::string QemuRefusal(const std::string& imagePath, const std::string& formatName, const std::string& said);

// What a helper said, without the trailing blank lines, without QEMU's
// repeat of the json: description we gave it, escaped for a terminal.
std::string ShownHelperText(const std::string& said);

}  // namespace glimmerly
