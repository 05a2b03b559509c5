/*
 * Measures and draws one line. An ordinary line uses the font's real advances. A line longer than
 * kLongLine characters is placed on a fixed grid of cells, each as wide as the font's widest
 * character. X and ColumnAt convert between columns and positions by the same rule for a given
 * line, so a column's X maps back to that column. Draw on a grid line paints only the cells
 * between left and right.
 */
#include "LineMeasure.h"

#include <QFont>
#include <QPainter>
#include <QtMath>

#include <algorithm>

// The cell is at least one pixel, so the divisions by cell_ in ColumnAt and Draw never divide by
// zero.
TLineMeasure::TLineMeasure(const QFont& font) : metrics_(font), cell_(std::max<qreal>(1, metrics_.maxWidth())) {}

qreal TLineMeasure::X(const QString& text, qsizetype column) const {
    column = std::clamp<qsizetype>(column, 0, text.size());
    if (IsLong(text))
        return static_cast<qreal>(column) * cell_;
    return metrics_.horizontalAdvance(text.left(column));
}

qsizetype TLineMeasure::ColumnAt(const QString& text, qreal x) const {
    if (IsLong(text))
        return std::clamp<qsizetype>(qRound64(x / cell_), 0, text.size());
    // The first column whose left edge lies past x, by halving.
    qsizetype low = 0, high = text.size();
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        const qreal left = metrics_.horizontalAdvance(text.left(middle));
        const qreal right = metrics_.horizontalAdvance(text.left(middle + 1));
        // A boundary is chosen by the midpoint of the character before it. With advances 0, 10 and
        // 20 for columns 0 to 2 and x = 12, middle 1 has midpoint 15, so high becomes 1. Middle 0
        // has midpoint 5, so low becomes 1, and the result is column 1, whose edge at 10 is
        // nearest to 12.
        if ((left + right) / 2 < x)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void TLineMeasure::Draw(QPainter& painter, const QPointF& origin, const QString& text, qreal left, qreal right) const {
    if (!IsLong(text)) {
        painter.drawText(origin, text);
        return;
    }
    // One extra cell on each side, so a character that straddles left or right is still drawn.
    const qsizetype first = std::clamp<qsizetype>(qFloor((left - origin.x()) / cell_) - 1, 0, text.size());
    const qsizetype last = std::clamp<qsizetype>(qCeil((right - origin.x()) / cell_) + 1, 0, text.size());
    for (qsizetype i = first; i < last; ++i) {
        const QChar c = text[i];
        // At the first drawn index the pair's first half lies outside the range, so the lone low
        // half is drawn by itself.
        if (c.isLowSurrogate() && i > first)
            continue; // drawn with its first half
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QString character = text.mid(i, pair ? 2 : 1);
        // Centred in its cell, so narrow characters do not huddle at the left.
        const qreal x =
            origin.x() + static_cast<qreal>(i) * cell_ + (cell_ - metrics_.horizontalAdvance(character)) / 2;
        painter.drawText(QPointF(x, origin.y()), character);
    }
}
