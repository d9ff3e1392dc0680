// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PalForm.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

#include "ui/DrawGrid.h"
#include "ui/FormServices.h"
#include "ui/form_layout.h"
#include "ui/NumberBox.h"
#include "ui/UpDown.h"

namespace glimmerly {
namespace {

// Builds the palette dialog and ties its grid, three component edits and buttons to one
// PaletteEdit, held in FEdit. LoadPalette must fill FEdit before a row is selected. Selecting a
// row goes through dgPaletteSelectCell to ShowDetails, which fills the edits; typing goes back
// through edRedChange into FEdit and repaints the grid. btnChangeBmpClick hands the working
// palette to WriteBack, if set, and confirms it only when no failure comes back.
QPushButton* button(QWidget* parent, const char* name, const char* caption, int y, THelpContext context)
{
    return place(new QPushButton(QString::fromUtf8(caption), parent), name, 240, y, 137, 25, context);
}

// Columns 1 to 3 use the same numbers as the edits' Tag property, so column 2 and edGreen mean the
// same component. Callers deal with columns 0 and 4 before coming here.
ColorComponent componentOfColumn(int col) { return static_cast<ColorComponent>(col); }

}  // namespace

TPalForm::TPalForm(QWidget* owner, TFormServices& services)
    : TPlacedDialog(owner, services, "TPalForm"), FServices(services)
{
    MakeFixedDialog(*this, "PalForm", "Glimmerly Animation Palette Adjustment", 385, 257, THelpContext::PaletteWindow);

    pnlClient = place(new QWidget(this), "pnlClient", 0, 0, 385, 257, THelpContext::PaletteWindow);

    const char* captions[] = {"Index: ", "&Red:", "&Green:", "&Blue:"};
    const int rows[] = {8, 32, 60, 88};
    QLabel* labels[4] = {};
    for (int i = 0; i < 4; ++i) {
        auto* l = labels[i] = new QLabel(QString::fromLatin1(captions[i]), pnlClient);
        l->setGeometry(FormRect(240, rows[i], 48, 17));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    lblIndex = new QLabel(pnlClient);
    lblIndex->setObjectName(QStringLiteral("lblIndex"));
    lblIndex->setGeometry(FormRect(296, 8, 48, 17));
    lblIndex->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    dgPalette = place(new TDrawGrid(pnlClient), "dgPalette", 8, 8, 222, 241, THelpContext::PaletteEntries);
    dgPalette->setColCount(5);
    dgPalette->setDefaultColWidth(FormUnits(40));
    dgPalette->setDefaultRowHeight(FormUnits(16));
    // The header and one blank row stand in until LoadPalette sets the real count; CellText
    // returns nothing for row 1 while FEdit is empty.
    dgPalette->setRowCount(2);
    dgPalette->onDrawCell = [this](QPainter& p, int col, int row, const QRect& rect, bool) {
        StringGrid1DrawCell(p, col, row, rect);
    };
    dgPalette->onSelectCell = [this](int col, int row, bool& canSelect) { dgPaletteSelectCell(col, row, canSelect); };
    dgPalette->cellText = [this](int col, int row) { return CellText(col, row); };
    dgPalette->setAccessibleName(QStringLiteral("Palette entries"));

    // edit and upDown are references to the form's own pointers, so assigning through them in the
    // loops below fills edRed, udRed and the rest.
    const struct {
        TNumberBox*& edit;
        TUpDown*& upDown;
        const char* editName;
        const char* upDownName;
        const char* name;
        int y;
        int tag;
        THelpContext editHelp, upDownHelp;
    } components[] = {
        {edRed, udRed, "edRed", "udRed", "Red", 32, 1, THelpContext::Red, THelpContext::RedUpDown},
        {edGreen, udGreen, "edGreen", "udGreen", "Green", 60, 2, THelpContext::Green, THelpContext::GreenUpDown},
        {edBlue, udBlue, "edBlue", "udBlue", "Blue", 88, 3, THelpContext::Blue, THelpContext::BlueUpDown},
    };
    for (const auto& c : components) {
        c.edit = place(new TNumberBox(QStringLiteral("0"), pnlClient), c.editName, 296, c.y, 41, 23, c.editHelp);
        // Must come before setUpDown, which reads this name to name the arrows.
        c.edit->setAccessibleName(QString::fromLatin1(c.name));
    }
    // Alt with a component's letter goes to its edit.
    labels[1]->setBuddy(edRed);
    labels[2]->setBuddy(edGreen);
    labels[3]->setBuddy(edBlue);
    for (const auto& c : components) {
        c.upDown = place(new TUpDown(pnlClient), c.upDownName, 337, c.y, 12, 23, c.upDownHelp);
        // Each component is one byte. setUpDown then passes these bounds on to the up-down.
        c.edit->setRange(0, 255);
        c.edit->setUpDown(c.upDown);
        c.edit->setProperty("Tag", c.tag);
        // The handler outlives this local table, so it captures a copy of the pointer and not c.
        TNumberBox* edit = c.edit;
        // textChanged fires for setText as well as for typing, which is why ShowDetails has to
        // block it.
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { edRedChange(edit); });
    }

    btnChangeBmp = button(pnlClient, "btnChangeBmp", "C&hange bitmap file", 192, THelpContext::ChangeBitmapFile);
    btnChangeBmp->setDefault(true);
    connect(btnChangeBmp, &QPushButton::clicked, this, [this] { btnChangeBmpClick(); });
    btnCancel = button(pnlClient, "btnCancel", "Ca&ncel", 224, THelpContext::PaletteCancel);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    btnCopyAbove = button(pnlClient, "btnCopyAbove", "&Copy from above", 120, THelpContext::CopyFromAbove);
    connect(btnCopyAbove, &QPushButton::clicked, this, [this] { btnCopyAboveClick(); });
    // Alt+C would animate the button for 100 ms, and presses within that
    // time would merge into one click: each press copies one row instead.
    btnCopyAbove->installEventFilter(this);

    FormCreate();
}

TPalForm::~TPalForm() = default;

void TPalForm::LoadPalette(const ColorTable& slotPalette, const std::array<std::int32_t, 256>& counts,
                           std::int32_t colorCount)
{
    // Comes first because ShowDetails and the select handler dereference FEdit. The grid gets one
    // row more than the edit, for the header: 12 entries make 13 grid rows, with the entries on
    // rows 1 to 12.
    FEdit.emplace(slotPalette, counts, colorCount);
    dgPalette->setRowCount(FEdit->rowCount() + 1);
    dgPalette->setRow(1);
    ShowDetails();
}

void TPalForm::ShowDetails()
{
    const PaletteDetails d = FEdit->details();
    btnCopyAbove->setEnabled(d.copyAboveEnabled);
    lblIndex->setText(QString::fromStdString(d.indexText));
    // Filling the edits is no edit: their change handlers stay out of it.
    TNumberBox* edits[] = {edRed, edGreen, edBlue};
    const std::string* texts[] = {&d.redText, &d.greenText, &d.blueText};
    for (int i = 0; i < 3; ++i) {
        const QSignalBlocker quiet(edits[i]);
        edits[i]->setText(QString::fromStdString(*texts[i]));
        // With signals blocked, edRedChange does not run, so the new number is taken here.
        // Otherwise, after moving from a row with red 200 to one with red 10, the up-down would
        // still step from 200. The block also holds back committed.
        edits[i]->commit();
    }
}

QString TPalForm::CellText(int col, int row) const
{
    if (row == 0) {
        const char* headers[] = {"Index", "Red", "Green", "Blue", "Color"};
        return col >= 0 && col < 5 ? QString::fromLatin1(headers[col]) : QString();
    }
    // Data rows run from 1 to rowCount(); before LoadPalette there are none.
    if (!FEdit || row > FEdit->rowCount())
        return {};
    const RgbQuad& color = FEdit->colorOfRow(row);
    if (col == 0)
        return QString::number(FEdit->indexOfRow(row));
    if (col <= 3) {
        const ColorComponent c = componentOfColumn(col);
        // A changed value is bold on screen; a screen reader says so.
        return QString::number(ComponentOf(color, c)) +
               (FEdit->changed(row, c) ? QStringLiteral(" (changed)") : QString());
    }
    // The colour column is painted, not written: read out as its colour.
    return QColor(color.rgbRed, color.rgbGreen, color.rgbBlue).name();
}

// Paints one cell from the same FEdit rows that CellText reads. Text starts one pixel in from the
// top left corner, while the colour column fills the whole cell.
void TPalForm::StringGrid1DrawCell(QPainter& painter, int col, int row, const QRect& rect)
{
    const QPoint at = rect.topLeft() + QPoint(1, 1);
    const QRect textRect(at, rect.bottomRight());
    auto text = [&](const QString& s) { painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, s); };
    if (row == 0) {
        text(CellText(col, row));
        return;
    }
    if (!FEdit || row > FEdit->rowCount())
        return;
    const RgbQuad& color = FEdit->colorOfRow(row);
    if (col == 0) {
        text(CellText(col, row));
    } else if (col <= 3) {
        const ColorComponent c = componentOfColumn(col);
        QFont f = painter.font();
        // Set both ways, so an unchanged value is drawn plain whatever font the painter arrives
        // with.
        f.setBold(FEdit->changed(row, c));
        painter.setFont(f);
        // Draws the bare number, because CellText would add " (changed)" to it; bold carries that
        // on screen.
        text(QString::number(ComponentOf(color, c)));
    } else {
        painter.fillRect(rect, QColor(color.rgbRed, color.rgbGreen, color.rgbBlue));
    }
}

// Only the row matters: each column of a row selects the same entry, and the grid's canSelect is
// left as it came.
void TPalForm::dgPaletteSelectCell(int, int row, bool&)
{
    FEdit->select(row);
    ShowDetails();
}

void TPalForm::edRedChange(TNumberBox* sender)
{
    // The up-down steps on from what was typed; text that is no colour
    // value is the component's own rule below, not a refusal.
    sender->commit();
    // The Tag set in the constructor tells which component the shared handler is changing.
    const auto c = static_cast<ColorComponent>(sender->property("Tag").toInt());
    // The grid is repainted only when editComponent returns true. FEdit is still empty if text
    // changes before LoadPalette.
    if (FEdit && FEdit->editComponent(c, sender->text().toStdString()))
        dgPalette->viewport()->update();
}

void TPalForm::btnCopyAboveClick()
{
    if (!FEdit || !FEdit->copyFromAbove())
        return;
    // copyFromAbove may have moved the selected row, so the grid takes it from FEdit. The scroll
    // below stops at the end: with 50 rows and 15 visible, the top row advances only while it is
    // below 35.
    dgPalette->setRow(FEdit->selectedRow());
    ShowDetails();
    // One row further down, so the selection keeps its place in the view.
    if (dgPalette->topRow() < dgPalette->rowCount() - dgPalette->visibleRowCount())
        dgPalette->setTopRow(dgPalette->topRow() + 1);
    dgPalette->viewport()->update();
}

// click() runs btnCopyAboveClick before it returns, so the next key press finds the copy done.
// Returning true keeps the shortcut from the button's own handling, also while the button is
// disabled.
bool TPalForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == btnCopyAbove && event->type() == QEvent::Shortcut) {
        if (btnCopyAbove->isEnabled())
            btnCopyAbove->click();
        return true;
    }
    return TPlacedDialog::eventFilter(watched, event);
}

void TPalForm::btnChangeBmpClick()
{
    // With no palette loaded there is nothing to write, so the dialog closes and
    // confirmedPalette() stays empty.
    if (!FEdit) {
        accept();
        return;
    }
    if (WriteBack) {
        // An empty result means the write succeeded; a string is the reason it failed.
        if (const std::optional<std::string> failed = WriteBack(FEdit->workPalette())) {
            // The edits stay: the user may free the disk and press again.
            FServices.report(*failed);
            return;
        }
    }
    // Set only after WriteBack has succeeded, so a failed write followed by Cancel leaves no
    // confirmed colours.
    FConfirmed = FEdit->workPalette();
    accept();
}

}  // namespace glimmerly
