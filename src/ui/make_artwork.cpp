// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the program's icon as a PNG for the desktop's menu:
// make_artwork OUTPUT.png SIZE
#include <cstdio>
#include <cstdlib>

#include <QString>

#include "ui/artwork.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.png SIZE\n", argv[0]);
        return 2;
    }
    const int size = std::atoi(argv[2]);
    if (size < 16 || size > 1024 || !glimmerly::DrawGlimmerlyIcon(size).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
