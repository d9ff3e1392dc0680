// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/accessibility.h"

#include <map>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QStringList>

#include "ui/ColorBox.h"
#include "ui/DrawGrid.h"
#include "ui/MainForm.h"

namespace glimmerly {
namespace {

// One cell of the grid: a column of a row. Rows and cells are no widgets,
// so each interface answers from the grid as it is when asked.
class GridCell : public QAccessibleInterface {
public:
    GridCell(TDrawGrid* grid, QAccessibleInterface* row, int rowIndex, int col)
        : grid_(grid), row_(row), rowIndex_(rowIndex), col_(col)
    {
    }
    // The QPointer becomes null when the grid is destroyed, and the two counts catch a grid that
    // has shrunk since this cell was made. The other answers check this before they touch the
    // grid.
    bool isValid() const override { return grid_ && rowIndex_ < grid_->rowCount() && col_ < grid_->colCount(); }
    // No QObject stands behind a cell, so Qt cannot find its interface through one; the row
    // registers it and finds it again by id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return row_->window(); }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return row_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value))
            return {};
        return grid_->cellText ? grid_->cellText(col_, rowIndex_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = grid_->cellRect(col_, rowIndex_);
        // The grid's rectangle is relative to its viewport, while accessibility works in screen
        // coordinates. An empty one stays empty, which state() reads as invisible.
        return r.isEmpty() ? QRect() : QRect(grid_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override
    {
        return rowIndex_ < TDrawGrid::FixedRows ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = rect().isEmpty();
        s.readOnly = true;
        return s;
    }

private:
    QPointer<TDrawGrid> grid_;
    // Not owned: the row made this cell and deletes it in its own destructor, so the pointer lasts
    // as long as the cell does.
    QAccessibleInterface* row_;
    int rowIndex_;
    int col_;
};

// One row of the grid, named by its cells under their column headers
// ("Index 5, Red 10, Green 20, Blue 30, ...").
class GridRow : public QAccessibleInterface {
public:
    GridRow(TDrawGrid* grid, QAccessibleInterface* table, int row) : grid_(grid), table_(table), row_(row) {}
    ~GridRow() override
    {
        // Registering handed each cell to Qt's cache, so it is deleted through its id, which also
        // drops the cache entry; a plain delete would leave the id pointing at freed memory.
        for (const auto& [col, id] : cells_)
            QAccessible::deleteAccessibleInterface(id);
    }
    bool isValid() const override { return grid_ && row_ < grid_->rowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return table_->window(); }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* c = child(i); c->rect().contains(x, y))
                return c;
        return nullptr;
    }
    QAccessibleInterface* parent() const override { return table_; }
    QAccessibleInterface* child(int index) const override
    {
        if (!isValid() || index < 0 || index >= childCount())
            return nullptr;
        // A cell is made the first time it is asked for and then kept under its column, so
        // repeated questions get the same interface and id. The map is mutable and the const_cast
        // is there because Qt declares child() const, while the new cell needs a non-const parent.
        auto found = cells_.find(index);
        if (found == cells_.end())
            found = cells_
                        .emplace(index, QAccessible::registerAccessibleInterface(
                                            new GridCell(grid_, const_cast<GridRow*>(this), row_, index)))
                        .first;
        return QAccessible::accessibleInterface(found->second);
    }
    // Zero once the grid is gone or the row no longer exists, which also ends the search in
    // childAt before it reaches a null child.
    int childCount() const override { return isValid() ? grid_->colCount() : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Only cells already handed out are compared; another row's cell, or any foreign
        // interface, gives -1.
        for (const auto& [col, id] : cells_)
            if (QAccessible::accessibleInterface(id) == child)
                return col;
        return -1;
    }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name || !grid_->cellText)
            return {};
        if (row_ < TDrawGrid::FixedRows)
            return QStringLiteral("Column headers");
        QStringList parts;
        // Row 0 supplies the headers: with "Index" and "Red" over 5 and 10, the name reads "Index
        // 5, Red 10".
        for (int col = 0; col < grid_->colCount(); ++col)
            parts << grid_->cellText(col, 0) + QLatin1Char(' ') + grid_->cellText(col, row_);
        return parts.join(QStringLiteral(", "));
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        QRect all;
        // Joins the screen rectangles of the cells that have one. The null rectangle it starts
        // from adds nothing to the union, so a row with no visible cell returns it unchanged and
        // counts as invisible.
        for (int col = 0; isValid() && col < grid_->colCount(); ++col) {
            const QRect r = grid_->cellRect(col, row_);
            if (!r.isEmpty())
                all |= QRect(grid_->viewport()->mapToGlobal(r.topLeft()), r.size());
        }
        return all;
    }
    QAccessible::Role role() const override { return QAccessible::Row; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = rect().isEmpty();
        // Header rows are never reported as selectable. The selected row is the grid's current
        // one, and it has the focus only while the grid widget itself does.
        if (isValid() && row_ >= TDrawGrid::FixedRows) {
            s.selectable = true;
            s.selected = row_ == grid_->row();
            s.focused = s.selected && grid_->hasFocus();
        }
        return s;
    }

private:
    QPointer<TDrawGrid> grid_;
    QAccessibleInterface* table_;
    int row_;
    mutable std::map<int, QAccessible::Id> cells_;
};

// The grid itself: a table whose children are its rows, header row first.
class GridTable : public QAccessibleWidget {
public:
    explicit GridTable(TDrawGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    ~GridTable() override
    {
        // Deleting a row runs its destructor, which deletes that row's cells, so the whole tree
        // below the table goes with it.
        for (const auto& [index, id] : rows_)
            QAccessible::deleteAccessibleInterface(id);
    }
    // The cast holds because the constructor accepts nothing but a TDrawGrid.
    TDrawGrid* grid() const { return static_cast<TDrawGrid*>(widget()); }
    int childCount() const override { return grid()->rowCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Rows are cached by index, not by content. They read the grid whenever they are asked, so
        // a changed value needs no new interface.
        auto found = rows_.find(index);
        if (found == rows_.end())
            found = rows_
                        .emplace(index, QAccessible::registerAccessibleInterface(
                                            new GridRow(grid(), const_cast<GridTable*>(this), index)))
                        .first;
        return QAccessible::accessibleInterface(found->second);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (const auto& [index, id] : rows_)
            if (QAccessible::accessibleInterface(id) == child)
                return index;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* c = child(i); c->rect().contains(x, y))
                return c;
        return nullptr;
    }
    // The keyboard focus belongs to the grid widget, so the current row is reported in its place;
    // a current row outside the table gives null through child().
    QAccessibleInterface* focusChild() const override { return grid()->hasFocus() ? child(grid()->row()) : nullptr; }

private:
    mutable std::map<int, QAccessible::Id> rows_;
};

// A colour box as a button whose press (a screen reader's "activate") asks
// for its colour, as a double click does.
class ColorBoxButton : public QAccessibleWidget {
public:
    explicit ColorBoxButton(TColorBox* box) : QAccessibleWidget(box, QAccessible::Button) {}
    // Press comes first, ahead of the actions Qt offers for a widget.
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& action) override
    {
        auto* box = static_cast<TColorBox*>(widget());
        // Emits the box's own signal, so whatever is connected to a double click answers here too.
        // A disabled box, or another action, goes to Qt's handling.
        if (action == pressAction() && box->isEnabled())
            emit box->doubleClicked(box);
        else
            QAccessibleWidget::doAction(action);
    }
};

// Qt calls this when it needs an interface for an object. The class name it passes is ignored,
// since qobject_cast also recognises subclasses; null leaves the object to Qt's other factories.
QAccessibleInterface* Factory(const QString&, QObject* object)
{
    if (auto* grid = qobject_cast<TDrawGrid*>(object))
        return new GridTable(grid);
    if (auto* box = qobject_cast<TColorBox*>(object))
        return new ColorBoxButton(box);
    // A dialog to Qt for its fixed border, but the program's main window.
    if (auto* form = qobject_cast<TMainForm*>(object))
        return new QAccessibleWidget(form, QAccessible::Window);
    return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces()
{
    // A function's static is initialised once, on the first call, so later calls do not install
    // the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

}  // namespace glimmerly
