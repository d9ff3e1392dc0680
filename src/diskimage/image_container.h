// SPDX-License-Identifier: GPL-3.0-or-later
// The container around a disk's sectors: raw, or a fixed VHD (raw sectors
// followed by a 512-byte footer). The formats of other emulators (qcow2,
// VDI, VMDK, dynamic VHD, VHDX, QED) are recognised by their magic and
// refused with the qemu-img command that turns them into a raw image.
#pragma once

#include <cstdint>
#include <string>

#include <span>

#include "platform/binary_file.h"
#include "platform/image_lock.h"

namespace glimmerly {

// The bytes of an image, read through whichever descriptor holds it: a file
// opened for reading, or the image held for writing.
class ImageBytes {
public:
    virtual ~ImageBytes() = default;
    virtual const std::string& path() const = 0;
    virtual std::int64_t size() const = 0;
    virtual std::size_t readSomeAt(std::int64_t offset, std::span<std::uint8_t> buf) const = 0;
    void readAt(std::int64_t offset, std::span<std::uint8_t> buf) const;
};

class InputImageBytes : public ImageBytes {
public:
    explicit InputImageBytes(const InputFile& file) : file_(file) {}
    const std::string& path() const override { return file_.path(); }
    std::int64_t size() const override { return file_.size(); }
    std::size_t readSomeAt(std::int64_t offset, std::span<std::uint8_t> buf) const override
    {
        return file_.readSomeAt(offset, buf);
    }

private:
    const InputFile& file_;
};

class HeldImageBytes : public ImageBytes {
public:
    explicit HeldImageBytes(const ImageWriteLock& image) : image_(image) {}
    const std::string& path() const override { return image_.path(); }
    std::int64_t size() const override { return image_.size(); }
    std::size_t readSomeAt(std::int64_t offset, std::span<std::uint8_t> buf) const override
    {
        return image_.readSomeAt(offset, buf);
    }

private:
    const ImageWriteLock& image_;
};

struct ImageContainer {
    bool fixedVhd = false;
    std::int64_t dataSize = 0;  // bytes of disk sectors, from offset 0
};

// Throws DiskImageError for an image too small to hold a sector and for
// every container other than raw and fixed VHD.
ImageContainer IdentifyContainer(const ImageBytes& image);

}  // namespace glimmerly
