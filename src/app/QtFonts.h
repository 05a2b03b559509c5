#pragma once

#include "model/FontSpec.h"

#include <QColor>
#include <QFont>
#include <QPalette>

// Between Qt's fonts and colours and the settings record's display-free form.
TFontSpec FontSpecFromQFont(const QFont& font, quint32 color);
QFont QFontFromFontSpec(const TFontSpec& stored);
// An explicit colour (red in the lowest byte) or, with the top bit set, a system colour taken from `palette`.
QColor QColorFromSpec(quint32 color, const QPalette& palette);
quint32 ColorSpecFromQColor(const QColor& color);
