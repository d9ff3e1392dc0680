// SPDX-License-Identifier: GPL-3.0-or-later
// The compositor the Wayland tests run on (see wayland_main.cpp).
#pragma once

#include "fixtures/headless_weston.h"

namespace glimmerly::test {
extern HeadlessWeston* theCompositor;
}
