// SPDX-License-Identifier: GPL-3.0-or-later
// Little-endian fields of fixed width, read from and written to byte buffers.
// Every file header goes through these two cursors; no struct is ever cast
// over bytes, so layout and byte order never depend on the compiler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace glimmerly {

class LeReader {
public:
    explicit LeReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t u8() { return bytes_[pos_++]; }
    std::uint16_t u16()
    {
        const auto v = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    std::uint32_t u32()
    {
        const std::uint32_t v =
            static_cast<std::uint32_t>(bytes_[pos_]) | static_cast<std::uint32_t>(bytes_[pos_ + 1]) << 8 |
            static_cast<std::uint32_t>(bytes_[pos_ + 2]) << 16 | static_cast<std::uint32_t>(bytes_[pos_ + 3]) << 24;
        pos_ += 4;
        return v;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

class LeWriter {
public:
    explicit LeWriter(std::span<std::uint8_t> bytes) : bytes_(bytes) {}

    void u8(std::uint8_t v) { bytes_[pos_++] = v; }
    void u16(std::uint16_t v)
    {
        bytes_[pos_++] = static_cast<std::uint8_t>(v);
        bytes_[pos_++] = static_cast<std::uint8_t>(v >> 8);
    }
    void u32(std::uint32_t v)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes_[pos_++] = static_cast<std::uint8_t>(v >> shift);
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }

private:
    std::span<std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

}  // namespace glimmerly
