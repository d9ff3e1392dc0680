// SPDX-License-Identifier: GPL-3.0-or-later
// Puts the dunrik test program into a private network namespace of its own, where port 23 on
// loopback is free, and gives it a hosts file with a name that resolves to ::1 and 127.0.0.1
// and a services list with a service of its own.
#pragma once

#include <string>

inline constexpr const char* kBothFamiliesName = "dunrik-both.test";
// A TCP service of the private services list, on kTestServicePort; "telnet" is 23 there too.
inline constexpr const char* kTestServiceName = "dunrik-test";
inline constexpr int kTestServicePort = 2323;

// Called once from main, before any thread starts. Returns an empty string on success, else
// why there is no private network.
std::string EnterPrivateNetwork();

// Empty when the test program runs in its private network, else the reason it does not.
const std::string& PrivateNetworkMissing();

// Empty when kBothFamiliesName resolves to both loopback addresses, else the reason.
const std::string& BothFamiliesNameMissing();

// Empty when kTestServiceName names kTestServicePort, else the reason.
const std::string& TestServiceMissing();

#define REQUIRE_PRIVATE_NETWORK()                                                                                  \
    do {                                                                                                           \
        if (!PrivateNetworkMissing().empty())                                                                      \
            GTEST_SKIP() << "needs a private network namespace for loopback port 23: " << PrivateNetworkMissing(); \
    } while (false)
