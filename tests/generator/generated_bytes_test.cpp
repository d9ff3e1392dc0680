// SPDX-License-Identifier: GPL-3.0-or-later
// Generated files must stay byte for byte what earlier releases wrote: every
// shape, both directions, three colour counts and widths, with a fixed seed,
// checked against fingerprints taken from the row-by-row generator.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "fixtures/bmp_builder.h"
#include "generator/generate_file.h"
#include "generator/random_below.h"

namespace glimmerly {
namespace {

// FNV-1a, 64 bits: enough to tell two 129078-byte files apart.
std::uint64_t Fingerprint(const std::vector<std::uint8_t>& bytes)
{
    // The order of the steps matters: each byte is mixed in by xor before the multiplication, and
    // swapping the two would change every stored fingerprint. The product wraps modulo 2^64, which
    // is well defined for unsigned numbers. An empty file would give the start value.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const std::uint8_t b : bytes)
        h = (h ^ b) * 0x100000001b3ull;
    return h;
}

// The entries of kSettings are filled in by position, so the order of these fields must not change
// without them.
struct Settings {
    int colors, width, gradient;
};
// Covers the smallest and largest colour count and width, with one case between. The position of
// an entry is also its column in kFingerprints, so reordering means reordering every row. In the
// width 1 columns some rows repeat another row's value, which is no copying slip: different shapes
// can draw the same picture there, as fuzzy circle and circle do.
constexpr std::array<Settings, 3> kSettings = {{{4, 1, 0}, {20, 3, 1}, {64, 8, 3}}};
// The fingerprints of shapes that draw random numbers hold for this seed only.
constexpr std::uint32_t kSeed = 20240601;

// Per shape: direction out with each of kSettings, then direction in.
constexpr std::array<std::array<std::uint64_t, 6>, kShapeCount> kFingerprints = {{
    {0x633f1dc13b7642e8ull, 0x4a397656e866a2cfull, 0x18a5b8c2d1c42473ull, 0x567c0e7af47d2ce8ull, 0x6d9ee137095f0b9full,
     0xe27c9d36dd048713ull},
    {0xb9d6faa303e24ae9ull, 0x7f617b66c3280b76ull, 0xf5b1f1dabdd79339ull, 0x849fe375461c019dull, 0x1d8a43162b04922eull,
     0x0f48b4ac038e4b35ull},
    {0x26690d316dcec4e8ull, 0x4342ba8c942595f9ull, 0x89b5488d9c72c973ull, 0xbd7731d2675ec4e8ull, 0x551c21de4cb303a1ull,
     0x35aed3771cf90233ull},
    {0x6a9ea977032ec4e8ull, 0x809c21b68b9ed656ull, 0xcc509a46bb8b4883ull, 0x8c4e93673862c4e8ull, 0x0ab524a731668e2eull,
     0xa88a5db507621263ull},
    {0x61d8d7003074d4f0ull, 0x95d40e8ff3e0437dull, 0x4f445337b4fdec9eull, 0xae813137fdbac740ull, 0x7c1662e1dc24ee3dull,
     0x33e2d39bc9054dc2ull},
    {0xb9d6faa303e24ae9ull, 0x3d2b95b8a8b491bbull, 0xeb4f4b8a8393f028ull, 0x849fe375461c019dull, 0x5df5f3e3f8d7c2c3ull,
     0xcb68292222887708ull},
    {0xf745170ee9974880ull, 0x2626b16d5fc36a8aull, 0x4bb18ce4afc7947dull, 0x395452444b305f8cull, 0xbae73cbc451fc83eull,
     0xec7ffd3ff69d23b1ull},
    {0xf49775073c740ce8ull, 0x15c8b00cd849423bull, 0xf93f20cbe4036fb3ull, 0x90a9f0dabae40ce8ull, 0xba2895641ca3fdbbull,
     0xf9b56f3d84eab7b3ull},
    {0x481fb1bb5fcc18e8ull, 0x1f454c3344637dadull, 0x208d13444ff37853ull, 0xc835872511c570e8ull, 0xd3993249dd826e41ull,
     0x0b5635cf08ae3413ull},
    {0x730dd14d9a29f00eull, 0x4cac63bd852301f8ull, 0x1cd805aa494031ddull, 0x63a7888e05065492ull, 0x4b63969337f861f4ull,
     0x956ffce2e28d6e8dull},
    {0x19e6ab1dbca850e8ull, 0x9867b902d1233d11ull, 0x1b2b6e4988742f12ull, 0xea3cff4858a4dce8ull, 0x5582556a7dc5512dull,
     0x3e6080275e682262ull},
    {0x2a86b7427d76c3f7ull, 0x534df607056bb87cull, 0x801c8ae4caea8bc9ull, 0xbe095bc1a694992full, 0x64ba17a8211b4dfcull,
     0x2b4b42296e8955b9ull},
    {0x1a4256a7374a01bbull, 0xf82ac165f945ab80ull, 0xc0f37b8c1b8295afull, 0xa7f3b0475ae90c77ull, 0xeae8e96829471268ull,
     0x3a780e4e574be653ull},
    {0x832a893f2c19e778ull, 0xf8ff36a811db0bf5ull, 0x3266f21c2733fc46ull, 0x2fec26cc059ccf08ull, 0x2fe8d2594f01fafdull,
     0xbf6a8f5f875130baull},
    {0xc04ea7b166261c28ull, 0xffb38f6bbc180087ull, 0x65728fccdb7703cfull, 0x81b99f54212298a8ull, 0x7664f969a7791247ull,
     0xb0a2ebaf952220f7ull},
    {0x02e4ab82d1cb2e9dull, 0x359fa54a54c88c74ull, 0xa98896b75f37882aull, 0xef82c78853eed795ull, 0xb1cb2f1d535ff350ull,
     0xdd90651065594ce2ull},
    {0x61287ce20edf04f8ull, 0xc9a9ab67b329cd00ull, 0x691b76e488c47fe4ull, 0x453a60da81aa60d8ull, 0xd92757edcb2bffa0ull,
     0x7ba1fff962d80978ull},
    {0x365b6f2b892c4010ull, 0x25154cda6d2d843dull, 0x1118f2bdfc2b3d7aull, 0x812cbf114c3a0a98ull, 0x56b5466c4bfd8c61ull,
     0xf90d10d5bc49ca2aull},
    {0x1e4e0a0e1399e8e8ull, 0xedea401fb480dddbull, 0xa47dd8e01fa740b3ull, 0x646e2e2d0d7b98e8ull, 0x2165cf381c390b9bull,
     0xcf267919efaaf4b3ull},
    {0x26690d316dcec4e8ull, 0xc6bea9427a1adcffull, 0x4518ad6428ac0433ull, 0xbd7731d2675ec4e8ull, 0x2547414cd058475full,
     0xa1892b58349aec33ull},
}};

TEST(GeneratedBytes, EveryShapeIsTheFileItAlwaysWas)
{
    test::TempDir dir;
    const std::string path = dir.file("gen.bmp");
    // Rows of kFingerprints go by shape number, so a shape inserted in the middle shifts all rows
    // after it. A row left out at the end would be filled with zeros and fail here until its
    // values are added.
    for (int shape = 0; shape < kShapeCount; ++shape) {
        for (int direction = 0; direction < 2; ++direction) {
            for (std::size_t k = 0; k < kSettings.size(); ++k) {
                // The three gradient colours keep their GenSettings defaults and end up in the
                // colour table, so a change to those defaults changes the fingerprints even if the
                // drawing code stays the same.
                GenSettings s;
                s.shape = shape;
                s.direction = direction;
                s.colors = kSettings[k].colors;
                s.width = kSettings[k].width;
                s.gradient = kSettings[k].gradient;
                // Generating a file can move the random state on, so it is set again for each one.
                // Otherwise a fingerprint would depend on the files made before it.
                RandomState = kSeed;
                GenerateFile(path, s);
                // Direction 1 with k = 2 picks 1 * 3 + 2 = 5, the last column. The 3 is the number
                // of entries in kSettings and must follow it. EXPECT lets the loops run on, so one
                // run lists every shape and setting that changed rather than only the first.
                EXPECT_EQ(Fingerprint(test::ReadBytes(path)),
                          kFingerprints[static_cast<std::size_t>(shape)][static_cast<std::size_t>(direction) * 3 + k])
                    << kShapeNames[static_cast<std::size_t>(shape)] << " direction " << direction << " N " << s.colors
                    << " W " << s.width;
            }
        }
    }
}

}  // namespace
}  // namespace glimmerly
