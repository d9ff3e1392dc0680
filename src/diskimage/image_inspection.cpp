// SPDX-License-Identifier: GPL-3.0-or-later
// The reading of qemu-img's JSON (nlohmann-json, exceptions off: whatever
// the text, an answer or nothing) and the refusals built from it.
#include "diskimage/image_inspection.h"

#include <algorithm>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/text.h"

namespace glimmerly {
namespace {

using Json = nlohmann::json;

// qemu-img's output for one layer is a few kilobytes; anything far larger
// is not its output.
constexpr std::size_t kMaxJson = 1 << 20;
// Extents a refusal names before it says "and N more".
constexpr std::size_t kNamedExtents = 3;

std::optional<Json> Parsed(std::string_view text)
{
    if (text.size() > kMaxJson)
        return std::nullopt;
    Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    return json;
}

// The member `key` of `object` into `out` when it is there: false when it is
// there with another type than `out`'s.
// `Out` is a string, an optional string or a bool.
template <typename Out>
bool Take(const Json& object, const char* key, Out& out)
{
    const auto it = object.find(key);
    if (it == object.end())
        return true;
    if constexpr (std::is_same_v<Out, bool>) {
        if (!it->is_boolean())
            return false;
        out = it->get<bool>();
    } else {
        if (!it->is_string())
            return false;
        out = it->get<std::string>();
    }
    return true;
}

bool TakeFormatData(const Json& data, LayerInfo& layer)
{
    if (!Take(data, "create-type", layer.createType) || !Take(data, "data-file", layer.dataFile) ||
        !Take(data, "corrupt", layer.corrupt))
        return false;
    const auto extents = data.find("extents");
    if (extents == data.end())
        return true;
    if (!extents->is_array())
        return false;
    for (const Json& extent : *extents) {
        if (!extent.is_object())
            return false;
        std::string name;
        if (!Take(extent, "filename", name))
            return false;
        layer.extents.push_back(name);
    }
    return true;
}

std::string NamesOf(const std::vector<std::string>& names)
{
    std::string list;
    for (std::size_t i = 0; i < names.size() && i < kNamedExtents; ++i)
        list += (i == 0 ? "" : ", ") + ShownName(names[i]);
    if (names.size() > kNamedExtents)
        list += " and " + std::to_string(names.size() - kNamedExtents) + " more";
    return list;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

std::optional<LayerInfo> ReadLayerInfo(std::string_view text)
{
    const std::optional<Json> json = Parsed(text);
    if (!json)
        return std::nullopt;
    LayerInfo layer;
    if (!Take(*json, "format", layer.format) || !Take(*json, "encrypted", layer.encrypted) ||
        !Take(*json, "backing-filename", layer.backingName) ||
        !Take(*json, "backing-filename-format", layer.backingFormat))
        return std::nullopt;
    if (layer.format.empty())
        return std::nullopt;
    const auto specific = json->find("format-specific");
    if (specific != json->end()) {
        if (!specific->is_object())
            return std::nullopt;
        const auto data = specific->find("data");
        if (data != specific->end() && (!data->is_object() || !TakeFormatData(*data, layer)))
            return std::nullopt;
    }
    return layer;
}

std::int64_t CompressedClusters(std::string_view text)
{
    const std::optional<Json> json = Parsed(text);
    if (!json)
        return 0;
    const auto it = json->find("compressed-clusters");
    if (it == json->end() || !it->is_number_integer())
        return 0;
    return it->get<std::int64_t>();
}

std::string LayerRefusal(const LayerInfo& layer, const std::string& ownName, const std::string& imagePath,
                         const std::string& formatName)
{
    const std::string image = ShownName(imagePath);
    if (layer.encrypted)
        return image + " is an encrypted " + formatName +
               " image, which cannot be written without its key; decrypt it first (qemu-img convert), then try again.";
    if (layer.dataFile)
        return image + " keeps its disk's data in another file, " + ShownName(*layer.dataFile) +
               " (an external data file), which QEMU would open by that name and write; such an image is not "
               "written in place. Make an image that holds its own data (qemu-img convert -O qcow2), then try again.";
    if (layer.format == "vmdk") {
        if (layer.createType == "streamOptimized")
            return image + " is a stream-optimised VMDK, a compressed format that can only be read; "
                           "make it a monolithicSparse VMDK first, then try again.";
        const bool onlyItself = layer.extents.size() == 1 && layer.extents[0] == ownName;
        if (!onlyItself) {
            std::vector<std::string> others;
            // QEMU lists a descriptor's extent once for the descriptor and
            // once for itself: each name is told once.
            for (const std::string& extent : layer.extents)
                if (extent != ownName && std::find(others.begin(), others.end(), extent) == others.end())
                    others.push_back(extent);
            const std::string which = others.empty() ? std::to_string(layer.extents.size()) + " extents"
                                                     : "other files (" + NamesOf(others) + ")";
            return image + " is a VMDK whose disk lies in " + which +
                   ", which QEMU would open by name and write; only a VMDK that is one file is written in place. "
                   "Make it one (qemu-img convert -O vmdk -o subformat=monolithicSparse), then try again.";
        }
    }
    if (layer.corrupt)
        return CorruptRefusal(imagePath, formatName);
    return "";
}

std::string CorruptRefusal(const std::string& imagePath, const std::string& formatName)
{
    return ShownName(imagePath) + " is a " + formatName +
           " image that QEMU has marked corrupt, and QEMU does not write into it; nothing was written. "
           "Repair it with qemu-img check -r all (on a copy first), then try again.";
}

std::string BackingNameRefusal(const std::string& imagePath, const std::string& backingName)
{
    // QEMU reads "proto:..." as a protocol (nbd:, http:, json:...) when the
    // colon comes before any slash; "./a:b" or "/x/a:b" are file names.
    const std::size_t colon = backingName.find(':');
    const bool protocol = colon != std::string::npos && colon < backingName.find('/');
    if (!backingName.empty() && !protocol)
        return "";
    return ShownName(imagePath) + " names a backing file that is no plain file (" + ShownName(backingName) +
           "); it is not written in place.";
}

bool ReadableByFewer(const FileIdentity& image, const FileIdentity& backing)
{
    const bool backingOthers = (backing.mode & 0004) != 0;
    if ((image.mode & 0004) != 0 && !backingOthers)
        return true;
    if ((image.mode & 0040) != 0 && !backingOthers && !(backing.group == image.group && (backing.mode & 0040) != 0))
        return true;
    if ((image.mode & 0400) != 0 && !backingOthers && !(backing.owner == image.owner && (backing.mode & 0400) != 0) &&
        !(backing.group == image.group && (backing.mode & 0040) != 0))
        return true;
    return false;
}

std::string BackingAccessRefusal(const std::string& imagePath, const std::string& backingPath,
                                 const FileIdentity& image, const FileIdentity& backing, unsigned userId)
{
    const std::string start = "The backing file " + ShownName(backingPath) + " of " + ShownName(imagePath);
    if (backing.owner != userId)
        return start + " belongs to another user (user id " + std::to_string(backing.owner) +
               "); an image over another user's file is not written in place.";
    if (ReadableByFewer(image, backing))
        return start + " may be read by fewer people than the image: writing into the image would copy parts of it "
                       "where they can read them. Make the image no more readable than its backing file (chmod), "
                       "then try again.";
    return "";
}

std::string HeldRefusal(const std::string& imagePath)
{
    return ShownName(imagePath) +
           " is held by another program, most likely an emulator: shut it down first, then try again.";
}

std::string HeldForReadingRefusal(const std::string& imagePath)
{
    return ShownName(imagePath) +
           " is being read by another program (an emulator started read-only, or qemu-img convert), which lets "
           "nobody write it meanwhile: let it finish or shut it down, then try again.";
}

std::string ShownHelperText(const std::string& said)
{
    std::string text = said;
    // QEMU repeats the json: description it was given before its reason,
    // "qemu-nbd: Failed to blk_new_open 'json:{...}': reason": our text, of
    // no use to the user, from the start of its line.
    for (std::size_t at; (at = text.find("'json:{")) != std::string::npos;) {
        const std::size_t end = text.find("}': ", at);
        if (end == std::string::npos)
            break;
        const std::size_t line = text.rfind('\n', at);
        const std::size_t from = line == std::string::npos ? 0 : line + 1;
        text.erase(from, end + 4 - from);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    // Line by line: its line breaks are kept, everything else that would
    // move or colour a terminal is written out.
    std::string shown;
    for (std::size_t from = 0;;) {
        const std::size_t end = text.find('\n', from);
        shown += ShownName(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos)
            return shown;
        shown += "\n  ";
        from = end + 1;
    }
}

std::string QemuRefusal(const std::string& imagePath, const std::string& formatName, const std::string& said)
{
    // QEMU's words in the C locale (the helpers run in it). Its lock is
    // taken as permissions: a program that reads the image and lets nobody
    // write it makes our "write" lock fail; one that writes it makes even
    // the shared lock fail.
    if (Contains(said, "Failed to get \"write\" lock"))
        return HeldForReadingRefusal(imagePath);
    if (Contains(said, "Failed to get") && Contains(said, "lock"))
        return HeldRefusal(imagePath);
    if (Contains(said, "Image is corrupt"))
        return CorruptRefusal(imagePath, formatName);
    const std::size_t open = said.find("Could not open '");
    if (open != std::string::npos) {
        const std::size_t from = open + 16;
        const std::size_t to = said.find("': ", from);
        const std::string name = to == std::string::npos ? std::string() : said.substr(from, to - from);
        if (!name.empty() && name.rfind("/proc/self/fd/", 0) != 0 && name.rfind("json:", 0) != 0)
            return ShownName(imagePath) + " needs another file, " + ShownName(name) + ", which QEMU cannot open (" +
                   ShownHelperText(said.substr(to + 3)) + "); nothing was written.";
    }
    return "QEMU cannot open " + ShownName(imagePath) + " as a " + formatName + " image: " + ShownHelperText(said);
}

}  // namespace glimmerly
