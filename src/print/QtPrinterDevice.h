#pragma once

#include <memory>

#include <QColor>
#include <QFont>
#include <QString>

#include "print/PrintJob.h"
#include "print/PrinterDevice.h"

class QBuffer;
class QPagedPaintDevice;
class QPainter;
class QPdfWriter;
class QPrinter;

// The print engine's printer over a QPrinter: any printer the desktop offers, or a PDF file (PdfFormat). Device
// units are the printer's resolution; the owner creates the QPrinter with QPrinter::HighResolution.
//
// The painter is started at the first drawing call, not at BeginDoc: a job that is counted and then discarded
// (the operator answers No, or the orientation is changed before anything is drawn) never reaches the printer,
// because a Qt print engine cannot take back a document it has begun. A PDF is drawn in memory and only written,
// durably and in one piece, when the document ends, so a discarded or failed job leaves an earlier file whole.
//
// For a print preview (QPrintPreviewWidget's paintRequested), the printer draws into the preview's pages instead:
// nothing reaches a printer or a file, and no PDF name is needed.
class TQtPrinterDevice : public TPrinterDevice {
public:
    enum class TTarget { Printer, Preview };

    explicit TQtPrinterDevice(QPrinter& printer, TTarget target = TTarget::Printer);
    ~TQtPrinterDevice() override;
    TQtPrinterDevice(const TQtPrinterDevice&) = delete;
    TQtPrinterDevice& operator=(const TQtPrinterDevice&) = delete;

    bool BeginDoc() override;
    bool EndDoc() override;
    void AbortDoc() override;
    bool NewPage() override;
    bool DocumentOpen() const override { return open_; }
    QString LastError() const override { return error_; }

    bool SetOrientation(TPrinterOrientation orientation) override;
    TPrinterOrientation Orientation() const override;

    int DotsPerInchX() const override;
    int DotsPerInchY() const override;
    QSize PhysicalPageSize() const override;
    QSize PrintableAreaSize() const override;
    QPoint PrintableAreaOffset() const override;

    void SetFont(const TFontSpec& font) override;
    int TextWidth(const QString& text) const override;
    TTextMetrics TextMetrics() const override;

    void TextOut(int x, int y, const QString& text) override;
    void DrawLine(int x1, int y1, int x2, int y2, int width) override;
    void SetBrushColor(quint32 color) override;
    void FillRect(int left, int top, int right, int bottom) override;

private:
    bool Fail(const QString& message);
    bool StartPainting();
    void StopPainting();
    bool CheckPdfFolder();
    bool FinishPdf();
    void DiscardPdf();
    QPagedPaintDevice& PaintTarget();
    void ApplyFontAndBrush();

    QPrinter& printer_;
    TTarget target_;
    std::unique_ptr<QPainter> painter_;
    bool open_ = false;
    bool failed_ = false; // a drawing call could not start the painter; the document can only be aborted
    QString error_;
    QFont font_;
    quint32 fontColor_ = 0;
    quint32 brushColor_ = 0xFFFFFF; // a fresh printer canvas has a white brush
    QString pdfTarget_;             // the name the operator chose; empty for a real printer
    std::unique_ptr<QBuffer> pdfBuffer_;
    std::unique_ptr<QPdfWriter> pdfWriter_; // draws the PDF into pdfBuffer_ with the printer's page layout
};

// A settings colour as a printer draws it: explicit colours as they are; a system colour (top bit set) has no
// meaning on paper and prints black, the window text colour of every ordinary desktop.
QColor PrinterColor(quint32 color);
// The TFontSpec as a Qt font, sized by PrinterFontPoints.
QFont PrinterFont(const TFontSpec& stored);
