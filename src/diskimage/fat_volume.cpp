// SPDX-License-Identifier: GPL-3.0-or-later
// FindFatVolume: the MBR's four primary entries and the FAT boot sector's
// BPB, read through LeReader. Whatever is not FAT is named as well as we
// can tell (NTFS, exFAT, ext2/3/4, a GPT disk, empty), so the user knows
// why the image was refused.
#include "diskimage/fat_volume.h"

#include "platform/text.h"

#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "diskimage/disk_image_error.h"
#include "diskimage/emulator_image.h"
#include "diskimage/held_image.h"
#include "platform/io_error.h"
#include "diskimage/image_container.h"
#include "slots/le_fields.h"

namespace glimmerly {
namespace {

// A mounted disk read under the name of the image it stands for.
class NamedImageBytes : public ImageBytes {
public:
    // Keeps a reference to the file but its own copy of the path, so the InputFile must outlive
    // this object. FindFatVolume passes one as a temporary while its `disk` is still alive.
    NamedImageBytes(const InputFile& file, std::string path) : file_(file), path_(std::move(path)) {}
    const std::string& path() const override { return path_; }
    std::int64_t size() const override { return file_.size(); }
    std::size_t readSomeAt(std::int64_t offset, std::span<std::uint8_t> buf) const override
    {
        return file_.readSomeAt(offset, buf);
    }

private:
    const InputFile& file_;
    std::string path_;
};

}  // namespace

namespace {

// The unit of the partition table and of all the geometry sums below. It is 64-bit, so a 32-bit
// sector count times 512 cannot overflow.
constexpr std::int64_t kMbrSector = 512;
constexpr std::size_t kProbeSize = 2048;  // boot sector and, for ext2/3/4, the superblock at 1024

struct PartitionEntry {
    std::uint8_t type = 0;
    std::int64_t start = 0;  // in 512-byte sectors
    std::int64_t sectors = 0;
};

// Tells only what the partition table claims. FindFatVolume lets it decide which partitions may be
// picked unasked and how a misfit is reported; a partition asked for by number is judged by its
// boot sector alone.
bool IsFatType(std::uint8_t type)
{
    switch (type) {
    case 0x01:
    case 0x04:
    case 0x06:
    case 0x0B:
    case 0x0C:
    case 0x0E:  // FAT12, FAT16 (<32M, >=32M), FAT32, FAT32 LBA, FAT16 LBA
    case 0x11:
    case 0x14:
    case 0x16:
    case 0x1B:
    case 0x1C:
    case 0x1E:  // the same, hidden
        return true;
    default:
        return false;
    }
}

// The caller must have checked that both bytes exist, as subspan does not check its range. The
// same holds for At32 and its four bytes.
std::uint16_t At16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    LeReader r(bytes.subspan(at, 2));
    return r.u16();
}

std::uint32_t At32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    LeReader r(bytes.subspan(at, 4));
    return r.u32();
}

// False when the bytes end before the text would, so callers may probe a short buffer without
// checking its size first.
bool HasText(std::span<const std::uint8_t> bytes, std::size_t at, const char* text)
{
    const std::size_t n = std::strlen(text);
    return bytes.size() >= at + n && std::memcmp(bytes.data() + at, text, n) == 0;
}

// What a volume that is not FAT holds, from its first 2048 bytes: a file
// system's name, "all zeros", or "" when we cannot tell.
std::string DescribeVolume(std::span<const std::uint8_t> probe)
{
    if (HasText(probe, 3, "NTFS    "))
        return "NTFS";
    if (HasText(probe, 3, "EXFAT   "))
        return "exFAT";
    // The size test comes first because At16 and At32 do not check theirs; the last field read
    // here ends at 1024 + 0x64.
    if (probe.size() >= 1024 + 0x68 && At16(probe, 1024 + 0x38) == 0xEF53) {
        const std::uint32_t compat = At32(probe, 1024 + 0x5C);
        const std::uint32_t incompat = At32(probe, 1024 + 0x60);
        // One of these flags is enough: an incompat value of 0x42 has 0x40 set and gives "ext4". A
        // volume with none of them is told apart by its journal alone.
        if ((incompat & (0x40u | 0x80u | 0x200u)) != 0)  // extents, 64-bit, flexible groups
            return "ext4";
        return (compat & 0x4u) != 0 ? "ext3" : "ext2";  // a journal
    }
    // Comes last, after each known signature has failed. An empty probe also counts as all zeros,
    // since no byte speaks against it.
    bool allZero = true;
    for (const std::uint8_t b : probe)
        allZero = allZero && b == 0;
    return allZero ? "all zeros" : "";
}

std::string DescribePartitionType(std::uint8_t type)
{
    switch (type) {
    case 0x05:
    case 0x0F:
    case 0x85:
        return "an extended partition";
    case 0x07:
        return "NTFS or exFAT";
    case 0x82:
        return "Linux swap";
    case 0x83:
        return "Linux";
    default: {
        static const char* hex = "0123456789ABCDEF";
        // The upper four bits, then the lower four, each pick one digit: 0xA5 becomes "of type
        // 0xA5".
        return std::string("of type 0x") + hex[type >> 4] + hex[type & 15];
    }
    }
}

// Reads up to 2048 bytes at `offset`, stopping at dataSize. With 1000 bytes left it asks for 1000;
// at or past the end it returns nothing. Callers must therefore look at the size before indexing.
std::vector<std::uint8_t> ReadProbe(const ImageBytes& image, std::int64_t offset, std::int64_t dataSize)
{
    std::vector<std::uint8_t> probe(kProbeSize, 0);
    const std::int64_t available = dataSize - offset;
    if (available <= 0)
        return {};
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(available, kProbeSize));
    // Cut to what was really read, so that the buffer's zero filling is not taken for the image's
    // own bytes after a short read.
    probe.resize(image.readSomeAt(offset, std::span(probe).first(wanted)));
    return probe;
}

}  // namespace

// Decides whether a sector is FAT at all, not whether its fields are sound: a damaged FAT still
// comes back, so that the user hears of the damage instead of "no FAT file system". Whoever uses
// the sizes must first pass the result through FatGeometryProblem with the real space, as Checked
// does.
std::optional<FatBootSector> ReadFatBootSector(std::span<const std::uint8_t> sector)
{
    if (sector.size() < 512)
        return std::nullopt;
    if (sector[0] != 0xEB && sector[0] != 0xE9)  // the boot code's jump
        return std::nullopt;
    FatBootSector fat;
    fat.bytesPerSector = At16(sector, 11);
    fat.sectorsPerCluster = sector[13];
    fat.reservedSectors = At16(sector, 14);
    fat.fatCount = sector[16];
    fat.rootEntries = At16(sector, 17);
    const std::uint16_t totalSectors16 = At16(sector, 19);
    const std::uint8_t media = sector[21];
    const std::uint16_t fatSize16 = At16(sector, 22);
    const std::uint32_t totalSectors32 = At32(sector, 32);
    // FAT32 leaves the 16-bit FAT size at zero and keeps a 32-bit one at offset 36. In the FAT12
    // and FAT16 layout those later bytes mean other things, so the FAT32 fields are read only
    // under this flag.
    fat.fat32Layout = fatSize16 == 0;
    fat.fatSectors = fat.fat32Layout ? At32(sector, 36) : fatSize16;
    // The 16-bit count wins when it is set: a 1.44 MB floppy has 2880 there. A volume of 204800
    // sectors does not fit in 16 bits, so it has 0 there and its count in the 32-bit field.
    fat.totalSectors = totalSectors16 != 0 ? totalSectors16 : totalSectors32;
    if (fat.fat32Layout) {
        fat.rootCluster = At32(sector, 44);
        fat.fsInfoSector = At16(sector, 48);
        fat.backupBootSector = At16(sector, 50);
    }
    // A file system that names itself FAT is FAT, however damaged its fields;
    // one that does not must at least look like one.
    const bool named = HasText(sector, 54, "FAT") || HasText(sector, 82, "FAT32");
    // Sector sizes above 512 pass here although FatGeometryProblem refuses them: the refusal can
    // then name the sector size as its reason.
    const bool plausible = (fat.bytesPerSector == 512 || fat.bytesPerSector == 1024 || fat.bytesPerSector == 2048 ||
                            fat.bytesPerSector == 4096) &&
                           fat.sectorsPerCluster != 0 && fat.reservedSectors != 0 && fat.fatCount != 0 &&
                           (media >= 0xF8 || media == 0xF0) && fat.fatSectors != 0 && fat.totalSectors != 0;
    if (!named && !plausible)
        return std::nullopt;
    fat.namedFat12Or16 = HasText(sector, 54, "FAT12") || HasText(sector, 54, "FAT16");
    // A first guess from the label, which stands only if FatGeometryProblem stops before it has
    // counted the clusters.
    fat.fatType = fat.fat32Layout && !fat.namedFat12Or16 ? "FAT32" : HasText(sector, 54, "FAT12") ? "FAT12" : "FAT16";
    // Called for what it fills in; the text it returns is dropped. The space of the volume is not
    // known here, so the limit is set far above what a 32-bit sector count can reach.
    FatGeometryProblem(fat, std::numeric_limits<std::int64_t>::max() / 2);  // the type and sizes, where sound
    return fat;
}

// Returns the first problem as a clause for DamagedImageMessage, or "" when there is none. It also
// writes the derived sizes and the type into `fat`; after a problem, only those worked out before
// it are set. The order matters: early checks rule out the zeros and impossible sizes that the
// later sums and divisions rely on not meeting.
std::string FatGeometryProblem(FatBootSector& fat, std::int64_t availableBytes)
{
    const auto says = [](const std::string& field, std::int64_t value, const std::string& why) {
        return "its boot sector gives " + std::to_string(value) + " as the " + field + ", " + why;
    };
    if (fat.bytesPerSector != kMbrSector)
        return says("bytes per sector", fat.bytesPerSector, "where the disk's sectors are 512 bytes");
    const std::int64_t spc = fat.sectorsPerCluster;
    // A power of two shares no bit with the number below it: 8 & 7 is 0, but 6 & 5 is 4. Zero
    // needs its own test, and the field being one byte caps the value at 128.
    if (spc == 0 || (spc & (spc - 1)) != 0)
        return says("sectors per cluster", spc, "which must be a power of two from 1 to 128");
    if (fat.reservedSectors == 0)
        return says("number of reserved sectors", 0, "where the boot sector itself is one");
    if (fat.fatCount != 1 && fat.fatCount != 2)
        return says("number of FATs", fat.fatCount, "where a FAT file system has 1 or 2");
    if (fat.totalSectors == 0)
        return says("total sectors", 0, "so the volume would be empty");
    // Rounds down, so a partial sector at the end of the image does not count as room.
    const std::int64_t availableSectors = availableBytes / kMbrSector;
    if (fat.totalSectors > availableSectors)
        return says("total sectors", fat.totalSectors,
                    "beyond the " + std::to_string(availableSectors) + " sectors the image holds for it");
    // A volume labelled FAT12 or FAT16 whose 16-bit FAT size is zero only looks like the FAT32
    // layout. Its fatSectors then came from bytes that are no FAT size, so the message gives the 0
    // of the real field.
    if (fat.fatSectors == 0 || (fat.fat32Layout && fat.namedFat12Or16))
        return says("sectors per FAT", 0, "so there would be no FAT");
    if (fat.reservedSectors >= fat.totalSectors)
        return says("number of reserved sectors", fat.reservedSectors,
                    "which leaves no room in a volume of " + std::to_string(fat.totalSectors) + " sectors");
    if (fat.fat32Layout && fat.rootEntries != 0)
        return says("number of root folder entries", fat.rootEntries, "where FAT32 keeps its root folder in clusters");
    if (!fat.fat32Layout && fat.rootEntries == 0)
        return says("number of root folder entries", 0, "so there would be no root folder");
    // Entries take 32 bytes each, rounded up to whole sectors: 224 entries are 7168 bytes, or 14
    // sectors. FAT32 has 0 entries here and so 0 sectors.
    fat.rootSectors = (fat.rootEntries * 32 + kMbrSector - 1) / kMbrSector;
    // For a 1.44 MB floppy with 1 reserved sector, two FATs of 9 and 14 root sectors this is 1 +
    // 18 + 14 = 33.
    fat.firstDataSector = fat.reservedSectors + fat.fatCount * fat.fatSectors + fat.rootSectors;
    if (fat.firstDataSector >= fat.totalSectors)
        return says("sectors per FAT", fat.fatSectors,
                    "and " + std::to_string(fat.fatCount) + " FATs of that size with the reserved sectors and the " +
                        "root folder do not fit in its " + std::to_string(fat.totalSectors) + " sectors");
    // Sectors too few to fill a last cluster are dropped. The same floppy has (2880 - 33) / 1 =
    // 2847 clusters, under 4085 and so FAT12.
    fat.clusterCount = (fat.totalSectors - fat.firstDataSector) / spc;
    fat.clusterBytes = kMbrSector * spc;
    // As every FAT driver does, the count of clusters decides the type.
    if (fat.fat32Layout) {
        if (fat.clusterCount < 65525)
            return says("cluster count", fat.clusterCount, "too few for the FAT32 its layout is");
        fat.fatType = "FAT32";
    } else {
        if (fat.clusterCount >= 65525)
            return says("cluster count", fat.clusterCount, "too many for FAT12 or FAT16");
        fat.fatType = fat.clusterCount < 4085 ? "FAT12" : "FAT16";
    }
    const std::int64_t bits = fat.fatType == "FAT12" ? 12 : fat.fatType == "FAT16" ? 16 : 32;
    // The 2 stands for the entries before cluster 2, the first that holds data. The floppy's 9
    // sectors hold 9 * 512 * 8 / 12 = 3072 entries, enough for the 2849 it needs.
    if (fat.fatSectors * kMbrSector * 8 / bits < fat.clusterCount + 2)
        return says("sectors per FAT", fat.fatSectors,
                    "too few for the " + std::to_string(fat.clusterCount) + " clusters of the volume");
    if (fat.fat32Layout) {
        // Sector 0 is the boot sector itself, so the lowest possible place is 1.
        if (fat.fsInfoSector < 1 || fat.fsInfoSector >= fat.reservedSectors)
            return says("FSInfo sector", fat.fsInfoSector,
                        "outside the " + std::to_string(fat.reservedSectors) + " reserved sectors");
        // Zero means that the volume has no backup boot sector, and passes.
        if (fat.backupBootSector != 0 &&
            (fat.backupBootSector >= fat.reservedSectors || fat.backupBootSector == fat.fsInfoSector))
            return says("backup boot sector", fat.backupBootSector,
                        "outside the " + std::to_string(fat.reservedSectors) + " reserved sectors");
        if (fat.rootCluster < 2 || fat.rootCluster >= fat.clusterCount + 2)
            return says("root folder's first cluster", fat.rootCluster,
                        "where the clusters are numbered 2 to " + std::to_string(fat.clusterCount + 1));
    }
    return "";
}

// `problem` is a clause without a full stop, as FatGeometryProblem returns it. The text promises
// that nothing was written, so it fits only before the first write.
std::string DamagedImageMessage(const std::string& imagePath, const std::string& problem)
{
    return ShownName(imagePath) + " is damaged: " + problem +
           ". Nothing was written. Check and repair it with fsck.fat first.";
}

std::string FatVolume::where() const
{
    // Partition 0 means that the file system fills the whole image, without a partition table.
    if (partition == 0)
        return "the " + fat.fatType + " file system";
    return "partition " + std::to_string(partition) + " (" + fat.fatType + ")";
}

// Sends an emulator's image through a read-only mount and other images straight to the ImageBytes
// overload. That overload does not look for emulator formats, so there is no second mount. The
// mount is gone on return: for such an image, the volume's offset counts from the start of the
// disk inside, not of the image file.
FatVolume FindFatVolume(const std::string& imagePath, int partition)
{
    if (const std::optional<EmulatorFormat> format = EmulatorFormatOfFile(imagePath)) {
        // Read through QEMU, read-only, as the install will write through it.
        if (!format->refused.empty())
            throw DiskImageError(ShownName(imagePath) + " is a " + format->name + " image, and " + format->refused +
                                 ".");
        // The format's own refusal was tested first: installing the tools would not help an image
        // that cannot be written anyway.
        if (const std::string missing = MissingMountTools(); !missing.empty())
            throw DiskImageError(FormatRefusal(imagePath, format->name) + "\n" + missing);
        const PassedFile file(imagePath, PassedFile::Mode::Read);
        if (file.state() != PassedFile::State::Open)
            throw IoError::fromErrno(file.error(), imagePath);
        const EmulatorImageMount mount(imagePath, file, *format, true);
        // Declared after `mount` and so destroyed before it: the file on the mounted disk is let
        // go before the disk is unmounted.
        const InputFile disk(mount.diskPath());
        // Wrapped so that messages and the volume's imagePath carry the user's image, not the raw
        // file in the private folder, which vanishes with the mount.
        FatVolume volume = FindFatVolume(NamedImageBytes(disk, imagePath), partition);
        volume.imageFormat = format->name;
        return volume;
    }
    const InputFile file(imagePath);
    return FindFatVolume(InputImageBytes(file), partition);
}

namespace {

// The volume found, its boot sector's fields checked against what the
// image holds for it.
FatVolume Checked(FatVolume volume)
{
    // Runs again although ReadFatBootSector has called it, this time with the true space;
    // availableBytes must be set by now.
    const std::string problem = FatGeometryProblem(volume.fat, volume.availableBytes);
    if (!problem.empty())
        throw DiskImageError(DamagedImageMessage(volume.imagePath, problem));
    return volume;
}

}  // namespace

// Takes the image as one FAT volume first, and only then as a partitioned disk. With `partition` 0
// it picks the first partition that is both marked FAT and holds a FAT boot sector; otherwise it
// looks only at the entry with that number, counted from 1. Each failure is a DiskImageError
// telling what was found instead.
FatVolume FindFatVolume(const ImageBytes& image, int partition)
{
    const std::string& imagePath = image.path();
    const ImageContainer container = IdentifyContainer(image);
    const std::string noFat = ShownName(imagePath) + " holds no FAT file system: ";

    const std::vector<std::uint8_t> first = ReadProbe(image, 0, container.dataSize);
    FatVolume volume;
    volume.imagePath = imagePath;
    // Must come before the partition table: a FAT boot sector normally ends in 55 AA as well, and
    // its boot code would be read as partition entries.
    if (const auto fat = ReadFatBootSector(first)) {
        if (partition != 0)
            throw DiskImageError(ShownName(imagePath) + " has no partition table, so there is no partition " +
                                 std::to_string(partition) + "; leave out --partition");
        volume.container = container.fixedVhd ? "fixed VHD" : "raw floppy or partition image";
        volume.fat = *fat;
        volume.availableBytes = container.dataSize;
        return Checked(volume);
    }
    // NTFS and exFAT boot sectors carry the same 55 AA ending, so they too are named before the
    // bytes at 446 are taken for a table.
    const std::string firstKind = DescribeVolume(first);
    if (firstKind == "NTFS" || firstKind == "exFAT" || firstKind.starts_with("ext"))
        throw DiskImageError(noFat + "it is " + firstKind);
    if (first.size() < 512 || first[510] != 0x55 || first[511] != 0xAA) {
        if (firstKind == "all zeros")
            throw DiskImageError(noFat + "its first sectors are all zeros");
        throw DiskImageError(noFat + "it has neither a partition table nor a FAT boot sector");
    }

    std::array<PartitionEntry, 4> entries{};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The entries start at 446, 462, 478 and 494; the last ends at 510, right where the
        // signature begins. The reads below must keep their order and widths, which add up to the
        // 16 bytes of an entry: 4 + 1 + 3 + 4 + 4.
        LeReader r(std::span<const std::uint8_t>(first).subspan(446 + i * 16, 16));
        r.u32();  // status and the start's cylinder-head-sector address
        entries[i].type = r.u8();
        r.u8(), r.u16();  // the end's cylinder-head-sector address
        entries[i].start = r.u32();
        entries[i].sectors = r.u32();
    }
    // A GPT disk carries an MBR entry of this type to keep older tools off, normally as the first
    // one. Without this test the user would only read of a partition of type 0xEE.
    if (entries[0].type == 0xEE)
        throw DiskImageError(noFat + "it has a GUID partition table (GPT), which Windows 95 cannot read");

    volume.container = container.fixedVhd ? "fixed VHD" : "raw disk image";
    std::string seen;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const PartitionEntry& e = entries[i];
        if (partition != 0 && number != partition)
            continue;
        const std::string name = "partition " + std::to_string(number);
        // An empty entry is an error only when it was asked for; otherwise the search goes on, as
        // a used entry may follow an empty one.
        if (e.type == 0 || e.sectors == 0) {
            if (partition != 0)
                throw DiskImageError(ShownName(imagePath) + " has no " + name +
                                     ": that entry of its partition table is empty");
            continue;
        }
        const std::int64_t offset = e.start * kMbrSector;
        // At least the boot sector must lie inside the image. An entry that fails this stops the
        // search if it was asked for or is marked FAT; one of another type is passed over.
        if (offset + 512 > container.dataSize) {
            if (partition != 0 || IsFatType(e.type))
                throw DiskImageError(ShownName(imagePath) + ": " + name + " starts beyond the end of the image");
            continue;
        }
        const std::vector<std::uint8_t> probe = ReadProbe(image, offset, container.dataSize);
        const auto fat = ReadFatBootSector(probe);
        // A FAT volume under a type that is not FAT is taken only when asked for by number. The
        // first match ends the search even if it is damaged: Checked then throws rather than
        // trying the next partition.
        if (fat && (partition != 0 || IsFatType(e.type))) {
            volume.partition = number;
            volume.offset = offset;
            volume.fat = *fat;
            // The smaller of what the table grants and what the image still holds. If an entry
            // claims 204800 sectors but only 102400 are left, a file system of 204800 sectors is
            // reported as damaged.
            volume.availableBytes = std::min(e.sectors * kMbrSector, container.dataSize - offset);
            return Checked(volume);
        }
        // What the partition holds is told along with what its type claims: type 0x83 over ext4
        // reads "partition 1 is Linux (ext4)", and type 0x06 over zeros "marked FAT but holds all
        // zeros". Only NTFS and exFAT replace the type's text, since they share type 0x07.
        const std::string kind = DescribeVolume(probe);
        std::string what;
        if (kind == "NTFS" || kind == "exFAT")
            what = kind;
        else if (IsFatType(e.type))
            what = "marked FAT but holds " + (kind.empty() ? std::string("something else") : kind);
        else
            what = DescribePartitionType(e.type) + (kind.empty() ? "" : " (" + kind + ")");
        seen += (seen.empty() ? "" : ", ") + name + " is " + what;
    }
    if (seen.empty())
        throw DiskImageError(noFat + "its partition table is empty");
    throw DiskImageError(noFat + seen);
}

}  // namespace glimmerly
