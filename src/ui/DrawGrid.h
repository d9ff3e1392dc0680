// SPDX-License-Identifier: GPL-3.0-or-later
// TDrawGrid: a grid of equal cells whose content the owner draws, with one
// fixed header row and column that do not scroll, grid lines, whole-row
// selection and a vertical scroll bar only. The owner is asked before the
// selection moves to a row, and draws each cell after its background.
#pragma once

#include <functional>

#include <QAbstractScrollArea>
#include <QString>

namespace glimmerly {

class TDrawGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TDrawGrid(QWidget* parent = nullptr);

    void setColCount(int cols);
    void setRowCount(int rows);
    void setDefaultColWidth(int width);
    void setDefaultRowHeight(int height);
    int colCount() const { return colCount_; }
    int rowCount() const { return rowCount_; }
    int defaultColWidth() const { return colWidth_; }
    int defaultRowHeight() const { return rowHeight_; }
    static constexpr int FixedCols = 1;
    static constexpr int FixedRows = 1;
    static constexpr int GridLineWidth = 1;

    // The selected row; set in code it is not offered to onSelectCell, and
    // the grid scrolls so that it can be seen.
    int row() const { return row_; }
    void setRow(int row);
    // The first scrolling row in view, and how many scrolling rows fit whole.
    int topRow() const;
    void setTopRow(int top);
    int visibleRowCount() const;

    // Asked before a row is selected by mouse or keyboard; clear the flag to refuse.
    std::function<void(int col, int row, bool& canSelect)> onSelectCell;
    // Draws a cell's content over the background the grid has painted.
    std::function<void(QPainter& painter, int col, int row, const QRect& rect, bool selected)> onDrawCell;

    // The text of a cell as a screen reader reads it (the painted cells
    // carry no text of their own).
    std::function<QString(int col, int row)> cellText;

    // The rectangle of a cell in the viewport; empty when out of view.
    QRect cellRect(int col, int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollRange();
    void selectByUser(int row);
    int rowAt(int y) const;
    int clientHeight() const;
    void paintCell(QPainter& painter, int col, int row, const QRect& rect);

    int colCount_ = 5;
    int rowCount_ = 5;
    int colWidth_ = 64;
    int rowHeight_ = 24;
    int row_ = 1;
};

}  // namespace glimmerly
