// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/HelpHook.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QWhatsThis>
#include <QWidget>

#include "ui/HelpViewer.h"
#include "ui/help_context.h"
#include "rules/help_routing.h"

namespace glimmerly {

// Filters the whole application's events and turns key presses and what's-this requests in watched
// windows into help commands. eventFilter looks up the nearest help context and calls command,
// which lets HandleHelp choose between a full topic, the viewer's answer to the command, or
// nothing. That choice depends on F1Pressed, so the flag is brought up to date before the command
// is issued. The application object must exist before the hook does.
THelpHook::THelpHook(THelpViewer& viewer) : viewer_(viewer) { qApp->installEventFilter(this); }

THelpHook::~THelpHook()
{
    // qApp is null once the application object is gone, which the hook may outlive.
    if (qApp)
        qApp->removeEventFilter(this);
}

void THelpHook::watch(QWidget* window)
{
    windows_.insert(window);
    // Forgetting a destroyed window keeps a later widget at the same address from passing as
    // watched.
    QObject::connect(window, &QObject::destroyed, this, [this, window] { windows_.remove(window); });
}

// Asks about the widget's top-level window, so watching a window covers its controls, while a
// dialog needs a watch of its own.
bool THelpHook::isWatched(const QWidget* widget) const { return widget && windows_.contains(widget->window()); }

THelpContext THelpHook::activeWindowContext(QWidget* from) const
{
    // When the active window is not a watched one, the window of the asking control stands in;
    // without either the context is None.
    QWidget* active = QApplication::activeWindow();
    if (!isWatched(active))
        active = from ? from->window() : nullptr;
    return active ? HelpContextOf(active) : THelpContext::None;
}

bool THelpHook::command(std::uint16_t command, std::uint32_t data, QWidget* from, QPoint globalPos)
{
    // A topic chosen by the routing replaces the command altogether, so `data` is then no longer
    // used.
    const HelpRouting routing = HandleHelp(command, data, F1Pressed, activeWindowContext(from));
    if (routing.openTopic)
        return viewer_.showTopic(*routing.openTopic);
    if (!routing.callHelp)
        return false;
    switch (command) {
    case HELP_CONTEXT:
        return viewer_.showTopic(THelpContext{data});
    case HELP_CONTEXTPOPUP:
        return viewer_.showPopup(THelpContext{data}, globalPos, from);
    case HELP_FINDER:
        return viewer_.showFinder();
    case HELP_QUIT:
        viewer_.quit();
        return true;
    default:
        return false;
    }
}

bool THelpHook::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (!isWatched(widget))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        F1Pressed = F1PressedAfterKey(key->key() == Qt::Key_F1, mods & Qt::ShiftModifier, mods & Qt::ControlModifier,
                                      mods & Qt::AltModifier);
        if (F1Pressed) {
            QWidget* focus = QApplication::focusWidget();
            // Without a watched focus widget, the one that got the key answers. The keyboard gives
            // no mouse position, so the pop-up goes to the control's middle: (40, 10) in one of
            // 80x20.
            if (!isWatched(focus))
                focus = widget;
            command(HELP_CONTEXTPOPUP, ContextNumber(NearestHelpContext(focus)), focus,
                    focus->mapToGlobal(QPoint(focus->width() / 2, focus->height() / 2)));
            return true;
        }
        if (key->key() == Qt::Key_F1 && mods == Qt::ShiftModifier) {
            // The keyboard's way to the title bar's help button.
            QWhatsThis::enterWhatsThisMode();
            return true;
        }
        return false;
    }
    case QEvent::QueryWhatsThis:
        if (!isWatched(widget))
            return false;
        // The accepted flag tells Qt whether there is help here, so only a control with a context,
        // its own or a near one, says yes.
        event->setAccepted(NearestHelpContext(widget) != THelpContext::None);
        return true;
    case QEvent::WhatsThis: {
        if (!isWatched(widget))
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        command(HELP_CONTEXTPOPUP, ContextNumber(NearestHelpContext(widget)), widget, help->globalPos());
        event->accept();
        // One click, one answer: a pop-up ends the mode by itself, a full
        // topic does not, and the next click must reach its control again.
        if (QWhatsThis::inWhatsThisMode())
            QWhatsThis::leaveWhatsThisMode();
        return true;
    }
    default:
        return false;
    }
}

}  // namespace glimmerly
