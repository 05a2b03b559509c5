#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QPoint>
#include <QRect>
#include <QString>

class TEntryList;
class TStringGrid;

// The lap chart on screen: paints the grid model cell by cell with row 0 and column 0 fixed, scrolls by
// whole cells, and lets the operator select one cell (never a fixed one, never a range). Nothing is edited.
class TChartView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TChartView(const TStringGrid& grid, QWidget* parent = nullptr);

    const TStringGrid& Grid() const { return grid_; }
    int Col() const { return col_; }
    int Row() const { return row_; }
    // Makes (col, row) the current cell and reports it through cellSelected, as every selection does.
    void SetCurrentCell(int col, int row);
    void SetRow(int row) { SetCurrentCell(col_, row); }
    void SetCol(int col) { SetCurrentCell(col, row_); }

    void SetHighlightLimitCol(int col) { highlightLimitCol_ = col; }
    void SetFontColor(const QColor& color) { fontColor_ = color; }
    QColor FontColor() const { return fontColor_; }
    // The model changed: keep the current cell inside it, fit the scroll bars and repaint what is visible.
    void Refresh();

    // The entry list the cell tooltips name riders from; none: no tooltips.
    void SetEntries(const TEntryList* entries) { entries_ = entries; }
    // The tooltip of a cell: who its start number is.
    QString CellToolTip(int col, int row) const;

    int LeftCol() const { return leftCol_; }
    int TopRow() const { return topRow_; }
    // Viewport rectangle of a visible cell; empty when it is scrolled out of view.
    QRect CellRect(int col, int row) const;

    // Cells that carry a warning: a small corner mark, the text as tooltip. The chart itself is not touched.
    void SetCellMark(int col, int row, const QString& text);
    void ClearCellMarks();
    QString CellMark(int col, int row) const { return marks_.value(QPoint(col, row)); }
    int CellMarkCount() const { return static_cast<int>(marks_.size()); }
    static QColor MarkColor() { return QColor(0xE0, 0x80, 0x00); }

signals:
    void cellSelected(int col, int row);
    void cellDoubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void PaintCell(QPainter& painter, int col, int row, const QRect& rect);
    bool CellAt(const QPoint& pos, int& col, int& row) const;
    void UpdateScrollBars();
    void ScrollIntoView(int col, int row);
    int MaxLeftCol() const;
    int VisibleRows() const;
    int RowHeight() const;

    const TStringGrid& grid_;
    const TEntryList* entries_ = nullptr;
    int col_ = 1;
    int row_ = 1;
    int leftCol_ = 1;
    int topRow_ = 1;
    int highlightLimitCol_ = 0;
    QColor fontColor_ = Qt::black;
    QHash<QPoint, QString> marks_;
};
