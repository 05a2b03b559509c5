#pragma once

#include "model/TextMeasure.h"

#include <QFont>
#include <QFontMetrics>

// Text sizes in a widget's font, for the core's sizing rules.
class TQtTextMeasure : public TTextMeasure {
public:
    explicit TQtTextMeasure(const QFont& font = QFont()) : metrics_(font) {}
    int TextWidth(const QString& text) const override { return metrics_.horizontalAdvance(text); }
    int TextHeight(const QString&) const override { return metrics_.height(); }
    // The widget's font changed: measure in the new one from now on.
    void SetFont(const QFont& font) { metrics_ = QFontMetrics(font); }

private:
    QFontMetrics metrics_;
};
