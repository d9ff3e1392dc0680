// SPDX-License-Identifier: GPL-3.0-or-later
// stb_image's and stb_image_resize's code, for a build without Debian's
// libstb (the Windows one): the two headers compiled once, as libstb does.
// Bitmaps have a reader of our own; stb reads TGA, PSD and PNM.
#define STBI_NO_BMP
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>
