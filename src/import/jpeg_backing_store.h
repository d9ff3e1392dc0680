// SPDX-License-Identifier: GPL-3.0-or-later
// Room on the disk for the coefficients of a JPEG of several scans. libjpeg
// holds every coefficient of a progressive (or otherwise multi-scan)
// picture while it decodes, whatever the output scale: 768 MB for one of
// 16384x16384 with 4:2:0 sampling. Debian's libjpeg-turbo has no backing
// store of its own, so it either holds all of that in memory or gives up.
// Its memory manager takes other hands for the whole-image block arrays:
// a JpegBackingStore keeps them in a temporary file that no name leads to,
// and holds in memory only the few rows of blocks the decoder reaches at a
// time. The sample arrays and everything else stay the library's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/io_error.h"

struct jpeg_decompress_struct;

namespace glimmerly {

class JpegBackingStore {
public:
    JpegBackingStore();
    ~JpegBackingStore();
    JpegBackingStore(const JpegBackingStore&) = delete;
    JpegBackingStore& operator=(const JpegBackingStore&) = delete;

    // Takes over the whole-image block arrays of `cinfo`, created and not
    // yet started (it uses cinfo->client_data): when a picture asks for
    // more than `inMemory` bytes of them, they wait in a file in
    // TemporaryFolder(); otherwise the library keeps them as before. The
    // store must outlive jpeg_destroy_decompress; the arrays and the file
    // go when libjpeg frees the image's memory (jpeg_finish_decompress,
    // jpeg_abort) or with the store, whichever comes first.
    void install(jpeg_decompress_struct* cinfo, std::int64_t inMemory);

    // Whether the picture's block arrays went to the file.
    bool usedFile() const;
    // What the picture's block arrays come to, in bytes (0 before they are asked for).
    std::int64_t arrayBytes() const;
    // Where the file is made.
    const std::string& folder() const;
    // The file's failure (it could not be made, read or written), after
    // which libjpeg stopped with one of its JERR_TFILE_ errors.
    const std::optional<IoError>& failure() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace glimmerly
