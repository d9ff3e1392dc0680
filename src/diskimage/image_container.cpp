// SPDX-License-Identifier: GPL-3.0-or-later
// IdentifyContainer: magic numbers at the start of the file and the VHD
// footer at its end. VHD fields are big-endian, the only ones we read.
#include "diskimage/image_container.h"

#include <array>
#include <cstring>
#include <optional>
#include <span>

#include "diskimage/disk_image_error.h"
#include "diskimage/fat_volume.h"
#include "platform/io_error.h"
#include "platform/text.h"
#include "slots/le_fields.h"

namespace glimmerly {
namespace {

// Tells from the first and last 512 bytes of an image whether its sectors can be written in place,
// and how many bytes of sectors it holds. IdentifyContainer looks at the head first, where
// ForeignFormat searches for other formats, and then at the tail for a VHD footer. Both checks
// refuse through RefuseFormat, which takes its advice from ConvertCommand.
constexpr std::int64_t kVhdFooterSize = 512;
constexpr std::uint32_t kVhdFixed = 2;
constexpr std::uint32_t kVdiSignature = 0xbeda107f;

// The length is checked before the compare, so a span too short for the magic is a plain no.
// strlen measures the magic, so it cannot hold a zero byte.
bool StartsWith(std::span<const std::uint8_t> bytes, std::size_t at, const char* magic)
{
    const std::size_t n = std::strlen(magic);
    return bytes.size() >= at + n && std::memcmp(bytes.data() + at, magic, n) == 0;
}

// There is no length check: the caller must pass at least at + 4 bytes. The bytes 00 00 00 03 give
// 3. Each byte is widened to unsigned first, because a shift by 24 in a signed int could overflow.
std::uint32_t BigEndian32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | static_cast<std::uint32_t>(bytes[at + 3]);
}

std::string VhdTypeName(std::uint32_t diskType)
{
    switch (diskType) {
    case 3:
        return "dynamic VHD";
    case 4:
        return "differencing VHD";
    default:
        return "VHD of disk type " + std::to_string(diskType);
    }
}

// The name of a format we do not write, from the file's first bytes.
std::optional<std::string> ForeignFormat(std::span<const std::uint8_t> head)
{
    if (StartsWith(head, 0, "QFI\xfb"))
        return BigEndian32(head, 4) == 1 ? "qcow" : "qcow2";
    if (StartsWith(head, 0, "QED"))
        return "QED";
    // The signature takes bytes 64 to 67, hence the 68. It is little-endian, unlike the VHD
    // fields, so LeReader reads it.
    if (head.size() >= 68) {
        LeReader vdi(head.subspan(64, 4));
        if (vdi.u32() == kVdiSignature)
            return "VDI (VirtualBox)";
    }
    if (StartsWith(head, 0, "KDMV") || StartsWith(head, 0, "COWD"))
        return "VMDK";
    if (StartsWith(head, 0, "# Disk DescriptorFile"))
        return "VMDK descriptor";
    if (StartsWith(head, 0, "vhdxfile"))
        return "VHDX";
    // A dynamic VHD starts with a copy of its footer.
    if (StartsWith(head, 0, "conectix") && BigEndian32(head, 60) != kVhdFixed)
        return VhdTypeName(BigEndian32(head, 60));
    // A head that looks like the footer of a fixed VHD ends here too; IdentifyContainer then goes
    // by the footer at the end of the file.
    return std::nullopt;
}

[[noreturn]] void RefuseFormat(const std::string& path, const std::string& format)
{
    throw DiskImageError(FormatRefusal(path, format));
}

}  // namespace

std::string FormatRefusal(const std::string& path, const std::string& format)
{
    return ShownName(path) + " is a " + format +
           " image; only raw disk images and fixed VHDs can be written. "
           "Make a raw copy of it with\n  " +
           ConvertCommand(path) + "\nand install into that copy.";
}

// A short read becomes an error here, so callers may use the whole buffer without checking a
// count.
void ImageBytes::readAt(std::int64_t offset, std::span<std::uint8_t> buf) const
{
    if (readSomeAt(offset, buf) != buf.size())
        throw IoError::readBeyondEnd(path());
}

ImageContainer IdentifyContainer(const ImageBytes& image)
{
    const std::string& path = image.path();
    const std::int64_t size = image.size();
    if (size < 512)
        throw DiskImageError(ShownName(path) + " is not a disk image: it holds only " + std::to_string(size) +
                             " bytes");

    std::array<std::uint8_t, 512> head{};
    image.readAt(0, head);
    if (const auto format = ForeignFormat(head))
        RefuseFormat(path, *format);

    std::array<std::uint8_t, kVhdFooterSize> footer{};
    image.readAt(size - kVhdFooterSize, footer);
    ImageContainer container;
    container.dataSize = size;
    if (StartsWith(footer, 0, "conectix")) {
        const std::uint32_t diskType = BigEndian32(footer, 60);
        if (diskType != kVhdFixed)
            RefuseFormat(path, VhdTypeName(diskType));
        container.fixedVhd = true;
        container.dataSize = size - kVhdFooterSize;
    }
    return container;
}

namespace {

// A path as a shell reads it back: quoted when it holds anything beyond the
// characters that need no quoting. A name with control characters (which
// would reach the terminal as commands) is written in bash's $'...' form,
// each of them as \xHH, so the line shown is still the line to paste.
std::string ShellWord(const std::string& word)
{
    const bool plain = !word.empty() && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                               "0123456789._/-+,:@%") == std::string::npos;
    if (plain)
        return word;
    if (ShownName(word) != word) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        std::string quoted = "$'";
        for (const char c : word) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '\'' || c == '\\')
                quoted += std::string("\\") + c;
            else if (byte < 0x20 || byte >= 0x7F) {
                quoted += "\\x";
                quoted += kDigits[byte >> 4];
                quoted += kDigits[byte & 15];
            } else
                quoted += c;
        }
        return quoted + "'";
    }
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::string ConvertCommand(const std::string& imagePath)
{
    const auto slash = imagePath.find_last_of('/');
    const auto dot = imagePath.find_last_of('.');
    // A dot counts only after the last slash: /a.b/disk has no extension and becomes
    // /a.b/disk.img.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    std::string stem = hasExtension ? imagePath.substr(0, dot) : imagePath;
    // win.vhd is converted to win.img, but win.img needs another name, win-raw.img, or the command
    // would write onto its own input.
    if (hasExtension && imagePath.substr(dot) == ".img")
        stem += "-raw";
    return "qemu-img convert -O raw " + ShellWord(imagePath) + " " + ShellWord(stem + ".img");
}

}  // namespace glimmerly
