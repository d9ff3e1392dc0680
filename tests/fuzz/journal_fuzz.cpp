// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes read as an install journal give one of the
// four readings and never a wild read, an allocation beyond the input, or a
// crash; a whole one passes JournalProblem and is written back byte for
// byte as it was read.
#include <cstdint>
#include <cstdlib>

#include "diskimage/journal_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const glimmerly::ParsedJournal parsed = glimmerly::ParseJournal(bytes);
    (void)glimmerly::JournalVolumeOffset(bytes);
    switch (parsed.reading) {
    case glimmerly::JournalReading::Whole: {
        if (!glimmerly::JournalProblem(parsed.contents).empty())
            std::abort();
        const std::vector<std::uint8_t> again = glimmerly::SerializeJournal(parsed.contents);
        if (again.size() != size || !std::equal(again.begin(), again.end(), data))
            std::abort();
        break;
    }
    case glimmerly::JournalReading::Hostile:
        if (parsed.problem.empty())
            std::abort();
        break;
    default:
        break;
    }
    return 0;
}
