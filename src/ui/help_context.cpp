// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help_context.h"

#include <QVariant>
#include <QWidget>

namespace glimmerly {
namespace {

// Keeps a widget's help number in a dynamic property, so a widget of any class can carry one; zero
// stands for none.
constexpr const char* kHelpContextProperty = "helpContext";

}  // namespace

void SetHelpContext(QWidget* widget, std::uint32_t context)
{
    widget->setProperty(kHelpContextProperty, QVariant::fromValue(context));
}

std::uint32_t HelpContextOf(const QWidget* widget)
{
    const QVariant v = widget->property(kHelpContextProperty);
    return v.isValid() ? v.value<std::uint32_t>() : 0;
}

std::uint32_t NearestHelpContext(const QWidget* widget)
{
    // Stops after the window itself, so a dialog without a context does not take one from its
    // owner.
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (const std::uint32_t context = HelpContextOf(w))
            return context;
    return 0;
}

}  // namespace glimmerly
