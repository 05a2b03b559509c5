/*
 * Puts the print engine's drawing calls onto a QPrinter, a preview, or a PDF file drawn in memory.
 * BeginDoc only checks and marks the document open; the first drawing call or NewPage starts the
 * painter through StartPainting, and EndDoc or AbortDoc close it. open_ and failed_ carry the
 * job's state between these calls: after a painter fails to start, drawing calls do nothing until
 * the document is aborted or begun again. For a PDF target, StartPainting builds a QPdfWriter over
 * a buffer with the printer's layout, and EndDoc writes that buffer to the chosen file only when
 * painting ended well. SetOrientation works only while no document is open.
 */
#include "QtPrinterDevice.h"

#include <algorithm>

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QPrinter>

#include "files/DurableWrite.h"

namespace {
QString NoPrinterMessage() {
    return QStringLiteral("Fout: er is geen printer beschikbaar.");
}

QString PdfWriteMessage(const QString& path, const QString& reason) {
    return QStringLiteral("Fout: het PDF-bestand %1 kan niet worden geschreven: %2").arg(path, reason);
}
} // namespace

// Low byte red, then green, then blue: 0x00FF8000 gives red 0, green 128, blue 255.
QColor PrinterColor(quint32 color) {
    if (color & 0x80000000u)
        return Qt::black;
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

// Each style bit sets its own font property, so the bits combine freely.
QFont PrinterFont(const TFontSpec& stored) {
    QFont font(stored.Name);
    font.setPointSize(PrinterFontPoints(stored.Size));
    font.setBold(stored.Style & fsBold);
    font.setItalic(stored.Style & fsItalic);
    font.setUnderline(stored.Style & fsUnderline);
    font.setStrikeOut(stored.Style & fsStrikeOut);
    return font;
}

TQtPrinterDevice::TQtPrinterDevice(QPrinter& printer, TTarget target)
    : printer_(printer), target_(target), font_(PrinterFont(TFontSpec{})) {}

TQtPrinterDevice::~TQtPrinterDevice() {
    // An unfinished job is aborted rather than left begun on the printer.
    if (open_)
        AbortDoc();
}

// Keeps the message for LastError and returns false, so callers can return its result directly.
bool TQtPrinterDevice::Fail(const QString& message) {
    error_ = message;
    return false;
}

// ---- The document ----

bool TQtPrinterDevice::BeginDoc() {
    // A second BeginDoc while one is open is refused, leaving the first intact.
    if (open_)
        return Fail(QStringLiteral("Fout: er wordt al afgedrukt."));
    if (!printer_.isValid())
        return Fail(NoPrinterMessage());
    // Cleared so a PDF name from an earlier job is never used for a printer or preview.
    pdfTarget_.clear();
    // A preview writes no file, even over a PDF printer: its pages stay in memory.
    if (target_ == TTarget::Printer && printer_.outputFormat() == QPrinter::PdfFormat) {
        pdfTarget_ = printer_.outputFileName();
        if (pdfTarget_.isEmpty())
            return Fail(QStringLiteral("Fout: er is geen printer of PDF-bestand gekozen. Kies er een met "
                                       "\"Printer instellen ...\"."));
        // Reports an unwritable folder before the operator is asked anything.
        if (!CheckPdfFolder())
            return false;
    }
    open_ = true;
    // A new document forgets an earlier painter failure.
    failed_ = false;
    return true;
}

bool TQtPrinterDevice::CheckPdfFolder() {
    // Probes the folder the file would go into, not the file itself, so an existing PDF is left
    // untouched.
    const TFileWrite probe = ProbeFolder(QFileInfo(pdfTarget_).absolutePath());
    return probe ? true : Fail(PdfWriteMessage(pdfTarget_, probe.Reason));
}

QPagedPaintDevice& TQtPrinterDevice::PaintTarget() {
    // The PDF writer exists only between StartPainting and DiscardPdf of a PDF job; otherwise
    // drawing goes to the printer or preview.
    if (pdfWriter_)
        return *pdfWriter_;
    return printer_;
}

bool TQtPrinterDevice::StartPainting() {
    // Once the painter runs, every later drawing call goes straight through.
    if (painter_)
        return true;
    // After a failed start, drawing calls return false without trying again, until AbortDoc or a
    // new BeginDoc.
    if (!open_ || failed_)
        return false;
    if (!pdfTarget_.isEmpty()) {
        pdfBuffer_ = std::make_unique<QBuffer>();
        pdfBuffer_->open(QIODevice::WriteOnly);
        pdfWriter_ = std::make_unique<QPdfWriter>(pdfBuffer_.get());
        // The writer copies the printer's resolution and layout, so the pages match what the
        // engine measured on the printer.
        pdfWriter_->setPdfVersion(printer_.pdfVersion());
        pdfWriter_->setResolution(printer_.resolution());
        pdfWriter_->setPageLayout(printer_.pageLayout());
        pdfWriter_->setCreator(printer_.creator());
        pdfWriter_->setTitle(printer_.docName());
    }
    painter_ = std::make_unique<QPainter>();
    // On a failed begin the painter and any PDF buffers are dropped and failed_ blocks further
    // drawing.
    if (!painter_->begin(&PaintTarget())) {
        StopPainting();
        DiscardPdf();
        failed_ = true;
        return Fail(QStringLiteral("Fout: de printer kan niet beginnen met afdrukken."));
    }
    // A fresh painter takes the font chosen so far, which SetFont may have set before painting
    // started.
    ApplyFontAndBrush();
    return true;
}

void TQtPrinterDevice::StopPainting() {
    painter_.reset();
}

void TQtPrinterDevice::ApplyFontAndBrush() {
    painter_->setFont(font_);
    painter_->setBrush(Qt::NoBrush);
}

bool TQtPrinterDevice::EndDoc() {
    if (!open_)
        return Fail(QStringLiteral("Fout: er is geen document om af te drukken."));
    // A document in which nothing was drawn still ends as one blank page, as a printer would.
    bool ok = StartPainting();
    if (ok && !painter_->end())
        ok = Fail(QStringLiteral("Fout: het afdrukken kon niet worden afgerond."));
    StopPainting();
    // The document counts as closed before the PDF is written, so a failed write still ends it.
    open_ = false;
    // A printer or preview has finished with the painter's end; only a PDF still has a file to
    // write.
    if (pdfTarget_.isEmpty())
        return ok;
    // The file is written only after a clean end; the buffers are dropped either way.
    ok = ok && FinishPdf();
    DiscardPdf();
    return ok;
}

bool TQtPrinterDevice::FinishPdf() {
    if (!pdfBuffer_)
        return Fail(PdfWriteMessage(pdfTarget_, QStringLiteral("er is niets getekend")));
    // The whole buffer goes to WriteFileDurably in one call, so the earlier file is replaced only
    // by a finished PDF.
    const TFileWrite written = WriteFileDurably(pdfTarget_, pdfBuffer_->data());
    return written ? true : Fail(PdfWriteMessage(pdfTarget_, written.Reason));
}

void TQtPrinterDevice::DiscardPdf() {
    pdfWriter_.reset();
    pdfBuffer_.reset();
}

void TQtPrinterDevice::AbortDoc() {
    if (painter_) {
        // A printer that cannot take back a begun job may still print what was drawn; a PDF is simply dropped.
        if (!pdfWriter_)
            printer_.abort();
        painter_->end();
    }
    // Resets the state so a following BeginDoc starts from nothing.
    StopPainting();
    DiscardPdf();
    open_ = false;
    failed_ = false;
}

bool TQtPrinterDevice::NewPage() {
    if (!open_)
        return Fail(QStringLiteral("Fout: er is geen document om af te drukken."));
    // Starting painting first makes sure the first page exists before newPage adds the next one.
    if (!StartPainting())
        return false;
    if (!PaintTarget().newPage())
        return Fail(QStringLiteral("Fout: de printer kan geen nieuwe pagina beginnen."));
    return true;
}

// ---- Orientation and geometry ----

bool TQtPrinterDevice::SetOrientation(TPrinterOrientation orientation) {
    // The orientation cannot change under an open document, even one nothing has been drawn into
    // yet.
    if (open_)
        return Fail(QStringLiteral("Fout: de afdrukstand kan niet wijzigen tijdens het afdrukken."));
    const auto wanted = orientation == TPrinterOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (!printer_.setPageOrientation(wanted))
        return Fail(QStringLiteral("Fout: de printer kan deze afdrukstand niet gebruiken."));
    return true;
}

TPrinterOrientation TQtPrinterDevice::Orientation() const {
    // Any orientation other than landscape reports as portrait.
    return printer_.pageLayout().orientation() == QPageLayout::Landscape ? TPrinterOrientation::Landscape
                                                                         : TPrinterOrientation::Portrait;
}

int TQtPrinterDevice::DotsPerInchX() const {
    return printer_.logicalDpiX();
}

int TQtPrinterDevice::DotsPerInchY() const {
    return printer_.logicalDpiY();
}

QSize TQtPrinterDevice::PhysicalPageSize() const {
    // The whole sheet in device pixels at the printer's resolution, margins included.
    return printer_.pageLayout().fullRectPixels(printer_.resolution()).size();
}

// The painter's origin is the corner of the page layout's paint rectangle: its margins are the strips the engine
// must not print on.
QSize TQtPrinterDevice::PrintableAreaSize() const {
    return printer_.pageLayout().paintRectPixels(printer_.resolution()).size();
}

QPoint TQtPrinterDevice::PrintableAreaOffset() const {
    return printer_.pageLayout().paintRectPixels(printer_.resolution()).topLeft();
}

// ---- Text ----

void TQtPrinterDevice::SetFont(const TFontSpec& font) {
    font_ = PrinterFont(font);
    // The colour is kept as a settings value and turned into a QColor only when text is drawn.
    fontColor_ = font.Color;
    if (painter_)
        painter_->setFont(font_);
}

int TQtPrinterDevice::TextWidth(const QString& text) const {
    // Measured on the printer itself, so widths are in device units even before a painter exists.
    return QFontMetrics(font_, &printer_).horizontalAdvance(text);
}

TTextMetrics TQtPrinterDevice::TextMetrics() const {
    const QFontMetrics metrics(font_, &printer_);
    // A negative leading counts as 0, so line spacing never shrinks below the font height.
    return {metrics.height(), std::max(metrics.leading(), 0)};
}

void TQtPrinterDevice::TextOut(int x, int y, const QString& text) {
    if (!StartPainting())
        return;
    const QFontMetrics metrics(font_, &printer_);
    // Opaque text: the cell behind it takes the brush colour, which is how shaded cells keep their grey.
    painter_->fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), PrinterColor(brushColor_));
    painter_->setPen(PrinterColor(fontColor_));
    // y is the top of the text; the baseline lies one ascent below it.
    painter_->drawText(QPoint(x, y + metrics.ascent()), text);
}

// ---- Rules and fills ----

void TQtPrinterDevice::DrawLine(int x1, int y1, int x2, int y2, int width) {
    if (!StartPainting())
        return;
    // Square caps close the corners where a horizontal and a vertical rule meet.
    painter_->setPen(QPen(Qt::black, std::max(width, 1), Qt::SolidLine, Qt::SquareCap));
    painter_->drawLine(x1, y1, x2, y2);
}

void TQtPrinterDevice::SetBrushColor(quint32 color) {
    // Only remembered: TextOut and FillRect use it at their next call.
    brushColor_ = color;
}

void TQtPrinterDevice::FillRect(int left, int top, int right, int bottom) {
    // An empty or inverted rectangle, such as left 10 and right 10, draws nothing and does not
    // start the painter.
    if (right <= left || bottom <= top || !StartPainting())
        return;
    painter_->fillRect(QRect(left, top, right - left, bottom - top), PrinterColor(brushColor_));
}
