// SPDX-License-Identifier: GPL-3.0-or-later
// THelpPage: the main window's "Help" page: the program's picture, its
// version, and Help, which opens the help file's contents.
#pragma once

#include "ui/page_widgets.h"

class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;

namespace glimmerly {

class TMainForm;

class THelpPage {
public:
    // Builds the page as a new tab of `tabs`.
    THelpPage(TMainForm& window, QTabWidget& tabs);
    // Connects Help to its handler inside the window's error guard.
    void Wire();

    bool inFront() const { return sheet_.inFront(); }

    void btnHelpClick();

private:
    TMainForm& window_;
    TPageSheet sheet_;
    QFrame* bevel_ = nullptr;
    QLabel* picture_ = nullptr;
    QLabel* versionLabel_ = nullptr;
    QPushButton* helpButton_ = nullptr;
};

}  // namespace glimmerly
