#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPoint>
#include <QPointer>

class TChartView;

// What a screen reader reads of the lap chart: a table of start numbers, a row per position and a column per lap
// (then the result columns), headed by the fixed row ("PL", the lap numbers, "Uitslag" ...) and the fixed column
// (the positions); the selected cell is the table's one selection. The chart paints its cells itself, so without
// this a tool would find no cells at all.
class TChartAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TChartAccessible(QWidget* widget);
    ~TChartAccessible() override;

    void* interface_cast(QAccessible::InterfaceType type) override;
    // Every cell of the chart, the fixed row and column included, row by row.
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    // Table: rows and columns count the chart's positions and laps, without the fixed row and column.
    QAccessibleInterface* cellAt(int row, int column) const override;
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int columnCount() const override;
    int rowCount() const override;
    int selectedCellCount() const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    // One cell is selected at a time, never a row or a column.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    // The cell of the chart at grid column `col` and grid row `row` (0: the fixed ones); null outside the chart.
    QAccessibleInterface* GridCell(int col, int row) const;

private:
    TChartView* View() const;
    void ForgetCells() const;

    mutable QHash<QPoint, QAccessible::Id> cells_;
    mutable quint64 revision_ = 0;
};

// Tells assistive tools that the chart changed as a whole, or that another cell is selected.
void ReportAccessibleChartChange(TChartView* view);
void ReportAccessibleCellSelected(TChartView* view, int col, int row);
