// The print layout and page count on the recording fake printer, with fuzzed print settings, sheet geometry and
// a small fuzzed chart: the printout must end, stay on the sheet, print every cell once per page it belongs to,
// and take exactly the pages it announced.
#include "FuzzSupport.h"

#include "FakePrinterDevice.h"
#include "chart/KalvitorAlg.h"
#include "files/Settings.h"
#include "model/StringGrid.h"
#include "print/Prnmain.h"

#include <QHash>
#include <QLocale>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <vector>

namespace {
using Kind = FakePrinterDevice::Kind;

// Small enough that a chart of one row and one column per page still prints quickly.
constexpr int kMaxLaps = 30;
constexpr int kMaxRows = 60;
constexpr int kPoolSize = 12;

QString FuzzText(FuzzedDataProvider& in, int maxLength) {
    const std::string bytes = in.ConsumeBytesAsString(size_t(in.ConsumeIntegralInRange(0, maxLength)));
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

qint32 Margin(FuzzedDataProvider& in, bool wild) {
    return wild ? in.ConsumeIntegral<qint32>() : in.ConsumeIntegralInRange(-20, 200);
}

void FuzzDevice(FakePrinterDevice& dev, FuzzedDataProvider& in) {
    dev.dpiX = in.ConsumeIntegralInRange(72, 2400);
    dev.dpiY = in.ConsumeBool() ? dev.dpiX : in.ConsumeIntegralInRange(72, 2400);
    dev.portraitPaper = QSize(in.ConsumeIntegralInRange(1000, 20000), in.ConsumeIntegralInRange(1000, 20000));
    dev.stripLeft = in.ConsumeIntegralInRange(0, 300);
    dev.stripTop = in.ConsumeIntegralInRange(0, 300);
    dev.stripRight = in.ConsumeIntegralInRange(0, 300);
    dev.stripBottom = in.ConsumeIntegralInRange(0, 300);
    dev.landscapeStripLeft = in.ConsumeIntegralInRange(0, 300);
    dev.landscapeStripTop = in.ConsumeIntegralInRange(0, 300);
    dev.landscapeStripRight = in.ConsumeIntegralInRange(0, 300);
    dev.landscapeStripBottom = in.ConsumeIntegralInRange(0, 300);
    dev.refuseLandscape = in.ConsumeIntegralInRange(0, 7) == 0;
    dev.failNewPageAfter = in.ConsumeIntegralInRange(0, 7) == 0 ? in.ConsumeIntegralInRange(1, 64) : -1;
}

// A chart shaped like the program's: "PL" and position numbers, lap numbers over the lap columns, and sometimes
// the result columns; the cells from a small pool of fuzzed texts, so riders repeat as they do in a race.
TStringGrid FuzzChart(FuzzedDataProvider& in) {
    const int laps = in.ConsumeIntegralInRange(0, kMaxLaps);
    const int rows = in.ConsumeIntegralInRange(0, kMaxRows);
    const bool results = in.ConsumeBool();
    QStringList pool;
    for (int i = 0; i < kPoolSize; ++i)
        pool.append(FuzzText(in, 9));
    TStringGrid grid(laps + 1 + (results ? 3 : 0), rows + 1);
    grid.SetCell(0, 0, QStringLiteral("PL"));
    for (int r = 1; r <= rows; ++r)
        grid.SetCell(0, r, QString::number(r));
    for (int c = 1; c < grid.ColCount(); ++c) {
        grid.SetCell(c, 0, c <= laps ? QString::number(c) : QString());
        for (int r = 1; r <= rows; ++r)
            grid.SetCell(c, r, pool[in.ConsumeIntegralInRange(0, kPoolSize - 1)]);
    }
    if (results) {
        grid.SetCell(laps + 1, 0, QStringLiteral("Uitslag"));
        grid.SetCell(laps + 2, 0, QStringLiteral("Ronden"));
        grid.SetCell(laps + 3, 0, QStringLiteral("Gefinisht"));
    }
    // Now and then a header from the pool, which may itself read "Uitslag".
    if (grid.ColCount() > 1 && in.ConsumeIntegralInRange(0, 3) == 0)
        grid.SetCell(in.ConsumeIntegralInRange(1, grid.ColCount() - 1), 0, pool[0]);
    return grid;
}

void RequireMarginsOnSheet(const TPrintObject& po) {
    FUZZ_REQUIRE(po.MarginLeftDots >= po.UnprintableLeft && po.MarginRightDots >= po.UnprintableRight);
    FUZZ_REQUIRE(po.MarginTopDots >= po.UnprintableTop && po.MarginBottomDots >= po.UnprintableBottom);
    FUZZ_REQUIRE(qint64(po.MarginLeftDots) + po.MarginRightDots < po.PaperWidthDots);
    FUZZ_REQUIRE(qint64(po.MarginTopDots) + po.MarginBottomDots < po.PaperHeightDots);
}

// Every cell once on each page that shows its row and column: the header row on every page of its band, the
// position column in every band, a data cell exactly once. The header line's texts are the only ones at the top
// margin, and every page has the same number of them.
void RequireEveryCellPrinted(const FakePrinterDevice& dev, const TStringGrid& grid, const TPrintObject& po,
                             qint32 flags, int rowPages, int bands, int headerTexts) {
    const int resultCol = FindColumn(grid, QStringLiteral("Uitslag"));
    const int firstCol = (flags & pfResultsOnly) != 0 ? resultCol : 0;
    QHash<QString, int> expected;
    expected[grid.Cell(0, 0)] += rowPages * bands;
    for (int r = 1; r < grid.RowCount(); ++r)
        expected[grid.Cell(0, r)] += bands;
    for (int c = std::max(firstCol, 1); c < grid.ColCount(); ++c) {
        expected[grid.Cell(c, 0)] += rowPages;
        for (int r = 1; r < grid.RowCount(); ++r)
            expected[grid.Cell(c, r)] += 1;
    }

    const int headerY = po.MarginTopDots - po.UnprintableTop;
    QHash<QString, int> printed;
    std::vector<int> headerOnPage(size_t(rowPages * bands) + 1, 0);
    for (const auto& call : dev.calls) {
        if (call.kind != Kind::Text)
            continue;
        FUZZ_REQUIRE(call.page >= 1 && call.page <= rowPages * bands);
        if (headerTexts > 0 && call.y1 == headerY)
            ++headerOnPage[size_t(call.page)];
        else
            ++printed[call.text];
    }
    FUZZ_REQUIRE(printed == expected);
    for (int page = 1; page <= rowPages * bands; ++page)
        FUZZ_REQUIRE(headerOnPage[size_t(page)] == headerTexts);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
    static const TFixedClock clock(DateTimeFromQDateTime(QDateTime(QDate(2001, 6, 14), QTime(10, 32, 5))));
    FuzzedDataProvider in(data, size);

    FakePrinterDevice dev;
    FuzzDevice(dev, in);
    TSettingsRec settings;
    settings.PrintFlags = in.ConsumeBool() ? in.ConsumeIntegral<quint8>() : in.ConsumeIntegral<qint32>();
    const qint32 flags = settings.PrintFlags;
    // Mostly a font a printer dialog offers; sometimes one far larger than any page, as a settings file may ask.
    const qint32 fontSize =
        in.ConsumeIntegralInRange(0, 7) != 0 ? in.ConsumeIntegralInRange(4, 40) : in.ConsumeIntegralInRange(0, 3000);
    const TFontSpec font{QStringLiteral("Arial"), fontSize, in.ConsumeIntegral<quint32>(),
                         in.ConsumeIntegral<quint8>()};
    const bool wild = in.ConsumeIntegralInRange(0, 7) == 0;
    const qint32 top = Margin(in, wild), bottom = Margin(in, wild), left = Margin(in, wild), right = Margin(in, wild);
    const qint32 shade = in.ConsumeBool() ? in.ConsumeIntegralInRange(-10, 110) : in.ConsumeIntegral<qint32>();
    const int orientation = in.ConsumeIntegralInRange(0, 2); // portrait, landscape, automatic
    const QString ownText = FuzzText(in, kOwnTextCapacity);
    const QString fileName = FuzzText(in, 40);
    const TStringGrid grid = FuzzChart(in);

    if (orientation == 1 && !dev.SetOrientation(TPrinterOrientation::Landscape))
        FUZZ_REQUIRE(dev.refuseLandscape);
    TPrintObject po(dev, grid, settings);
    po.CreateColumnData();
    FUZZ_REQUIRE(po.BeginJob());
    po.SetMargins(top, bottom, left, right);
    RequireMarginsOnSheet(po);
    po.SetupChart(font, 0x0000FF, (flags & pfColorResults) != 0, (flags & pfPageNumbers) != 0, (flags & pfDate) != 0,
                  (flags & pfTime) != 0, (flags & pfFileName) != 0, (flags & pfOwnText) != 0, ownText, shade);
    if (orientation == 2) {
        if (!po.ChooseOrientation()) {
            // Only a printer that cannot turn the paper makes the choice fail.
            FUZZ_REQUIRE(dev.refuseLandscape);
            po.AbortJob();
            FUZZ_REQUIRE(dev.misuse == 0);
            return 0;
        }
    } else {
        po.LayoutColumns();
    }
    RequireMarginsOnSheet(po);

    const qint32 count = po.CountPages();
    const int rowPages = count & 0xFFFFFF;
    const int bands = int(static_cast<quint32>(count) >> 24) + 1;
    FUZZ_REQUIRE(rowPages >= 1 && rowPages == po.RowPages && bands == po.ExtraBands + 1);
    const int pages = rowPages * bands;

    // The fake records every call; room for them all up front keeps a chart of many pages cheap.
    dev.calls.reserve(size_t(4 * (pages * (grid.ColCount() + 3) + grid.RowCount() * (grid.ColCount() + bands)) + 256));
    const bool printed = po.PrintChart(fileName, clock, dutch);
    const int k = dev.failNewPageAfter;
    FUZZ_REQUIRE(printed == (k < 0 || pages <= k));
    FUZZ_REQUIRE(dev.PagesPrinted() == (printed ? pages : k));
    if (printed)
        FUZZ_REQUIRE(po.EndJob());
    else
        po.AbortJob();
    FUZZ_REQUIRE(dev.misuse == 0);
    for (const auto& call : dev.calls)
        if (call.kind == Kind::Text)
            FUZZ_REQUIRE(call.x1 >= 0 && call.y1 >= 0);
    if (printed) {
        const bool headerLine = po.ShowFileName || po.ShowOwnText || po.ShowPageNumbers || po.ShowDate;
        const int headerTexts = int(po.ShowFileName) + int(po.ShowOwnText) + int(po.ShowPageNumbers || po.ShowDate);
        RequireEveryCellPrinted(dev, grid, po, flags, rowPages, bands, headerLine ? headerTexts : 0);
    }
    return 0;
}
