// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer's one seam for tests: the ways a test steers or stops
// a real writer at a known point. The programs never call these; the
// sources that honour them keep the setting in one atomic each.
#pragma once

namespace glimmerly {

// Turns ReplaceFile's unnamed temporary files (O_TMPFILE) off or back on,
// so that both of its ways are tested on any file system.
void AllowUnnamedTemporaryFiles(bool allowed);

// `hook` runs after every ReplaceFile writer's `write` has returned, before
// the new file is synced and named; a test raises a signal there, in a
// child, to stop a real writer at a known point. nullptr removes it.
void SetAfterWriteHookForTests(void (*hook)());

// `hook` runs inside every guarded create (TemporaryFileGuard) right after
// the call that makes the name (`made` tells whether it did), before its
// outcome is recorded; a test raises a signal there, in a child, to stop a
// writer in the middle of the naming step. nullptr removes it.
void SetNamingHookForTests(void (*hook)(bool made));

}  // namespace glimmerly
