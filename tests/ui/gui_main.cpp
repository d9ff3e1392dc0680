// SPDX-License-Identifier: GPL-3.0-or-later
// The GUI tests run without a display: the offscreen platform, one
// application object for all of them.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
