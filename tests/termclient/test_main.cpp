// SPDX-License-Identifier: GPL-3.0-or-later
// The dunrik tests' entry: into a private network first, while the program has one thread.
#include <gtest/gtest.h>

#include "private_network.h"

int main(int argc, char** argv)
{
    EnterPrivateNetwork();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
