// SPDX-License-Identifier: GPL-3.0-or-later
// The one error of the disk-image work: a refused image or a failed step,
// its text the message to show the user (it names the image).
#pragma once

#include <stdexcept>

namespace glimmerly {

class DiskImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace glimmerly
