// SPDX-License-Identifier: GPL-3.0-or-later
// The busy cursor while an operation runs: set for as long as the guard
// lives, restored on every way out, an error included.
#pragma once

#include <QApplication>
#include <QCursor>

namespace glimmerly {

class TBusyCursor {
public:
    TBusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

}  // namespace glimmerly
