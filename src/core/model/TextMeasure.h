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
