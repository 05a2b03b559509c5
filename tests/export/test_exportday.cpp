// kalvitor-export --day, --practice and --red-flag: the day result of a day file, a practice ranking and a
// red-flag result, and the errors that end them.

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ExportRun.h"

namespace {
// Tests for the kalvitor-export command line: each test writes race files, entry lists, status
// files and day files into a temporary folder, runs the tool through RunExport and compares its
// exit code, standard output and error text byte for byte. TDayFolder sets out two MX2 motos with
// their entry lists, and each test adds its own day file that points at them. PutTimedRace writes
// a race file together with its passing-time companions for the practice and time-penalty cases.
// The tests cover the day result as text, CSV, HTML and PDF, status decisions, errors located by
// file and line, practice rankings, red-flag results and the moto 2 start order.
QString Put(const QString& path, const QByteArray& bytes) {
    // Parent folders are created first so nested names such as mx2/m1.txt can be written. A failed
    // open is reported as a test failure but the path is still returned, so callers can use the
    // result inline.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return path;
}

QByteArray Read(const QString& path) {
    QFile file(path);
    // An unreadable or missing output file gives an empty array, so the later startsWith and
    // contains checks fail instead of crashing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// 7, 12 and 9 all take the flag on lap 3: in moto 1 in that order, in moto 2 as 12, 9, 7.
const QByteArray kMoto1 = "7\r\n12\r\n9\r\n7\r\n12\r\n9\r\nVLAG\r\n7\r\n12\r\n9\r\n";
// Finishing order 12, 9, 7 in moto 2 gives 25, 22 and 20 points under the internationaal scale
// printed in the expected Punten line.
const QByteArray kMoto2 = "12\r\n9\r\n7\r\n12\r\n9\r\n7\r\nVLAG\r\n12\r\n9\r\n7\r\n";
// All three riders are in class MX2, which is what lets the [MX2] section of the day file match; a
// section for a class no rider has, such as Quad, is rejected.
const QByteArray kEntries = "Nr;Naam;Klasse\r\n7;Jan;MX2\r\n12;Piet;MX2\r\n9;Kees;MX2\r\n";
const QByteArray kDay = "# de eerste cross van het jaar\n"
                        "evenement = Voorjaarscross\n"
                        "datum = 2026-04-12\n"
                        "plaats = Lierop\n"
                        "regels = internationaal\n"
                        "\n"
                        "[MX2]\n"
                        "manche 1 = mx2/m1.txt\n"
                        "manche 2 = mx2/m2.txt\n";

// Each moto gets its entry list as <race>.deelnemers.csv beside it. No day file is written here,
// so each test supplies its own; the temporary folder and everything in it go away when the
// fixture leaves scope.
struct TDayFolder {
    TDayFolder() {
        Put(Path("mx2/m1.txt"), kMoto1);
        Put(Path("mx2/m1.deelnemers.csv"), kEntries);
        Put(Path("mx2/m2.txt"), kMoto2);
        Put(Path("mx2/m2.deelnemers.csv"), kEntries);
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

// Traced totals: Piet 22 + 25 = 47, Jan 25 + 20 = 45, Kees 20 + 22 = 42. Because no totals are
// equal, the Beslissing column stays empty.
TEST(ExportDay, DayResultAsTextCsvAndHtml) {
    TDayFolder folder;
    const QString day = Put(folder.Path("dag.kvd"), kDay);
    const TRun text = RunExport({"--day", day});
    EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
    EXPECT_EQ(text.out, QByteArray("Daguitslag Voorjaarscross\r\n"
                                   "12-04-2026, Lierop\r\n"
                                   "Punten: 25, 22, 20, 18, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1 "
                                   "(alleen geklasseerden); bij gelijke punten: laatste manche\r\n"
                                   "\r\n"
                                   "MX2\r\n"
                                   "Pos\tNr\tNaam\tManche 1\tManche 2\tTotaal\tBeslissing\r\n"
                                   "1\t12\tPiet\t2 (22)\t1 (25)\t47\t\r\n"
                                   "2\t7\tJan\t1 (25)\t3 (20)\t45\t\r\n"
                                   "3\t9\tKees\t3 (20)\t2 (22)\t42\t\r\n"));

    // The lowercase mx2 still selects class MX2. The CSV starts with a UTF-8 byte order mark and
    // names the class in the Tabel column.
    const TRun csv = RunExport({"--sheet", "csv", "--day", day, "--class", "mx2"});
    EXPECT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    EXPECT_EQ(csv.out, QByteArray("\xEF\xBB\xBFTabel;Pos;Nr;Naam;Manche 1;Manche 2;Totaal;Beslissing\r\n"
                                  "MX2;1;12;Piet;2 (22);1 (25);47;\r\n"
                                  "MX2;2;7;Jan;1 (25);3 (20);45;\r\n"
                                  "MX2;3;9;Kees;3 (20);2 (22);42;\r\n"));

    const QString html = folder.Path("uit/dag.html");
    // The output folder is made beforehand, so this run only has to write the file itself.
    QDir().mkpath(folder.Path("uit"));
    const TRun published = RunExport({"--day", day, "--sheet", "html", "--output", html});
    EXPECT_EQ(published.exitCode, 0) << published.err.toStdString();
    // When --output is given, nothing is written to standard output.
    EXPECT_TRUE(published.out.isEmpty());
    const QByteArray page = Read(html);
    EXPECT_TRUE(page.startsWith("<!DOCTYPE html>"));
    EXPECT_TRUE(page.contains("<h1>Daguitslag Voorjaarscross</h1>"));
    EXPECT_TRUE(page.contains("<h2>MX2</h2>"));
    EXPECT_TRUE(
        page.contains("<tr><td data-label=\"Pos\" class=\"n h\">1</td><td data-label=\"Nr\" class=\"n h\">12</td>"
                      "<td data-label=\"Naam\" class=\"h\">Piet</td><td data-label=\"Manche 1\">2 (22)</td>"
                      "<td data-label=\"Manche 2\">1 (25)</td><td data-label=\"Totaal\" class=\"n\">47</td>"));

    const QString pdf = folder.Path("uit/dag.pdf");
    const TRun printed = RunExport({"--day", day, "--sheet", "pdf", "--output", pdf});
    EXPECT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    // A successful PDF run must also leave the error stream empty.
    EXPECT_TRUE(printed.err.isEmpty());
    EXPECT_TRUE(Read(pdf).startsWith("%PDF-"));
}

// Decisions are read from <race>.status.csv beside each race file.
TEST(ExportDay, DayResultTakesEachRacesStatusFile) {
    TDayFolder folder;
    const QString day = Put(folder.Path("dag.kvd"), kDay);
    // The officials disqualified 12 in moto 2 and moved 7 back one place in moto 1.
    const QByteArray header = "\xEF\xBB\xBFNr;Status;Plaatsen;Ronden;Seconden\r\n";
    // Plaatsen 1 moves 7 from first to second in moto 1, so 12 wins that moto. The DSQ in moto 2
    // gives 12 zero points there. Totals: Kees 20 + 25 = 45, Jan 22 + 22 = 44, Piet 25 + 0 = 25.
    // The penalty text contains a comma, so the CSV quotes it.
    Put(folder.Path("mx2/m1.status.csv"), header + "7;;1;;\r\n");
    Put(folder.Path("mx2/m2.status.csv"), header + "12;DSQ;;;\r\n");
    const TRun csv = RunExport({"--sheet", "csv", "--day", day});
    EXPECT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    EXPECT_EQ(csv.out, QByteArray("\xEF\xBB\xBFTabel;Pos;Nr;Naam;Manche 1;Manche 2;Totaal;Beslissing\r\n"
                                  "MX2;1;9;Kees;3 (20);1 (25);45;\r\n"
                                  "MX2;2;7;Jan;\"2, 1 pl. straf (22)\";2 (22);44;\r\n"
                                  "MX2;3;12;Piet;1 (25);DSQ (0);25;\r\n"));

    Put(folder.Path("mx2/m2.status.csv"), header + "12;weg;;;\r\n");
    const TRun refused = RunExport({"--day", day});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.isEmpty());
    EXPECT_TRUE(refused.err.contains(day.toUtf8() + ":9: kan m2.status.csv niet lezen: Regel 2:"))
        << refused.err.toStdString();
}

struct TBadDay {
    QByteArray day;
    QStringList extra;
    // The expected text follows the path directly, so it starts with ":<line>:" or with ": " when
    // no line applies.
    QString error; // after the day file's path
};

// A moto whose entry list cannot be used stops the day with the very words the race's own sheet stops with, after the
// day file's line: the day never ranks riders from a list it could not read.
TEST(ExportDay, ARaceWhoseEntryListCannotBeUsedStopsTheDayAsItsOwnSheetDoes) {
    TDayFolder folder;
    Put(folder.Path("mx2/m2.deelnemers.csv"), "zomaar wat tekst\n");
    const QString day = Put(folder.Path("dag.kvd"), kDay);
    // The race's own sheet is run first to capture its exact message, so the day's message is
    // compared with it rather than with fixed text.
    const TRun sheet = RunExport({"--sheet", "csv", folder.Path("mx2/m2.txt")});
    ASSERT_EQ(sheet.exitCode, 1);
    const QString prefix = QStringLiteral("kalvitor-export: ");
    const QString own = QString::fromLocal8Bit(sheet.err);
    ASSERT_TRUE(own.startsWith(prefix + "deelnemerslijst ")) << own.toStdString();
    const TRun run = RunExport({"--day", day});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    // Removing the program prefix from the sheet's message leaves the text that must follow the
    // day path and ":9: ".
    EXPECT_EQ(QString::fromLocal8Bit(run.err), prefix + day + ":9: " + own.mid(prefix.size()));
}

TEST(ExportDay, BadDaysEndWithTheFileAndLine) {
    const std::vector<TBadDay> cases = {
        {"[MX2]\nmanche 1 = mx2/m1.txt\nmanche 2 = mx2/m3.txt\n", {}, ":3: wedstrijdbestand mx2/m3.txt bestaat niet"},
        {"[MX2]\nmanche 1 = mx2/m1.txt\n[MX1]\nmanche 1 = mx2/m1.txt\n",
         {},
         ":4: mx2/m1.txt staat al in klasse MX2 (regel 2)"},
        {"[Quad]\nmanche 1 = mx2/m1.txt\n", {}, ":2: klasse Quad staat niet in de deelnemerslijst van mx2/m1.txt"},
        {"[MX2]\nmanche 1 = mx2/m1.txt\n", {"--class", "MX1"}, ": onbekende klasse MX1"},
        {"regels = snelste\n", {}, ":1: onbekende regels 'snelste' (kies uit internationaal, club, laagste-som)"},
    };
    for (const TBadDay& bad : cases) {
        // A fresh folder per case keeps the TDayFolder race files present and the cases
        // independent.
        TDayFolder folder;
        const QString day = Put(folder.Path("dag.kvd"), bad.day);
        const TRun run = RunExport(QStringList{"--day", day} + bad.extra);
        EXPECT_EQ(run.exitCode, 1) << bad.day.toStdString();
        // The whole error stream must match, including the trailing newline.
        EXPECT_EQ(QString::fromLocal8Bit(run.err), QStringLiteral("kalvitor-export: ") + day + bad.error + u'\n');
        EXPECT_TRUE(run.out.isEmpty());
    }
    // These argument sets must exit with 2, not 1, even though a.kvd and race.txt do not exist:
    // --day with no file, red flag lap 0, PDF without --output, and a docx sheet.
    const TRun usage = RunExport({"--day"});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(RunExport({"--red-flag", "0", "race.txt"}).exitCode, 2);
    EXPECT_EQ(RunExport({"--day", "a.kvd", "--sheet", "pdf"}).exitCode, 2);
    EXPECT_EQ(RunExport({"--day", "a.kvd", "--sheet", "docx", "--output", "a.docx"}).exitCode, 2);
}

// A race file with its time companions: every passing timed, `seconds` after the start.
void PutTimedRace(const QString& path, const QStringList& numbers, const std::vector<int>& seconds) {
    // The .txt and .tmn files both get one number per line, and the .tim file gets binary records;
    // seconds needs at least as many entries as numbers.
    QByteArray text;
    QByteArray names;
    QByteArray records;
    QDataStream out(&records, QIODevice::WriteOnly);
    // The records are little-endian, and doubles are written as 8-byte values.
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    const double start = 46124.5;
    // The header record is the start time followed by a 32-bit zero.
    out << start << qint32(0);
    QMap<QString, int> laps;
    for (int i = 0; i < numbers.size(); ++i) {
        text += numbers[i].toLatin1() + "\r\n";
        names += numbers[i].toLatin1() + "\r\n";
        // Times are in days, so 70 seconds adds 70 / 86400. The per-number counter makes the laps
        // 1, 1, 2, 2 for 5, 8, 5, 8, and i is the passing's index.
        out << start + seconds[static_cast<size_t>(i)] / 86400.0 << qint32(0) << qint32(i)
            << qint32(++laps[numbers[i]]);
    }
    // The last four characters (".txt") are dropped to name the companion files.
    const QString base = path.left(path.size() - 4);
    Put(path, text);
    Put(base + ".tmn", names);
    Put(base + ".tim", records);
}

TEST(ExportDay, PracticeRanksByBestLapAndGivesTheStartOrder) {
    QTemporaryDir dir;
    const QString race = dir.filePath("training.txt");
    // 5: laps of 70 and 65 s; 8: 72 and 68 s.
    PutTimedRace(race, {"5", "8", "5", "8"}, {70, 72, 135, 140});
    const TRun run = RunExport({"--practice", race});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Traced: 5 laps 70 and 135 − 70 = 65 s, best 1:05.000 in lap 2; 8 laps 72 and 68 s, so the
    // gap is 3 s. The names are empty because there is no entry list, and the moto 1 start order
    // follows the best-lap ranking.
    EXPECT_EQ(run.out, QByteArray("Training\r\n"
                                  "\r\n"
                                  "Snelste ronde\r\n"
                                  "Pos\tNr\tNaam\tSnelste ronde\tIn ronde\tAchterstand\r\n"
                                  "1\t5\t\t1:05.000\t2\t\r\n"
                                  "2\t8\t\t1:08.000\t2\t+0:03.000\r\n"
                                  "\r\n"
                                  "Startvolgorde manche 1\r\n"
                                  "Start\tNr\tNaam\r\n"
                                  "1\t5\t\r\n"
                                  "2\t8\t\r\n"));
    const QString untimed = Put(dir.filePath("zonder.txt"), "5\r\n8\r\n");
    // A race without .tim companions cannot be ranked by lap time and exits with 1.
    const TRun none = RunExport({"--practice", untimed});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(QString::fromLocal8Bit(none.err),
              QStringLiteral("kalvitor-export: %1 heeft geen doorkomsttijden\n").arg(untimed));
}

TEST(ExportDay, RedFlagResultAtTheEndOfALap) {
    QTemporaryDir dir;
    // The leader 7 completes lap 2 at line 3; 9 had stopped after lap 1, 12 completes lap 2 after 7.
    const QString race = Put(dir.filePath("m1.txt"), "7\r\n12\r\n9\r\n7\r\n12\r\n7\r\n12\r\n");
    const TRun run = RunExport({"--red-flag", "2", race});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // 7 and 12 both have two laps, 7 ahead, and 9 is ranked after them with one lap.
    EXPECT_EQ(run.out, QByteArray("Uitslag na ronde 2 (rode vlag)\r\n"
                                  "m1\r\n"
                                  "\r\n"
                                  "Pos\tNr\tNaam\tRonden\r\n"
                                  "1\t7\t\t2\r\n"
                                  "2\t12\t\t2\r\n"
                                  "3\t9\t\t1\r\n"));
    // The race's decisions count as in the day: a disqualified rider follows without a position.
    Put(dir.filePath("m1.status.csv"), "\xEF\xBB\xBFNr;Status;Plaatsen;Ronden;Seconden\r\n7;DSQ;;;\r\n");
    // With a decision present a Status column is added, and the disqualified 7 drops to the end
    // with an empty position while 12 and 9 move up.
    const TRun judged = RunExport({"--red-flag", "2", race});
    EXPECT_EQ(judged.exitCode, 0) << judged.err.toStdString();
    EXPECT_EQ(judged.out, QByteArray("Uitslag na ronde 2 (rode vlag)\r\n"
                                     "m1\r\n"
                                     "\r\n"
                                     "Pos\tNr\tNaam\tRonden\tStatus\r\n"
                                     "1\t12\t\t2\t\r\n"
                                     "2\t9\t\t1\t\r\n"
                                     "\t7\t\t2\tDSQ\r\n"));
    // Asking for a lap beyond those in the file exits with 1 and names the race.
    const TRun beyond = RunExport({"--red-flag", "4", race});
    EXPECT_EQ(beyond.exitCode, 1);
    EXPECT_EQ(QString::fromLocal8Bit(beyond.err), QStringLiteral("kalvitor-export: %1 heeft geen ronde 4\n").arg(race));
}
} // namespace

TEST(ExportDay, TimePenaltyMovesARiderWhereTheMotoIsTimed) {
    QTemporaryDir dir;
    // 5 finishes 2 s ahead of 8, both on two laps; 20 s penalty for 5 puts 8 first.
    PutTimedRace(dir.filePath("m1.txt"), {"5", "8", "5", "8"}, {70, 71, 140, 142});
    Put(dir.filePath("m1.status.csv"), "\xEF\xBB\xBFNr;Status;Plaatsen;Ronden;Seconden\r\n5;;;;20\r\n");
    // The same decision on a moto without times is shown but moves nobody.
    Put(dir.filePath("m2.txt"), "5\r\n8\r\n5\r\n8\r\n");
    Put(dir.filePath("m2.status.csv"), "\xEF\xBB\xBFNr;Status;Plaatsen;Ronden;Seconden\r\n5;;;;20\r\n");
    // This day has no event settings, and its race paths are bare names in the same folder.
    const QString day = Put(dir.filePath("dag.kvd"), "regels = internationaal\n[MX2]\nmanche 1 = m1.txt\n"
                                                     "manche 2 = m2.txt\n");
    const TRun csv = RunExport({"--sheet", "csv", "--day", day});
    EXPECT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    // Traced: moto 1 gives 8 25 and 5 22; untimed moto 2 keeps 5 first for 25 and 8 gets 22. Both
    // total 47, and 5 ranks first on the last moto, which both rows report.
    EXPECT_EQ(
        csv.out,
        QByteArray(
            "\xEF\xBB\xBFTabel;Pos;Nr;Naam;Manche 1;Manche 2;Totaal;Beslissing\r\n"
            "MX2;1;5;;\"2, 20 s straf (22)\";\"1, 20 s straf (geen tijden) (25)\";47;gelijk: laatste manche beslist\r\n"
            "MX2;2;8;;1 (25);2 (22);47;gelijk: laatste manche beslist\r\n"))
        << csv.out.toStdString();
}

TEST(ExportDay, Moto2StartsInMoto1sOrderWhereTheDaySaysSo) {
    TDayFolder folder;
    const QString day = Put(folder.Path("dag.kvd"), "[MX2]\nmanche 1 = mx2/m1.txt\n");
    const QByteArray table =
        "MX2: Startvolgorde manche 2\r\nStart\tNr\tNaam\r\n1\t7\tJan\r\n2\t12\tPiet\r\n3\t9\tKees\r\n";
    // Without the flag or a day setting, no moto 2 start order is printed.
    const TRun plain = RunExport({"--day", day});
    EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    EXPECT_FALSE(plain.out.contains("Startvolgorde manche 2"));
    const TRun asked = RunExport({"--day", day, "--moto2-from-moto1"});
    EXPECT_EQ(asked.exitCode, 0) << asked.err.toStdString();
    // The appended table uses moto 1's finishing order 7, 12, 9 and comes after a blank line.
    EXPECT_TRUE(asked.out.endsWith("\r\n\r\n" + table)) << asked.out.toStdString();
    // The day setting gives the same table as the command-line flag.
    Put(day, "startvolgorde manche 2 = manche 1\n[MX2]\nmanche 1 = mx2/m1.txt\n");
    const TRun kept = RunExport({"--day", day});
    EXPECT_TRUE(kept.out.endsWith("\r\n\r\n" + table)) << kept.out.toStdString();
    // The flag is not accepted with --practice, so the run exits with 2.
    EXPECT_EQ(RunExport({"--practice", "--moto2-from-moto1", day}).exitCode, 2);
}
