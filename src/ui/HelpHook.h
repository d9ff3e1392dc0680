// SPDX-License-Identifier: GPL-3.0-or-later
// The application's help hook: turns F1, Shift+F1 and the title bar's help
// button into help requests for the windows it watches, keeps F1Pressed,
// and passes every help command through HandleHelp before the viewer.
#pragma once

#include <cstdint>

#include <QObject>
#include <QPoint>
#include <QSet>

#include "helpfile/help_contexts.h"

class QWidget;

namespace glimmerly {

class THelpViewer;

class THelpHook : public QObject {
    Q_OBJECT
public:
    explicit THelpHook(THelpViewer& viewer);
    ~THelpHook() override;

    // Previews the keys of `window` (F1Pressed, F1, Shift+F1) and answers
    // the help requests of its controls. The window carries its own context.
    void watch(QWidget* window);

    // A help command as the platform issues it: routed through HandleHelp,
    // then carried out by the viewer unless the hook handled it.
    bool command(std::uint16_t command, std::uint32_t data, QWidget* from = nullptr, QPoint globalPos = {});

    bool F1Pressed = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isWatched(const QWidget* widget) const;
    THelpContext activeWindowContext(QWidget* from) const;

    THelpViewer& viewer_;
    QSet<const QWidget*> windows_;
};

}  // namespace glimmerly
