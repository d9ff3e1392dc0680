// SPDX-License-Identifier: GPL-3.0-or-later
// The window program's forms on a Wayland compositor: a headless weston of
// the tests' own is started before the application object, which then
// takes Qt's Wayland platform. Where weston cannot run, the tests skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string_view>

#include <QApplication>

#include "wayland_fixture.h"

namespace glimmerly::test {
HeadlessWeston* theCompositor = nullptr;
}

int main(int argc, char** argv)
{
    using glimmerly::test::HeadlessWeston;
    // Listing the tests (as the build does) needs no compositor.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::string_view(argv[i]) == "--gtest_list_tests";
    std::unique_ptr<HeadlessWeston> compositor;
    if (!listing)
        compositor = std::make_unique<HeadlessWeston>(1024, 768);
    glimmerly::test::theCompositor = compositor.get();
    if (compositor && compositor->running()) {
        setenv("XDG_RUNTIME_DIR", compositor->runtimeDir().c_str(), 1);
        setenv("WAYLAND_DISPLAY", compositor->socketName().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "wayland", 1);
        unsetenv("DISPLAY");
        // The forms draw into shared memory: no GL driver is loaded (and
        // unloaded again, with allocations the leak checker cannot place).
        setenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none", 1);
    } else {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    int rc = 0;
    {
        // The application ends before the compositor it is a client of.
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
    }
    compositor.reset();
    return rc;
}
