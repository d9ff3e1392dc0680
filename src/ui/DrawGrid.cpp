// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DrawGrid.h"

#include <algorithm>

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "ui/accessibility.h"

namespace glimmerly {

// Paints a grid of equal cells and turns mouse and key input into a single selected row. The
// vertical scroll bar's value is the one record of the scroll position: topRow() adds the header
// row to it, and painting, hit testing and cellRect() all start from topRow(). User input passes
// through selectByUser(), which clamps the row and lets onSelectCell refuse it before setRow()
// stores it and scrolls. Changes to the row count, row height or widget size must be followed by
// updateScrollRange(), or the bar's limits no longer match what fits.
TDrawGrid::TDrawGrid(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(1);
    InstallAccessibleInterfaces();
    updateScrollRange();
}

// One column beside the fixed one is the least allowed, so a request for 0 gives 2.
void TDrawGrid::setColCount(int cols)
{
    colCount_ = std::max(cols, FixedCols + 1);
    viewport()->update();
}

void TDrawGrid::setRowCount(int rows)
{
    rowCount_ = std::max(rows, FixedRows);
    // Shrinking the grid pulls the selection back to the last row without asking onSelectCell.
    // With the header alone left, row_ stays at 1 although no such row exists.
    row_ = std::clamp(row_, FixedRows, std::max(FixedRows, rowCount_ - 1));
    updateScrollRange();
    viewport()->update();
}

void TDrawGrid::setDefaultColWidth(int width)
{
    colWidth_ = width;
    viewport()->update();
}

void TDrawGrid::setDefaultRowHeight(int height)
{
    rowHeight_ = height;
    updateScrollRange();
    viewport()->update();
}

// The viewport's height, known before the grid is first laid out (no
// horizontal scroll bar takes from it).
int TDrawGrid::clientHeight() const { return contentsRect().height(); }

int TDrawGrid::topRow() const { return FixedRows + verticalScrollBar()->value(); }

void TDrawGrid::setTopRow(int top) { verticalScrollBar()->setValue(top - FixedRows); }

int TDrawGrid::visibleRowCount() const
{
    const int pitch = rowHeight_ + GridLineWidth;
    // With the default height of 24 the pitch is 25. A client height of 99 leaves 74 under the
    // header, and (74 + 1) / 25 gives 3 rows; at 98 it gives 2.
    const int free = clientHeight() - FixedRows * pitch;
    // A row fits whole without the grid line under it.
    return std::max(0, (free + GridLineWidth) / pitch);
}

void TDrawGrid::updateScrollRange()
{
    const int scrolling = rowCount_ - FixedRows;
    const int visible = std::max(1, visibleRowCount());
    // The last bar value puts the last row at the bottom: 5 rows less the header are 4, and with 3
    // visible the range is 0 to 1, so topRow() ends at 2 and shows rows 2 to 4.
    verticalScrollBar()->setRange(0, std::max(0, scrolling - visible));
    verticalScrollBar()->setPageStep(visible);
}

// A row outside the scrolling rows is ignored, not clamped. The view moves no further than needed:
// with 3 rows visible from row 1, selecting row 8 makes row 6 the top.
void TDrawGrid::setRow(int row)
{
    if (row < FixedRows || row >= rowCount_)
        return;
    row_ = row;
    const int visible = std::max(1, visibleRowCount());
    if (row < topRow())
        setTopRow(row);
    else if (row >= topRow() + visible)
        setTopRow(row - visible + 1);
    viewport()->update();
    // A screen reader follows the selected row as it follows the focus.
    if (QAccessible::isActive() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(row);
        QAccessible::updateAccessibility(&event);
    }
}

void TDrawGrid::selectByUser(int row)
{
    row = std::clamp(row, FixedRows, rowCount_ - 1);
    // Leaving early on the current row keeps a drag inside one row from asking onSelectCell at
    // every mouse move.
    if (row < FixedRows || row == row_)
        return;
    bool canSelect = true;
    if (onSelectCell)
        onSelectCell(FixedCols, row, canSelect);
    if (canSelect)
        setRow(row);
}

QRect TDrawGrid::cellRect(int col, int row) const
{
    const int pitchX = colWidth_ + GridLineWidth;
    const int pitchY = rowHeight_ + GridLineWidth;
    int y;
    if (row < FixedRows)
        y = row * pitchY;
    else if (row >= topRow())
        y = (FixedRows + row - topRow()) * pitchY;
    else
        return {};
    if (y >= clientHeight() || col < 0 || col >= colCount_)
        return {};
    return QRect(col * pitchX, y, colWidth_, rowHeight_);
}

int TDrawGrid::rowAt(int y) const
{
    const int line = y / (rowHeight_ + GridLineWidth);
    if (line < FixedRows)
        return -1;
    return topRow() + line - FixedRows;
}

void TDrawGrid::paintCell(QPainter& painter, int col, int row, const QRect& rect)
{
    const bool fixed = col < FixedCols || row < FixedRows;
    // The fixed cell at the left of the selected row keeps its header look.
    const bool selected = !fixed && row == row_;
    const QPalette& pal = palette();
    if (fixed) {
        painter.fillRect(rect, pal.button());
        // The raised edge of a header cell.
        painter.setPen(pal.light().color());
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        painter.setPen(pal.dark().color());
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
        painter.setPen(pal.buttonText().color());
    } else {
        painter.fillRect(rect, selected ? pal.highlight() : pal.base());
        painter.setPen((selected ? pal.highlightedText() : pal.text()).color());
    }
    painter.setFont(font());
    if (onDrawCell) {
        // The owner's drawing is clipped to its cell, and restore() drops any pen, font or clip it
        // set before the next cell is painted.
        painter.save();
        painter.setClipRect(rect);
        onDrawCell(painter, col, row, rect, selected);
        painter.restore();
    }
}

void TDrawGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().window());
    const int pitchX = colWidth_ + GridLineWidth;
    const int pitchY = rowHeight_ + GridLineWidth;
    // The added 1 takes in a row cut off by the bottom edge; the first term stops at the last row
    // when the grid is shorter than the viewport.
    const int rowsShown = FixedRows + std::min(rowCount_ - topRow(), clientHeight() / pitchY + 1);
    const int width = colCount_ * pitchX;
    const int height = rowsShown * pitchY;
    painter.setPen(palette().mid().color());
    // Lines lie in the one-pixel gap after each cell: at a width of 64 the first is at x = 64,
    // just past the cell's pixels 0 to 63.
    for (int c = 1; c <= colCount_; ++c)
        painter.drawLine(c * pitchX - 1, 0, c * pitchX - 1, height - 1);
    for (int r = 1; r <= rowsShown; ++r)
        painter.drawLine(0, r * pitchY - 1, width - 1, r * pitchY - 1);
    for (int line = 0; line < rowsShown; ++line) {
        const int row = line < FixedRows ? line : topRow() + line - FixedRows;
        for (int col = 0; col < colCount_; ++col)
            paintCell(painter, col, row, QRect(col * pitchX, line * pitchY, colWidth_, rowHeight_));
    }
}

void TDrawGrid::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const int col = static_cast<int>(event->position().x()) / (colWidth_ + GridLineWidth);
    const int row = rowAt(static_cast<int>(event->position().y()));
    if (col >= FixedCols && col < colCount_ && row >= FixedRows && row < rowCount_)
        selectByUser(row);
}

void TDrawGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // A drag above the viewport counts as the header and changes nothing. One below it yields rows
    // past the view, which setRow() then scrolls to, up to the last row.
    const int row = rowAt(std::max(0, static_cast<int>(event->position().y())));
    if (row >= FixedRows)
        selectByUser(std::min(row, rowCount_ - 1));
}

void TDrawGrid::keyPressEvent(QKeyEvent* event)
{
    // At least 1, so that the page keys still move in a grid too low for a whole row.
    const int page = std::max(1, visibleRowCount());
    switch (event->key()) {
    case Qt::Key_Up:
        selectByUser(row_ - 1);
        break;
    case Qt::Key_Down:
        selectByUser(row_ + 1);
        break;
    case Qt::Key_PageUp:
        selectByUser(row_ - page);
        break;
    case Qt::Key_PageDown:
        selectByUser(row_ + page);
        break;
    case Qt::Key_Home:
        selectByUser(FixedRows);
        break;
    case Qt::Key_End:
        selectByUser(rowCount_ - 1);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TDrawGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

// The whole viewport is repainted, not shifted, because the header row must stay where it is.
void TDrawGrid::scrollContentsBy(int, int) { viewport()->update(); }

}  // namespace glimmerly
