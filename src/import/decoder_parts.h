// SPDX-License-Identifier: GPL-3.0-or-later
// What the picture decoders share inside the import: the file read in
// order, the refusals every format words alike, and each format's size and
// decoding calls (one source file a format), which picture_decoder.cpp
// chooses between by the file's first bytes.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "import/picture_decoder.h"
#include "import/rgba_picture.h"
#include "platform/binary_file.h"
#include "slots/bmp_reader.h"

namespace glimmerly::decoding {

[[noreturn]] void Damaged(const std::string& path, const std::string& reason);
[[noreturn]] void Unreadable(const std::string& path);
void CheckCancel(const std::atomic<bool>* cancel);

// ---------------------------------------------------------------------------
// Reading the file in order, a block at a time.

class FileStream {
public:
    const InputFile& file() const { return file_; }
    explicit FileStream(const std::string& path) : file_(path), size_(file_.size()) {}
    std::int64_t size() const { return size_; }
    std::int64_t pos() const { return pos_; }
    void seek(std::int64_t pos) { pos_ = std::clamp<std::int64_t>(pos, 0, size_); }
    // Up to `n` bytes; fewer only at the end.
    std::size_t read(std::uint8_t* data, std::size_t n)
    {
        const std::size_t got = file_.readSomeAt(pos_, std::span<std::uint8_t>(data, n));
        pos_ += static_cast<std::int64_t>(got);
        return got;
    }
    std::vector<std::uint8_t> head(std::size_t n)
    {
        std::vector<std::uint8_t> bytes(std::min<std::size_t>(n, static_cast<std::size_t>(size_)));
        if (!bytes.empty())
            file_.readAt(0, bytes);
        return bytes;
    }

private:
    InputFile file_;
    std::int64_t size_ = 0;
    std::int64_t pos_ = 0;
};

bool Starts(const std::vector<std::uint8_t>& head, std::size_t at, const char* text, std::size_t n);
std::uint32_t Be32(const std::uint8_t* p);

// Each format: the size as shown (refusing what it cannot read), then the
// pixels, reduced by boxes when fitting (see PixelSink).
PictureSize PngSize(const std::string& path, const std::vector<std::uint8_t>& head);
RgbaPicture DecodePng(const std::string& path, FileStream& in, std::int32_t factor, const std::atomic<bool>* cancel);
PictureSize JpegSize(const std::string& path, FileStream& in);
RgbaPicture DecodeJpeg(const std::string& path, FileStream& in, bool forFit, const std::atomic<bool>* cancel);
PictureSize GifSize(const std::string& path, FileStream& in);
RgbaPicture DecodeGif(const std::string& path, FileStream& in, bool forFit, const std::atomic<bool>* cancel);
PictureSize WebpSize(const std::string& path, FileStream& in);
RgbaPicture DecodeWebp(const std::string& path, FileStream& in, bool forFit);
// A bitmap's headers are read once, by the probe, and its layout kept for the pixels.
BmpLayout BmpLayoutOf(const std::string& path, FileStream& in);
RgbaPicture DecodeBmp(const std::string& path, FileStream& in, const BmpLayout& layout, bool forFit,
                      const std::atomic<bool>* cancel);
// TGA, PSD and PNM through stb_image.
PictureSize StbSize(const std::string& path, FileStream& in, const std::vector<std::uint8_t>& head);
RgbaPicture DecodeStb(const std::string& path, FileStream& in);

}  // namespace glimmerly::decoding
