// SPDX-License-Identifier: GPL-3.0-or-later
// What the file-operation fuzz targets share: a private folder per fuzzing
// process for the files an input becomes, emptied after every input and
// removed when the process ends, so no worker leaves files behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace glimmerly::fuzz {

// Writes `bytes` as `name` in the private folder and returns its path.
std::string WriteInput(const std::string& name, std::span<const std::uint8_t> bytes);
// The path `name` would have in the private folder.
std::string PathOf(const std::string& name);
// Removes every file in the private folder.
void EmptyFolder();

// The input as a file that reaches the pixel steps of 320x400 operations:
// the input itself, then its bytes from offset 54 on (or zeros) repeated
// until the file holds at least a finished file's 129078 bytes.
std::vector<std::uint8_t> PaddedToFullSize(std::span<const std::uint8_t> input);

}  // namespace glimmerly::fuzz
