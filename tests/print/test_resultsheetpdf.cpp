// The result sheet as a PDF: A4, landscape with the time columns, and as many pages as the riders need.

#include "ResultSheetPdf.h"

#include "publish/ResultSheet.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRegularExpression>

#include <vector>

namespace {

const QLocale kDutch(QLocale::Dutch, QLocale::Netherlands);

TResultSheet Sheet(int riders, bool timed) {
    TResultSheet sheet;
    sheet.Title = QStringLiteral("Uitslag heat 1");
    sheet.Subtitle = QStringLiteral("12-05-2024, laatste doorkomst 14:20:32");
    sheet.HasTimes = timed;
    sheet.CircuitLength = 1650;
    for (int i = 1; i <= riders; ++i) {
        TSheetRow row;
        row.Position = i;
        row.StartNumber = QString::number(100 + i);
        row.Name = QStringLiteral("Pawe\u0142 \u0141ukasz-Dupr\u00e9 %1").arg(i);
        row.Club = QStringLiteral("MC Oss");
        row.Laps = 12;
        if (timed) {
            row.TotalTime = (1200.0 + i) / 86400.0;
            row.FastestLap = 98.5 / 86400.0;
            row.FastestLapNo = 7;
        }
        sheet.Overall.Ranked.push_back(row);
    }
    return sheet;
}

struct TPdfFacts {
    bool header = false;
    bool trailer = false;
    std::vector<QString> mediaBoxes; // one per page
    int pages = 0;
};

TPdfFacts Read(const QByteArray& pdf) {
    TPdfFacts facts;
    facts.header = pdf.startsWith("%PDF-");
    facts.trailer = pdf.trimmed().endsWith("%%EOF");
    const QString text = QString::fromLatin1(pdf);
    static const QRegularExpression box(QStringLiteral(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])"));
    for (auto it = box.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        facts.mediaBoxes.push_back(
            QStringLiteral("%1x%2").arg(qRound(m.captured(1).toDouble())).arg(qRound(m.captured(2).toDouble())));
    }
    static const QRegularExpression page(QStringLiteral(R"(/Type\s*/Page(?!s))"));
    for (auto it = page.globalMatch(text); it.hasNext(); it.next())
        ++facts.pages;
    return facts;
}

TEST(ResultSheetPdf, A4WithTheRightOrientationAndPageCount) {
    struct {
        int riders;
        bool timed;
        const char* box; // width x height in points
        bool manyPages;
    } cases[] = {
        {5, true, "842x595", false},
        {5, false, "595x842", false},
        {0, false, "595x842", false},
        {300, true, "842x595", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.riders << " riders, " << (c.timed ? "timed" : "untimed"));
        const QByteArray pdf = ResultSheetPdf(Sheet(c.riders, c.timed), kDutch);
        const TPdfFacts facts = Read(pdf);
        EXPECT_TRUE(facts.header);
        EXPECT_TRUE(facts.trailer);
        ASSERT_FALSE(facts.mediaBoxes.empty());
        for (const QString& b : facts.mediaBoxes)
            EXPECT_EQ(b.toStdString(), c.box);
        EXPECT_EQ(facts.pages, static_cast<int>(facts.mediaBoxes.size()));
        // 300 rows never fit on one page, whatever the font; five always do.
        if (c.manyPages)
            EXPECT_GT(facts.pages, 3);
        else
            EXPECT_EQ(facts.pages, 1);
    }
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
