#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

#include "ExportRun.h"
#include "files/RaceFiles.h"
#include "files/Settings.h"

namespace {
QProcessEnvironment Offscreen() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

QByteArray ReadData(const QString& name) {
    QFile file(QStringLiteral(KALVITOR_TEST_DATA "/export/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

QString DataPath(const char* name) {
    return QStringLiteral(KALVITOR_TEST_DATA "/export/") + QString::fromLatin1(name);
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// `riders` start numbers from 10 up, all crossing the line in the same order for `laps` laps, then the flag and
// one more passing each, so every rider finishes.
QString WriteRace(const QTemporaryDir& dir, const QString& name, int riders, int laps) {
    QByteArray text;
    for (int lap = 0; lap <= laps; ++lap) {
        if (lap == laps)
            text += "VLAG\r\n";
        for (int r = 0; r < riders; ++r)
            text += QByteArray::number(10 + r) + "\r\n";
    }
    const QString path = dir.filePath(name);
    WriteFile(path, text);
    return path;
}

// A settings file with print settings stored, in a face the build installs, so the page counts do not depend on
// whichever font stands in for Arial on this machine. Page numbers and date on, 10 % shade, 15 mm margins,
// automatic orientation.
TSettingsRec PrintSettings() {
    TSettingsRec rec = StartupSettings(TFontSpec{QStringLiteral("Arial"), 10, 0, 0});
    rec.PrintSettingsMarker = 2;
    rec.PrintFontName = QStringLiteral("DejaVu Sans");
    rec.PrintFontSize = 10;
    rec.PrintOrientation = 2;
    rec.ResultColor = 0x0000FF;
    rec.ShadePercent = 10;
    rec.MarginLeft = rec.MarginRight = rec.MarginTop = rec.MarginBottom = 15;
    rec.PrintFlags = pfColorResults | pfPageNumbers | pfDate;
    return rec;
}

QString WriteSettings(const QTemporaryDir& dir, const TSettingsRec& rec, const QString& name = "kalvitor.kvs") {
    const QString path = dir.filePath(name);
    WriteFile(path, SettingsToBytes(rec));
    return path;
}

// Pages as the PDF's page objects count them; poppler's pdfinfo agrees where it is installed.
int PdfPages(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString bytes = QString::fromLatin1(file.readAll());
    int pages = 0;
    auto it = QRegularExpression(QStringLiteral("/Type\\s*/Page(?![A-Za-z])")).globalMatch(bytes);
    while (it.hasNext()) {
        it.next();
        ++pages;
    }
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (!pdfinfo.isEmpty()) {
        QProcess info;
        info.start(pdfinfo, {path});
        info.waitForFinished(30000);
        const auto match = QRegularExpression(QStringLiteral("Pages:\\s*(\\d+)"))
                               .match(QString::fromUtf8(info.readAllStandardOutput()));
        EXPECT_TRUE(match.hasMatch());
        EXPECT_EQ(match.captured(1).toInt(), pages) << "pdfinfo and the page objects disagree";
    }
    return pages;
}

// The pages the announcement promises: "Er is 1 pagina.", "Er zijn 3 pagina's.", "Er zijn 2 x 3 pagina's.".
int AnnouncedPages(const QByteArray& out) {
    const QString text = QString::fromUtf8(out).trimmed();
    if (text == QStringLiteral("Er is 1 pagina."))
        return 1;
    const auto match = QRegularExpression(QStringLiteral("^Er zijn (\\d+)(?: x (\\d+))? pagina's\\.$")).match(text);
    if (!match.hasMatch())
        return -1;
    return match.captured(1).toInt() * (match.captured(2).isEmpty() ? 1 : match.captured(2).toInt());
}
} // namespace

TEST(Export, ChartOfARaceFileByteForByte) {
    for (const char* name : {"heat1", "mixedbreaks"}) {
        const TRun run = RunExport({QStringLiteral(KALVITOR_TEST_DATA "/export/%1.txt").arg(name)});
        EXPECT_EQ(run.exitCode, 0) << name;
        EXPECT_EQ(run.out, ReadData(QStringLiteral("%1.tsv").arg(name))) << name;
    }
}

TEST(Export, ResultColumnOnly) {
    const TRun run = RunExport({"--result", DataPath("heat1.txt")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QByteArray("5\r\n"));
    const TRun mixed = RunExport({DataPath("mixedbreaks.txt"), "--result"});
    EXPECT_EQ(mixed.out, QByteArray("1\r\n"));
}

TEST(Export, ResultOptionsComeFromTheSettingsFile) {
    QTemporaryDir dir;
    TSettingsRec rec = StartupSettings(TFontSpec{QStringLiteral("Arial"), 10, 0, 0});
    // No minimum beyond the laps ridden and no need to have finished: every rider ranks, with the laps shown.
    rec.ResultFlags = rfDetermineResult | rfShowLaps;
    rec.MinLapPercent = 0;
    rec.ExtraLaps = 0;
    const QString settings = WriteSettings(dir, rec);
    const TRun run = RunExport({"--settings", settings, DataPath("heat1.txt")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QByteArray("PL\t1\t2\t3\tUitslag\tRonden\r\n"
                                  "1\t5\t5\t5\t5\t3\r\n"
                                  "2\t3\t3\t\t3\t2\r\n"
                                  "3\t12a\t12A\t\t12A\t2\r\n"
                                  "4\t7\xe9\t\t\t7\xe9\t1\r\n"));
    const TRun result = RunExport({"--result", "--settings", settings, DataPath("heat1.txt")});
    EXPECT_EQ(result.out, QByteArray("5\r\n3\r\n12A\r\n7\xe9\r\n"));
}

TEST(Export, LapTimesFromTheTimeRecords) {
    QTemporaryDir dir;
    const TDateTime start = 45000.5;
    const auto at = [start](double seconds) { return start + seconds / 86400.0; };
    TTimeList list;
    const struct {
        const char* text;
        double seconds;
        int lap;
    } passings[] = {{"5", 65.25, 1}, {"3", 70.0, 1}, {"7", 125.5, 1}, {"5", 130.5, 2}};
    for (int i = 0; i < 4; ++i)
        list.push_back(
            {QString::fromLatin1(passings[i].text), TDataRec{at(passings[i].seconds), 0, i, passings[i].lap}});
    // The last passing was never timed: its lap has no time and is left out.
    list.push_back({QStringLiteral("3"), std::nullopt});
    const QString race = dir.filePath("race.txt");
    ASSERT_TRUE(WriteRaceFile(race, "5\n3\n7\n5\n3\n", list, start, 1100).Ok());

    const TRun run = RunExport({"--laptimes", race});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QByteArray("5\t1\t1:05.250\r\n"
                                  "3\t1\t1:10.000\r\n"
                                  "7\t1\t2:05.500\r\n"
                                  "5\t2\t1:05.250\r\n"));

    // The same whatever language the system speaks.
    QProcessEnvironment english = QProcessEnvironment::systemEnvironment();
    english.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    EXPECT_EQ(RunExport({"--laptimes", race}, english).out, run.out);

    // A race begun while registration ran and saved before it was switched on again has no start: only the laps
    // that follow a timed passing of the same rider have a time.
    const QString unstarted = dir.filePath("unstarted.txt");
    ASSERT_TRUE(WriteRaceFile(unstarted, "5\n3\n7\n5\n3\n", list, 0, 1100).Ok());
    EXPECT_EQ(RunExport({"--laptimes", unstarted}).out, QByteArray("5\t2\t1:05.250\r\n"));

    // A race without passing times has no lap times.
    const TRun untimed = RunExport({"--laptimes", DataPath("heat1.txt")});
    EXPECT_EQ(untimed.exitCode, 0);
    EXPECT_TRUE(untimed.out.isEmpty());
}

TEST(Export, UnreadableTimeRecordsStopOnlyTheLapTimes) {
    QTemporaryDir dir;
    TTimeList list{{QStringLiteral("5"), TDataRec{45000.6, 0, 0, 1}},
                   {QStringLiteral("5"), TDataRec{45000.7, 0, 1, 2}}};
    const QString race = dir.filePath("race.txt");
    ASSERT_TRUE(WriteRaceFile(race, "5\n5\n", list, 45000.5, 1100).Ok());
    // A folder where the ".tim" should be: it exists but cannot be read.
    ASSERT_TRUE(QFile::remove(dir.filePath("race.tim")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("race.tim"));

    const TRun laps = RunExport({"--laptimes", race});
    EXPECT_EQ(laps.exitCode, 1);
    EXPECT_TRUE(laps.out.isEmpty());
    EXPECT_EQ(laps.err.count('\n'), 1);

    const TRun chart = RunExport({race});
    EXPECT_EQ(chart.exitCode, 0);
    EXPECT_EQ(chart.out, QByteArray("PL\t1\t2\tUitslag\r\n1\t5\t5\t5\r\n"));
    EXPECT_EQ(chart.err.count('\n'), 1) << "a warning";
}

TEST(Export, PdfPagesAsAnnounced) {
    QTemporaryDir dir;
    const QString settings = WriteSettings(dir, PrintSettings());
    const struct {
        int riders;
        int laps;
        const char* announced;
        int pages;
    } cases[] = {
        {10, 5, "Er is 1 pagina.", 1},
        {150, 5, "Er zijn 3 pagina's.", 3},
        {60, 110, "Er zijn 2 x 3 pagina's.", 6},
    };
    for (const auto& c : cases) {
        const QString name = QStringLiteral("r%1x%2").arg(c.riders).arg(c.laps);
        const QString race = WriteRace(dir, name + ".txt", c.riders, c.laps);
        const QString pdf = dir.filePath(name + ".pdf");
        const TRun run = RunExport({"--settings", settings, "--pdf", pdf, race}, Offscreen());
        EXPECT_EQ(run.exitCode, 0) << name.toStdString() << run.err.toStdString();
        EXPECT_EQ(run.out, QByteArray(c.announced) + '\n') << name.toStdString();
        EXPECT_EQ(PdfPages(pdf), c.pages) << name.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
    // Nothing but the PDFs, races and settings is left behind: no temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 7);
}

TEST(Export, PdfRowsThatFillAPageToTheDot) {
    // With this face at the PDF's 1200 dpi a table row is 202 dots in the count, and a 94 mm bottom margin leaves
    // room for exactly 42 rows on an A4 page: the 42nd row ends on the bottom margin and still fits.
    QTemporaryDir dir;
    TSettingsRec rec = PrintSettings();
    rec.MarginBottom = 94;
    const QString settings = WriteSettings(dir, rec);
    for (const int riders : {42, 43, 84, 85}) {
        const QString race = WriteRace(dir, QStringLiteral("fit%1.txt").arg(riders), riders, 5);
        const QString pdf = dir.filePath(QStringLiteral("fit%1.pdf").arg(riders));
        const TRun run = RunExport({"--settings", settings, "--pdf", pdf, race}, Offscreen());
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(AnnouncedPages(run.out), (riders + 41) / 42) << riders;
        EXPECT_EQ(PdfPages(pdf), AnnouncedPages(run.out)) << riders;
    }
}

TEST(Export, PdfWithoutStoredPrintSettingsAndWithoutADisplaySetting) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("heat1.pdf");
    // The tool needs no display: it finds its own way when the platform is not named.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const TRun run = RunExport({"--pdf", pdf, DataPath("heat1.txt")}, env);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QByteArray("Er is 1 pagina.\n"));
    EXPECT_EQ(PdfPages(pdf), 1);
    // A file of that name is replaced whole.
    const QByteArray first = [&] {
        QFile f(pdf);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_TRUE(first.startsWith("%PDF"));
    WriteFile(pdf, "old contents");
    EXPECT_EQ(RunExport({"--pdf", pdf, DataPath("heat1.txt")}, env).exitCode, 0);
    EXPECT_EQ(PdfPages(pdf), 1);
}

TEST(Export, HostilePrintSettingsStillPrintInOrder) {
    QTemporaryDir dir;
    const QString race = WriteRace(dir, "race.txt", 6, 4);
    struct Case {
        const char* what;
        std::function<void(TSettingsRec&)> spoil;
    } cases[] = {
        {"huge margins", [](TSettingsRec& r) { r.MarginLeft = r.MarginTop = 2000000000; }},
        {"negative margins", [](TSettingsRec& r) { r.MarginRight = r.MarginBottom = -2000000000; }},
        {"font size 0", [](TSettingsRec& r) { r.PrintFontSize = 0; }},
        {"font size 5000", [](TSettingsRec& r) { r.PrintFontSize = 5000; }},
        {"shade 500 %", [](TSettingsRec& r) { r.ShadePercent = 500; }},
        {"unknown orientation", [](TSettingsRec& r) { r.PrintOrientation = 7; }},
        {"empty font name", [](TSettingsRec& r) { r.PrintFontName.clear(); }},
        {"31-character font name", [](TSettingsRec& r) { r.PrintFontName = QString(31, u'X'); }},
        {"every flag", [](TSettingsRec& r) { r.PrintFlags = -1; }},
    };
    for (const Case& c : cases) {
        TSettingsRec rec = PrintSettings();
        c.spoil(rec);
        const QString settings = WriteSettings(dir, rec);
        const QString pdf = dir.filePath("hostile.pdf");
        QFile::remove(pdf);
        const TRun run = RunExport({"--settings", settings, "--pdf", pdf, race}, Offscreen());
        EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.err.toStdString();
        const int announced = AnnouncedPages(run.out);
        EXPECT_GE(announced, 1) << c.what << ": " << run.out.toStdString();
        EXPECT_EQ(PdfPages(pdf), announced) << c.what;
    }
}

TEST(Export, PdfThatCannotBeWritten) {
    const TRun run = RunExport({"--pdf", "/nonexistent/folder/out.pdf", DataPath("heat1.txt")}, Offscreen());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("/nonexistent/folder/out.pdf"));
}

#ifdef Q_OS_LINUX
// Output that cannot be written ends with status 1 and says why; a PDF that could not be written in full leaves the
// earlier file whole. The file-size limit fails the write for any user, root included.
TEST(Export, FailedWritesEndWithStatusOne) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("heat1.pdf");
    const QString race = DataPath("heat1.txt");
    QTemporaryDir dayDir;
    const QString day = dayDir.filePath("dag.kvd");
    WriteFile(day, ("[Open]\nmanche 1 = " + race + "\n").toUtf8());
    struct Case {
        const char* what;
        QStringList args;
        bool fullOutput;  // standard output goes to /dev/full
        bool sizeLimit;   // files may not grow beyond 1 KiB
        const char* says; // on standard error
    } cases[] = {
        {"chart to a full device", {race}, true, false, "standaarduitvoer schrijven: schijf vol"},
        {"result to a full device", {"--result", race}, true, false, "standaarduitvoer schrijven: schijf vol"},
        {"usage to a full device", {"--help"}, true, false, "standaarduitvoer schrijven: schijf vol"},
        {"version to a full device", {"--version"}, true, false, "standaarduitvoer schrijven: schijf vol"},
        {"page count to a full device", {"--pdf", pdf, race}, true, false, "standaarduitvoer schrijven: schijf vol"},
        {"day result to a full device", {"--day", day}, true, false, "standaarduitvoer schrijven: schijf vol"},
        {"PDF beyond the size limit", {"--pdf", pdf, race}, false, true, "heat1.pdf kan niet worden geschreven"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(pdf, "old contents");
        QProcess process;
        process.setProcessEnvironment(Offscreen());
        if (c.fullOutput)
            process.setStandardOutputFile(QStringLiteral("/dev/full"));
        if (c.sizeLimit)
            process.setChildProcessModifier([] {
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{};
                ::getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = 1024;
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
        process.start(QStringLiteral(KALVITOR_EXPORT_BIN), c.args);
        ASSERT_TRUE(process.waitForFinished(120000));
        const QByteArray err = process.readAllStandardError();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
        EXPECT_TRUE(err.contains(c.says)) << err.toStdString();
        if (c.sizeLimit) {
            QFile kept(pdf);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), "old contents");
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"heat1.pdf"}));
        }
    }
}
#endif

// A read that fails says it was a read; a NUL in a name from a file neither ends the message early nor hides it.
TEST(Export, MessagesSayWhatFailedInFull) {
    QTemporaryDir dir;
    const QString day = dir.filePath("dag.kvd");
    WriteFile(day, QByteArray("[Open]\nmanche 1 = ver") + '\0' + "der.txt\n");
    struct Case {
        QStringList args;
        QString says; // the whole of standard error
    } cases[] = {
        {{"--result", "/proc/self/mem"}, "kalvitor-export: kan /proc/self/mem niet lezen: leesfout op de schijf\n"},
        {{"--day", day}, "kalvitor-export: " + day + ":2: wedstrijdbestand ver\\0der.txt bestaat niet\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const TRun run = RunExport(c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(QString::fromLocal8Bit(run.err), c.says);
    }
}

TEST(Export, ErrorsAndUsage) {
    const QString race = DataPath("heat1.txt");
    struct Case {
        QStringList args;
        int exitCode;
    } cases[] = {
        {{"/nonexistent/race.txt"}, 1},
        {{"--settings", "/nonexistent/kalvitor.kvs", race}, 1},
        {{"--settings", QStringLiteral(KALVITOR_TEST_DATA), race}, 1},
        {{}, 2},
        {{"--bogus", "x.txt"}, 2},
        {{"a.txt", "b.txt"}, 2},
        {{"--result", "--laptimes", race}, 2},
        {{"--result", "--pdf", "x.pdf", race}, 2},
        {{race, "--pdf"}, 2},
        {{race, "--settings"}, 2},
    };
    for (const auto& c : cases) {
        const TRun run = RunExport(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << c.args.join(' ').toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << "one line on standard error: " << run.err.toStdString();
    }
    // "--" ends the options, so a file may start with a dash.
    QTemporaryDir dir;
    const QString dashed = dir.filePath("-race.txt");
    ASSERT_TRUE(QFile::copy(race, dashed));
    QDir::setCurrent(dir.path());
    EXPECT_EQ(RunExport({"--", "-race.txt"}).out, ReadData("heat1.tsv"));
    const TRun help = RunExport({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("WEDSTRIJDBESTAND"));
    EXPECT_TRUE(help.out.contains("--pdf"));
    EXPECT_TRUE(help.err.isEmpty());
}

namespace {
// `riders` start numbers from 10 up in the same order every lap, one passing every `gap` seconds.
struct TPassing {
    QString number;
    double seconds;
};

std::vector<TPassing> RegularField(int riders, int laps, double gap) {
    std::vector<TPassing> passings;
    for (int lap = 1; lap <= laps; ++lap)
        for (int r = 0; r < riders; ++r)
            passings.push_back({QString::number(10 + r), (lap - 1) * riders * gap + (r + 1) * gap});
    return passings;
}

QString WriteTimedRace(const QTemporaryDir& dir, const QString& name, std::vector<TPassing> passings) {
    std::stable_sort(passings.begin(), passings.end(),
                     [](const TPassing& a, const TPassing& b) { return a.seconds < b.seconds; });
    const TDateTime start = 45000.5;
    TTimeList list;
    QString text;
    QHash<QString, int> laps;
    for (size_t i = 0; i < passings.size(); ++i) {
        const int lap = ++laps[passings[i].number];
        list.push_back(
            {passings[i].number, TDataRec{start + passings[i].seconds / 86400.0, 0, static_cast<qint32>(i), lap}});
        text += passings[i].number + u'\n';
    }
    const QString path = dir.filePath(name);
    EXPECT_TRUE(WriteRaceFile(path, text, list, start, 1100).Ok());
    return path;
}
} // namespace

TEST(Export, CheckPointsAtATypedTwiceNumber) {
    QTemporaryDir dir;
    QByteArray clean;
    for (int lap = 0; lap < 6; ++lap)
        for (int r = 0; r < 10; ++r)
            clean += QByteArray::number(10 + r) + "\r\n";
    WriteFile(dir.filePath("clean.txt"), clean);
    const TRun none = RunExport({"--check", dir.filePath("clean.txt")});
    EXPECT_EQ(none.exitCode, 0) << none.err.toStdString();
    EXPECT_TRUE(none.out.isEmpty()) << none.out.toStdString();

    // Lap 4: 15 typed again right after itself (line 37), and 17 again one line after its own (line 41).
    QList<QByteArray> lines = clean.split('\n');
    lines.insert(36, "15\r");
    lines.insert(40, "17\r");
    WriteFile(dir.filePath("typos.txt"), lines.join('\n'));
    const TRun run = RunExport({"--check", dir.filePath("typos.txt")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QByteArray("37\t15\tDUBBEL\tLet op: 15 twee keer achter elkaar\r\n"
                                  "41\t17\tDUBBEL\tLet op: 17 weer na 1 doorkomst\r\n"));
}

TEST(Export, CheckUsesThePassingTimes) {
    QTemporaryDir dir;
    // Ten riders, a minute a lap; 12's sixth lap takes only half a minute, which the order alone would not show:
    // he passes between 17 and 18 of the fifth lap, line 49.
    std::vector<TPassing> passings = RegularField(10, 6, 6.0);
    for (TPassing& passing : passings)
        if (passing.number == QLatin1String("12") && passing.seconds > 5 * 60)
            passing.seconds -= 30;
    const QString race = WriteTimedRace(dir, "race.txt", passings);
    const TRun run = RunExport({"--check", race});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QByteArray("49\t12\tSNEL\tLet op: 12 ronde van 0:30.000, gewoonlijk 1:00.000\r\n"));
}

TEST(Export, CheckNamesNumbersOffTheEntryList) {
    QTemporaryDir dir;
    WriteFile(dir.filePath("race.txt"), "7\r\n71\r\n");
    WriteFile(dir.filePath("club.csv"), "Nr;Naam\r\n7;Zeven\r\n");
    const TRun given = RunExport({"--check", "--entries", dir.filePath("club.csv"), dir.filePath("race.txt")});
    EXPECT_EQ(given.exitCode, 0) << given.err.toStdString();
    EXPECT_EQ(given.out, QByteArray("2\t71\tONBEKEND\tOnbekend startnummer: 71\r\n"));
    // The race's own list beside it counts as well; without any list nothing is unknown.
    const TRun without = RunExport({"--check", dir.filePath("race.txt")});
    EXPECT_TRUE(without.out.isEmpty()) << without.out.toStdString();
    WriteFile(dir.filePath("race.deelnemers.csv"), "Nr;Naam\r\n7;Zeven\r\n");
    const TRun own = RunExport({"--check", dir.filePath("race.txt")});
    EXPECT_EQ(own.out, given.out);
}

TEST(Export, CompareNamesEachPlantedDifference) {
    QTemporaryDir dir;
    WriteFile(dir.filePath("race.txt"), "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\xe9\r\n8\r\n");
    // The second operator: 3 typed as 33, 5 missing, an extra 9 after 7\xe9; old Mac line breaks.
    WriteFile(dir.filePath("other.txt"), "1\r2\r33\r4\r6\r7\xe9\r9\r8\r");
    const TRun run = RunExport({"--compare", dir.filePath("other.txt"), dir.filePath("race.txt")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QByteArray("3\t3\t3\t33\r\n"
                                  "5\t\t5\t\r\n"
                                  "\t7\t\t9\r\n"));
    // Lines are compared as the chart compares riders: letter case is no difference.
    WriteFile(dir.filePath("letters.txt"), "12a\r\n");
    WriteFile(dir.filePath("LETTERS.txt"), "12A\r\n");
    const TRun same = RunExport({dir.filePath("letters.txt"), "--compare", dir.filePath("LETTERS.txt")});
    EXPECT_EQ(same.exitCode, 0);
    EXPECT_TRUE(same.out.isEmpty());
}

TEST(Export, CompareWithAListThatCannotBeRead) {
    QTemporaryDir dir;
    const TRun missing = RunExport({"--compare", dir.filePath("absent.txt"), DataPath("heat1.txt")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_EQ(missing.err.count('\n'), 1) << missing.err.toStdString();
    // A folder in its place exists but is no list either.
    const TRun folder = RunExport({"--compare", dir.path(), DataPath("heat1.txt")});
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_TRUE(folder.out.isEmpty());
    const TRun twice = RunExport({"--check", "--compare", dir.path(), DataPath("heat1.txt")});
    EXPECT_EQ(twice.exitCode, 2);
    const TRun bare = RunExport({DataPath("heat1.txt"), "--compare"});
    EXPECT_EQ(bare.exitCode, 2);
}
