// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ErrorBox.h"

#include <QMessageBox>
#include <QString>

#include "ui/window_modality.h"

namespace glimmerly {
namespace {

// A message box modal to its owner only, so that help stays usable.
void showBox(QWidget* owner, QMessageBox::Icon icon, const char* caption, const std::string& text)
{
    QMessageBox box(icon, QString::fromLatin1(caption), QString::fromStdString(text), QMessageBox::Ok, owner);
    ExecWindowModal(box);
}

}  // namespace

void TQtMessageSink::errorBox(QWidget* owner, const std::string& text)
{
    showBox(owner, QMessageBox::Critical, "Glimmerly Error", text);
}

void TQtMessageSink::errorReport(QWidget* owner, const std::string& text)
{
    showBox(owner, QMessageBox::Critical, "Glimmerly", text);
}

void TQtMessageSink::information(QWidget* owner, const std::string& text)
{
    showBox(owner, QMessageBox::Information, "Glimmerly", text);
}

bool TQtMessageSink::confirm(QWidget* owner, const std::string& text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Glimmerly"), QString::fromStdString(text),
                    QMessageBox::Ok | QMessageBox::Cancel, owner);
    box.setDefaultButton(QMessageBox::Ok);
    return ExecWindowModal(box) == QMessageBox::Ok;
}

}  // namespace glimmerly
