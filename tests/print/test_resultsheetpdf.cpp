// The result sheet as a PDF: A4, landscape with the time columns, and as many pages as the riders need.

#include "PdfPages.h"
#include "ResultSheetPdf.h"

#include "publish/ResultSheet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>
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

// A sheet by class: MX1 with `first` riders, then MX2 with ten.
TResultSheet ClassSheet(int first) {
    TResultSheet sheet = Sheet(0, true);
    sheet.Title = QStringLiteral("Voorjaarscross");
    sheet.Subtitle = QStringLiteral("Uitslag heat 1, 12-05-2024, Lierop");
    sheet.ByClass = true;
    for (const auto& [name, riders] : {std::pair{QStringLiteral("MX1"), first}, std::pair{QStringLiteral("MX2"), 10}}) {
        TResultSheet part = Sheet(riders, true);
        TSheetTable table;
        table.Title = name;
        for (TSheetRow& row : part.Overall.Ranked) {
            row.ClassPosition = row.Position;
            row.StartNumber = name.right(1) + row.StartNumber;
            table.Ranked.push_back(row);
        }
        sheet.Classes.push_back(table);
    }
    return sheet;
}

// How many pixel rows below a page's last text are not white, down the middle of the page.
int ShadedRowsBelowText(const QImage& page) {
    int lastText = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                lastText = y;
    int shaded = 0;
    for (int y = lastText + 1; y < page.height(); ++y)
        if (qGray(page.pixel(page.width() / 2, y)) < 250)
            ++shaded;
    return shaded;
}

// Wherever the class tables meet a page's foot, each page names the event and date, and a class's heading on a
// page always has a rider of that class below it on the same page.
TEST(ResultSheetPdf, EveryPageIsHeadedAndNoClassHeadingStandsAloneAtItsFoot) {
    int pagesSeen = 0;
    bool secondClassOnLaterPage = false;
    for (int first = 30; first <= 42; ++first) {
        SCOPED_TRACE(testing::Message() << first << " riders in MX1");
        const QByteArray pdf = ResultSheetPdf(ClassSheet(first), kDutch);
        const std::vector<QStringList> pages = PdfPageTexts(pdf);
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(static_cast<int>(pages.size()), Read(pdf).pages);
        pagesSeen = std::max(pagesSeen, static_cast<int>(pages.size()));
        for (size_t p = 0; p < pages.size(); ++p) {
            const QString text = pages[p].join(u'\n');
            EXPECT_TRUE(text.contains(QStringLiteral("Voorjaarscross"))) << "page " << p + 1;
            EXPECT_TRUE(text.contains(QStringLiteral("12-05-2024"))) << "page " << p + 1;
            EXPECT_TRUE(text.contains(QStringLiteral("Pagina %1 van %2").arg(p + 1).arg(pages.size())))
                << "page " << p + 1;
            for (const QString& className : {QStringLiteral("MX1"), QStringLiteral("MX2")}) {
                const qsizetype heading = pages[p].indexOf(className);
                if (heading < 0)
                    continue;
                if (className == u"MX2" && p > 0)
                    secondClassOnLaterPage = true;
                // A rider row of the class: its start number is the class's digit and three more.
                const QRegularExpression rider(QStringLiteral("\\b%1\\d{3}\\b").arg(className.right(1)));
                bool riderBelow = false;
                for (qsizetype k = heading + 1; k < pages[p].size(); ++k)
                    riderBelow = riderBelow || rider.match(pages[p][k]).hasMatch();
                EXPECT_TRUE(riderBelow) << className.toStdString() << " alone at the foot of page " << p + 1 << ":\n"
                                        << text.toStdString();
            }
        }
    }
    // The range puts MX2's start at every place of the second page's lower half and onto the third page.
    EXPECT_GE(pagesSeen, 2);
    EXPECT_TRUE(secondClassOnLaterPage);
}

// `ranked` riders with a place, then three retired and two who never started, each group under its heading.
TResultSheet GroupSheet(int ranked) {
    TResultSheet sheet = Sheet(ranked, true);
    for (int i = 1; i <= 3; ++i) {
        TSheetRow row;
        row.StartNumber = QString::number(700 + i);
        row.Name = QStringLiteral("Uitvaller %1").arg(i);
        row.Laps = 4 - i;
        row.Reason = kReasonRetired;
        sheet.Overall.NotRanked.push_back(row);
    }
    for (int i = 1; i <= 2; ++i) {
        TSheetRow row;
        row.StartNumber = QString::number(800 + i);
        row.Name = QStringLiteral("Thuisblijver %1").arg(i);
        row.OnEntryList = true;
        sheet.Overall.NotStarted.push_back(row);
    }
    return sheet;
}

// Wherever the sheet meets a page's foot, the heading of the riders without a place and that of the riders who did
// not start each have a rider of their own below them on the same page.
TEST(ResultSheetPdf, NoGroupHeadingStandsAloneAtItsFoot) {
    struct TGroup {
        QString heading;
        QRegularExpression rider; // a start number of the group
    };
    const TGroup groups[] = {{kNotRankedTitle, QRegularExpression(QStringLiteral("\\b70\\d\\b"))},
                             {kNotStartedTitle, QRegularExpression(QStringLiteral("\\b80\\d\\b"))}};
    std::map<QString, bool> headingTopsAPage;
    for (int ranked = 13; ranked <= 21; ++ranked) {
        SCOPED_TRACE(testing::Message() << ranked << " riders with a place");
        const std::vector<QStringList> pages = PdfPageTexts(ResultSheetPdf(GroupSheet(ranked), kDutch));
        ASSERT_FALSE(pages.empty());
        for (size_t p = 0; p < pages.size(); ++p) {
            for (const TGroup& group : groups) {
                const qsizetype heading = pages[p].indexOf(group.heading);
                if (heading < 0)
                    continue;
                bool riderBelow = false;
                for (qsizetype k = heading + 1; k < pages[p].size(); ++k)
                    riderBelow = riderBelow || group.rider.match(pages[p][k]).hasMatch();
                EXPECT_TRUE(riderBelow) << group.heading.toStdString() << " alone at the foot of page " << p + 1
                                        << ":\n"
                                        << pages[p].join(u'\n').toStdString();
                // Right under the page's own head line and the repeated column names: the heading was moved over.
                if (p > 0 && heading <= 2)
                    headingTopsAPage[group.heading] = true;
            }
        }
    }
    // The range puts each heading at the foot of the first page once, so the move is seen to happen.
    EXPECT_TRUE(headingTopsAPage[kNotRankedTitle]);
    EXPECT_TRUE(headingTopsAPage[kNotStartedTitle]);
}

} // namespace

// A class table that runs onto the next page ends its page with its last whole row: the shaded background of the
// row that moved on is not left behind as an empty band at the page's foot.
TEST(ResultSheetPdf, APageEndsWithItsLastRowWithoutAnEmptyBand) {
    int broken = 0;
    for (int first = 30; first <= 42; ++first) {
        SCOPED_TRACE(testing::Message() << first << " riders in MX1");
        const std::vector<QImage> pages = PdfPageImages(ResultSheetPdf(ClassSheet(first), kDutch));
        ASSERT_FALSE(pages.empty());
        broken += pages.size() > 1;
        for (size_t p = 0; p < pages.size(); ++p) {
            // Under the last text: its descent, its cell's padding and rule, less than the 15 pixels of a row; a row
            // left behind adds a row's height and more.
            EXPECT_LT(ShadedRowsBelowText(pages[p]), 14) << "page " << p + 1;
        }
    }
    EXPECT_GT(broken, 0);
}

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
