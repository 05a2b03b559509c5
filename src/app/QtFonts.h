#pragma once

#include "FontSpec.h"

#include <QColor>
#include <QFont>
#include <QPalette>

// The colour value meaning "the system's window text colour", the chart's colour at start-up.
inline constexpr quint32 kWindowTextColor = 0x80000008u;

// Between Qt's fonts and colours and the settings record's display-free form.
TFontSpec FontSpecFromQFont(const QFont& font, quint32 color);
QFont QFontFromFontSpec(const TFontSpec& stored);
// An explicit colour (red in the lowest byte) or, with the top bit set, a system colour taken from `palette`.
QColor QColorFromSpec(quint32 color, const QPalette& palette);
quint32 ColorSpecFromQColor(const QColor& color);
