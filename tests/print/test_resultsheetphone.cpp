// The published HTML sheet on a phone, 390 px wide, laid out by a real browser (headless Chromium): nothing may reach
// past the screen's right edge or need sideways scrolling, however long a title, name, club or class is.

#include "day/DaySheet.h"
#include "publish/ResultSheet.h"
#include "publish/ResultSheetHtml.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const QLocale kDutch(QLocale::Dutch, QLocale::Netherlands);
constexpr int kPhoneWidth = 390;

// Two classes of riders with every column filled, some texts longer than a phone's line and without a space to
// break at, a penalty, a reason, a rider without a place and one who did not start.
TResultSheet LongSheet(bool byClass) {
    TResultSheet sheet;
    sheet.Title = QStringLiteral("Voorjaarscross-Kampioenschapswedstrijdenorganisatiecomitee MC De Zandhazen");
    sheet.Subtitle = QStringLiteral("Uitslag heat 1, 12-05-2024, Lierop, laatste doorkomst 14:20:32, ronde 1650 m");
    sheet.HasTimes = true;
    sheet.ByClass = byClass;
    sheet.CircuitLength = 1650;
    sheet.FastestLap = 99.5 / 86400.0;
    int position = 0;
    for (const QString& className :
         {QStringLiteral("MX2 Nationaal Open Klasse Zijspannen en Quads Veteranen 40+"), QStringLiteral("MX1")}) {
        TSheetTable table;
        table.Title = className;
        for (int i = 1; i <= 5; ++i) {
            TSheetRow row;
            row.Position = ++position;
            row.ClassPosition = i;
            row.StartNumber = i == 5 ? QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWX") : QString::number(100 + i);
            row.Name = i == 2 ? QStringLiteral("MaximiliaanvandenOudenrijnHoogeveenTerHaarBrinkmanVerschuren")
                              : QStringLiteral("Pawe\u0142 \u0141ukasz-Dupr\u00e9 %1").arg(i);
            row.Club = QStringLiteral("Motorclub De Zandhazen Noord-Brabant en Omstreken");
            row.Class = className;
            row.Laps = i < 5 ? 12 : 11;
            row.TotalTime = (1200.0 + i * 13.4) / 86400.0;
            row.FastestLap = (98.5 + i) / 86400.0;
            row.FastestLapNo = 7;
            row.LapsBehind = i < 5 ? 0 : 1;
            if (i > 1 && i < 5)
                row.TimeBehind = i * 13.4 / 86400.0;
            if (i == 4)
                row.Status = QStringLiteral("2 pl. straf");
            table.Ranked.push_back(row);
        }
        TSheetRow retired;
        retired.StartNumber = QStringLiteral("77");
        retired.Name = QStringLiteral("Jan Uitvaller");
        retired.Laps = 3;
        retired.Reason = kReasonTooFewLaps;
        retired.Status = QStringLiteral("3 pl. straf");
        table.NotRanked.push_back(retired);
        TSheetRow absent;
        absent.StartNumber = QStringLiteral("99");
        absent.Name = QStringLiteral("Kees Thuisblijver");
        absent.OnEntryList = true;
        table.NotStarted.push_back(absent);
        for (auto [from, to] :
             {std::pair{&table.Ranked, &sheet.Overall.Ranked}, std::pair{&table.NotRanked, &sheet.Overall.NotRanked},
              std::pair{&table.NotStarted, &sheet.Overall.NotStarted}})
            to->insert(to->end(), from->begin(), from->end());
        sheet.Classes.push_back(table);
    }
    return sheet;
}

// After loading, the page writes into its body what it measured: whether the column names are hidden (the phone
// rules apply), how many elements reach past the phone's width or scroll sideways, and the first of them.
// Headless Chromium keeps its window at least 500 px wide, so the page itself is held to the phone's width.
const char* const kMeasure = R"(<script>
window.addEventListener("load", () => {
  const bad = [];
  for (const e of document.querySelectorAll("body *")) {
    const r = e.getBoundingClientRect();
    if (r.width > 0 && (r.right > %1.5 || e.scrollWidth > e.clientWidth + 1))
      bad.push(e.tagName + "." + e.className + " " + e.textContent.slice(0, 40));
  }
  const head = document.querySelector("thead");
  document.body.setAttribute("data-measured", "head=" + (head ? getComputedStyle(head).display : "") +
                             ";wide=" + bad.length + ";first=" + (bad[0] || "").replace(/[";]/g, " "));
});
</script>)";

struct TPhoneLook {
    QString error;
    QString head; // display of the column names
    int wide = -1;
    QString first;
};

TPhoneLook LookAtOnPhone(QByteArray html) {
    TPhoneLook look;
    const QString browser = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (browser.isEmpty()) {
        look.error = QStringLiteral("chromium is needed to lay out the page");
        return look;
    }
    QTemporaryDir dir;
    html.replace("</head>", QStringLiteral("<style>html { width: %1px; }</style></head>").arg(kPhoneWidth).toUtf8());
    html.replace("</body>", QString::fromLatin1(kMeasure).arg(kPhoneWidth).toUtf8() + "</body>");
    QFile file(dir.filePath(QStringLiteral("sheet.html")));
    if (!file.open(QIODevice::WriteOnly) || file.write(html) != html.size()) {
        look.error = QStringLiteral("cannot write the page");
        return look;
    }
    file.close();
    QProcess process;
    process.start(
        browser, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                  QStringLiteral("--user-data-dir=") + dir.filePath(QStringLiteral("profile")),
                  QStringLiteral("--window-size=%1,844").arg(kPhoneWidth), QStringLiteral("--virtual-time-budget=5000"),
                  QStringLiteral("--dump-dom"), QStringLiteral("file://") + file.fileName()});
    if (!process.waitForFinished(120000)) {
        look.error = QStringLiteral("chromium did not finish");
        return look;
    }
    const QString dom = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression measured(
        QStringLiteral("data-measured=\"head=([^;]*);wide=(\\d+);first=([^\"]*)\""));
    const QRegularExpressionMatch m = measured.match(dom);
    if (!m.hasMatch()) {
        look.error = QStringLiteral("the page measured nothing: ") + QString::fromUtf8(process.readAllStandardError());
        return look;
    }
    look.head = m.captured(1);
    look.wide = m.captured(2).toInt();
    look.first = m.captured(3);
    return look;
}

TEST(ResultSheetOnAPhone, NothingReachesPastTheScreen) {
    for (const bool byClass : {false, true}) {
        SCOPED_TRACE(byClass ? "per class" : "one table");
        const TPhoneLook look = LookAtOnPhone(ResultSheetHtml(LongSheet(byClass), kDutch));
        ASSERT_TRUE(look.error.isEmpty()) << look.error.toStdString();
        EXPECT_EQ(look.head, QStringLiteral("none"));
        EXPECT_EQ(look.wide, 0) << look.first.toStdString();
    }
}

// The measure itself: the same page as a desktop browser shows it, the table of eleven columns, is far too wide.
TEST(ResultSheetOnAPhone, TheTableWithoutThePhoneRulesIsTooWide) {
    QByteArray html = ResultSheetHtml(LongSheet(false), kDutch);
    ASSERT_TRUE(html.contains("max-width: 600px"));
    html.replace("max-width: 600px", "max-width: 60px");
    const TPhoneLook look = LookAtOnPhone(html);
    ASSERT_TRUE(look.error.isEmpty()) << look.error.toStdString();
    EXPECT_NE(look.head, QStringLiteral("none"));
    EXPECT_GT(look.wide, 0);
}

// The day's sheet: a class of four motos, one stopped by a red flag, with long names and statuses.
TDaySheet LongDaySheet() {
    TDaySheet sheet;
    sheet.Title = QStringLiteral("Daguitslag Voorjaarscross-Kampioenschapswedstrijdenorganisatiecomitee");
    sheet.Subtitle << QStringLiteral("12-04-2026, Lierop")
                   << QStringLiteral("Punten: 25, 22, 20, 18, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1 "
                                     "(alleen geklasseerden); bij gelijke punten: laatste manche");
    TDaySheetTable table;
    table.Title = QStringLiteral("MX2 Nationaal Open Klasse Zijspannen en Quads Veteranen 40+");
    table.Columns = {"Pos",      "Nr",       "Naam",   "Manche 1",  "Manche 2: Uitslag na ronde 7 (rode vlag)",
                     "Manche 3", "Manche 4", "Totaal", "Beslissing"};
    for (int i = 1; i <= 6; ++i)
        table.Rows.push_back({QString::number(i), QString::number(100 + i),
                              i == 2 ? QStringLiteral("MaximiliaanvandenOudenrijnHoogeveenTerHaarBrinkmanVerschuren")
                                     : QStringLiteral("Pawe\u0142 \u0141ukasz-Dupr\u00e9 %1").arg(i),
                              QStringLiteral("3, 2 pl. straf, 10 s straf (geen tijden) (20)"), QStringLiteral("1 (25)"),
                              QStringLiteral("DSQ (0)"), QStringLiteral("uitgevallen (0)"), QString::number(70 - i),
                              QStringLiteral("gelijk: minste puntverlies beslist")});
    sheet.Tables.push_back(table);
    return sheet;
}

TEST(DaySheetOnAPhone, NothingReachesPastTheScreen) {
    const QByteArray html = DaySheetHtml(LongDaySheet());
    const TPhoneLook look = LookAtOnPhone(html);
    ASSERT_TRUE(look.error.isEmpty()) << look.error.toStdString();
    EXPECT_EQ(look.head, QStringLiteral("none"));
    EXPECT_EQ(look.wide, 0) << look.first.toStdString();
    // Without the phone's rules the same page is too wide: the measure sees it.
    QByteArray desktop = html;
    ASSERT_TRUE(desktop.contains("max-width:600px"));
    desktop.replace("max-width:600px", "max-width:60px");
    const TPhoneLook wide = LookAtOnPhone(desktop);
    ASSERT_TRUE(wide.error.isEmpty()) << wide.error.toStdString();
    EXPECT_GT(wide.wide, 0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
