/*
 * Runs a print-layout object against a fake printer that records every call, then checks the
 * recorded texts, lines and fills against hand-computed dot positions. Each fixture test builds a
 * chart grid, prepares a job the way the print dialog does (begin, column data, margins, chart
 * setup, layout, page count), prints it, and inspects the fake's calls page by page. The page
 * count packs extra bands into its top byte and row pages into the low 24 bits, and the final
 * tests check that this count always equals the number of pages actually printed.
 */
#include "FakePrinterDevice.h"
#include "files/Settings.h"
#include "model/StringGrid.h"
#include "print/Prnmain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {
using Kind = FakePrinterDevice::Kind;

// Every date, time and header text below is expected in this locale's short format, for example
// "14-06-2001".
const QLocale kDutch(QLocale::Dutch, QLocale::Netherlands);
// 14 June 2001, 10:32:05. A function, not a global: the conversion must not run before the core's own statics.
TDateTime Moment() {
    return DateTimeFromQDateTime(QDateTime(QDate(2001, 6, 14), QTime(10, 32, 5)));
}

// Position column "PL" with 1..positions, lap columns headed 1..laps with two-digit start numbers, and when asked
// the three result columns.
TStringGrid MakeChart(int laps, int positions, bool results = false) {
    // Column 0 holds positions, columns 1..laps hold laps, and results add three columns after the
    // last lap.
    const int cols = laps + 1 + (results ? 3 : 0);
    TStringGrid grid(cols, positions + 1);
    grid.SetCell(0, 0, "PL");
    for (int r = 1; r <= positions; ++r)
        grid.SetCell(0, r, QString::number(r));
    for (int c = 1; c <= laps; ++c) {
        grid.SetCell(c, 0, QString::number(c));
        for (int r = 1; r <= positions; ++r)
            grid.SetCell(c, r, QString::number(10 + (r + c) % 90));
    }
    if (results) {
        grid.SetCell(laps + 1, 0, "Uitslag");
        grid.SetCell(laps + 2, 0, "Ronden");
        grid.SetCell(laps + 3, 0, "Gefinisht");
        for (int r = 1; r <= positions; ++r) {
            // The result cell is also two digits, and the "Ronden" cell holds the lap count, so a
            // 3-lap chart shows "3" there.
            grid.SetCell(laps + 1, r, QString::number(10 + r % 90));
            grid.SetCell(laps + 2, r, QString::number(laps));
        }
    }
    return grid;
}

// Field order matters: several tests fill this positionally, so {true, false, false} means pages
// on, date off, time off.
struct HeaderOptions {
    bool pages = true;
    bool date = false;
    bool time = false;
    bool file = false;
    bool own = false;
    QString ownText{};
    // Percent grey behind the header row and position column; PrintTest turns it into a 0..255
    // level.
    int shade = 10;
    bool color = true;
};

constexpr quint32 kRed = 0x0000FF;

class PrintTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so dev, grid and settings must stay above po,
    // which is built from them.
    FakePrinterDevice dev;
    // Tests assign a new chart to grid before Prepare and expect po's layout to follow it.
    TStringGrid grid{2, 2};
    TSettingsRec settings;
    TPrintObject po{dev, grid, settings};
    TFontSpec font{"Arial", 10, 0, 0};
    TFixedClock clock{Moment()};

    void Start() { ASSERT_TRUE(po.BeginJob()); }

    // What the print dialog does before it asks its question, with a fixed orientation.
    void Prepare(const HeaderOptions& o = {}, int marginMm = 15) {
        // Closing any open document first lets Prepare run again in one test, and Clear drops the
        // calls the earlier job recorded.
        po.AbortJob(); // a test may prepare several jobs in turn
        dev.Clear();
        Start();
        po.CreateColumnData();
        po.SetMargins(marginMm, marginMm, marginMm, marginMm);
        po.SetupChart(font, kRed, o.color, o.pages, o.date, o.time, o.file, o.own, o.ownText, o.shade);
        po.LayoutColumns();
        po.CountPages();
    }

    // The fixed clock and Dutch locale make the header date and time deterministic.
    bool Print(const QString& fileName = QString()) { return po.PrintChart(fileName, clock, kDutch); }

    std::vector<FakePrinterDevice::Call> TextsOf(const QString& text) const {
        std::vector<FakePrinterDevice::Call> out;
        for (const auto& c : dev.Of(Kind::Text))
            if (c.text == text)
                out.push_back(c);
        return out;
    }

    // The header line's texts of a page: they are the only ones at the top margin.
    QStringList HeaderTexts(int page) const {
        QStringList out;
        for (const auto& c : dev.TextsOnPage(page))
            if (c.y1 == po.MarginTopDots - po.UnprintableTop)
                out << c.text;
        return out;
    }

    // The first text printed below the header row of a page: the position number of its first row.
    QString FirstRowLabel(int page) const {
        const auto texts = dev.TextsOnPage(page);
        int headerRowY = -1;
        // Relies on texts being recorded in print order: the header row's "PL" comes before the
        // first data row under it.
        for (const auto& c : texts) {
            if (c.text == "PL")
                headerRowY = c.y1;
            else if (headerRowY >= 0 && c.y1 > headerRowY)
                return c.text;
        }
        return QString();
    }
};

// ---- Millimetres to dots ----

TEST_F(PrintTest, MmToDotsTruncatesASinglePrecisionQuotient) {
    struct Case {
        int dpi, mm, dots;
    } cases[] = {
        {600, 15, 354},   {300, 15, 177},   {254, 10, 99}, {254, 1, 9},        {600, 0, 0},
        {600, -15, -354}, {600, 254, 6000}, {72, 25, 70},  {1200, 297, 14031},
    };
    for (const auto& c : cases) {
        dev.dpiX = dev.dpiY = c.dpi;
        // MeasurePage must follow the dpi change, because MmToDots uses the measured resolution,
        // not the device's.
        po.MeasurePage();
        EXPECT_EQ(po.MmToDots(c.mm, TAxis::Horizontal), c.dots) << c.mm << " mm at " << c.dpi;
        EXPECT_EQ(po.MmToDots(c.mm, TAxis::Vertical), c.dots) << c.mm << " mm at " << c.dpi;
    }
}

TEST_F(PrintTest, MmToDotsUsesEachAxissResolution) {
    dev.dpiX = 600;
    dev.dpiY = 300;
    po.MeasurePage();
    // 600 dpi horizontally gives 354 dots, 300 dpi vertically gives 15 / 25.4 × 300 = 177.
    EXPECT_EQ(po.MmToDots(15, TAxis::Horizontal), 354);
    EXPECT_EQ(po.MmToDots(15, TAxis::Vertical), 177);
}

TEST_F(PrintTest, MmToDotsClampsWildValuesInsteadOfOverflowing) {
    po.MeasurePage();
    // Two billion millimetres is far beyond qint32 in dots, so the result saturates at the type's
    // limits instead of wrapping.
    EXPECT_EQ(po.MmToDots(2000000000, TAxis::Horizontal), std::numeric_limits<qint32>::max());
    EXPECT_EQ(po.MmToDots(-2000000000, TAxis::Vertical), std::numeric_limits<qint32>::min());
}

// ---- Job and margins ----

TEST_F(PrintTest, BeginJobMeasuresThePageAndTakesTheStripsAsMargins) {
    dev.stripLeft = 100;
    dev.stripTop = 90;
    dev.stripRight = 140;
    dev.stripBottom = 120;
    // BeginJob opens the document and measures the page: the fake's 600 dpi sheet is 4960 × 7016
    // dots. Each margin starts at its unprintable strip, the font metrics give a 60-dot height and
    // 10-dot leading, and the row cursor and row-page count start at zero.
    Start();
    EXPECT_TRUE(dev.DocumentOpen());
    EXPECT_EQ(po.DotsPerInchX, 600);
    EXPECT_EQ(po.DotsPerInchY, 600);
    EXPECT_EQ(po.PaperWidthDots, 4960);
    EXPECT_EQ(po.PaperHeightDots, 7016);
    EXPECT_EQ(po.UnprintableLeft, 100);
    EXPECT_EQ(po.UnprintableTop, 90);
    EXPECT_EQ(po.UnprintableRight, 140);
    EXPECT_EQ(po.UnprintableBottom, 120);
    EXPECT_EQ(po.MarginLeftDots, 100);
    EXPECT_EQ(po.MarginTopDots, 90);
    EXPECT_EQ(po.MarginRightDots, 140);
    EXPECT_EQ(po.MarginBottomDots, 120);
    EXPECT_EQ(po.Metrics.tmHeight, 60);
    EXPECT_EQ(po.Metrics.tmExternalLeading, 10);
    EXPECT_EQ(po.CurrentY, 0);
    EXPECT_EQ(po.RowPages, 0);
}

TEST_F(PrintTest, SetMarginsFallsBackToTheStrips) {
    dev.stripRight = 140;
    dev.stripBottom = 120;
    Start();
    struct Case {
        qint32 top, bottom, left, right;
        int t, b, l, r;
    } cases[] = {
        {0, 0, 0, 0, 100, 120, 100, 140},
        {-5, -5, -5, -5, 100, 120, 100, 140},
        {15, 15, 15, 15, 354, 354, 354, 354},
        {15, 15, 150, 150, 354, 354, 100, 140}, // left + right wider than the sheet
        {200, 200, 15, 15, 100, 120, 354, 354}, // top + bottom taller than the sheet
        {1, 1, 1, 1, 100, 120, 100, 140},       // 23 dots: inside the strip
        {15, 0, 0, 20, 354, 120, 100, 472},
        {2000000000, 2000000000, -2000000000, -2000000000, 100, 120, 100, 140},
        {2000000000, -2000000000, 15, 15, 100, 120, 354, 354}, // a huge margin with a negative partner
        {-100, 300, -100, 250, 100, 120, 100, 140},            // the pair checked again after the fallback
    };
    for (const auto& c : cases) {
        po.SetMargins(c.top, c.bottom, c.left, c.right);
        EXPECT_EQ(po.MarginTopDots, c.t) << c.top;
        EXPECT_EQ(po.MarginBottomDots, c.b) << c.bottom;
        EXPECT_EQ(po.MarginLeftDots, c.l) << c.left;
        EXPECT_EQ(po.MarginRightDots, c.r) << c.right;
    }
}

// 2 mm is 47 dots, inside the 100-dot strip; 293 mm is 6921 dots. The pair fits the 7016-dot sheet as asked, but
// not once the top is raised to its strip, which would leave no page: both fall back to the strips.
TEST_F(PrintTest, SetMarginsKeepsAPageWhenAStripRaisesAMargin) {
    Start();
    po.SetMargins(2, 293, 15, 15);
    EXPECT_EQ(po.MarginTopDots, 100);
    EXPECT_EQ(po.MarginBottomDots, 100);
    EXPECT_EQ(po.MarginLeftDots, 354);
    EXPECT_EQ(po.MarginRightDots, 354);
    po.SetMargins(15, 15, 206, 2); // 4866 + 47 dots fit the 4960-dot width, 4866 + 100 do not
    EXPECT_EQ(po.MarginLeftDots, 100);
    EXPECT_EQ(po.MarginRightDots, 100);
    EXPECT_EQ(po.MarginTopDots, 354);
    po.SetMargins(2, 290, 15, 15); // 6850 dots: with the top at its strip the pair still fits
    // 47 dots is raised to the 100-dot strip, and 100 + 6850 = 6950 still fits 7016, so the bottom
    // keeps its asked 6850.
    EXPECT_EQ(po.MarginTopDots, 100);
    EXPECT_EQ(po.MarginBottomDots, 6850);
}

TEST_F(PrintTest, ApplyOrientationAbortsTurnsAndReopensInThatOrder) {
    Start();
    po.SetMargins(15, 15, 15, 15);
    dev.Clear();
    ASSERT_TRUE(po.ApplyOrientation(TPrinterOrientation::Landscape));
    // The fake refuses to turn while a document is open (next test), so the document must be
    // aborted before SetOrientation and reopened after it.
    EXPECT_EQ(dev.KindsInOrder(), QStringList({"AbortDoc", "SetOrientation", "BeginDoc"}));
    EXPECT_EQ(dev.Orientation(), TPrinterOrientation::Landscape);
    EXPECT_TRUE(dev.DocumentOpen());
    // Width and height swap with the turn, so the page is remeasured after reopening.
    EXPECT_EQ(po.PaperWidthDots, 7016);
    EXPECT_EQ(po.PaperHeightDots, 4960);
    // Kept in dots, not converted again.
    EXPECT_EQ(po.MarginTopDots, 354);
    EXPECT_EQ(po.MarginBottomDots, 354);
    EXPECT_EQ(po.MarginLeftDots, 354);
    EXPECT_EQ(po.MarginRightDots, 354);
}

TEST_F(PrintTest, ThePrinterRefusesToTurnWhileADocumentIsOpen) {
    Start();
    EXPECT_FALSE(dev.SetOrientation(TPrinterOrientation::Landscape));
    EXPECT_EQ(dev.Orientation(), TPrinterOrientation::Portrait);
}

TEST_F(PrintTest, ApplyOrientationRaisesMarginsToWiderStrips) {
    // Only left and bottom get wider landscape strips here. Those two margins rise from 354 to
    // their strips, and the other two keep their dots.
    dev.landscapeStripLeft = 400;
    dev.landscapeStripBottom = 380;
    Start();
    po.SetMargins(15, 15, 15, 15);
    ASSERT_TRUE(po.ApplyOrientation(TPrinterOrientation::Landscape));
    EXPECT_EQ(po.MarginLeftDots, 400);
    EXPECT_EQ(po.MarginBottomDots, 380);
    EXPECT_EQ(po.MarginTopDots, 354);
    EXPECT_EQ(po.MarginRightDots, 354);
}

TEST_F(PrintTest, ApplyOrientationDropsAMarginPairThatNoLongerFitsTheSheet) {
    Start();
    po.SetMargins(140, 100, 15, 15); // 3307 + 2362 dots: fits 7016, not 4960
    EXPECT_EQ(po.MarginTopDots, 3307);
    ASSERT_TRUE(po.ApplyOrientation(TPrinterOrientation::Landscape));
    // 3307 + 2362 = 5669 dots exceeds the landscape height of 4960, so both vertical margins drop
    // to their 100-dot strips.
    EXPECT_EQ(po.MarginTopDots, 100);
    EXPECT_EQ(po.MarginBottomDots, 100);
    EXPECT_EQ(po.MarginLeftDots, 354);
}

TEST_F(PrintTest, FailuresComeBackAsValues) {
    // A failing BeginDoc is reported as false, and the fake keeps an error text, not an exception.
    dev.failBeginDoc = true;
    EXPECT_FALSE(po.BeginJob());
    EXPECT_FALSE(dev.LastError().isEmpty());

    FakePrinterDevice refusing;
    refusing.refuseLandscape = true;
    grid = MakeChart(50, 5);
    TPrintObject other(refusing, grid, settings);
    ASSERT_TRUE(other.BeginJob());
    other.SetupChart(font, kRed, true, true, false, false, false, false, "", 10);
    // Its 50 lap columns need two portrait bands, so landscape is tried; the refusal makes
    // ChooseOrientation return false with no document left open.
    EXPECT_FALSE(other.ChooseOrientation()); // 50 laps need landscape to be tried
    EXPECT_FALSE(refusing.DocumentOpen());
    other.AbortJob(); // the dialog's clean-up must be harmless now
    // The fake counts calls made in the wrong document state; zero means AbortJob on an already
    // closed document made none.
    EXPECT_EQ(refusing.misuse, 0);
}

// ---- Primitives ----

TEST_F(PrintTest, LineHeightIsHeightPlusLeadingAsSixteenBits) {
    Start();
    // 60 height + 10 leading = 70; NextLine moves CurrentY by that amount.
    EXPECT_EQ(po.LineHeight(), 70);
    po.CurrentY = 500;
    po.NextLine();
    EXPECT_EQ(po.CurrentY, 570);
    po.Metrics = {60000, 10000};
    // 60000 + 10000 = 70000 does not fit 16 bits and wraps to 70000 − 65536 = 4464.
    EXPECT_EQ(po.LineHeight(), 70000 - 65536);
}

TEST_F(PrintTest, TextAtKeepsTextOnThePrintableArea) {
    dev.stripBottom = 120;
    Start();
    po.SetMargins(15, 15, 15, 15);
    dev.Clear();
    // x gets the 354-dot left margin and both coordinates lose the 100-dot strips: 10 + 354 − 100
    // = 264, 1000 − 100 = 900.
    po.TextAt(10, 1000, "a");  // margin added, strips taken off
    // Coordinates are clamped to the printable area first, so both land on the strip edge and
    // print at device position (0, 0).
    po.TextAt(-1000, 50, "b"); // left of the strip, above the strip
    po.TextAt(10, 8000, "c");  // below the sheet
    const int yBelow = po.CurrentY;
    po.TextAt(20, kCurrentLine, "d");
    po.TextAt(0, 7016, "e"); // on the sheet's edge: not beyond it
    const auto texts = dev.Of(Kind::Text);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(std::make_pair(texts[0].x1, texts[0].y1), std::make_pair(264, 900));
    EXPECT_EQ(std::make_pair(texts[1].x1, texts[1].y1), std::make_pair(0, 0));
    // y 8000 is clamped to 7016 − 120, the top of the bottom strip, then shifted up by the 100-dot
    // top strip.
    EXPECT_EQ(std::make_pair(texts[2].x1, texts[2].y1), std::make_pair(264, 7016 - 120 - 100));
    // CurrentY keeps the clamped page coordinate, not the device one, so a following kCurrentLine
    // text lands on the same line.
    EXPECT_EQ(yBelow, 7016 - 120);
    EXPECT_EQ(std::make_pair(texts[3].x1, texts[3].y1), std::make_pair(274, 7016 - 120 - 100));
    EXPECT_EQ(texts[4].y1, 7016 - 100);
    EXPECT_EQ(po.CurrentY, 7016);
}

TEST_F(PrintTest, DrawLineShiftsByTheStripsAndKeepsItsWidth) {
    dev.stripTop = 90;
    Start();
    dev.Clear();
    // Both ends move by the strips: x 500 − 100 = 400, y 600 − 90 = 510; the pen width is passed
    // through unchanged.
    po.DrawLine(500, 600, 900, 600, 2);
    const auto lines = dev.Of(Kind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].x1, 400);
    EXPECT_EQ(lines[0].y1, 510);
    EXPECT_EQ(lines[0].x2, 800);
    EXPECT_EQ(lines[0].y2, 510);
    EXPECT_EQ(lines[0].width, 2);
}

TEST_F(PrintTest, ShadeRectIsCutAtTheRightMargin) {
    Start();
    po.SetMargins(15, 15, 15, 15); // right margin at 4960 - 354 = 4606
    dev.Clear();
    // A rectangle starting at or past the right margin is dropped entirely, with no fill call.
    po.ShadeRect(4606, 10, 4700, 20, 0x808080);
    EXPECT_EQ(dev.Count(Kind::Fill), 0);
    po.ShadeRect(4000, 200, 5000, 300, 0x808080);
    const auto fills = dev.Of(Kind::Fill);
    ASSERT_EQ(fills.size(), 1u);
    // The right end 5000 is cut to the margin 4606, then every coordinate loses the 100-dot
    // strips: x 3900..4506, y 100..200.
    EXPECT_EQ(fills[0].x1, 3900);
    EXPECT_EQ(fills[0].y1, 100);
    EXPECT_EQ(fills[0].x2, 4506);
    EXPECT_EQ(fills[0].y2, 200);
    EXPECT_EQ(fills[0].color, 0x808080u);
    po.TextAt(0, 0, "x"); // the brush keeps the shade
    // The text after a fill is recorded with the fill's colour, so later texts inherit the brush
    // until it is changed.
    EXPECT_EQ(dev.Of(Kind::Text).back().color, 0x808080u);
}

// ---- Layout ----

TEST_F(PrintTest, LayoutOfAChartThatFitsOneBand) {
    grid = MakeChart(3, 4);
    Prepare();
    // With the default 10-point font a character is 40 dots wide. Each two-character column is 80
    // wide, and lefts step by 102, the width plus 22 dots of padding and rule.
    EXPECT_EQ(po.RowSpacing, 3);
    EXPECT_EQ(po.CellPadding, 10);
    EXPECT_EQ(po.ExtraBands, 0);
    const int left[] = {12, 114, 216, 318};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(po.ColData(c).ColLeft, left[c]) << c;
        EXPECT_EQ(po.ColData(c).ColWidth, 80) << c;
    }
    // BandEnd is stored only on a band's first column and names its last column; here one band
    // covers columns 0 to 3.
    EXPECT_EQ(po.ColData(0).BandEnd, 3);
    EXPECT_EQ(po.ColData(1).BandEnd, 0);
}

TEST_F(PrintTest, ThreeCharactersWidenTheWholeColumn) {
    grid = MakeChart(3, 4);
    grid.SetCell(2, 3, "123");
    grid.SetCell(0, 4, "1234"); // the last position is the widest
    Prepare();
    // The widest cell sets the column: "1234" is 4 × 40 = 160, so column 1 starts at 12 + 160 + 22
    // = 194.
    EXPECT_EQ(po.ColData(0).ColWidth, 160);
    EXPECT_EQ(po.ColData(1).ColLeft, 194);
    EXPECT_EQ(po.ColData(2).ColWidth, 120);
    EXPECT_EQ(po.ColData(3).ColLeft, 194 + 102 + 120 + 22);
}

TEST_F(PrintTest, EveryHeaderIsPrintedWhole) {
    grid = MakeChart(3, 4);
    grid.SetCell(2, 0, "12345");
    Prepare();
    // A five-character header makes its column 200 wide even though the cells under it are two
    // digits.
    EXPECT_EQ(po.ColData(2).ColWidth, 200);

    grid = MakeChart(3, 4, true);
    grid.SetCell(2, 0, "12345");
    Prepare();
    // The first result column sits right after the last lap, at laps + 1 = 4.
    EXPECT_EQ(po.ResultColIndex, 4);
    EXPECT_EQ(po.ColData(2).ColWidth, 200);
    EXPECT_EQ(po.ColData(4).ColWidth, 280); // "Uitslag"
    EXPECT_EQ(po.ColData(5).ColWidth, 240); // "Ronden"
    EXPECT_EQ(po.ColData(6).ColWidth, 340); // "Gefinisht", with a narrow "f"
}

TEST_F(PrintTest, LapNumbersOfAHundredAndMorePrintWhole) {
    // 146 laps of two-digit start numbers, with a result: lap 136 is wider than any number under it.
    grid = MakeChart(146, 3, true);
    grid.SetCell(5, 2, "W7"); // letters are wider than digits here
    Prepare();
    // Each text is centred in its column's text area (TextInColumn), so a width at least the text's prints it whole.
    for (int c = 0; c < grid.ColCount(); ++c)
        for (int r = 0; r < grid.RowCount(); ++r)
            EXPECT_GE(po.ColData(c).ColWidth, dev.TextWidth(grid.Cell(c, r))) << c << "," << r;
    ASSERT_TRUE(Print());
    for (const char* lap : {"100", "136", "146"})
        EXPECT_FALSE(TextsOf(lap).empty()) << lap;
    // Lap 136's header is wider than any two-digit start number under it, so the header alone sets
    // that column's width.
    EXPECT_EQ(po.ColData(136).ColWidth, dev.TextWidth("136"));
    EXPECT_EQ(po.ColData(5).ColWidth, dev.TextWidth("W7"));
}

TEST_F(PrintTest, AWideChartIsSplitIntoBands) {
    grid = MakeChart(100, 5);
    Prepare(); // 40 lap columns fit the usable width of 4252 dots
    // 114 + 40 × 102 = 4194 fits the usable width of 4960 − 2 × 354 = 4252, while a 41st lap
    // column would end at 4296. So 100 laps give bands of 40, 40 and 20: two extra bands.
    EXPECT_EQ(po.ExtraBands, 2);
    EXPECT_EQ(po.ColData(0).BandEnd, 40);
    EXPECT_EQ(po.ColData(41).BandEnd, 80);
    EXPECT_EQ(po.ColData(81).BandEnd, 100);
    EXPECT_EQ(po.ColData(40).ColLeft, 114 + 39 * 102);
    // Each later band repeats the position column, so its first lap column starts at 114 again.
    EXPECT_EQ(po.ColData(41).ColLeft, 114);
    EXPECT_EQ(po.ColData(81).ColLeft, 114);
    for (int c : {1, 40, 42, 80, 82, 100})
        EXPECT_EQ(po.ColData(c).BandEnd, 0) << c;
}

TEST_F(PrintTest, ResultsOnlyLaysOutTheResultColumnsAfterThePositionColumn) {
    grid = MakeChart(100, 5, true);
    settings.PrintFlags = pfResultsOnly;
    Prepare();
    // With pfResultsOnly, all lap columns get zero left, width and BandEnd. The result columns
    // follow the position column in one band marked on column 101, and column 0 carries no
    // BandEnd.
    EXPECT_EQ(po.ResultColIndex, 101);
    EXPECT_EQ(po.ExtraBands, 0);
    for (int c = 1; c <= 100; ++c) {
        EXPECT_EQ(po.ColData(c).ColLeft, 0);
        EXPECT_EQ(po.ColData(c).ColWidth, 0);
        EXPECT_EQ(po.ColData(c).BandEnd, 0);
    }
    EXPECT_EQ(po.ColData(101).ColLeft, 114);
    EXPECT_EQ(po.ColData(101).BandEnd, 103);
    EXPECT_EQ(po.ColData(0).BandEnd, 0);
}

TEST_F(PrintTest, ResultsOnlyStillSplitsIntoBandsOnANarrowPage) {
    grid = MakeChart(10, 5, true);
    settings.PrintFlags = pfResultsOnly;
    Prepare();
    // Margins of 2230 leave 4960 − 4460 = 500 dots, room for only one result column next to the
    // position column.
    po.MarginLeftDots = po.MarginRightDots = 2230; // usable width 500
    po.LayoutColumns();
    EXPECT_EQ(po.ExtraBands, 2);
    EXPECT_EQ(po.ColData(11).BandEnd, 11);
    EXPECT_EQ(po.ColData(12).BandEnd, 12);
    EXPECT_EQ(po.ColData(13).BandEnd, 13);
    EXPECT_EQ(po.ColData(12).ColLeft, 114);
    po.CountPages();
    ASSERT_TRUE(Print());
    // Three bands of one row page each give three pages, and each result header is printed once.
    EXPECT_EQ(dev.PagesPrinted(), 3);
    EXPECT_EQ(TextsOf("Ronden").size(), 1u);
    // No lap column is printed: lap headers 6 to 10 match no position and no result cell.
    for (const auto& t : dev.Of(Kind::Text))
        for (const char* lap : {"6", "7", "8", "9"})
            EXPECT_NE(t.text, lap) << "lap header on paper";
}

// Position column and first lap column together wider than the page: the lap column stays with it.
TEST_F(PrintTest, EveryBandHoldsAChartColumnEvenWithAHugeFont) {
    grid = MakeChart(3, 4);
    // Each text then outgrows the page, yet the layout still puts one chart column in each band,
    // beside the repeated position column.
    font.Size = 300; // 1200 dots a character
    Prepare();
    EXPECT_EQ(po.ColData(0).BandEnd, 1);
    EXPECT_EQ(po.ColData(2).BandEnd, 2);
    EXPECT_EQ(po.ColData(3).BandEnd, 3);
    EXPECT_EQ(po.ExtraBands, 2);
    const qint32 count = po.CountPages();
    ASSERT_TRUE(Print());
    // The page count decodes as row pages × (extra bands + 1).
    EXPECT_EQ(dev.PagesPrinted(), (count & 0xFFFFFF) * ((count >> 24) + 1));
    EXPECT_EQ(dev.misuse, 0);
}

// ---- Orientation choice ----

TEST_F(PrintTest, ChooseOrientationTakesLandscapeOnlyWhenItSavesABand) {
    // 40 lap columns a band in portrait, 60 in landscape.
    struct Case {
        int laps;
        TPrinterOrientation chosen;
        int extraBands;
    } cases[] = {
        {30, TPrinterOrientation::Portrait, 0},
        {50, TPrinterOrientation::Landscape, 0},
        {100, TPrinterOrientation::Landscape, 1},
        {70, TPrinterOrientation::Portrait, 1},
    };
    for (const auto& c : cases) {
        FakePrinterDevice device;
        grid = MakeChart(c.laps, 10);
        TPrintObject job(device, grid, settings);
        ASSERT_TRUE(job.BeginJob());
        job.CreateColumnData();
        job.SetMargins(15, 15, 15, 15);
        job.SetupChart(font, kRed, true, true, false, false, false, false, "", 10);
        ASSERT_TRUE(job.ChooseOrientation());
        EXPECT_EQ(device.Orientation(), c.chosen) << c.laps;
        EXPECT_EQ(job.ExtraBands, c.extraBands) << c.laps;
        EXPECT_EQ(job.MarginLeftDots, 354) << c.laps;
        EXPECT_TRUE(device.DocumentOpen());
        // The number of orientation calls differs by outcome: 1 when no turn is tried, 2 when
        // landscape is kept, 3 when landscape is tried and turned back.
        EXPECT_EQ(device.Count(Kind::SetOrientation), c.laps == 30 ? 1 : (c.laps == 70 ? 3 : 2)) << c.laps;
        EXPECT_EQ(device.misuse, 0);
    }
}

// ---- Page count ----

TEST_F(PrintTest, CountPagesPacksBandsAndRowPages) {
    grid = MakeChart(100, 100); // 78 rows a page with a header line
    Prepare();
    // 100 laps make two extra bands, and 100 rows at 78 a page make two row pages: (2 << 24) + 2,
    // printed as 2 × 3 = 6 pages.
    EXPECT_EQ(po.CountPages(), (2 << 24) + 2);
    EXPECT_EQ(po.RowPages, 2);
    EXPECT_EQ(po.RowStep, 70 + 2 + 3);
}

TEST_F(PrintTest, RowsPerPageDependOnTheHeaderLine) {
    struct Case {
        HeaderOptions options;
        int rowsOnOnePage;
    } cases[] = {
        {{true, false, false}, 78},        {{false, true, false}, 78},
        {{false, false, false, true}, 78}, {{false, false, false, false, true}, 78},
        {{false, false, false}, 79},       {{false, false, true}, 79}, // the time alone makes no header line
    };
    for (const auto& c : cases) {
        grid = MakeChart(2, c.rowsOnOnePage);
        Prepare(c.options);
        EXPECT_EQ(po.CountPages(), 1) << c.rowsOnOnePage;
        grid = MakeChart(2, c.rowsOnOnePage + 1);
        Prepare(c.options);
        EXPECT_EQ(po.CountPages(), 2) << c.rowsOnOnePage;
    }
}

TEST_F(PrintTest, AChartWithoutDataRowsIsOneRowPage) {
    grid = MakeChart(3, 0);
    Prepare();
    // Zero data rows still count as one row page, printed as one page holding only the header row.
    EXPECT_EQ(po.CountPages(), 1);
    ASSERT_TRUE(Print());
    EXPECT_EQ(dev.PagesPrinted(), 1);
}

// Rows that end exactly on the bottom margin fit: the question and the printout agree on one page.
TEST_F(PrintTest, RowsFillingThePageToTheDotPrintAsCounted) {
    grid = MakeChart(3, 78);
    Prepare();
    po.MarginBottomDots = 425; // 7016 - 354 - 425 - 73 - 80 = 78 rows of 78 dots, room exactly 0
    EXPECT_EQ(po.CountPages(), 1);
    ASSERT_TRUE(Print());
    EXPECT_EQ(dev.PagesPrinted(), 1);
    int lastRule = 0;
    for (const auto& l : dev.Of(Kind::Line))
        if (l.y1 == l.y2)
            lastRule = std::max(lastRule, l.y1);
    // The bottom rule's centre, converted back to page coordinates, sits exactly on the bottom
    // margin: the last row ends there with room to spare of 0.
    EXPECT_EQ(lastRule + po.UnprintableTop + po.HLineWidth / 2, po.PaperHeightDots - po.MarginBottomDots);

    grid = MakeChart(3, 79);
    dev.Clear();
    Prepare();
    po.MarginBottomDots = 425;
    EXPECT_EQ(po.CountPages(), 2);
    ASSERT_TRUE(Print());
    // One more row than fits the page starts a second row page, both in the count and on paper.
    EXPECT_EQ(dev.PagesPrinted(), 2);
}

// A page always takes at least its first row, so a font taller than the page cannot add empty pages.
TEST_F(PrintTest, ARowTallerThanThePageStillPrintsOneRowAPage) {
    grid = MakeChart(1, 3);
    font.Size = 1200; // 8400 dots a line: more than the sheet
    Prepare();
    // At 8400 dots a line no row fits the page, yet each of the three rows gets its own page
    // instead of empty pages piling up.
    EXPECT_EQ(po.CountPages() & 0xFFFFFF, 3);
    ASSERT_TRUE(Print());
    EXPECT_EQ(dev.PagesPrinted(), 3);
}

// ---- Question ----

TEST(PageCountQuestion, ThreeForms) {
    EXPECT_EQ(PageCountQuestion(1), "Er is 1 pagina. Uitslagen printen ?");
    EXPECT_EQ(PageCountQuestion(3), "Er zijn 3 pagina's. Uitslagen printen ?");
    // The top byte holds the extra bands and the low 24 bits the row pages: (2 << 24) + 2 reads as
    // 2 row pages × 3 bands.
    EXPECT_EQ(PageCountQuestion((2 << 24) + 2), "Er zijn 2 x 3 pagina's. Uitslagen printen ?");
    EXPECT_EQ(PageCountQuestion((1 << 24) + 1), "Er zijn 1 x 2 pagina's. Uitslagen printen ?");
    // 200 << 24 sets the sign bit of the qint32, yet the band count still reads as 201, so the top
    // byte is taken as unsigned.
    EXPECT_EQ(PageCountQuestion(static_cast<qint32>((200u << 24) + 5)),
              "Er zijn 5 x 201 pagina's. Uitslagen printen ?");
    // The two-number form takes row pages and extra bands separately; zero extra bands gives the
    // plain count.
    EXPECT_EQ(PageCountQuestion(qint64(1), qint64(300)), "Er zijn 1 x 301 pagina's. Uitslagen printen ?");
    EXPECT_EQ(PageCountQuestion(qint64(12), qint64(0)), "Er zijn 12 pagina's. Uitslagen printen ?");
}

// ---- Printing ----

TEST_F(PrintTest, FirstPageGeometry) {
    grid = MakeChart(3, 4);
    Prepare();
    ASSERT_TRUE(Print());
    EXPECT_EQ(dev.PagesPrinted(), 1);
    EXPECT_EQ(dev.misuse, 0);
    // Header line at the top margin, then the table from y = 354 + 73.
    EXPECT_EQ(po.TableTop, 427);
    EXPECT_EQ(po.BandWidth, 318 + 80 + 10 + 2);
    const auto lines = dev.Of(Kind::Line);
    ASSERT_GE(lines.size(), 2u);
    // Top rule, then the rule under the header row.
    EXPECT_EQ(std::vector<int>({lines[0].x1, lines[0].y1, lines[0].x2, lines[0].width}),
              std::vector<int>({255, 328, 665, 2}));
    // The rule under the header row starts one dot further right than the top rule.
    EXPECT_EQ(std::vector<int>({lines[1].x1, lines[1].y1, lines[1].x2}), std::vector<int>({256, 406, 666}));
    const auto pl = TextsOf("PL");
    ASSERT_EQ(pl.size(), 1u);
    // 354 + 12 − 100 = 266: column 0's left, plus the margin, less the strip.
    EXPECT_EQ(pl[0].x1, 266);
    EXPECT_EQ(pl[0].y1, 332);
    // Row 1's position number and a start number centred in lap column 2.
    const auto texts = dev.Of(Kind::Text);
    auto at = [&](int y, int x) {
        for (const auto& t : texts)
            if (t.y1 == y && t.x1 == x)
                return t.text;
        return QString("?");
    };
    // A one-character "1" is 40 wide in an 80-wide column, so it is centred (80 − 40) / 2 = 20
    // dots in.
    EXPECT_EQ(at(410, 266 + 20), "1");
    // Two-digit numbers fill their 80-dot columns, so lap column 2's text starts at its left: 216
    // + 354 − 100.
    EXPECT_EQ(at(410, 216 + 254), grid.Cell(2, 1));
    // Vertical rules: one left of each column, and the right edge; from the top rule's centre to the last one's.
    std::vector<int> verticalX;
    for (const auto& l : lines)
        if (l.x1 == l.x2) {
            EXPECT_EQ(l.y1, 328);
            EXPECT_EQ(l.y2, 406 + 4 * 78);
            verticalX.push_back(l.x1);
        }
    // One rule 102 dots left of each column's text, then the right edge at the band's end.
    EXPECT_EQ(verticalX, std::vector<int>({255, 357, 459, 561, 666}));
}

TEST_F(PrintTest, ShadingAtZeroTenAndHundredPercent) {
    grid = MakeChart(3, 4);
    Prepare({.shade = 0});
    // The level is 255 for 0 % shading; a level of 255 draws no fills at all.
    EXPECT_EQ(po.ShadeLevel, 255);
    ASSERT_TRUE(Print());
    EXPECT_EQ(dev.Count(Kind::Fill), 0);

    dev.Clear();
    Prepare({.shade = 100});
    EXPECT_EQ(po.ShadeLevel, 0);
    ASSERT_TRUE(Print());
    const auto fills = dev.Of(Kind::Fill);
    // 100 % gives black (level 0) fills for the header row and the four position cells only.
    ASSERT_EQ(fills.size(), 5u); // header row and four position cells
    for (const auto& f : fills)
        EXPECT_EQ(f.color, 0u);
    EXPECT_EQ(std::vector<int>({fills[0].x1, fills[0].y1, fills[0].x2, fills[0].y2}),
              std::vector<int>({255, 328, 665, 405}));
    EXPECT_EQ(std::vector<int>({fills[1].x1, fills[1].y1, fills[1].x2, fills[1].y2}),
              std::vector<int>({255, 408, 355, 485}));
    // Texts on the shade share its colour; the rest stand on white.
    EXPECT_EQ(TextsOf("PL").front().color, 0u);
    EXPECT_EQ(TextsOf("1").back().color, 0u); // position 1 (after the lap header "1")
    EXPECT_EQ(TextsOf(grid.Cell(2, 1)).back().color, 0xFFFFFFu);

    dev.Clear();
    Prepare({.shade = 10});
    // 10 % of 255 is 25.5, so the level is 229.5 rounded to 230 (0xE6), seen as the fill colour
    // 0xE6E6E6.
    EXPECT_EQ(po.ShadeLevel, 230);
    ASSERT_TRUE(Print());
    EXPECT_EQ(dev.Of(Kind::Fill).front().color, 0xE6E6E6u);
}

TEST_F(PrintTest, ShadeLevelsRoundHalfToEven) {
    grid = MakeChart(1, 1);
    // 255 × (100 − p) / 100 rounded half to even: 30 % gives 178.5 → 178, 50 % gives 127.5 → 128,
    // 70 % gives 76.5 → 76. Percentages outside 0..100 are clamped to the ends.
    const std::pair<int, int> cases[] = {{0, 255}, {10, 230}, {30, 178}, {50, 128}, {70, 76},
                                         {90, 26}, {100, 0},  {500, 0},  {-20, 255}};
    for (const auto& [percent, level] : cases) {
        Prepare({.shade = percent});
        EXPECT_EQ(po.ShadeLevel, level) << percent;
    }
}

TEST_F(PrintTest, PageLabelsAndPageOrderOverTwoRowPagesAndThreeBands) {
    grid = MakeChart(100, 100);
    Prepare();
    ASSERT_EQ(po.CountPages(), (2 << 24) + 2);
    ASSERT_TRUE(Print());
    ASSERT_EQ(dev.PagesPrinted(), 6);
    // Labels read row page / row pages plus band letter: no letter for the first band, "a" and "b"
    // for the extra ones. Pages run through every band of row page 1 before row page 2, which
    // starts at position 79.
    const QString labels[] = {"1 / 2b", "1a / 2b", "1b / 2b", "2 / 2b", "2a / 2b", "2b / 2b"};
    const QString firstLap[] = {"1", "41", "81", "1", "41", "81"};
    const QString firstRow[] = {"1", "1", "1", "79", "79", "79"};
    // Band right edges (position "100" makes column 0 120 wide); the last band's header ends at the usable width.
    const int edge[] = {4224, 4224, 4252, 4224, 4224, 4252};
    for (int page = 1; page <= 6; ++page) {
        const int i = page - 1;
        EXPECT_EQ(HeaderTexts(page), QStringList({labels[i]})) << page;
        const auto texts = dev.TextsOnPage(page);
        ASSERT_GE(texts.size(), 3u);
        // The page label is right-aligned at the band edge: 40 dots a character back from the
        // margin-shifted edge, less the strip.
        EXPECT_EQ(texts[0].x1, 354 + edge[i] - 40 * static_cast<int>(labels[i].size()) - 100) << page;
        EXPECT_EQ(texts[1].text, "PL");
        EXPECT_EQ(texts[2].text, firstLap[i]) << page;
        EXPECT_EQ(FirstRowLabel(page), firstRow[i]) << page;
    }
}

TEST_F(PrintTest, AOnePageChartIsLabelledOneOfOne) {
    grid = MakeChart(3, 4);
    Prepare();
    ASSERT_TRUE(Print());
    EXPECT_EQ(HeaderTexts(1), QStringList({"1 / 1"}));
}

TEST_F(PrintTest, HeaderLineTexts) {
    grid = MakeChart(3, 4);
    Prepare({.pages = true, .date = true, .time = true, .file = true, .own = true, .ownText = "Motorcross"});
    // The folder and extension are dropped from the file name shown in the header.
    ASSERT_TRUE(Print("C:\\races\\race12.txt"));
    // File name left, own text centred, and date, time and page label joined on the right,
    // separated by two spaces.
    EXPECT_EQ(HeaderTexts(1), QStringList({"race12", "Motorcross", "14-06-2001 10:32:05  1 / 1"}));
    const auto texts = dev.TextsOnPage(1);
    EXPECT_EQ(texts[0].x1, 354 + 2 - 100);                // file name at the rule's width
    EXPECT_EQ(texts[1].x1, 354 + (4252 - 400) / 2 - 100); // own text centred on the usable width
    // "14-06-2001 10:32:05  1 / 1" is 26 characters, 26 × 40 dots back from the usable width's
    // end.
    EXPECT_EQ(texts[2].x1, 354 + 4252 - 26 * 40 - 100);   // right-aligned at the usable width
    EXPECT_EQ(po.TableTop, 354 + 73);
}

TEST_F(PrintTest, TimeIsPrintedOnlyWithTheDate) {
    grid = MakeChart(3, 4);
    Prepare({.pages = false, .date = false, .time = true});
    ASSERT_TRUE(Print());
    EXPECT_TRUE(HeaderTexts(1).isEmpty());
    // With neither pages nor date the time is not printed, and the table starts right at the top
    // margin.
    EXPECT_EQ(po.TableTop, 354); // no header line at all

    dev.Clear();
    Prepare({.pages = true, .date = false, .time = true});
    ASSERT_TRUE(Print());
    EXPECT_EQ(HeaderTexts(1), QStringList({"1 / 1"}));

    dev.Clear();
    Prepare({.pages = false, .date = true, .time = false});
    ASSERT_TRUE(Print());
    EXPECT_EQ(HeaderTexts(1), QStringList({"14-06-2001"}));
}

TEST_F(PrintTest, AnEmptyOwnTextStillMakesAHeaderLine) {
    grid = MakeChart(3, 4);
    Prepare({.pages = false, .own = true});
    ASSERT_TRUE(Print());
    // The own option alone makes a header line even with empty text: the table still starts 73
    // dots lower.
    EXPECT_EQ(po.TableTop, 354 + 73);
}

TEST_F(PrintTest, OwnTextIsCentredOverABandThatIsNotTheLast) {
    grid = MakeChart(100, 4);
    Prepare({.pages = false, .own = true, .ownText = "abc"});
    ASSERT_TRUE(Print());
    const auto own = TextsOf("abc");
    ASSERT_EQ(own.size(), 3u);
    // On a band that is not the last, the own text centres on the band's printed width; on the
    // last band it centres on the usable width.
    EXPECT_EQ(own[0].x1, 354 + (4184 - 120) / 2 - 100);
    EXPECT_EQ(own[2].x1, 354 + (4252 - 120) / 2 - 100);
}

TEST(HeaderFileName, FolderAndFirstExtensionGo) {
    const std::pair<QString, QString> cases[] = {
        {"race12.txt", "race12"}, {"a.b.txt", "axt"}, {"noext", "noext"},      {"/home/jury/race12.txt", "race12"},
        {"C:\\races\\r.tx", "r"}, {"", ""},           {"dir.v2/race", "race"},
    };
    for (const auto& [path, shown] : cases)
        EXPECT_EQ(HeaderFileName(path), shown) << path.toStdString();
}

TEST(HeaderDateText, ShortDateAndTheClocksTimeOfDay) {
    EXPECT_EQ(HeaderDateText(Moment(), false, kDutch), "14-06-2001");
    EXPECT_EQ(HeaderDateText(Moment(), true, kDutch), "14-06-2001 10:32:05");
    EXPECT_EQ(HeaderDateText(Moment(), true, QLocale(QLocale::English, QLocale::UnitedStates)), "6/14/01 10:32:05");
    const TDateTime morning = DateTimeFromQDateTime(QDateTime(QDate(2001, 6, 14), QTime(9, 5, 3)));
    EXPECT_EQ(HeaderDateText(morning, true, kDutch), "14-06-2001 9:05:03"); // the race clock's shape
    // A NaN date yields an empty text instead of a formatted one.
    EXPECT_EQ(HeaderDateText(std::nan(""), true, kDutch), "");
}

TEST_F(PrintTest, TheResultColumnIsColouredAndBold) {
    grid = MakeChart(3, 4, true);
    // pfResultsBold styles only the first result column's cells. Headers and the other result
    // columns keep the plain font, such as the "3" laps under "Ronden".
    settings.PrintFlags = pfResultsBold;
    Prepare();
    dev.Clear();
    ASSERT_TRUE(Print());
    for (int r = 1; r <= 4; ++r) {
        const QString result = grid.Cell(4, r);
        bool seen = false;
        for (const auto& t : dev.Of(Kind::Text))
            if (t.text == result && t.font.Color == kRed) {
                EXPECT_EQ(t.font.Style & fsBold, fsBold);
                seen = true;
            }
        EXPECT_TRUE(seen) << r;
    }
    for (const auto& t : dev.Of(Kind::Text)) {
        const bool styled = t.font.Color == kRed;
        if (t.text == "Uitslag" || t.text == "Ronden" || t.text == "Gefinisht" || t.text == "3") {
            EXPECT_FALSE(styled) << t.text.toStdString();
        }
    }
    // Put back after every result cell: two font changes a row.
    EXPECT_EQ(dev.Count(Kind::SetFont), 8);
}

TEST_F(PrintTest, WithoutAResultColumnNothingIsStyled) {
    grid = MakeChart(3, 4);
    settings.PrintFlags = pfResultsBold;
    Prepare({.color = true});
    dev.Clear();
    ASSERT_TRUE(Print());
    // Without result columns there is no cell to style, so no font change is recorded even with
    // colour on.
    EXPECT_EQ(dev.Count(Kind::SetFont), 0);
}

TEST_F(PrintTest, ColourOffAndNotBoldLeavesTheFontAlone) {
    grid = MakeChart(3, 4, true);
    Prepare({.color = false});
    dev.Clear();
    ASSERT_TRUE(Print());
    // Neither colour nor the bold flag is asked for, so results print in the chart font with no
    // SetFont calls.
    EXPECT_EQ(dev.Count(Kind::SetFont), 0);
}

TEST_F(PrintTest, ResultsOnlyPagesShowPositionsAndResultsOnly) {
    grid = MakeChart(100, 4, true);
    settings.PrintFlags = pfResultsOnly;
    Prepare();
    ASSERT_TRUE(Print());
    EXPECT_EQ(dev.PagesPrinted(), 1);
    QStringList head;
    for (const auto& t : dev.TextsOnPage(1))
        if (t.y1 == TextsOf("PL").front().y1)
            head << t.text;
    EXPECT_EQ(head, QStringList({"PL", "Uitslag", "Ronden", "Gefinisht"}));
    // The position column's rule comes first, then the result columns'.
    EXPECT_EQ(po.BandFirstCol, 101);
}

TEST_F(PrintTest, ANewPageFailureStopsThePrintout) {
    grid = MakeChart(3, 300);
    Prepare();
    // The fake fails the first NewPage, so only page 1 is printed. PrintChart then returns false,
    // and AbortJob still closes the document.
    dev.failNewPageAfter = 1;
    EXPECT_FALSE(Print());
    EXPECT_EQ(dev.PagesPrinted(), 1);
    EXPECT_FALSE(dev.LastError().isEmpty());
    po.AbortJob();
    EXPECT_FALSE(dev.DocumentOpen());
}

TEST_F(PrintTest, EndJobClosesTheDocument) {
    grid = MakeChart(3, 4);
    Prepare();
    ASSERT_TRUE(Print());
    EXPECT_TRUE(po.EndJob());
    EXPECT_FALSE(dev.DocumentOpen());
    // EndJob ends the document as its last device call; FreeColumnData then releases every column
    // entry.
    EXPECT_EQ(dev.calls.back().kind, Kind::EndDoc);
    po.FreeColumnData();
    EXPECT_EQ(po.ColumnDataCount(), 0);
}

// ---- The count and the printout agree ----

// Every bottom margin over one row's height, for every chart length: exact fits included.
TEST_F(PrintTest, PrintedPagesEqualTheCountForEveryBottomMargin) {
    // For 1 to 120 rows, the bottom margin steps through one full 78-dot row pitch, so every way a
    // last row can meet the margin, including exact fits, is tried.
    for (int rows = 1; rows <= 120; ++rows) {
        grid = MakeChart(1, rows);
        for (int bottom = 354; bottom < 354 + 78; ++bottom) {
            FakePrinterDevice device;
            TPrintObject job(device, grid, settings);
            ASSERT_TRUE(job.BeginJob());
            job.SetMargins(15, 15, 15, 15);
            job.SetupChart(font, kRed, true, true, false, false, false, false, "", 10);
            job.MarginBottomDots = bottom;
            job.LayoutColumns();
            const qint32 count = job.CountPages();
            ASSERT_TRUE(job.PrintChart("", clock, kDutch));
            ASSERT_EQ(device.PagesPrinted(), count) << rows << " rows, bottom margin " << bottom;
        }
    }
}

TEST(PrintAgreement, PrintedPagesEqualTheCountForRandomCharts) {
    // A fixed seed makes the 200 random rounds repeat identically, so a failing round number can
    // be reproduced.
    std::mt19937 random(20010614);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const TFixedClock clock(Moment());
    for (int round = 0; round < 200; ++round) {
        FakePrinterDevice dev;
        dev.dpiX = pick(0, 2) == 0 ? 300 : 600;
        dev.dpiY = pick(0, 2) == 0 ? 1200 : dev.dpiX;
        dev.stripLeft = pick(0, 200);
        dev.stripTop = pick(0, 200);
        dev.stripRight = pick(0, 200);
        dev.stripBottom = pick(0, 200);
        dev.landscapeStripLeft = pick(0, 300);
        dev.landscapeStripTop = pick(0, 300);
        const bool results = pick(0, 1) == 1;
        TStringGrid grid = MakeChart(pick(1, 90), pick(0, 200), results);
        if (pick(0, 4) == 0)
            grid.SetCell(pick(1, grid.ColCount() - 1), pick(0, grid.RowCount() - 1), "1234567");
        TSettingsRec settings;
        settings.PrintFlags = pick(0, 255);
        // One round in ten uses a font of 0 to 1500 points, reaching the zero-size and
        // taller-than-page cases.
        const TFontSpec font{"Arial", pick(0, 9) == 0 ? pick(0, 1500) : pick(4, 40), 0, 0};
        const bool wild = pick(0, 9) == 0;
        // Wild rounds give margins near the qint32 limits to exercise the clamping in MmToDots and
        // SetMargins.
        auto margin = [&] { return wild ? pick(-2000000000, 2000000000) : pick(-20, 160); };

        TPrintObject po(dev, grid, settings);
        ASSERT_TRUE(po.BeginJob());
        po.CreateColumnData();
        po.SetMargins(margin(), margin(), margin(), margin());
        po.SetupChart(font, kRed, pick(0, 1) == 1, pick(0, 1) == 1, pick(0, 1) == 1, pick(0, 1) == 1, pick(0, 1) == 1,
                      pick(0, 1) == 1, "Eigen", pick(-50, 150));
        // Orientation is left as it is, forced to landscape, or chosen. Only ChooseOrientation
        // lays out the columns itself, so the other two modes call LayoutColumns.
        const int mode = pick(0, 2);
        if (mode == 2) {
            ASSERT_TRUE(po.ChooseOrientation());
        } else {
            if (mode == 1) {
                ASSERT_TRUE(po.ApplyOrientation(TPrinterOrientation::Landscape));
            }
            po.LayoutColumns();
        }
        const qint32 count = po.CountPages();
        const int rowPages = count & 0xFFFFFF;
        // Cast to unsigned before shifting so a band count of 128 or more is not read as negative.
        const int bands = (static_cast<quint32>(count) >> 24) + 1;
        ASSERT_TRUE(po.PrintChart("race.txt", clock, kDutch)) << "round " << round;
        ASSERT_EQ(dev.PagesPrinted(), rowPages * bands) << "round " << round;
        ASSERT_EQ(po.RowPages, rowPages);
        ASSERT_EQ(dev.misuse, 0) << "round " << round;
        ASSERT_TRUE(po.EndJob());
    }
}
} // namespace
