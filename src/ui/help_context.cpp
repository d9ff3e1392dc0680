// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help_context.h"

#include <QVariant>
#include <QWidget>

namespace glimmerly {
namespace {

// Keeps a widget's help context as a dynamic property on the widget itself, so no widget class
// needs a field for it. Lookups read the property back and, where it is absent or None, climb
// through the parents.
constexpr const char* kHelpContextProperty = "helpContext";

}  // namespace

void SetHelpContext(QWidget* widget, THelpContext context)
{
    widget->setProperty(kHelpContextProperty, QVariant::fromValue(ContextNumber(context)));
}

THelpContext HelpContextOf(const QWidget* widget)
{
    const QVariant v = widget->property(kHelpContextProperty);
    return v.isValid() ? THelpContext{v.value<std::uint32_t>()} : THelpContext::None;
}

THelpContext NearestHelpContext(const QWidget* widget)
{
    // The enclosing window is still asked before the climb ends, so a dialog without a context
    // gives None and not its owner's context.
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (const THelpContext context = HelpContextOf(w); context != THelpContext::None)
            return context;
    return THelpContext::None;
}

}  // namespace glimmerly
