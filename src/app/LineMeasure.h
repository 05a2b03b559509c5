#pragma once

#include <QFontMetricsF>
#include <QString>

class QFont;
class QPainter;
class QPointF;

// Widths and positions in one line of the passing list, costing what is on screen rather than what the line holds.
// A line of ordinary length is laid out as the font has it. A line far longer than any start number (a pasted
// file, a damaged race) is laid out one character per cell of the font's widest character: its width is then an
// upper bound known without measuring, and only the characters in sight are ever drawn or looked at.
class TLineMeasure {
public:
    // Lines longer than this are laid out in cells.
    static constexpr qsizetype kLongLine = 512;

    explicit TLineMeasure(const QFont& font);

    static bool IsLong(const QString& text) { return text.size() > kLongLine; }
    // Left edge of `column`.
    qreal X(const QString& text, qsizetype column) const;
    qreal Width(const QString& text) const { return X(text, text.size()); }
    // The column whose left edge is nearest to `x`; may split a surrogate pair (the caller keeps characters whole).
    qsizetype ColumnAt(const QString& text, qreal x) const;
    // Draws the line with its start at `origin` (on the baseline); of a long line only what lies between `left` and
    // `right` on the painter.
    void Draw(QPainter& painter, const QPointF& origin, const QString& text, qreal left, qreal right) const;

private:
    QFontMetricsF metrics_;
    qreal cell_;
};
