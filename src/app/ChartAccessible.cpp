/*
 * Shows the self-painted chart to assistive tools as a table whose cells are small interface
 * objects made on demand. Three numberings meet here: child indexes run row by row over the whole
 * grid; grid positions count the fixed row and column as 0; table indexes start at the first
 * non-fixed row and column, one less than the grid. Cell objects are registered with QAccessible
 * and cached by grid position. The cache is emptied when the grid's revision changes, on a model
 * change and on destruction. The two report functions send the events that make tools ask again.
 */
#include "ChartAccessible.h"

#include "ChartView.h"
#include "model/StringGrid.h"

#include <QWidget>
#include <QWindow>

namespace {
// One cell of the chart. Cells are made when a tool asks for them and forgotten when the chart changes.
class TChartCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // view_ is a QPointer, so a cell that outlives its view becomes invalid instead of dangling.
    TChartCellAccessible(TChartView* view, int col, int row) : view_(view), col_(col), row_(row) {}

    bool isValid() const override {
        // A cell stays valid only while the view lives and its position still lies inside the
        // grid. After the chart shrinks, old cells turn invalid.
        return view_ && col_ < view_->Grid().ColCount() && row_ < view_->Grid().RowCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // The parent is whatever interface Qt holds for the view, which the chart's factory makes a
    // TChartAccessible.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text type) const override {
        if (!isValid())
            return {};
        // Name and Value both give the cell's text.
        if (type == QAccessible::Name || type == QAccessible::Value)
            return view_->Grid().Cell(col_, row_);
        // Only non-fixed cells get a description: the same text the chart shows as a tooltip.
        if (type == QAccessible::Description && col_ > 0 && row_ > 0)
            return view_->CellToolTip(col_, row_);
        return {};
    }
    // The chart is built from the passing list and never edited in place.
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect cell = view_->CellRect(col_, row_);
        if (cell.isEmpty())
            return {};
        // CellRect is in viewport coordinates, so its top left is mapped to the screen for tools.
        // A cell scrolled out of sight gives an empty rect here and shows as invisible in state().
        return QRect(view_->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override {
        // Row 0 heads the columns, the corner cell at column 0 included.
        if (row_ == 0)
            return QAccessible::ColumnHeader;
        return col_ == 0 ? QAccessible::RowHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.invisible = view_->CellRect(col_, row_).isEmpty();
        if (col_ > 0 && row_ > 0) {
            state.selectable = true;
            state.selected = isSelected();
            state.focusable = true;
            // Focused only when the cell is selected and the chart itself has keyboard focus.
            state.focused = state.selected && view_->hasFocus();
        }
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override { return view_ && view_->Col() == col_ && view_->Row() == row_; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return Header(col_, 0); }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return Header(0, row_); }
    // Table indexes leave out the fixed row and column, so grid column 1 is table column 0 and
    // header cells report -1.
    int columnIndex() const override { return col_ - 1; }
    int rowIndex() const override { return row_ - 1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QList<QAccessibleInterface*> Header(int col, int row) const {
        // Header cells have no headers of their own.
        if (col_ == 0 || row_ == 0)
            return {};
        // The downcast relies on parent() being the TChartAccessible that the factory made for
        // this view.
        auto* chart = static_cast<TChartAccessible*>(parent());
        QAccessibleInterface* header = chart ? chart->GridCell(col, row) : nullptr;
        return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
    }

    QPointer<TChartView> view_;
    int col_;
    int row_;
};
} // namespace

TChartAccessible::TChartAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Table) {}

TChartAccessible::~TChartAccessible() {
    // Every registered cell is deleted with the chart's interface, so none is left behind in
    // QAccessible.
    ForgetCells();
}

TChartView* TChartAccessible::View() const {
    return static_cast<TChartView*>(widget());
}

void TChartAccessible::ForgetCells() const {
    // Const because the const lookups call it; cells_ is mutable for that reason.
    for (const QAccessible::Id id : std::as_const(cells_))
        QAccessible::deleteAccessibleInterface(id);
    cells_.clear();
}

void* TChartAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* TChartAccessible::GridCell(int col, int row) const {
    const TStringGrid& grid = View()->Grid();
    if (col < 0 || row < 0 || col >= grid.ColCount() || row >= grid.RowCount())
        return nullptr;
    // Cells of an older chart may stand for other riders now: they are dropped and made again.
    if (grid.Revision() != revision_) {
        ForgetCells();
        revision_ = grid.Revision();
    }
    const QPoint at(col, row);
    // Repeated requests for one position return the same object, so tools can compare cells by
    // identity.
    if (const auto found = cells_.constFind(at); found != cells_.cend())
        return QAccessible::accessibleInterface(*found);
    auto* cell = new TChartCellAccessible(View(), col, row);
    // The registered id is kept so that ForgetCells can delete the cell later.
    cells_.insert(at, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

int TChartAccessible::childCount() const {
    const TStringGrid& grid = View()->Grid();
    // Counts the fixed row and column too, matching the row-by-row indexes of child().
    return grid.ColCount() * grid.RowCount();
}

QAccessibleInterface* TChartAccessible::child(int index) const {
    const int cols = View()->Grid().ColCount();
    if (index < 0 || cols == 0)
        return nullptr;
    // Row by row: in a grid of 5 columns, index 12 is grid column 2 of grid row 2.
    return GridCell(index % cols, index / cols);
}

int TChartAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child || child->parent() != this)
        return -1;
    const auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
    if (!cell)
        return -1;
    // Inverse of child(): table cell (1, 1) in a 5-column grid is grid (2, 2), index (1 + 1) * 5 +
    // 1 + 1 = 12. The -1 of header cells works out as well: grid (3, 0) gives 0 * 5 + 3 = 3.
    return (cell->rowIndex() + 1) * View()->Grid().ColCount() + cell->columnIndex() + 1;
}

QAccessibleInterface* TChartAccessible::cellAt(int row, int column) const {
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return nullptr;
    // Shifts table indexes by one into grid positions.
    return GridCell(column + 1, row + 1);
}

QString TChartAccessible::columnDescription(int column) const {
    // A column's description is its header text in the fixed row.
    return column >= 0 && column < columnCount() ? View()->Grid().Cell(column + 1, 0) : QString();
}

QString TChartAccessible::rowDescription(int row) const {
    return row >= 0 && row < rowCount() ? View()->Grid().Cell(0, row + 1) : QString();
}

int TChartAccessible::columnCount() const {
    // The max keeps an empty grid at 0 columns instead of -1.
    return std::max(0, View()->Grid().ColCount() - 1);
}

int TChartAccessible::rowCount() const {
    return std::max(0, View()->Grid().RowCount() - 1);
}

int TChartAccessible::selectedCellCount() const {
    // The view keeps its current cell inside the non-fixed part, so one cell is selected whenever
    // that part is not empty.
    return rowCount() > 0 && columnCount() > 0 ? 1 : 0;
}

QList<QAccessibleInterface*> TChartAccessible::selectedCells() const {
    if (selectedCellCount() == 0)
        return {};
    return {GridCell(View()->Col(), View()->Row())};
}

void TChartAccessible::modelChange(QAccessibleTableModelChangeEvent* event) {
    Q_UNUSED(event);
    // Any kind of change drops every cell, because cells are keyed only by position; the event's
    // details are not used.
    ForgetCells();
}

void ReportAccessibleChartChange(TChartView* view) {
    // Nothing is sent while no tool is listening.
    if (!QAccessible::isActive())
        return;
    QAccessibleTableModelChangeEvent event(view, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&event);
}

void ReportAccessibleCellSelected(TChartView* view, int col, int row) {
    if (!QAccessible::isActive())
        return;
    // Uses the same row-by-row index as child(): column 3 of row 2 in a 5-column grid is 13.
    const int index = row * view->Grid().ColCount() + col;
    QAccessibleEvent selection(view, QAccessible::Selection);
    selection.setChild(index);
    QAccessible::updateAccessibility(&selection);
    // The focus event goes out only when the chart has keyboard focus, matching focused in the
    // cell's state.
    if (view->hasFocus()) {
        QAccessibleEvent focus(view, QAccessible::Focus);
        focus.setChild(index);
        QAccessible::updateAccessibility(&focus);
    }
}
