#pragma once

#include "model/FontSpec.h"

#include <QPoint>
#include <QSize>
#include <QString>

enum class TPrinterOrientation { Portrait, Landscape };

// The two text metrics the print engine needs from the current printer font: the line height is their sum.
struct TTextMetrics {
    qint32 tmHeight = 0;
    qint32 tmExternalLeading = 0;
};

// What the print engine asks of the printer. All lengths are device dots. Drawing coordinates are relative to
// the top-left corner of the printable area (the engine subtracts the unprintable strips itself). Failures come
// back as values; an implementation must never throw, because printing runs inside a dialog's event handler.
class TPrinterDevice {
public:
    virtual ~TPrinterDevice() = default;

    // The document. While one is open the orientation cannot change.
    virtual bool BeginDoc() = 0;
    virtual bool EndDoc() = 0;
    // Discards the open document; nothing is printed. Harmless when none is open.
    virtual void AbortDoc() = 0;
    virtual bool NewPage() = 0;
    virtual bool DocumentOpen() const = 0;
    // A short description of the last failure, for the message the operator sees.
    virtual QString LastError() const = 0;

    // Refused (false) while a document is open, or when the printer cannot print that way.
    virtual bool SetOrientation(TPrinterOrientation orientation) = 0;
    virtual TPrinterOrientation Orientation() const = 0;

    // Page geometry in the present orientation.
    virtual int DotsPerInchX() const = 0;
    virtual int DotsPerInchY() const = 0;
    virtual QSize PhysicalPageSize() const = 0;
    virtual QSize PrintableAreaSize() const = 0;
    // Where the printable area's top-left corner lies on the sheet.
    virtual QPoint PrintableAreaOffset() const = 0;

    // The font stays set across documents, so an orientation change keeps it.
    virtual void SetFont(const TFontSpec& font) = 0;
    virtual int TextWidth(const QString& text) const = 0;
    virtual TTextMetrics TextMetrics() const = 0;

    // Text whose cell has its top-left corner at (x, y), in the font's colour, on a background filled with the
    // current brush colour.
    virtual void TextOut(int x, int y, const QString& text) = 0;
    // A black line of the given pen width.
    virtual void DrawLine(int x1, int y1, int x2, int y2, int width) = 0;
    // Colours as the settings keep them: red in the lowest byte.
    virtual void SetBrushColor(quint32 color) = 0;
    // Fills with the brush colour and no border; right and bottom are exclusive.
    virtual void FillRect(int left, int top, int right, int bottom) = 0;
};
