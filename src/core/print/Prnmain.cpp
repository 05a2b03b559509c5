#include "print/Prnmain.h"

#include "chart/KalvitorAlg.h"
#include "files/Settings.h"
#include "model/StringGrid.h"
#include "timing/TimeFormat.h"

#include <algorithm>
#include <limits>

namespace {
constexpr quint32 kWhite = 0xFFFFFF;
// Bounds every measured width, so sums of a few of them stay far inside 32 bits whatever a font or a
// hostile cell text gives.
constexpr qint64 kMaxExtent = qint64(1) << 26;
// No start number is this long; an entry that is (a damaged race) is cut to what fits rather than measured whole.
constexpr qsizetype kLongEntry = 64;

qint32 ClampExtent(qint64 value) {
    return static_cast<qint32>(std::clamp<qint64>(value, 0, kMaxExtent));
}

bool PairFits(qint32 first, qint32 second, qint32 paper) {
    return qint64(first) + second < paper;
}

// A margin pair that does not fit on the sheet, or a value below one dot, falls back to the unprintable strip.
// The second fit test, on the margins as they will be stored (never inside their strips), catches a huge margin
// whose partner was negative or inside its strip: it would leave no page at all.
void FitPair(qint32& first, qint32& second, qint32 paper, qint32 firstStrip, qint32 secondStrip) {
    if (!PairFits(first, second, paper)) {
        first = firstStrip;
        second = secondStrip;
    }
    if (first < 1)
        first = firstStrip;
    if (second < 1)
        second = secondStrip;
    first = std::max(first, firstStrip);
    second = std::max(second, secondStrip);
    if (!PairFits(first, second, paper)) {
        first = firstStrip;
        second = secondStrip;
    }
}
} // namespace

TPrintObject::TPrintObject(TPrinterDevice& printer, const TStringGrid& grid, const TSettingsRec& settings)
    : printer_(printer), grid_(grid), settings_(settings) {}

// ---- The job and the page geometry ----

bool TPrintObject::BeginJob() {
    if (!printer_.BeginDoc())
        return false;
    MeasurePage();
    SetMargins(0, 0, 0, 0);
    CurrentY = 0;
    RowPages = 0;
    return true;
}

bool TPrintObject::EndJob() {
    return printer_.EndDoc();
}

void TPrintObject::AbortJob() {
    printer_.AbortDoc();
}

void TPrintObject::MeasurePage() {
    Metrics = printer_.TextMetrics();
    DotsPerInchY = printer_.DotsPerInchY();
    DotsPerInchX = printer_.DotsPerInchX();
    const QPoint offset = printer_.PrintableAreaOffset();
    UnprintableLeft = offset.x();
    UnprintableTop = offset.y();
    const QSize paper = printer_.PhysicalPageSize();
    PaperWidthDots = paper.width();
    PaperHeightDots = paper.height();
    const QSize area = printer_.PrintableAreaSize();
    UnprintableRight = PaperWidthDots - UnprintableLeft - area.width();
    UnprintableBottom = PaperHeightDots - UnprintableTop - area.height();
    RaiseMarginsToStrips();
}

void TPrintObject::RaiseMarginsToStrips() {
    MarginTopDots = std::max(MarginTopDots, UnprintableTop);
    MarginBottomDots = std::max(MarginBottomDots, UnprintableBottom);
    MarginLeftDots = std::max(MarginLeftDots, UnprintableLeft);
    MarginRightDots = std::max(MarginRightDots, UnprintableRight);
}

qint32 TPrintObject::MmToDots(qint32 mm, TAxis axis) const {
    // The quotient deliberately goes through single precision: margins must come out as they always have,
    // 1 mm at 254 dpi being 9 dots.
    const float inches = static_cast<float>(static_cast<long double>(mm) / 25.4L);
    const qint32 dpi = axis == TAxis::Vertical ? DotsPerInchY : DotsPerInchX;
    const long double dots = static_cast<long double>(inches) * dpi;
    // Margins come from the settings file; a wild value must not overflow the conversion.
    const long double lo = std::numeric_limits<qint32>::min();
    const long double hi = std::numeric_limits<qint32>::max();
    return static_cast<qint32>(std::clamp(dots, lo, hi));
}

void TPrintObject::SetMargins(qint32 top, qint32 bottom, qint32 left, qint32 right) {
    qint32 t = MmToDots(top, TAxis::Vertical);
    qint32 b = MmToDots(bottom, TAxis::Vertical);
    qint32 l = MmToDots(left, TAxis::Horizontal);
    qint32 r = MmToDots(right, TAxis::Horizontal);
    FitPair(l, r, PaperWidthDots, UnprintableLeft, UnprintableRight);
    FitPair(t, b, PaperHeightDots, UnprintableTop, UnprintableBottom);
    MarginTopDots = std::max(t, UnprintableTop);
    MarginBottomDots = std::max(b, UnprintableBottom);
    MarginLeftDots = std::max(l, UnprintableLeft);
    MarginRightDots = std::max(r, UnprintableRight);
}

// Margins that fitted the old sheet may not fit the turned one; they then fall back as SetMargins would.
void TPrintObject::KeepMarginsOnSheet() {
    if (!PairFits(MarginLeftDots, MarginRightDots, PaperWidthDots)) {
        MarginLeftDots = UnprintableLeft;
        MarginRightDots = UnprintableRight;
    }
    if (!PairFits(MarginTopDots, MarginBottomDots, PaperHeightDots)) {
        MarginTopDots = UnprintableTop;
        MarginBottomDots = UnprintableBottom;
    }
}

bool TPrintObject::ApplyOrientation(TPrinterOrientation orientation) {
    const qint32 top = MarginTopDots;
    const qint32 bottom = MarginBottomDots;
    const qint32 left = MarginLeftDots;
    const qint32 right = MarginRightDots;
    // The printer will not turn the paper while a document is open; nothing has been drawn yet.
    AbortJob();
    if (!printer_.SetOrientation(orientation) || !BeginJob())
        return false;
    MarginTopDots = top;
    MarginBottomDots = bottom;
    MarginLeftDots = left;
    MarginRightDots = right;
    MeasurePage();
    KeepMarginsOnSheet();
    return true;
}

// ---- Primitives ----

quint16 TPrintObject::LineHeight() const {
    return static_cast<quint16>(qint64(Metrics.tmHeight) + Metrics.tmExternalLeading);
}

void TPrintObject::NextLine() {
    CurrentY += LineHeight();
}

void TPrintObject::TextAt(qint32 x, qint32 y, const QString& text) {
    const qint32 px = std::max(x + MarginLeftDots, UnprintableLeft);
    qint32 py = CurrentY;
    if (y >= 0) {
        py = std::max(y, UnprintableTop);
        if (py > PaperHeightDots)
            py = PaperHeightDots - UnprintableBottom;
        CurrentY = py;
    }
    printer_.TextOut(px - UnprintableLeft, py - UnprintableTop, text);
}

void TPrintObject::DrawLine(qint32 x1, qint32 y1, qint32 x2, qint32 y2, quint16 width) {
    printer_.DrawLine(x1 - UnprintableLeft, y1 - UnprintableTop, x2 - UnprintableLeft, y2 - UnprintableTop, width);
}

void TPrintObject::ShadeRect(quint16 x1, quint16 y1, quint16 x2, quint16 y2, quint32 color) {
    const qint32 right = PaperWidthDots - MarginRightDots;
    if (x1 >= right)
        return;
    const qint32 cutX2 = std::min<qint32>(x2, right);
    printer_.SetBrushColor(color);
    printer_.FillRect(x1 - UnprintableLeft, y1 - UnprintableTop, cutX2 - UnprintableLeft, y2 - UnprintableTop);
}

int TPrintObject::Width(const QString& text) const {
    return ClampExtent(printer_.TextWidth(text));
}

// ---- Column records ----

void TPrintObject::CreateColumnData() {
    columnData_.assign(static_cast<size_t>(grid_.ColCount()), TColData());
}

void TPrintObject::FreeColumnData() {
    columnData_.clear();
    columnData_.shrink_to_fit();
}

const TColData& TPrintObject::ColData(int col) const {
    static const TColData none;
    if (col < 0 || col >= ColumnDataCount())
        return none;
    return columnData_[static_cast<size_t>(col)];
}

TColData& TPrintObject::Col(int col) {
    return columnData_[static_cast<size_t>(col)];
}

bool TPrintObject::LayoutMatchesGrid() const {
    return ColumnDataCount() == grid_.ColCount() && RowPages > 0;
}

// ---- Layout ----

bool TPrintObject::ResultsOnly() const {
    return (settings_.PrintFlags & pfResultsOnly) != 0;
}

void TPrintObject::LayoutPositionColumn() {
    TColData& pos = Col(0);
    pos.ColLeft = VLineWidth + CellPadding;
    pos.ColWidth = std::max(Width(grid_.Cell(0, 0)), Width(grid_.Cell(0, grid_.RowCount() - 1)));
}

qint32 TPrintObject::ColumnTextWidth(int col, int digitWidth) const {
    qint64 chars = 2;
    qint32 lettered = 0;
    for (int r = 1; r < grid_.RowCount(); ++r) {
        const QString& cell = grid_.Cell(col, r);
        chars = std::max<qint64>(chars, cell.size());
        // Digits are counted at the widest digit; a number with letters is measured, as letters may be wider.
        if (std::any_of(cell.cbegin(), cell.cend(), [](QChar c) { return !c.isDigit(); }))
            lettered = std::max(lettered, Width(cell.left(kLongEntry)));
    }
    qint32 width = std::max(ClampExtent(chars * digitWidth), lettered);
    // A column of a far too long entry is no wider than a page holds.
    if (chars > kLongEntry) {
        const qint64 room = UsableWidth() - LeftAfter(0) - CellPadding - VLineWidth;
        width = static_cast<qint32>(std::min<qint64>(width, std::max<qint64>(room, 2 * qint64(digitWidth))));
    }
    // The header is printed whole too: lap 136 over two-digit numbers, and the result headings.
    return std::max(width, Width(grid_.Cell(col, 0).left(kLongEntry)));
}

qint32 TPrintObject::LeftAfter(int col) const {
    return ColData(col).ColLeft + ColData(col).ColWidth + 2 * CellPadding + VLineWidth;
}

void TPrintObject::LayoutColumns() {
    RowSpacing = 3;
    ExtraBands = 0;
    if (ColumnDataCount() != grid_.ColCount())
        CreateColumnData();
    const bool resultsOnly = ResultsOnly();
    int bandStart = resultsOnly ? ResultColIndex : 0;
    CellPadding = Width("f") / 2;
    int digitWidth = 0;
    for (char d = '0'; d <= '9'; ++d)
        digitWidth = std::max(digitWidth, Width(QString(QChar(d))));
    const qint64 usable = UsableWidth();
    int previous = 0;
    for (int c = 0; c < grid_.ColCount(); ++c) {
        Col(c).BandEnd = 0;
        if (c == 0) {
            LayoutPositionColumn();
            continue;
        }
        if (resultsOnly && c < ResultColIndex)
            continue;
        TColData& col = Col(c);
        col.ColLeft = LeftAfter(previous);
        col.ColWidth = ColumnTextWidth(c, digitWidth);
        const bool fits = qint64(col.ColLeft) + col.ColWidth + CellPadding + VLineWidth <= usable;
        // A band that holds no chart column yet keeps this one, however wide: a band of the position
        // column alone could never be left.
        if (!fits && previous != 0) {
            ++ExtraBands;
            col.ColLeft = LeftAfter(0);
            Col(bandStart).BandEnd = previous;
            bandStart = c;
        }
        previous = c;
    }
    Col(bandStart).BandEnd = grid_.ColCount() - 1;
}

bool TPrintObject::ChooseOrientation() {
    if (!ApplyOrientation(TPrinterOrientation::Portrait))
        return false;
    LayoutColumns();
    if (ExtraBands == 0)
        return true;
    const qint32 portraitBands = ExtraBands;
    if (!ApplyOrientation(TPrinterOrientation::Landscape))
        return false;
    LayoutColumns();
    if (ExtraBands != portraitBands)
        return true;
    // Landscape only when it saves a band.
    if (!ApplyOrientation(TPrinterOrientation::Portrait))
        return false;
    LayoutColumns();
    return true;
}

bool TPrintObject::HasHeaderLine() const {
    return ShowFileName || ShowOwnText || ShowPageNumbers || ShowDate;
}

qint32 TPrintObject::CountPages() {
    const qint64 lh = LineHeight();
    const qint64 headerBlock = lh + 2 * HLineWidth + 2 * RowSpacing;
    RowStep = static_cast<qint32>(lh + HLineWidth + 2 * RowSpacing);
    const qint64 headerLine = HasHeaderLine() ? lh + RowSpacing : 0;
    const qint64 pageRoom = qint64(PaperHeightDots) - MarginTopDots - MarginBottomDots - headerBlock - headerLine;
    RowPages = 1;
    qint64 room = pageRoom;
    int rowsOnPage = 0;
    for (int r = 1; r < grid_.RowCount(); ++r) {
        room -= RowStep;
        // A page always takes its first row, even one that does not fit: that is what gets printed.
        if (room < 0 && rowsOnPage > 0) {
            ++RowPages;
            room = pageRoom - RowStep;
            rowsOnPage = 0;
        }
        ++rowsOnPage;
    }
    RowStep -= RowSpacing;
    return static_cast<qint32>((static_cast<quint32>(ExtraBands) << 24) + static_cast<quint32>(RowPages));
}

// ---- Printing ----

void TPrintObject::SetupChart(const TFontSpec& font, quint32 resultColor, bool colorResults, bool showPageNumbers,
                              bool showDate, bool showTime, bool showFileName, bool showOwnText, const QString& ownText,
                              qint32 shadePercent) {
    // Round half to even, in integers so 10 % is exactly 230.
    const qint32 scaled = (100 - std::clamp(shadePercent, 0, 100)) * 255;
    qint32 level = scaled / 100;
    const qint32 rest = scaled % 100;
    if (rest > 50 || (rest == 50 && level % 2 == 1))
        ++level;
    ShadeLevel = level;
    HLineWidth = 2;
    VLineWidth = 2;
    ResultFontColor = resultColor;
    chartFont_ = font;
    printer_.SetFont(font);
    ColorResults = colorResults;
    ShowPageNumbers = showPageNumbers;
    ShowDate = showDate;
    ShowTime = showTime;
    ShowFileName = showFileName;
    ShowOwnText = showOwnText;
    HeaderOwnText = ownText;
    ResultColIndex = FindColumn(grid_, kResultHeader);
    MeasurePage();
}

quint32 TPrintObject::Grey() const {
    const quint32 level = static_cast<quint32>(std::clamp(ShadeLevel, 0, 255));
    return level | (level << 8) | (level << 16);
}

bool TPrintObject::PrintChart(const QString& currentFileName, const TClock& clock, const QLocale& locale) {
    // The bands must come from this grid, or the page loop could not find its way through them.
    if (!LayoutMatchesGrid()) {
        LayoutColumns();
        CountPages();
    }
    deviceFailed_ = false;
    CurrentY = MarginTopDots;
    BandLastCol = 0;
    TChartPass pass;
    pass.dateText = HeaderDateText(clock.Now(), ShowTime, locale);
    printer_.SetBrushColor(kWhite);
    const int lastRow = grid_.RowCount() - 1;
    const int lastCol = grid_.ColCount() - 1;
    for (;;) {
        if (pass.newPage) {
            pass.newPage = false;
            BeginChartPage(pass, currentFileName);
        }
        if (pass.row <= lastRow)
            PrintChartRow(pass.row);
        ++pass.row;
        if (pass.row > lastRow && BandLastCol == lastCol)
            break;
        pass.newPage = CheckPageBreak(true, pass.row > lastRow);
        if (deviceFailed_)
            return false;
    }
    DrawVerticals();
    return true;
}

void TPrintObject::ChooseBand(TChartPass& pass) {
    if (BandLastCol != 0 && BandLastCol < grid_.ColCount() - 1) {
        pass.row = pass.bandRowStart;
        ++pass.bandIndex;
        BandFirstCol = BandLastCol + 1;
    } else {
        BandFirstCol = ResultsOnly() ? ResultColIndex : 0;
        pass.bandRowStart = pass.row;
        pass.bandIndex = 0;
        ++pass.rowPageNumber;
    }
}

void TPrintObject::BeginChartPage(TChartPass& pass, const QString& currentFileName) {
    ChooseBand(pass);
    BandLastCol = ColData(BandFirstCol).BandEnd;
    BandWidth = ColData(BandLastCol).ColLeft + ColData(BandLastCol).ColWidth + CellPadding + VLineWidth;
    PrintHeaderLine(pass, currentFileName);
    PrintTableHead();
}

QString TPrintObject::PageLabel(qint32 rowPage, qint32 bandIndex) const {
    if (ExtraBands == 0)
        return QString::number(rowPage) + " / " + QString::number(RowPages);
    const QString bandLetter = bandIndex == 0 ? QString() : QString(QChar(char16_t(96 + bandIndex)));
    return QString::number(rowPage) + bandLetter + " / " + QString::number(RowPages) + QChar(char16_t(96 + ExtraBands));
}

void TPrintObject::PrintHeaderLine(const TChartPass& pass, const QString& currentFileName) {
    // The same test as CountPages, so the count and the printout cannot drift apart.
    if (!HasHeaderLine())
        return;
    const qint32 y = CurrentY;
    if (ShowFileName)
        TextAt(VLineWidth, y, HeaderFileName(currentFileName));
    // A band with more bands to its right ends its header at its own right edge.
    const qint32 edge = ExtraBands > 0 && pass.bandIndex < ExtraBands ? BandWidth : UsableWidth();
    if (ShowOwnText)
        TextAt((edge - Width(HeaderOwnText)) / 2, y, HeaderOwnText);
    const QString label = ShowPageNumbers ? PageLabel(pass.rowPageNumber, pass.bandIndex) : QString();
    QString right = label;
    if (ShowDate)
        right = label.isEmpty() ? pass.dateText : pass.dateText + "  " + label;
    if (!right.isEmpty())
        TextAt(edge - Width(right), y, right);
    NextLine();
    CurrentY += RowSpacing;
}

void TPrintObject::PrintTableHead() {
    const qint32 lm = MarginLeftDots;
    TableTop = CurrentY;
    if (Shading())
        ShadeRect(static_cast<quint16>(lm + VLineWidth / 2), static_cast<quint16>(TableTop + HLineWidth / 2),
                  static_cast<quint16>(lm + BandWidth + VLineWidth / 2),
                  static_cast<quint16>(TableTop + LineHeight() + 2 * RowSpacing + HLineWidth), Grey());
    const qint32 ruleY = CurrentY + HLineWidth / 2;
    DrawLine(lm + VLineWidth / 2, ruleY, lm + BandWidth + VLineWidth / 2, ruleY, HLineWidth);
    CurrentY += HLineWidth + RowSpacing;
    if (BandFirstCol > 0)
        TextInColumn(0, kCurrentLine, grid_.Cell(0, 0));
    for (int c = BandFirstCol; c <= BandLastCol; ++c)
        TextInColumn(static_cast<quint16>(c), kCurrentLine, grid_.Cell(c, 0));
    NextLine();
    printer_.SetBrushColor(kWhite);
    RowRule();
    // A chart without data rows still closes its table at the header row.
    TableBottom = CurrentY - HLineWidth;
    CurrentY += RowSpacing;
}

void TPrintObject::ShadePositionCell() {
    const qint32 x1 = MarginLeftDots + VLineWidth / 2;
    const qint32 x2 = x1 + ColData(0).ColWidth + 2 * CellPadding;
    const qint32 y1 = CurrentY + HLineWidth / 2 - RowSpacing;
    const qint32 y2 = CurrentY + LineHeight() + RowSpacing + HLineWidth;
    ShadeRect(static_cast<quint16>(x1), static_cast<quint16>(y1), static_cast<quint16>(x2), static_cast<quint16>(y2),
              Grey());
}

bool TPrintObject::StyleResultColumn(int col) {
    if (ResultColIndex == 0 || col != ResultColIndex)
        return false;
    TFontSpec styled = chartFont_;
    bool changed = false;
    if (ColorResults) {
        styled.Color = ResultFontColor;
        changed = true;
    }
    if ((settings_.PrintFlags & pfResultsBold) != 0) {
        styled.Style |= fsBold;
        changed = true;
    }
    if (changed)
        printer_.SetFont(styled);
    return changed;
}

void TPrintObject::PrintChartRow(int row) {
    for (int c = BandFirstCol; c <= BandLastCol; ++c) {
        if (c == BandFirstCol && Shading())
            ShadePositionCell();
        if (c == BandFirstCol && c > 0) {
            TextInColumn(0, kCurrentLine, grid_.Cell(0, row));
            printer_.SetBrushColor(kWhite);
        }
        const bool styled = StyleResultColumn(c);
        TextInColumn(static_cast<quint16>(c), kCurrentLine, grid_.Cell(c, row));
        printer_.SetBrushColor(kWhite);
        if (styled)
            printer_.SetFont(chartFont_);
    }
    NextLine();
    RowRule();
    TableBottom = CurrentY - HLineWidth;
    CurrentY += RowSpacing;
}

void TPrintObject::TextInColumn(quint16 col, qint32 y, const QString& text) {
    const TColData& data = ColData(col);
    const QString shown = text.size() > kLongEntry ? FittingPart(text, data.ColWidth) : text;
    TextAt(data.ColLeft + (data.ColWidth - Width(shown)) / 2, y, shown);
}

QString TPrintObject::FittingPart(const QString& text, qint32 width) const {
    // Every character takes at least a dot, so no more than that many can fit; the rest is never measured.
    qsizetype low = 0, high = std::min<qsizetype>(text.size(), std::max<qint32>(width, 0) + 1);
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (Width(text.left(middle)) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    // Never half a surrogate pair.
    if (low > 0 && text[low - 1].isHighSurrogate())
        --low;
    return text.left(low);
}

void TPrintObject::RowRule() {
    CurrentY += RowSpacing;
    const qint32 y = CurrentY + HLineWidth / 2;
    DrawLine(MarginLeftDots + VLineWidth, y, MarginLeftDots + BandWidth + VLineWidth, y, HLineWidth);
    CurrentY += HLineWidth;
}

bool TPrintObject::CheckPageBreak(bool drawVerticals, bool force) {
    // A row that ends exactly on the bottom margin still fits, as CountPages counts it.
    if (force || CurrentY > PaperHeightDots - (MarginBottomDots + RowStep)) {
        FinishPage(drawVerticals);
        return true;
    }
    return false;
}

void TPrintObject::FinishPage(bool drawVerticals) {
    if (drawVerticals)
        DrawVerticals();
    CurrentY = MarginTopDots;
    if (!printer_.NewPage())
        deviceFailed_ = true;
}

void TPrintObject::DrawVerticals() {
    const qint32 top = TableTop + HLineWidth / 2;
    const qint32 bottom = TableBottom + HLineWidth / 2;
    const qint32 lm = MarginLeftDots;
    auto ruleAt = [&](qint32 x) { DrawLine(x, top, x, bottom, VLineWidth); };
    for (int c = BandFirstCol; c <= BandLastCol; ++c) {
        if (c == BandFirstCol && c != 0)
            ruleAt(lm + ColData(0).ColLeft - CellPadding - VLineWidth / 2);
        ruleAt(lm + ColData(c).ColLeft - CellPadding - VLineWidth / 2);
    }
    ruleAt(lm + BandWidth + VLineWidth);
}

// ---- Texts ----

QString HeaderFileName(const QString& path) {
    // Race files may carry either separator, whatever system wrote the path.
    const qsizetype slash = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    QString name = path.mid(slash + 1);
    const qsizetype dot = name.indexOf('.');
    if (dot >= 0)
        name.remove(dot, 4);
    return name;
}

QString HeaderDateText(TDateTime now, bool showTime, const QLocale& locale) {
    const std::optional<QDateTime> moment = QDateTimeFromDateTime(now);
    if (!moment)
        return QString();
    QString text = locale.toString(moment->date(), QLocale::ShortFormat);
    if (showTime)
        text += ' ' + FormatTimeOfDay(now, locale);
    return text;
}

QString PageCountQuestion(qint64 rowPages, qint64 extraBands) {
    QString text;
    if (extraBands > 0)
        text = "Er zijn " + QString::number(rowPages) + " x " + QString::number(extraBands + 1) + " pagina's";
    else if (rowPages == 1)
        text = "Er is 1 pagina";
    else
        text = "Er zijn " + QString::number(rowPages) + " pagina's";
    return text + ". Uitslagen printen ?";
}

QString PageCountQuestion(qint32 countPagesValue) {
    const quint32 value = static_cast<quint32>(countPagesValue);
    return PageCountQuestion(qint64(value & 0xFFFFFF), qint64(value >> 24));
}
