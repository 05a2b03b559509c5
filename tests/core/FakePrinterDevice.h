#pragma once

#include "print/PrinterDevice.h"

#include <QStringList>

#include <vector>

// A printer with fixed metrics that records every call. Widths and heights scale with the font size, so a
// larger print font gives proportionally larger text: at 10 points a character is 40 dots wide ("f" 20), the
// text cell 60 dots high with 10 dots external leading. It behaves like a real printer where the engine relies
// on it: no change of orientation while a document is open, no drawing outside a document.
class FakePrinterDevice : public TPrinterDevice {
public:
    enum class Kind { BeginDoc, EndDoc, AbortDoc, NewPage, SetOrientation, SetFont, Text, Line, Brush, Fill };

    struct Call {
        Kind kind;
        int page = 0; // page number within the document, from 1
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        int width = 0;
        QString text{};
        quint32 color = 0;
        TFontSpec font{};
        TPrinterOrientation orientation = TPrinterOrientation::Portrait;
    };

    // Geometry of the portrait sheet; landscape swaps the sheet and uses its own strips.
    int dpiX = 600;
    int dpiY = 600;
    QSize portraitPaper{4960, 7016};
    int stripLeft = 100, stripTop = 100, stripRight = 100, stripBottom = 100;
    int landscapeStripLeft = 100, landscapeStripTop = 100, landscapeStripRight = 100, landscapeStripBottom = 100;

    // Failure injection, and a ceiling that turns a runaway page loop into a failed test instead of a hang.
    bool failBeginDoc = false;
    bool refuseLandscape = false;
    int failNewPageAfter = -1; // the number of pages after which NewPage fails
    int pageCeiling = 100000;

    std::vector<Call> calls;
    int misuse = 0; // calls a real printer would reject

    bool BeginDoc() override {
        if (failBeginDoc || open_) {
            error_ = "BeginDoc refused";
            return false;
        }
        open_ = true;
        page_ = 1;
        calls.push_back({Kind::BeginDoc, page_});
        return true;
    }
    bool EndDoc() override {
        if (!open_) {
            ++misuse;
            return false;
        }
        open_ = false;
        calls.push_back({Kind::EndDoc, page_});
        return true;
    }
    void AbortDoc() override {
        open_ = false;
        calls.push_back({Kind::AbortDoc, page_});
    }
    bool NewPage() override {
        if (!open_)
            ++misuse;
        if (failNewPageAfter >= 0 && page_ >= failNewPageAfter) {
            error_ = "paper jam";
            return false;
        }
        if (page_ >= pageCeiling) {
            error_ = "too many pages";
            return false;
        }
        ++page_;
        calls.push_back({Kind::NewPage, page_});
        return true;
    }
    bool DocumentOpen() const override { return open_; }
    QString LastError() const override { return error_; }

    bool SetOrientation(TPrinterOrientation orientation) override {
        Call call{Kind::SetOrientation, page_};
        call.orientation = orientation;
        calls.push_back(call);
        if (open_ || (refuseLandscape && orientation == TPrinterOrientation::Landscape)) {
            error_ = "orientation refused";
            return false;
        }
        orientation_ = orientation;
        return true;
    }
    TPrinterOrientation Orientation() const override { return orientation_; }

    int DotsPerInchX() const override { return Landscape() ? dpiY : dpiX; }
    int DotsPerInchY() const override { return Landscape() ? dpiX : dpiY; }
    QSize PhysicalPageSize() const override { return Landscape() ? portraitPaper.transposed() : portraitPaper; }
    QSize PrintableAreaSize() const override {
        const QSize paper = PhysicalPageSize();
        if (Landscape())
            return {paper.width() - landscapeStripLeft - landscapeStripRight,
                    paper.height() - landscapeStripTop - landscapeStripBottom};
        return {paper.width() - stripLeft - stripRight, paper.height() - stripTop - stripBottom};
    }
    QPoint PrintableAreaOffset() const override {
        return Landscape() ? QPoint(landscapeStripLeft, landscapeStripTop) : QPoint(stripLeft, stripTop);
    }

    void SetFont(const TFontSpec& font) override {
        font_ = font;
        Call call{Kind::SetFont, page_};
        call.font = font;
        calls.push_back(call);
    }
    int TextWidth(const QString& text) const override {
        int width = 0;
        for (const QChar ch : text)
            width += ch == u'f' ? 2 * font_.Size : 4 * font_.Size;
        return width;
    }
    TTextMetrics TextMetrics() const override { return {6 * font_.Size, font_.Size}; }

    void TextOut(int x, int y, const QString& text) override {
        CheckOpen();
        Call call{Kind::Text, page_, x, y};
        call.text = text;
        call.color = brush_;
        call.font = font_;
        calls.push_back(call);
    }
    void DrawLine(int x1, int y1, int x2, int y2, int width) override {
        CheckOpen();
        Call call{Kind::Line, page_, x1, y1, x2, y2, width};
        calls.push_back(call);
    }
    void SetBrushColor(quint32 color) override {
        brush_ = color;
        Call call{Kind::Brush, page_};
        call.color = color;
        calls.push_back(call);
    }
    void FillRect(int left, int top, int right, int bottom) override {
        CheckOpen();
        Call call{Kind::Fill, page_, left, top, right, bottom};
        call.color = brush_;
        calls.push_back(call);
    }

    // ---- Reading the record ----
    std::vector<Call> Of(Kind kind) const {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.kind == kind)
                out.push_back(c);
        return out;
    }
    int Count(Kind kind) const { return static_cast<int>(Of(kind).size()); }
    std::vector<Call> TextsOnPage(int page) const {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.kind == Kind::Text && c.page == page)
                out.push_back(c);
        return out;
    }
    QStringList KindsInOrder() const {
        static const char* names[] = {"BeginDoc", "EndDoc", "AbortDoc", "NewPage", "SetOrientation",
                                      "SetFont",  "Text",   "Line",     "Brush",   "Fill"};
        QStringList out;
        for (const Call& c : calls)
            out << names[static_cast<int>(c.kind)];
        return out;
    }
    int PagesPrinted() const { return Count(Kind::NewPage) + 1; }
    void Clear() { calls.clear(); }

private:
    bool Landscape() const { return orientation_ == TPrinterOrientation::Landscape; }
    void CheckOpen() {
        if (!open_)
            ++misuse;
    }

    bool open_ = false;
    int page_ = 0;
    QString error_;
    TPrinterOrientation orientation_ = TPrinterOrientation::Portrait;
    TFontSpec font_{"Arial", 10, 0, 0};
    quint32 brush_ = 0xFFFFFF;
};
