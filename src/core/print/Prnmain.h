#pragma once

#include "model/DateTime.h"
#include "model/FontSpec.h"
#include "print/PrinterDevice.h"

#include <QLocale>
#include <QString>

#include <vector>

class TStringGrid;
struct TSettingsRec;

// Where one chart column goes on paper. BandEnd is set only on the first column of a column band.
struct TColData {
    qint32 ColLeft = 0;  // left edge of the text area, dots right of the left margin
    qint32 ColWidth = 0; // width of the text area
    qint32 BandEnd = 0;  // on a band's first column: the band's last column
};

enum class TAxis { Horizontal, Vertical };

// TextAt's Y for "the current line".
inline constexpr qint32 kCurrentLine = -2;

// Puts the lap chart on paper over row pages and column bands. All positions are paper coordinates in dots
// (from the sheet's top-left corner). One object per print job: BeginJob, SetMargins, SetupChart,
// ChooseOrientation or LayoutColumns, CountPages, then PrintChart + EndJob, or AbortJob.
class TPrintObject {
public:
    TPrintObject(TPrinterDevice& printer, const TStringGrid& grid, const TSettingsRec& settings);

    qint32 MarginTopDots = 0;
    qint32 MarginBottomDots = 0;
    qint32 MarginLeftDots = 0;
    qint32 MarginRightDots = 0;
    qint32 DotsPerInchY = 0;
    qint32 DotsPerInchX = 0;
    qint32 PaperWidthDots = 0;
    qint32 PaperHeightDots = 0;
    qint32 UnprintableLeft = 0;
    qint32 UnprintableRight = 0;
    qint32 UnprintableTop = 0;
    qint32 UnprintableBottom = 0;
    qint32 BandWidth = 0;
    qint32 CellPadding = 0;
    qint32 TableTop = 0;
    qint32 TableBottom = 0;
    quint16 HLineWidth = 0;
    quint16 VLineWidth = 0;
    quint16 RowSpacing = 0;
    qint32 ShadeLevel = 0;
    qint32 BandFirstCol = 0;
    qint32 BandLastCol = 0;
    qint32 ExtraBands = 0;
    qint32 ResultColIndex = 0;
    qint32 RowPages = 0;
    quint32 ResultFontColor = 0;
    bool ColorResults = false;
    bool ShowPageNumbers = false;
    bool ShowDate = false;
    bool ShowTime = false;
    bool ShowFileName = false;
    bool ShowOwnText = false;
    QString HeaderOwnText;
    qint32 RowStep = 0;
    TTextMetrics Metrics;
    qint32 CurrentY = 0;

    // The job. False when the printer fails; its LastError() says why.
    [[nodiscard]] bool BeginJob();
    [[nodiscard]] bool EndJob();
    void AbortJob();
    void MeasurePage();

    // Page geometry and primitives.
    qint32 MmToDots(qint32 mm, TAxis axis) const;
    void SetMargins(qint32 top, qint32 bottom, qint32 left, qint32 right);
    [[nodiscard]] bool ApplyOrientation(TPrinterOrientation orientation);
    quint16 LineHeight() const;
    void NextLine();
    void TextAt(qint32 x, qint32 y, const QString& text);
    void DrawLine(qint32 x1, qint32 y1, qint32 x2, qint32 y2, quint16 width);
    void ShadeRect(quint16 x1, quint16 y1, quint16 x2, quint16 y2, quint32 color);
    qint32 UsableWidth() const { return PaperWidthDots - MarginLeftDots - MarginRightDots; }

    // One zeroed record per chart column, for the length of a job.
    void CreateColumnData();
    void FreeColumnData();
    const TColData& ColData(int col) const;
    int ColumnDataCount() const { return static_cast<int>(columnData_.size()); }

    // Layout and page count.
    void LayoutColumns();
    [[nodiscard]] bool ChooseOrientation();
    // ExtraBands in the top 8 bits, RowPages in the low 24.
    qint32 CountPages();

    // Printing. ShadePercent is taken as 0 to 100.
    void SetupChart(const TFontSpec& font, quint32 resultColor, bool colorResults, bool showPageNumbers, bool showDate,
                    bool showTime, bool showFileName, bool showOwnText, const QString& ownText, qint32 shadePercent);
    // The date and time are taken once from the clock, so every page shows the same moment.
    [[nodiscard]] bool PrintChart(const QString& currentFileName, const TClock& clock, const QLocale& locale);
    void TextInColumn(quint16 col, qint32 y, const QString& text);
    // The longest start of `text` no wider than `width`.
    QString FittingPart(const QString& text, qint32 width) const;
    void RowRule();
    bool CheckPageBreak(bool drawVerticals, bool force);
    void FinishPage(bool drawVerticals);
    void DrawVerticals();
    QString PageLabel(qint32 rowPage, qint32 bandIndex) const;

private:
    struct TChartPass {
        bool newPage = true;
        qint32 row = 1;
        qint32 bandRowStart = 1;
        qint32 rowPageNumber = 0;
        qint32 bandIndex = 0;
        QString dateText;
    };

    int Width(const QString& text) const;
    bool ResultsOnly() const;
    bool HasHeaderLine() const;
    void RaiseMarginsToStrips();
    void KeepMarginsOnSheet();
    TColData& Col(int col);
    void LayoutPositionColumn();
    qint32 ColumnTextWidth(int col, int digitWidth) const;
    qint32 LeftAfter(int col) const;
    bool LayoutMatchesGrid() const;
    void BeginChartPage(TChartPass& pass, const QString& currentFileName);
    void ChooseBand(TChartPass& pass);
    void PrintHeaderLine(const TChartPass& pass, const QString& currentFileName);
    void PrintTableHead();
    void PrintChartRow(int row);
    void ShadePositionCell();
    bool StyleResultColumn(int col);
    quint32 Grey() const;
    bool Shading() const { return ShadeLevel < 255; }

    TPrinterDevice& printer_;
    const TStringGrid& grid_;
    const TSettingsRec& settings_;
    TFontSpec chartFont_;
    std::vector<TColData> columnData_;
    bool deviceFailed_ = false;
};

// The race file's name as the header line shows it: no folder, and the first "." with the three characters
// after it taken out.
QString HeaderFileName(const QString& path);
// The short date, and with showTime a blank and the time of day as the race clock shows it ("H:mm:ss"). Empty
// for a moment that is no date.
QString HeaderDateText(TDateTime now, bool showTime, const QLocale& locale);

// The question asked before printing, from CountPages' value or from its two parts.
QString PageCountQuestion(qint32 countPagesValue);
QString PageCountQuestion(qint64 rowPages, qint64 extraBands);
