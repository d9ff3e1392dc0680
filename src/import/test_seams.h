// SPDX-License-Identifier: GPL-3.0-or-later
// The import library's one seam for tests. The programs never call it.
#pragma once

namespace glimmerly {

// When a JpegBackingStore puts the block arrays in its file: only when they
// come to more than the store's in-memory budget (what the programs always
// do), or always, or never, so that a test reaches both ways with small
// pictures.
enum class JpegBackingStoreUse { WhenLarge, Always, Never };
void SetJpegBackingStoreUseForTests(JpegBackingStoreUse use);

}  // namespace glimmerly
