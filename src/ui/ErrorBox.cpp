// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ErrorBox.h"

#include <QMessageBox>
#include <QString>

namespace glimmerly {

void TQtMessageSink::errorBox(QWidget* owner, const std::string& text)
{
    QMessageBox::critical(owner, QStringLiteral("Glimmerly Error"), QString::fromStdString(text), QMessageBox::Ok);
}

void TQtMessageSink::errorReport(QWidget* owner, const std::string& text)
{
    QMessageBox::critical(owner, QStringLiteral("Glimmerly"), QString::fromStdString(text), QMessageBox::Ok);
}

void TQtMessageSink::information(QWidget* owner, const std::string& text)
{
    QMessageBox::information(owner, QStringLiteral("Glimmerly"), QString::fromStdString(text), QMessageBox::Ok);
}

bool TQtMessageSink::confirm(QWidget* owner, const std::string& text)
{
    return QMessageBox::question(owner, QStringLiteral("Glimmerly"), QString::fromStdString(text),
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

}  // namespace glimmerly
