// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/HelpPage.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "rules/help_routing.h"
#include "ui/HelpHook.h"
#include "ui/MainForm.h"
#include "ui/artwork.h"
#include "ui/device_pixels.h"
#include "ui/form_layout.h"

namespace glimmerly {

// Lays out the help page at fixed positions and sends its button's click to the help hook as a
// request for the finder. The constructor only builds the controls; the button does nothing until
// Wire has connected it.
THelpPage::THelpPage(TMainForm& window, QTabWidget& tabs)
    : window_(window), sheet_(tabs, "tsAbout", "H&elp", THelpContext::HelpPage)
{
    QWidget* p = sheet_.widget();
    bevel_ = place(new QFrame(p), "bvlAbout", 4, 8, 68, 68, THelpContext::None);
    bevel_->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel_->setLineWidth(1);
    picture_ = place(new QLabel(p), "imgAbout", 6, 10, 64, 64, THelpContext::None);
    // 64x64 of the drawn layout, at as many screen pixels as that covers.
    const qreal ratio = DeviceRatio(picture_);
    // The drawing scale is the product of both factors: a screen ratio of 2 and a form scale of
    // 1.5 draw the picture at 3.
    picture_->setPixmap(DevicePixmap(DrawAboutPicture(ratio * FormScale()), ratio));
    picture_->setAccessibleName(QStringLiteral("A monitor starting up with an animated logo"));
    versionLabel_ = PageLabel(p, "lblVersion", "Glimmerly, version " GLIMMERLY_VERSION, 88, 16);
    helpButton_ = PageButton(p, "btnHelp", "&Help", 4, 124, 68, 23, THelpContext::HelpButton, true);
}

void THelpPage::Wire()
{
    OnGuarded(helpButton_, &QPushButton::clicked, window_.services(), [this] { btnHelpClick(); });
}

void THelpPage::btnHelpClick()
{
    // The hook may be absent, and then a click has no effect.
    if (THelpHook* help = window_.deps().help)
        help->command(HELP_FINDER, 0, &window_);
}

}  // namespace glimmerly
