#pragma once

#include <QString>

// Text sizes in the font of whatever is being measured (the chart on screen, the printer font):
// the app answers from QFontMetrics, tests from fixed advances.
class TTextMeasure {
public:
    virtual ~TTextMeasure() = default;
    virtual int TextWidth(const QString& text) const = 0;
    virtual int TextHeight(const QString& text) const = 0;
};

// The width of `count` eights, the room a start number of `count` - 1 characters is given. A long run is measured in
// pieces of a fixed length and added up, so an absurdly long line costs no more than a short one; the sum is kept
// below what a column width can hold.
int EightsWidth(qsizetype count, const TTextMeasure& measure);

// Every character the same advance; the height is fixed. Used by tests and by the command-line tool,
// which has no font.
class TFixedTextMeasure : public TTextMeasure {
public:
    explicit TFixedTextMeasure(int advance = 8, int height = 16) : advance_(advance), height_(height) {}
    int TextWidth(const QString& text) const override { return advance_ * static_cast<int>(text.size()); }
    int TextHeight(const QString&) const override { return height_; }

private:
    int advance_;
    int height_;
};
