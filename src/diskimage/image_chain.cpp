// SPDX-License-Identifier: GPL-3.0-or-later
// ImageChain: qemu-img info of one link at a time, each under a time limit
// (a VMDK extent or data file that is a FIFO would make it wait for ever).
#include "diskimage/image_chain.h"

#include <array>
#include <chrono>

#include "diskimage/disk_image_error.h"
#include "diskimage/image_inspection.h"
#include "diskimage/helper_environment.h"
#include "platform/io_error.h"
#include "platform/owned_file.h"
#include "platform/paths.h"
#include "platform/run_program.h"
#include "platform/text.h"

namespace glimmerly {
namespace {

// Links behind the image: a few are what emulators' snapshots make.
constexpr std::size_t kMaxBackingLinks = 8;
constexpr auto kInfoLimit = std::chrono::seconds(10);
// qemu-img check reads all of a large image's metadata.
constexpr auto kCheckLimit = std::chrono::seconds(120);

// The formats a backing file may be read as: those of disk images, none of
// QEMU's drivers that reach a folder, a device or the network.
bool IsImageDriver(const std::string& driver)
{
    for (const char* known : {"raw", "qcow2", "qed", "vdi", "vmdk", "vpc", "vhdx"})
        if (driver == known)
            return true;
    return false;
}

// The one qemu-img run of a link: `tool` is "info" or "check".
ProgramRun RunOnLink(const char* tool, const std::string& driver, int fd, std::chrono::milliseconds limit)
{
    return RunProgram({"qemu-img", tool, "-f", driver, "--output=json", "json:" + LinkJson({driver}, 0, false)},
                      HelperEnvironment(), {fd}, limit);
}

std::string TimedOutRefusal(const std::string& imagePath)
{
    return "QEMU did not finish reading " + ShownName(imagePath) +
           " in time: a file it names may be one that never answers (a FIFO, a device, a dead network share); "
           "it is not written in place.";
}

// The format of a backing file its link does not name, from its first
// bytes; a file of none of the emulators' formats is a raw disk.
std::string DriverOfFile(const PassedFile& file)
{
    std::array<std::uint8_t, 512> head{};
    const std::size_t read = file.readSomeAt(0, head);
    const std::optional<EmulatorFormat> format = EmulatorFormatOf(std::span<const std::uint8_t>(head.data(), read));
    return format ? format->driver : "raw";
}

}  // namespace

std::string LinkJson(const std::vector<std::string>& drivers, std::size_t index, bool withBacking)
{
    std::string json = "{\"driver\":\"" + drivers[index] + "\"";
    if (index > 0)
        json += ",\"read-only\":true";
    json += ",\"file\":{\"driver\":\"file\",\"filename\":\"/proc/self/fd/" + std::to_string(3 + index) + "\"";
    if (index > 0)
        json += ",\"read-only\":true";
    json += "}";
    if (drivers[index] != "raw")
        json += ",\"backing\":" +
                (withBacking && index + 1 < drivers.size() ? LinkJson(drivers, index + 1, true) : std::string("null"));
    return json + "}";
}

std::string ImageChain::servedJson() const { return "json:" + LinkJson(drivers_, 0, true); }

ImageChain::ImageChain(const std::string& imagePath, const PassedFile& image, const EmulatorFormat& format,
                       bool readOnly)
{
    const FileIdentity imageFile = image.identity();
    fds_.push_back(image.fd());
    drivers_.push_back(format.driver);
    std::string linkPath = imagePath;
    for (std::size_t link = 0;; ++link) {
        const std::string& driver = drivers_[link];
        if (driver == "raw")
            break;  // a raw disk names nothing
        const std::string formatName = link == 0 ? format.name : driver;
        const ProgramRun info = RunOnLink("info", driver, fds_[link], kInfoLimit);
        if (!info.started)
            throw DiskImageError("Cannot run qemu-img: " + IoErrorText(info.startError));
        if (info.timedOut)
            throw DiskImageError(TimedOutRefusal(linkPath));
        if (!info.succeeded())
            throw DiskImageError(QemuRefusal(linkPath, formatName, info.err));
        const std::optional<LayerInfo> layer = ReadLayerInfo(info.out);
        if (!layer)
            throw DiskImageError("QEMU's description of " + ShownName(linkPath) +
                                 " cannot be read; it is not written in place.");
        // Each link is refused for what it names as the image itself would
        // be: QEMU opens a backing file's data file or extents as well.
        if (const std::string refusal = LayerRefusal(*layer, "/proc/self/fd/3", linkPath, formatName); !refusal.empty())
            throw DiskImageError(refusal);
        if (link == 0 && format.driver == "qcow2" && !readOnly) {
            const ProgramRun check = RunOnLink("check", driver, fds_[link], kCheckLimit);
            if (check.timedOut)
                throw DiskImageError(TimedOutRefusal(linkPath));
            if (CompressedClusters(check.out) > 0)
                throw DiskImageError(ShownName(imagePath) +
                                     " is a compressed qcow2 image; its compressed clusters are read-only "
                                     "to us, so it is not written in place. Uncompress it first (qemu-img convert -O "
                                     "qcow2), then try again.");
        }
        if (!layer->backingName)
            break;
        const std::string& backing = *layer->backingName;
        if (const std::string refusal = BackingNameRefusal(imagePath, backing); !refusal.empty())
            throw DiskImageError(refusal);
        if (backingFiles_.size() >= kMaxBackingLinks)
            throw DiskImageError(ShownName(imagePath) + " has more than " + std::to_string(kMaxBackingLinks) +
                                 " backing files behind it; it is not written in place.");
        // A relative name is QEMU's too: beside the link that names it.
        const std::string folder = FolderOf(linkPath);
        const std::string backingPath =
            backing[0] == '/' ? backing : (folder.empty() ? std::string(".") : folder) + "/" + backing;
        auto file = std::make_unique<PassedFile>(backingPath, PassedFile::Mode::Read);
        if (file->state() == PassedFile::State::NotRegular)
            throw DiskImageError("The backing file " + ShownName(backingPath) + " of " + ShownName(imagePath) +
                                 " is no plain file; it is not written in place.");
        if (file->state() != PassedFile::State::Open)
            throw DiskImageError("The backing file " + ShownName(backingPath) + " of " + ShownName(imagePath) +
                                 " cannot be opened (" + IoErrorText(file->error()) + ")");
        if (const std::string refusal =
                BackingAccessRefusal(imagePath, backingPath, imageFile, file->identity(), CurrentUserId());
            !refusal.empty())
            throw DiskImageError(refusal);
        const std::string backingDriver = layer->backingFormat.empty() ? DriverOfFile(*file) : layer->backingFormat;
        if (!IsImageDriver(backingDriver))
            throw DiskImageError(ShownName(imagePath) + " asks for its backing file " + ShownName(backingPath) +
                                 " to be read as " + ShownName(backingDriver) +
                                 ", which is no disk image format; it is not written in place.");
        fds_.push_back(file->fd());
        drivers_.push_back(backingDriver);
        backingFiles_.push_back(std::move(file));
        linkPath = backingPath;
    }
}

}  // namespace glimmerly
