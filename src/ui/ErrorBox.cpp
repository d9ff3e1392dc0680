// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ErrorBox.h"

#include <algorithm>
#include <memory>

#include <QFontMetrics>
#include <QGridLayout>

#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QString>

#include "ui/window_modality.h"

namespace glimmerly {
namespace {

// A message box is as wide as its text needs, and a short text makes a
// box so narrow that the window manager cuts its title down to "...":
// the box keeps room for its title, its title bar buttons and a margin.
void keepTitleRoom(QMessageBox& box)
{
    const QFontMetrics metrics(box.font());
    // A title 120 pixels wide gives 440; one of 50 would give 300 and is raised to 360.
    const int width = std::max(360, metrics.horizontalAdvance(box.windowTitle()) * 2 + 200);
    // An empty spacer in a new last row, across all columns, makes the box's own layout demand the
    // width. The grid takes ownership of the spacer. A box with any other layout keeps its natural
    // width.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

// A message box modal to its owner only, so that help stays usable.
void showBox(QWidget* owner, QMessageBox::Icon icon, const char* caption, const std::string& text)
{
    QMessageBox box(icon, QString::fromLatin1(caption), QString::fromStdString(text), QMessageBox::Ok, owner);
    keepTitleRoom(box);
    ExecWindowModal(box);
}

}  // namespace

// Differs from errorReport() in its caption alone.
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

std::unique_ptr<QMessageBox> MakeConfirmBox(QWidget* owner, const std::string& text, const std::string& action)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Glimmerly"),
                                             QString::fromStdString(text), QMessageBox::NoButton, owner);
    box->setObjectName(QStringLiteral("ConfirmBox"));
    // Both answers have a letter: the action its first, Cancel its C.
    QString caption = QString::fromStdString(action);
    // "Install" becomes "&Install", while "Save &As" keeps the letter its caller chose.
    if (!caption.contains(QLatin1Char('&')))
        caption.prepend(QLatin1Char('&'));
    QPushButton* go = box->addButton(caption, QMessageBox::AcceptRole);
    go->setObjectName(QStringLiteral("btnConfirm"));
    QPushButton* cancel = box->addButton(QStringLiteral("&Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // confirm() recognises the action by its being the default button, so making Cancel the
    // default here would turn the answers round.
    box->setDefaultButton(go);
    // Escape and the title bar's close button both count as a click on Cancel.
    box->setEscapeButton(cancel);
    keepTitleRoom(*box);
    return box;
}

std::unique_ptr<QMessageBox> MakeChoiceBox(QWidget* owner, const std::string& text,
                                           const std::vector<std::string>& answers)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Glimmerly"),
                                             QString::fromStdString(text), QMessageBox::NoButton, owner);
    box->setObjectName(QStringLiteral("ChoiceBox"));
    for (std::size_t i = 0; i < answers.size(); ++i) {
        QPushButton* answer = box->addButton(QString::fromStdString(answers[i]), QMessageBox::AcceptRole);
        // choose() finds the clicked answer by this name, so the two patterns must stay the same.
        // The number is the index in `answers`.
        answer->setObjectName(QStringLiteral("btnChoice%1").arg(i));
        if (i == 0)
            box->setDefaultButton(answer);
    }
    QPushButton* cancel = box->addButton(QStringLiteral("&Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // With no answers given, Cancel is the one button and no default is set.
    box->setEscapeButton(cancel);
    keepTitleRoom(*box);
    return box;
}

std::optional<std::size_t> TQtMessageSink::choose(QWidget* owner, const std::string& text,
                                                  const std::vector<std::string>& answers)
{
    const std::unique_ptr<QMessageBox> box = MakeChoiceBox(owner, text, answers);
    ExecWindowModal(*box);
    // The box is kept until its clicked button has been compared. Cancel, Escape and closing the
    // box match no answer and fall through to nothing.
    for (std::size_t i = 0; i < answers.size(); ++i)
        if (box->clickedButton() == box->findChild<QPushButton*>(QStringLiteral("btnChoice%1").arg(i)))
            return i;
    return std::nullopt;
}

bool TQtMessageSink::confirm(QWidget* owner, const std::string& text, const std::string& action)
{
    const std::unique_ptr<QMessageBox> box = MakeConfirmBox(owner, text, action);
    ExecWindowModal(*box);
    // True for the action's button, which MakeConfirmBox() made the default; Cancel, Escape and
    // closing the box give false.
    return box->clickedButton() == box->defaultButton();
}

}  // namespace glimmerly
