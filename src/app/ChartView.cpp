/*
 * Draws a TStringGrid as a chart that keeps its fixed row and column in place and scrolls the rest
 * by whole cells. The scroll bars hold leftCol_ - 1 and topRow_ - 1. UpdateScrollBars sets their
 * ranges from the view size, and scrollContentsBy reads their values back. CellRect, CellAt and
 * paintEvent all lay out cells from leftCol_ and topRow_ in the same way, with a one-pixel line
 * after each cell. The current cell (col_, row_) stays inside the non-fixed part: SetCurrentCell
 * moves it, scrolls to it, signals and informs assistive tools, while Refresh clamps it again
 * after the grid changes.
 */
#include "ChartView.h"

#include "CellLook.h"
#include "ChartAccessible.h"
#include "LineMeasure.h"
#include "model/EntryList.h"
#include "model/StringGrid.h"
#include "publish/ResultSheet.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QToolTip>
#include <QtMath>

#include <algorithm>

namespace {
constexpr int kLine = 1; // grid line width

QAccessibleInterface* ChartAccessibleFactory(const QString& className, QObject* object) {
    // Only TChartView widgets get the table interface; every other class is left to the other
    // factories.
    if (className == QLatin1String("TChartView") && object && object->isWidgetType())
        return new TChartAccessible(static_cast<QWidget*>(object));
    return nullptr;
}
} // namespace

TChartView::TChartView(const TStringGrid& grid, QWidget* parent) : QAbstractScrollArea(parent), grid_(grid) {
    // The static local installs the factory once per process, however many charts are made.
    static const bool accessible = [] {
        QAccessible::installFactory(ChartAccessibleFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    Refresh();
}

int TChartView::RowHeight() const {
    // Never below 1, so every row takes up room.
    return std::max(1, grid_.DefaultRowHeight());
}

int TChartView::VisibleRows() const {
    // The room below the fixed row. With a 200-pixel viewport and 19-pixel rows: (200 - 20) / 20 =
    // 9 rows. The result is at least 1, even in a view that is too low.
    const int room = viewport()->height() - (RowHeight() + kLine);
    return std::max(1, room / (RowHeight() + kLine));
}

int TChartView::MaxLeftCol() const {
    // The leftmost scroll position that still fills the view up to the last column.
    int room = viewport()->width() - (grid_.ColWidth(0) + kLine);
    // Starts at the last column and steps left while the column before it still fits in the room
    // left. Example: view 300, fixed column 50, columns 60 wide: the room is 249, and c goes from
    // 9 down to 6, since columns 6 to 9 take 244.
    int c = grid_.ColCount() - 1;
    while (c > 1 && room - (grid_.ColWidth(c) + kLine) >= grid_.ColWidth(c - 1) + kLine) {
        room -= grid_.ColWidth(c) + kLine;
        --c;
    }
    return std::max(1, c);
}

void TChartView::UpdateScrollBars() {
    const int maxLeft = MaxLeftCol();
    // The last top row that still shows the grid's last row.
    const int maxTop = std::max(1, grid_.RowCount() - VisibleRows());
    // Scroll ranges are zero-based: value v stands for column or row v + 1.
    horizontalScrollBar()->setRange(0, maxLeft - 1);
    verticalScrollBar()->setRange(0, maxTop - 1);
    verticalScrollBar()->setPageStep(VisibleRows());
    // Clamped again, because a resize or a smaller grid can leave the old positions out of range.
    leftCol_ = std::clamp(leftCol_, 1, maxLeft);
    topRow_ = std::clamp(topRow_, 1, maxTop);
    horizontalScrollBar()->setValue(leftCol_ - 1);
    verticalScrollBar()->setValue(topRow_ - 1);
}

void TChartView::Refresh() {
    // With no non-fixed cells at all, the current cell stays at (1, 1).
    col_ = std::clamp(col_, 1, std::max(1, grid_.ColCount() - 1));
    row_ = std::clamp(row_, 1, std::max(1, grid_.RowCount() - 1));
    UpdateScrollBars();
    viewport()->update();
    ReportAccessibleChartChange(this);
}

void TChartView::SetCurrentCell(int col, int row) {
    col_ = std::clamp(col, 1, std::max(1, grid_.ColCount() - 1));
    row_ = std::clamp(row, 1, std::max(1, grid_.RowCount() - 1));
    ScrollIntoView(col_, row_);
    // The signal carries the clamped cell, not the requested one.
    emit cellSelected(col_, row_);
    viewport()->update();
    ReportAccessibleCellSelected(this, col_, row_);
}

void TChartView::ScrollIntoView(int col, int row) {
    UpdateScrollBars();
    // Rows all have one height, so the top row moves straight to where the row is just in view.
    if (row < topRow_)
        topRow_ = row;
    else if (row >= topRow_ + VisibleRows())
        topRow_ = row - VisibleRows() + 1;
    if (col < leftCol_) {
        leftCol_ = col;
    } else {
        // Move right until the column ends inside the view.
        auto rightEdge = [this, col] {
            int x = grid_.ColWidth(0) + kLine;
            for (int c = leftCol_; c <= col; ++c)
                x += grid_.ColWidth(c) + kLine;
            return x;
        };
        // Columns differ in width, so leftCol_ moves one column at a time until col ends inside
        // the view. It stops at col itself, even when col is wider than the view.
        while (leftCol_ < col && rightEdge() > viewport()->width())
            ++leftCol_;
    }
    // Pushes the new leftCol_ and topRow_ into the scroll bars, clamped to their ranges.
    UpdateScrollBars();
}

void TChartView::scrollContentsBy(int, int) {
    // The scroll bars are the source here: a drag on a bar moves the first scrolled column and
    // row.
    leftCol_ = horizontalScrollBar()->value() + 1;
    topRow_ = verticalScrollBar()->value() + 1;
    viewport()->update();
}

void TChartView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

QRect TChartView::CellRect(int col, int row) const {
    // Lays out one axis. Index 0 is the fixed row or column at position 0. An index before
    // `first`, or one that starts at or beyond `limit`, gives false, which CellRect returns as an
    // empty rect.
    auto axis = [](int index, int first, auto size, int limit, int& start) {
        if (index == 0) {
            start = 0;
            return true;
        }
        if (index < first)
            return false;
        int pos = size(0) + kLine;
        // Stops summing once past the limit, so far-off indexes cost no more than the view holds.
        for (int i = first; i < index && pos < limit; ++i)
            pos += size(i) + kLine;
        start = pos;
        return pos < limit;
    };
    int x = 0, y = 0;
    const auto width = [this](int c) { return grid_.ColWidth(c); };
    const auto height = [this](int) { return RowHeight(); };
    if (!axis(col, leftCol_, width, viewport()->width(), x) || !axis(row, topRow_, height, viewport()->height(), y))
        return {};
    return QRect(x, y, grid_.ColWidth(col), RowHeight());
}

bool TChartView::CellAt(const QPoint& pos, int& col, int& row) const {
    // Walks only the visible columns from leftCol_. A point over the fixed column, or right of the
    // last column, leaves col at -1.
    int x = grid_.ColWidth(0) + kLine;
    col = -1;
    for (int c = leftCol_; c < grid_.ColCount() && x <= pos.x(); ++c) {
        if (pos.x() < x + grid_.ColWidth(c) + kLine)
            col = c;
        x += grid_.ColWidth(c) + kLine;
    }
    const int top = RowHeight() + kLine;
    // Rows need no walk because they share one height. With 19-pixel rows, y = 45 gives topRow_ +
    // (45 - 20) / 20 = topRow_ + 1.
    row = pos.y() < top ? -1 : topRow_ + (pos.y() - top) / (RowHeight() + kLine);
    // Fixed cells and points below the last row count as misses.
    return col >= 1 && row >= 1 && row < grid_.RowCount();
}

void TChartView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    painter.setFont(font());
    const int w = viewport()->width();
    const int h = viewport()->height();
    const int rowStep = RowHeight() + kLine;
    // Only the visible cells are painted, whatever the size of the chart.
    auto paintRow = [&](int row, int y) {
        // The fixed column is painted in every row; the scrolled columns follow from leftCol_
        // until the view's right edge.
        PaintCell(painter, 0, row, QRect(0, y, grid_.ColWidth(0), RowHeight()));
        int x = grid_.ColWidth(0) + kLine;
        for (int c = leftCol_; c < grid_.ColCount() && x < w; ++c) {
            PaintCell(painter, c, row, QRect(x, y, grid_.ColWidth(c), RowHeight()));
            x += grid_.ColWidth(c) + kLine;
        }
    };
    // The fixed row goes at the top, then the rows from topRow_ until the view's bottom edge.
    paintRow(0, 0);
    for (int r = topRow_, y = rowStep; r < grid_.RowCount() && y < h; ++r, y += rowStep)
        paintRow(r, y);
}

void TChartView::PaintCell(QPainter& painter, int col, int row, const QRect& rect) {
    const TCellLook look = CellLook(grid_, col, row, {col_, row_}, highlightLimitCol_);
    QColor background = palette().color(QPalette::Base);
    QColor text = fontColor_;
    switch (look) {
    case TCellLook::Selected:
        background = palette().color(QPalette::Highlight);
        text = palette().color(QPalette::HighlightedText);
        break;
    case TCellLook::Fixed:
        background = palette().color(QPalette::Button);
        text = palette().color(QPalette::ButtonText);
        break;
    case TCellLook::SameRider:
        // Fixed aqua for the selected cell's rider elsewhere; the text keeps fontColor_.
        background = QColor(0, 255, 255);
        break;
    case TCellLook::Result:
        text = QColor(255, 0, 0);
        break;
    case TCellLook::Plain:
        break;
    }
    // Grid lines right of and below the cell.
    painter.fillRect(QRect(rect.right() + 1, rect.top(), kLine, rect.height() + kLine), palette().color(QPalette::Mid));
    painter.fillRect(QRect(rect.left(), rect.bottom() + 1, rect.width(), kLine), palette().color(QPalette::Mid));
    painter.fillRect(rect, background);
    // Marks are keyed by grid position, so a mark stays with its cell when the chart scrolls.
    if (!marks_.isEmpty() && marks_.contains(QPoint(col, row))) {
        // A triangle in the top right corner: seen at a glance, the start number stays readable.
        const int size = std::max(4, std::min(rect.height(), rect.width()) / 3);
        const QPoint corner = rect.topRight();
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(MarkColor());
        painter.drawPolygon(QPolygon({corner, corner - QPoint(size, 0), corner + QPoint(0, size)}));
        painter.restore();
    }
    const QString& cell = grid_.Cell(col, row);
    if (cell.isEmpty())
        return;
    painter.save();
    painter.setClipRect(rect);
    painter.setPen(text);
    // The baseline sits one pixel below the cell's top plus the font's ascent.
    const int baseline = rect.top() + 1 + painter.fontMetrics().ascent();
    if (TLineMeasure::IsLong(cell)) {
        // Only the part of a far too long entry that lies in sight is looked at.
        const TLineMeasure measure(painter.font());
        // Width comes from TLineMeasure, rounded up, and is centred like short text. Only the
        // strip between left and right is drawn.
        const int x = CentredTextX(rect.left(), grid_.ColWidth(col), qCeil(measure.Width(cell)));
        const int left = std::max(rect.left(), 0);
        // The strip is also cut to the viewport, so a cell reaching past the view draws no text
        // out of sight.
        const int right = std::min(rect.right() + 1, viewport()->width());
        measure.Draw(painter, QPointF(x, baseline), cell, left, right);
    } else {
        // Short text is measured and drawn directly.
        const int x = CentredTextX(rect.left(), grid_.ColWidth(col), painter.fontMetrics().horizontalAdvance(cell));
        painter.drawText(QPoint(x, baseline), cell);
    }
    painter.restore();
}

void TChartView::SetCellMark(int col, int row, const QString& text) {
    // A second mark on the same cell replaces the first one's text.
    marks_.insert(QPoint(col, row), text);
    viewport()->update();
}

void TChartView::ClearCellMarks() {
    // Skips the repaint when there is nothing to clear.
    if (marks_.isEmpty())
        return;
    marks_.clear();
    viewport()->update();
}

QString TChartView::CellToolTip(int col, int row) const {
    QStringList parts;
    // The mark comes first, then the rider text, one per line; the result is empty when there is
    // neither.
    if (const QString mark = CellMark(col, row); !mark.isEmpty())
        parts << mark;
    // Without entries_ only marks appear in the tooltip.
    if (entries_)
        if (const QString rider = ChartCellEntryText(grid_, col, row, *entries_); !rider.isEmpty())
            parts << rider;
    return parts.join(u'\n');
}

bool TChartView::viewportEvent(QEvent* event) {
    // Events other than tooltips go to the base class.
    if (event->type() != QEvent::ToolTip)
        return QAbstractScrollArea::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    int col = 0, row = 0;
    const QString text = CellAt(help->pos(), col, row) ? CellToolTip(col, row) : QString();
    if (text.isEmpty()) {
        QToolTip::hideText();
        // An empty result hides any tooltip still showing. Both branches return true, so handling
        // ends here.
        event->ignore();
    } else {
        // Tied to the cell: moving to the next cell asks again instead of keeping this rider's text.
        QToolTip::showText(help->globalPos(), text, viewport(), CellRect(col, row));
    }
    return true;
}

void TChartView::mousePressEvent(QMouseEvent* event) {
    int col = 0, row = 0;
    // Only left presses over non-fixed cells select; the base class still receives every press.
    if (event->button() == Qt::LeftButton && CellAt(event->position().toPoint(), col, row))
        SetCurrentCell(col, row);
    QAbstractScrollArea::mousePressEvent(event);
}

void TChartView::mouseDoubleClickEvent(QMouseEvent* event) {
    int col = 0, row = 0;
    if (event->button() != Qt::LeftButton || !CellAt(event->position().toPoint(), col, row))
        return;
    // The press before it normally selected the cell already; make sure the search starts from it.
    if (col != col_ || row != row_)
        SetCurrentCell(col, row);
    // Emitted only for left double-clicks over a non-fixed cell.
    emit cellDoubleClicked();
}

void TChartView::keyPressEvent(QKeyEvent* event) {
    // Every key moves from the current cell. SetCurrentCell clamps the result, so Page Up or Down
    // past an edge lands on the first or last row.
    int col = col_, row = row_;
    switch (event->key()) {
    case Qt::Key_Left:
        --col;
        break;
    case Qt::Key_Right:
        ++col;
        break;
    case Qt::Key_Up:
        --row;
        break;
    case Qt::Key_Down:
        ++row;
        break;
    case Qt::Key_PageUp:
        row -= VisibleRows();
        break;
    case Qt::Key_PageDown:
        row += VisibleRows();
        break;
    case Qt::Key_Home:
        col = 1;
        break;
    case Qt::Key_End:
        col = grid_.ColCount() - 1;
        break;
    default:
        // All other keys go to the base class, and the current cell stays where it is.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    SetCurrentCell(col, row);
}
