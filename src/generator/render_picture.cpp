// SPDX-License-Identifier: GPL-3.0-or-later
// Rendering rows on every core. Rows are independent: each one knows the
// random state its first pixel draws from by leaping over the draws of the
// rows before it, so the bytes do not depend on the order rows are done in.
#include "generator/render_picture.h"

#include <algorithm>

#include "generator/gradient_palette.h"
#include "generator/random_below.h"
#include "generator/shape_rows.h"
#include "platform/parallel_for.h"

namespace glimmerly {
namespace {

// Rows handed to a thread at a time: few enough that the Mandelbrot rows,
// which cost many times the others, spread over all threads.
constexpr std::int32_t kRowsPerTake = 4;
static_assert(kFullHeight % kRowsPerTake == 0);

unsigned ThreadsFor(const ShapeRows& rows, unsigned asked)
{
    if (!rows.costly())
        return 1;
    const unsigned cores = asked != 0 ? asked : HardwareThreads();
    return std::min(cores, static_cast<unsigned>(kFullHeight / kRowsPerTake));
}

}  // namespace

std::vector<std::uint8_t> RenderPicture(const GenSettings& settings, std::uint32_t& state, unsigned threads)
{
    const ShapeRows rows(settings, 0, 1, kFullWidth);
    std::vector<std::uint32_t> rowStates(kFullHeight, state);
    if (rows.drawsRandom()) {
        const RandomLeap oneRow = RandomLeapOf(kFullWidth);
        for (std::size_t R = 1; R < rowStates.size(); ++R)
            rowStates[R] = oneRow(rowStates[R - 1]);
        state = oneRow(rowStates.back());
    }

    std::vector<std::uint8_t> picture(kFinishedImageSize);
    ParallelFor(kFullHeight / kRowsPerTake, ThreadsFor(rows, threads), [&](std::size_t take) {
        const auto first = static_cast<std::int32_t>(take) * kRowsPerTake;
        for (std::int32_t R = first; R < first + kRowsPerTake; ++R)
            rows.render(R, rowStates[static_cast<std::size_t>(R)],
                        picture.data() + static_cast<std::ptrdiff_t>(R) * kFullWidth);
    });
    return picture;
}

GenSample RenderSample(const GenSettings& settings, std::uint32_t state)
{
    const ShapeRows rows(settings, kSampleStep / 2, kSampleStep, kSampleWidth);
    GenSample sample;
    sample.palette =
        GradientPalette(settings.gradient, settings.colors, settings.color1, settings.color2, settings.color3);
    sample.pixels.resize(static_cast<std::size_t>(kSampleWidth) * kSampleHeight);
    for (std::int32_t j = 0; j < kSampleHeight; ++j) {
        const std::int32_t R = kSampleStep * j + kSampleStep / 2;
        const std::uint32_t rowState =
            rows.drawsRandom() ? RandomLeapOf(static_cast<std::uint64_t>(R * kFullWidth + kSampleStep / 2))(state)
                               : state;
        rows.render(R, rowState, sample.pixels.data() + static_cast<std::ptrdiff_t>(j) * kSampleWidth);
    }
    return sample;
}

}  // namespace glimmerly
