// SPDX-License-Identifier: GPL-3.0-or-later
// Disk images for the tests, made with Debian's own tools (sfdisk, mkfs.fat,
// mkfs.ext4, qemu-img), and the outside views of them the tests compare:
// mcopy and mdir on a volume, fsck.fat on a copy of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/run_command.h"

namespace glimmerly::test {

// Runs a program with `input` on its standard input; no shell.
CommandResult RunWithInput(const std::vector<std::string>& argv, const std::string& input);

// Throws std::runtime_error with the program's words when it fails.
void MustRun(const std::vector<std::string>& argv, const std::string& input = "");

// A sparse file of `bytes` zero bytes.
void MakeSparseFile(const std::string& path, std::int64_t bytes);

struct TestVolume {
    std::string image;
    std::int64_t offset = 0;  // of the FAT boot sector
    std::int64_t size = 0;    // of the volume, in bytes
    std::string mtoolsImage() const { return image + "@@" + std::to_string(offset); }
};

constexpr std::int64_t kMiB = 1024 * 1024;
constexpr std::int64_t kPartitionStart = kMiB;  // sector 2048, where sfdisk puts the first partition

// A disk of `diskMiB` with one partition of `type` (sfdisk's hex type, e.g.
// "6" FAT16, "c" FAT32 LBA) from sector 2048 to the end, formatted by
// mkfs.fat with `fatBits` (12, 16 or 32).
TestVolume MakePartitionedFat(const std::string& path, std::int64_t diskMiB, int fatBits, const std::string& type);
// A 1.44 MB floppy image.
TestVolume MakeFloppy(const std::string& path);
// `raw` converted by qemu-img into a fixed VHD at `path`.
TestVolume MakeFixedVhd(const TestVolume& raw, const std::string& path);

// Copies `bytes` into the volume's root as `name` (mcopy), or into a folder
// "SUB" when name is "SUB/...".
void PutFile(const TestVolume& volume, const std::string& name, const std::vector<std::uint8_t>& bytes);
// The file's bytes as mcopy gives them back; throws when mcopy cannot.
std::vector<std::uint8_t> GetFile(const TestVolume& volume, const std::string& name);
// The root folder's names as mdir -a -b lists them.
std::vector<std::string> RootNames(const TestVolume& volume);
// "" when fsck.fat -n finds the volume clean, else its report.
std::string FsckProblems(const TestVolume& volume);

// `count` bytes that differ from run to run of `seed`.
std::vector<std::uint8_t> SomeBytes(std::size_t count, unsigned seed);

}  // namespace glimmerly::test
