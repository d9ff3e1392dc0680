// SPDX-License-Identifier: GPL-3.0-or-later
// TPalForm: the modal "Glimmerly Animation Palette Adjustment" dialog. It
// lists the palette entries the animation bitmap uses and edits a working
// copy of their colours; what the rows, edits and Copy from above do comes
// from PaletteEdit. The caller writes the confirmed colours to the file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "palette/palette_edit.h"
#include "slots/bitmap_file.h"
#include "ui/NumberBox.h"
#include "ui/dialog_placement.h"

class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;

namespace glimmerly {

class TDrawGrid;
class TFormServices;

class TUpDown;

class TPalForm : public TPlacedDialog {
    Q_OBJECT
public:
    TPalForm(QWidget* owner, TFormServices& services);
    ~TPalForm() override;

    // Called once before the dialog is shown: the slot's palette (read, to
    // mark what changed), its pixel counts and the number of indices in use.
    void LoadPalette(const ColorTable& slotPalette, const std::array<std::int32_t, 256>& counts,
                     std::int32_t colorCount);

    // The colours "Change bitmap file" confirmed; nothing after Cancel, Esc
    // or the close box.
    const std::optional<ColorTable>& confirmedPalette() const { return FConfirmed; }
    const ColorTable& workPalette() const { return FEdit->workPalette(); }

    // Writes the colours "Change bitmap file" confirms; what it returns is
    // why it could not, shown while the dialog stays open with its edits.
    // Unset, the dialog only closes with the colours confirmed.
    std::function<std::optional<std::string>(const ColorTable&)> WriteBack;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    QWidget* pnlClient = nullptr;
    QLabel* lblIndex = nullptr;
    TDrawGrid* dgPalette = nullptr;
    TNumberBox* edRed = nullptr;
    TNumberBox* edGreen = nullptr;
    TNumberBox* edBlue = nullptr;
    TUpDown* udRed = nullptr;
    TUpDown* udGreen = nullptr;
    TUpDown* udBlue = nullptr;
    QPushButton* btnChangeBmp = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnCopyAbove = nullptr;

    // A cell's text as shown, or as a screen reader reads a painted cell.
    QString CellText(int col, int row) const;

private:
    void StringGrid1DrawCell(QPainter& painter, int col, int row, const QRect& rect);
    void dgPaletteSelectCell(int col, int row, bool& canSelect);
    void edRedChange(TNumberBox* sender);
    void btnCopyAboveClick();
    void btnChangeBmpClick();
    // Fills the index label, the edits and Copy from above for the selected row.
    void ShowDetails();

    std::optional<PaletteEdit> FEdit;
    std::optional<ColorTable> FConfirmed;
    TFormServices& FServices;
};

}  // namespace glimmerly
