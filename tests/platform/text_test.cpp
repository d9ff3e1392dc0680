// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/io_error.h"
#include "platform/text.h"

namespace glimmerly {
namespace {

// Checks how file names are made fit for messages: control characters become visible escapes while
// printable UTF-8 passes unchanged, and IoErrorMessage puts the name so written before the error's
// text.
TEST(ShownName, WritesControlCharactersAsEscapes)
{
    // The NUL case passes its length, as a plain literal would end at the NUL. A lone lead byte,
    // as in "cut\xc2", stays as it is.
    const struct {
        std::string name, shown;
    } cases[] = {
        {"/home/ann/logo.bmp", "/home/ann/logo.bmp"},
        {"a\nb.bmp", "a\\nb.bmp"},
        {"a\rb\tc", "a\\rb\\tc"},
        {"red\x1b[31m.bmp", "red\\x1B[31m.bmp"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"del\x7f", "del\\x7F"},
        // U+009B, the one-character CSI, in UTF-8; U+00E9 and U+20AC stay.
        {"csi\xc2\x9b"
         "2J",
         "csi\\xC2\\x9B2J"},
        {"caf\xc3\xa9 \xe2\x82\xac.bmp", "caf\xc3\xa9 \xe2\x82\xac.bmp"},
        {"back\\slash", "back\\slash"},
        {"cut\xc2", "cut\xc2"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownName(c.name), c.shown) << c.shown;
}

TEST(IoErrorMessage, NamesTheFileAsMessagesShowIt)
{
    EXPECT_EQ(IoErrorMessage(IoError::readBeyondEnd("/d/a\nb.bmp")), "/d/a\\nb.bmp: Read beyond end of file");
    EXPECT_EQ(IoErrorMessage(IoError::notRegular("a FIFO", "/d/p")), "/d/p: is a FIFO, not a regular file");
    // With an empty path the "name: " prefix is dropped as well.
    EXPECT_EQ(IoErrorMessage(IoError("Disk full", "")), "Disk full");
}

}  // namespace
}  // namespace glimmerly
