// SPDX-License-Identifier: GPL-3.0-or-later
// A bitmap's colour table as the colour table of an indexed QImage.
#pragma once

#include <QList>
#include <QRgb>

#include "preview/rgb32.h"
#include "slots/bitmap_file.h"

namespace glimmerly {

inline QList<QRgb> QtColorTable(const ColorTable& palette)
{
    const Rgb32Table table = ToRgb32(palette);
    return QList<QRgb>(table.begin(), table.end());
}

}  // namespace glimmerly
