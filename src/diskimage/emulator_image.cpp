// SPDX-License-Identifier: GPL-3.0-or-later
// EmulatorImageMount: qemu-img tells what the image is, qemu-nbd serves it,
// nbdfuse mounts it. None of them is given a name of the user's: the image
// and each backing file are descriptors we opened, passed down and named
// /proc/self/fd/N inside a json: description of our own, which also spells
// out the backing chain (QEMU would otherwise look for a relative backing
// file beside /proc/self/fd/N).
#include "diskimage/emulator_image.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "diskimage/disk_image_error.h"
#include "diskimage/image_container.h"
#include "platform/environment.h"
#include "platform/io_error.h"
#include "platform/mount_folder.h"
#include "platform/paths.h"
#include "platform/run_program.h"
#include "platform/text.h"

namespace glimmerly {
namespace {

constexpr int kMaxBackingLayers = 16;
constexpr auto kStartLimit = std::chrono::seconds(20);

bool HasMagic(std::span<const std::uint8_t> bytes, std::size_t at, const char* magic)
{
    const std::size_t n = std::strlen(magic);
    return bytes.size() >= at + n && std::memcmp(bytes.data() + at, magic, n) == 0;
}

std::uint32_t Big32(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
           static_cast<std::uint32_t>(b[at + 2]) << 8 | static_cast<std::uint32_t>(b[at + 3]);
}

// The value of "key" in qemu-img's JSON output, when it is a string.
std::optional<std::string> JsonString(const std::string& json, const std::string& key)
{
    const std::string quotedKey = "\"" + key + "\": \"";
    const std::size_t at = json.find(quotedKey);
    if (at == std::string::npos)
        return std::nullopt;
    std::string value;
    for (std::size_t i = at + quotedKey.size(); i < json.size(); ++i) {
        const char c = json[i];
        if (c == '"')
            return value;
        if (c != '\\') {
            value += c;
            continue;
        }
        if (++i >= json.size())
            break;
        switch (json[i]) {
        case 'n': value += '\n'; break;
        case 't': value += '\t'; break;
        case 'r': value += '\r'; break;
        case 'b': value += '\b'; break;
        case 'f': value += '\f'; break;
        case 'u': {
            if (i + 4 >= json.size())
                return std::nullopt;
            const unsigned code = static_cast<unsigned>(std::stoul(json.substr(i + 1, 4), nullptr, 16));
            i += 4;
            if (code < 0x80) {
                value += static_cast<char>(code);
            } else if (code < 0x800) {
                value += static_cast<char>(0xC0 | (code >> 6));
                value += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                value += static_cast<char>(0xE0 | (code >> 12));
                value += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                value += static_cast<char>(0x80 | (code & 0x3F));
            }
            break;
        }
        default: value += json[i]; break;
        }
    }
    return std::nullopt;
}

std::optional<long long> JsonNumber(const std::string& json, const std::string& key)
{
    const std::string quotedKey = "\"" + key + "\": ";
    const std::size_t at = json.find(quotedKey);
    if (at == std::string::npos)
        return std::nullopt;
    return std::atoll(json.c_str() + at + quotedKey.size());
}

bool JsonTrue(const std::string& json, const std::string& key)
{
    return json.find("\"" + key + "\": true") != std::string::npos;
}

// One layer of the image: the json: description QEMU opens it by, with
// descriptor 3 + index standing for the file.
std::string LayerJson(const std::vector<std::string>& drivers, std::size_t index)
{
    std::string json = "{\"driver\":\"" + drivers[index] + "\",\"file\":{\"driver\":\"file\",\"filename\":\"/proc/self/fd/" +
                       std::to_string(3 + index) + "\"}";
    if (drivers[index] != "raw")
        json += ",\"backing\":" + (index + 1 < drivers.size() ? LayerJson(drivers, index + 1) : std::string("null"));
    return json + "}";
}

std::string Tail(const std::string& output)
{
    std::string text = output;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

bool SaysLocked(const std::string& output)
{
    return output.find("Failed to get") != std::string::npos && output.find("lock") != std::string::npos;
}

// QEMU's and nbdfuse's messages are read for what they say (a lock, a
// refused connection): in the C locale, whatever the user's.
std::vector<std::string> HelperEnvironment() { return EnvironmentWith({"LC_", "LANG="}, {"LC_ALL=C"}); }

bool SaysRefused(const std::string& output) { return output.find("Connection refused") != std::string::npos; }

bool IsDriverName(const std::string& s)
{
    return !s.empty() && s.size() < 32 && s.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-") == std::string::npos;
}

}  // namespace

void RefuseHeld(const std::string& imagePath)
{
    throw DiskImageError(ShownName(imagePath) +
                         " is held by another program, most likely an emulator: shut it down first, then try again.");
}

std::optional<EmulatorFormat> EmulatorFormatOf(std::span<const std::uint8_t> head)
{
    if (HasMagic(head, 0, "QFI\xfb")) {
        if (Big32(head, 4) == 1)
            return std::nullopt;  // the first qcow, which QEMU no longer writes
        return EmulatorFormat{"qcow2", "qcow2", ""};
    }
    if (HasMagic(head, 0, "QED"))
        return EmulatorFormat{"qed", "QED", ""};
    if (head.size() >= 68 && head[64] == 0x7f && head[65] == 0x10 && head[66] == 0xda && head[67] == 0xbe)
        return EmulatorFormat{"vdi", "VDI (VirtualBox)", ""};
    if (HasMagic(head, 0, "KDMV"))
        return EmulatorFormat{"vmdk", "VMDK", ""};
    if (HasMagic(head, 0, "COWD"))
        return EmulatorFormat{"vmdk", "VMDK", ""};
    if (HasMagic(head, 0, "# Disk DescriptorFile"))
        return EmulatorFormat{"vmdk", "VMDK descriptor", "its disk lies in extent files named inside it, which are opened by name"};
    if (HasMagic(head, 0, "vhdxfile"))
        return EmulatorFormat{"vhdx", "VHDX", ""};
    if (HasMagic(head, 0, "conectix")) {
        switch (Big32(head, 60)) {
        case 2:
            return std::nullopt;  // a fixed VHD whose footer is copied at its start: raw sectors
        case 3:
            return EmulatorFormat{"vpc", "dynamic VHD", ""};
        case 4:
            return EmulatorFormat{"vpc", "differencing VHD",
                                  "QEMU's VHD driver does not read a differencing VHD's parent, so it cannot be "
                                  "written in place; merge it into its parent first"};
        default:
            return EmulatorFormat{"vpc", "VHD of disk type " + std::to_string(Big32(head, 60)),
                                  "QEMU does not know that kind of VHD"};
        }
    }
    return std::nullopt;
}

std::string MissingMountTools()
{
    std::vector<std::string> missing;
    std::vector<std::string> packages;
    if (!ProgramOnPath("qemu-img") || !ProgramOnPath("qemu-nbd")) {
        missing.push_back("qemu-img and qemu-nbd");
        packages.push_back("qemu-utils");
    }
    if (!ProgramOnPath("nbdfuse")) {
        missing.push_back("nbdfuse");
        packages.push_back("libnbd-bin");
    }
    if (!ProgramOnPath("fusermount3")) {
        missing.push_back("fusermount3");
        packages.push_back("fuse3");
    }
    if (!CanReadAndWrite("/dev/fuse")) {
        missing.push_back("the device /dev/fuse");
        if (std::find(packages.begin(), packages.end(), "fuse3") == packages.end())
            packages.push_back("fuse3");
    }
    if (missing.empty())
        return "";
    std::string what;
    for (std::size_t i = 0; i < missing.size(); ++i)
        what += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
    std::string list;
    for (std::size_t i = 0; i < packages.size(); ++i)
        list += (i == 0 ? "" : " ") + packages[i];
    return "To write into it in place, this machine lacks " + what + " (Debian packages: " + list +
           "; install them with apt-get install " + list + ").";
}

EmulatorImageMount::EmulatorImageMount(const std::string& imagePath, int imageFd, const EmulatorFormat& format,
                                       bool readOnly)
    : imagePath_(imagePath), format_(format)
{
    try {
        const std::vector<std::string> environment = HelperEnvironment();
        // Each layer's format and backing file, from qemu-img, opening the
        // file by descriptor without its backing chain.
        std::vector<int> fds = {imageFd};
        std::vector<std::string> drivers = {format.driver};
        std::string folderOfLayer = FolderOf(imagePath);
        for (std::size_t layer = 0;; ++layer) {
            const std::string probe = "json:{\"driver\":\"" + drivers[layer] +
                                      "\",\"file\":{\"driver\":\"file\",\"filename\":\"/proc/self/fd/3\"}" +
                                      (drivers[layer] == "raw" ? "" : ",\"backing\":null") + "}";
            const ProgramRun info = RunProgram({"qemu-img", "info", "--output=json", probe}, environment, {fds[layer]});
            if (!info.started)
                throw DiskImageError("Cannot run qemu-img: " + IoErrorText(info.startError));
            if (!info.succeeded()) {
                if (SaysLocked(info.err))
                    RefuseHeld(imagePath);
                throw DiskImageError("QEMU cannot open " + ShownName(layer == 0 ? imagePath : folderOfLayer) + " as a " +
                                     format.name + " image: " + Tail(info.err));
            }
            if (layer == 0) {
                if (JsonTrue(info.out, "encrypted"))
                    throw DiskImageError(ShownName(imagePath) + " is an encrypted " + format.name +
                                         " image, which cannot be written without its key; decrypt it first (qemu-img convert), then try again.");
                if (JsonString(info.out, "create-type") == std::optional<std::string>("streamOptimized"))
                    throw DiskImageError(ShownName(imagePath) +
                                         " is a stream-optimised VMDK, a compressed format that can only be read; "
                                         "make it a monolithicSparse VMDK first, then try again.");
                if (format.driver == "qcow2" && !readOnly) {
                    const ProgramRun check =
                        RunProgram({"qemu-img", "check", "--output=json", probe}, environment, {fds[layer]});
                    if (JsonNumber(check.out, "compressed-clusters").value_or(0) > 0)
                        throw DiskImageError(ShownName(imagePath) +
                                             " is a compressed qcow2 image; its compressed clusters are read-only "
                                             "to us, so it is not written in place. Uncompress it first (qemu-img convert -O qcow2), then try again.");
                }
            }
            const std::optional<std::string> backing = JsonString(info.out, "backing-filename");
            if (!backing)
                break;
            if (layer + 1 >= static_cast<std::size_t>(kMaxBackingLayers))
                throw DiskImageError(ShownName(imagePath) + " has more than " + std::to_string(kMaxBackingLayers) +
                                     " backing files behind it; it is not written in place.");
            const std::size_t colon = backing->find(':');
            if (backing->empty() || (colon != std::string::npos && colon < backing->find('/')))
                throw DiskImageError(ShownName(imagePath) + " names a backing file that is no plain file (" +
                                     ShownName(*backing) + "); it is not written in place.");
            const std::string backingPath =
                (*backing)[0] == '/' ? *backing : (folderOfLayer.empty() ? std::string(".") : folderOfLayer) + "/" + *backing;
            auto backingFile = std::make_unique<PassedFile>(backingPath, PassedFile::Mode::Read);
            if (backingFile->state() != PassedFile::State::Open)
                throw DiskImageError("The backing file " + ShownName(backingPath) + " of " + ShownName(imagePath) +
                                     " cannot be opened (" + IoErrorText(backingFile->error()) + ")");
            const int fd = backingFile->fd();
            layerFiles_.push_back(std::move(backingFile));
            fds.push_back(fd);
            std::string driver = JsonString(info.out, "backing-filename-format").value_or("");
            if (!IsDriverName(driver)) {
                const ProgramRun probeBacking =
                    RunProgram({"qemu-img", "info", "--output=json", "/proc/self/fd/3"}, environment, {fd});
                driver = JsonString(probeBacking.out, "format").value_or("");
                if (!IsDriverName(driver))
                    throw DiskImageError("QEMU cannot tell the format of " + ShownName(backingPath) +
                                         ", the backing file of " + ShownName(imagePath));
            }
            drivers.push_back(driver);
            folderOfLayer = FolderOf(backingPath);
        }

        // A folder only we can enter, for the socket and the mount point.
        std::string tempFolder = TemporaryFolder();
        if (std::error_code notThere; !std::filesystem::is_directory(tempFolder, notThere))
            tempFolder = "/tmp";  // TMPDIR names no folder
        const std::string parent =
            tempFolder.size() + 32 > UnixSocketPathMax() ? std::string("/tmp") : tempFolder;
        int error = 0;
        record_ = std::make_unique<ServerRecord>(imagePath);
        folder_ = record_->makeFolder(parent, "glimmerly-image-", error);
        if (folder_.empty())
            throw DiskImageError("Cannot make a private folder for serving " + ShownName(imagePath) + " (" +
                                 IoErrorText(error) + ")");
        socketPath_ = folder_ + "/nbd.sock";
        mountPoint_ = folder_ + "/disk";
        diskPath_ = mountPoint_ + "/image";
        if (const int failed = MakeFolderOnly(mountPoint_); failed != 0)
            throw DiskImageError("Cannot make a private folder for serving " + ShownName(imagePath) + " (" +
                                 IoErrorText(failed) + ")");

        std::vector<std::string> serve = {"qemu-nbd", "--socket=" + socketPath_, "--cache=writeback", "--shared=1"};
        if (readOnly)
            serve.push_back("--read-only");
        serve.push_back("json:" + LayerJson(drivers, 0));
        // Should we die, the server dies at once: a SIGTERM that reaches
        // qemu-nbd while it starts is lost (it would then wait for ever for
        // a first client), and anything written since our last flush is the
        // journal's to undo either way.
        server_ = std::make_unique<SupervisedProcess>(serve, environment, fds, SIGKILL, record_->processNoter());
        if (!server_->started())
            throw DiskImageError("Cannot run qemu-nbd: " + IoErrorText(server_->startError()));
        const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
        while (!IsSocket(socketPath_)) {
            if (!server_->running()) {
                const std::string said = server_->output();
                if (SaysLocked(said))
                    RefuseHeld(imagePath);
                throw DiskImageError("QEMU cannot serve " + ShownName(imagePath) + " as a " + format.name +
                                     " image: " + Tail(said));
            }
            if (std::chrono::steady_clock::now() > deadline)
                throw DiskImageError("qemu-nbd did not start serving " + ShownName(imagePath) + " in time");
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }

        std::vector<std::string> mount = {"nbdfuse"};
        if (readOnly)
            mount.push_back("-r");
        mount.insert(mount.end(), {diskPath_, "--unix", socketPath_});
        record_->noteMount(mountPoint_);
        const auto startFuse = [&] {
            // SIGTERM, on which nbdfuse unmounts before it ends.
            fuse_ = std::make_unique<SupervisedProcess>(mount, environment, std::vector<int>{}, SIGTERM,
                                                        record_->processNoter());
            if (!fuse_->started())
                throw DiskImageError("Cannot run nbdfuse: " + IoErrorText(fuse_->startError()));
        };
        startFuse();
        for (;;) {
            if (IsMountedFileBelow(diskPath_, folder_)) {
                mounted_ = true;
                break;
            }
            // qemu-nbd's socket file exists from its bind, a moment before it
            // listens: a connection refused in that moment is tried again.
            if (!fuse_->running() && server_->running() && SaysRefused(fuse_->output()) &&
                std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                startFuse();
                continue;
            }
            if (!fuse_->running())
                throw DiskImageError(FormatRefusal(imagePath, format.name) + "\nFUSE does not work on this machine (nbdfuse: " +
                                     Tail(fuse_->output()) + "); where it does, the image is written in place.");
            if (std::chrono::steady_clock::now() > deadline)
                throw DiskImageError("nbdfuse did not show " + ShownName(imagePath) + " as a file in time");
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    } catch (...) {
        tearDown();
        throw;
    }
}

EmulatorImageMount::~EmulatorImageMount()
{
    tearDown();
}

void EmulatorImageMount::tearDown()
{
    const std::vector<std::string> environment = HelperEnvironment();
    if (fuse_) {
        // The FUSE file's data reaches qemu-nbd on every fsync and close;
        // unmounting makes nbdfuse flush and end.
        if (fuse_->running() || mounted_) {
            const ProgramRun unmount = RunProgram({"fusermount3", "-u", mountPoint_}, environment);
            if (!unmount.succeeded())
                RunProgram({"fusermount3", "-u", "-z", mountPoint_}, environment);
        }
        if (!fuse_->waitFor(10000))
            fuse_->end();
        fuse_.reset();
    }
    mounted_ = false;
    if (server_) {
        // Without --persistent the server ends once its client goes; what is
        // left of it is ended here.
        if (!server_->waitFor(2000))
            server_->end();
        server_.reset();
    }
    layerFiles_.clear();
    if (!folder_.empty()) {
        RemoveQuietly(socketPath_);
        RemoveQuietly(mountPoint_);
        RemoveQuietly(folder_);
        folder_.clear();
    }
    record_.reset();
}

}  // namespace glimmerly
