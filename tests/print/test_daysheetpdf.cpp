// The day's sheets as a PDF: A4, landscape once a table is too wide for a portrait page, as many pages as needed.

#include "DaySheetPdf.h"
#include "PdfPages.h"

#include "day/DaySheet.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRegularExpression>

namespace {

// Builds one table titled MX2 with columns Pos, Nr, Naam, one "Manche n" per moto, then Totaal and
// Beslissing, so it has motos + 5 columns: 2 motos give 7 and 3 motos give 8. Each row has the
// same number of cells. Rider i gets start number 100 + i, place i in every moto and a total of 20
// × motos. Names use letters outside ASCII, and zero riders leave a table with headings and no
// rows.
TDaySheet Sheet(int riders, int motos) {
    TDaySheet sheet;
    sheet.Title = QStringLiteral("Daguitslag Voorjaarscross");
    sheet.Subtitle = {QStringLiteral("12-04-2026, Lierop")};
    TDaySheetTable table;
    table.Title = QStringLiteral("MX2");
    table.Columns << QStringLiteral("Pos") << QStringLiteral("Nr") << QStringLiteral("Naam");
    for (int m = 1; m <= motos; ++m)
        table.Columns << QStringLiteral("Manche %1").arg(m);
    table.Columns << QStringLiteral("Totaal") << QStringLiteral("Beslissing");
    for (int i = 1; i <= riders; ++i) {
        QStringList row{QString::number(i), QString::number(100 + i),
                        QStringLiteral("Pawe\u0142 Dupr\u00e9 %1").arg(i)};
        for (int m = 1; m <= motos; ++m)
            row << QStringLiteral("%1 (20)").arg(i);
        row << QString::number(20 * motos) << QStringLiteral("gelijk: laatste manche beslist");
        table.Rows.push_back(row);
    }
    sheet.Tables.push_back(table);
    return sheet;
}

// With five riders, 7 columns still fit a portrait page (595x842) but 8 turn it landscape
// (842x595). Zero riders still make one portrait page, and 300 riders must run past three pages.
TEST(DaySheetPdf, A4TurnedForWideTablesWithPagesForEveryRider) {
    struct {
        int riders;
        int motos;
        const char* box; // width x height in points
        bool manyPages;
    } cases[] = {
        {5, 2, "595x842", false},
        {5, 3, "842x595", false},
        {0, 1, "595x842", false},
        {300, 2, "595x842", true},
    };
    // Matches each MediaBox with origin 0 0; rounding lets an A4 box of 595.28 by 841.89 points
    // compare as 595x842.
    static const QRegularExpression box(QStringLiteral(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])"));
    // The negative lookahead keeps the /Type /Pages tree node out, so only leaf page objects are
    // counted.
    static const QRegularExpression page(QStringLiteral(R"(/Type\s*/Page(?!s))"));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.riders << " riders, " << c.motos << " motos");
        const QByteArray pdf = DaySheetPdf(Sheet(c.riders, c.motos));
        EXPECT_TRUE(pdf.startsWith("%PDF-"));
        EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
        // Latin-1 maps each byte to one character, so the binary PDF can be searched as text
        // whatever its streams hold.
        const QString text = QString::fromLatin1(pdf);
        int boxes = 0;
        for (auto it = box.globalMatch(text); it.hasNext(); ++boxes) {
            const auto m = it.next();
            EXPECT_EQ(QStringLiteral("%1x%2")
                          .arg(qRound(m.captured(1).toDouble()))
                          .arg(qRound(m.captured(2).toDouble()))
                          .toStdString(),
                      c.box);
        }
        int pages = 0;
        for (auto it = page.globalMatch(text); it.hasNext(); it.next())
            ++pages;
        // Pages matching boxes means each page carries its own MediaBox; a box set only on the
        // page tree would give one box for many pages.
        EXPECT_EQ(pages, boxes);
        if (c.manyPages)
            EXPECT_GT(pages, 3);
        else
            EXPECT_EQ(pages, 1);
    }
}

// With -layout, pdftotext keeps a table row on one text line, and PdfPageTexts collapses its
// spaces to single ones. A name or reason wrapped inside its cell would split the row across
// lines, and this exact line would not be found.
TEST(DaySheetPdf, TablesAreWideEnoughToKeepNamesAndReasonsToOneLine) {
    TDaySheet sheet;
    sheet.Title = QStringLiteral("Daguitslag Voorjaarscross Zuidrand");
    TDaySheetTable table;
    table.Title = QStringLiteral("MX2");
    table.Columns = {"Pos", "Nr", "Naam", "Manche 1", "Manche 2", "Totaal", "Beslissing"};
    table.Rows = {{"1", "9", "Kees v.d. Berg", "3 (48)", "1 (50)", "98", "gelijk: laatste manche beslist"},
                  {"2", "7", "Jan de Vries", "2 (49)", "2 (49)", "98", "gelijk: laatste manche beslist"}};
    sheet.Tables.push_back(table);
    const std::vector<QStringList> pages = PdfPageTexts(DaySheetPdf(sheet));
    // If pdftotext is missing, the test has already failed and there are no pages; an empty list
    // keeps front() from being called on nothing.
    const QStringList lines = pages.empty() ? QStringList() : pages.front();
    EXPECT_TRUE(lines.contains("1 9 Kees v.d. Berg 3 (48) 1 (50) 98 gelijk: laatste manche beslist"))
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains("2 7 Jan de Vries 2 (49) 2 (49) 98 gelijk: laatste manche beslist"))
        << lines.join(u'\n').toStdString();
}

// A moto stopped by a red flag has a long heading, and a penalty makes a long cell; the names stay whole.
TEST(DaySheetPdf, ARedFlagMotoLeavesTheNamesOnOneLine) {
    TDaySheet sheet;
    sheet.Title = QStringLiteral("Daguitslag Voorjaarscross Zuidrand");
    TDaySheetTable table;
    table.Title = QStringLiteral("MX2");
    table.Columns = {"Pos",      "Nr",     "Naam",      "Manche 1", "Manche 2: Uitslag na ronde 7 (rode vlag)",
                     "Manche 3", "Totaal", "Beslissing"};
    table.Rows = {
        {"1", "9", "Kees van den Bergh", "3, 2 pl. straf (20)", "1 (25)", "1 (25)", "70",
         "gelijk: laatste manche beslist"},
        {"2", "7", "Jan de Vries-Hoogland", "1 (25)", "3, 10 s straf (geen tijden) (20)", "2 (22)", "67", ""}};
    sheet.Tables.push_back(table);
    const std::vector<QStringList> pages = PdfPageTexts(DaySheetPdf(sheet));
    const QStringList lines = pages.empty() ? QStringList() : pages.front();
    // Only each row's start is checked, because the long moto cells and headings after the name
    // are free to wrap.
    for (const QString& start :
         {QStringLiteral("1 9 Kees van den Bergh "), QStringLiteral("2 7 Jan de Vries-Hoogland ")})
        EXPECT_TRUE(
            std::any_of(lines.cbegin(), lines.cend(), [&](const QString& line) { return line.startsWith(start); }))
            << start.toStdString() << "\n"
            << lines.join(u'\n').toStdString();
}

} // namespace

// QGuiApplication removes the arguments it handles from argv and lowers argc, so gtest only sees
// the rest.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
