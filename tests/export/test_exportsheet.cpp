// kalvitor-export --sheet: the result sheet with the names of an entry list, to standard output or a file, and
// what an entry list that cannot be used does to it.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "ExportRun.h"

namespace {
// Returns the path so a file can be written and named in one expression. A file that cannot be
// opened is recorded as a non-fatal test failure.
QString Put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return path;
}

// A missing or unreadable file gives empty bytes, so checks on its contents fail instead of
// crashing.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds names from UTF-16 literals, so accented letters become UTF-8 whatever the source file's
// encoding.
QByteArray Utf8(const char16_t* text) {
    return QString::fromUtf16(text).toUtf8();
}

// The UTF-8 byte order mark that every CSV sheet in these tests starts with.
const QByteArray kBom = "\xEF\xBB\xBF";

// 7 and 12 finish two laps; 9 rides one and is flagged out of the result.
const QByteArray kRace = "7\r\n12\r\n9\r\nVLAG\r\n7\r\n12\r\n";
// The race's own entry list: 7 and 12 are in different classes, and 9 is absent.
const QByteArray kOwnList =
    Utf8(u"Nr;Naam;Club;Klasse\r\n7;Andr\u00e9 Dupr\u00e9;MC Oss;MX1\r\n12;S\u00f8ren Kj\u00e6r;MX Aarhus;MX2\r\n");
// Because 7 and 12 are in different classes, each is first in its class. 9 gets no position and
// keeps only its lap count and status.
const QByteArray kOwnSheet = kBom + Utf8(u"Pos;Pos. klasse;Nr;Naam;Club;Klasse;Ronden;Status\r\n"
                                         u"1;1;7;Andr\u00e9 Dupr\u00e9;MC Oss;MX1;2;\r\n"
                                         u"2;1;12;S\u00f8ren Kj\u00e6r;MX Aarhus;MX2;2;\r\n"
                                         u";;9;;;;1;Te weinig ronden\r\n");
// 9 is on neither list: the check's one open warning is named, and the sheet written all the same.
const QByteArray kOneOpenWarning =
    "kalvitor-export: waarschuwing: 1 melding van de controle staat nog open (--check)\n";

// dir is declared before race, so it exists when race's initializer writes heat1.txt into it.
// Swapping the two members would use dir before it is built.
struct TRaceFolder {
    QTemporaryDir dir;
    QString race = Put(dir.filePath("heat1.txt"), kRace);
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST(ExportSheet, CsvWithTheRacesOwnEntryListByDefault) {
    TRaceFolder folder;
    const TRun bare = RunExport({"--sheet", "csv", folder.race});
    // Without any entry list, the name, club and class columns stay empty and the class position
    // is blank.
    EXPECT_EQ(bare.exitCode, 0) << bare.err.toStdString();
    EXPECT_EQ(bare.out,
              QByteArray("\xEF\xBB\xBFPos;Pos. klasse;Nr;Naam;Club;Klasse;Ronden;Status\r\n1;;7;;;;2;\r\n2;;12;;;;2;"
                         "\r\n;;9;;;;1;Te weinig ronden\r\n"));
    EXPECT_TRUE(bare.err.isEmpty()) << bare.err.toStdString();

    // A list named after the race, heat1.deelnemers.csv, is picked up with no option.
    Put(folder.Path("heat1.deelnemers.csv"), kOwnList);
    const TRun own = RunExport({"--sheet", "csv", folder.race});
    EXPECT_EQ(own.exitCode, 0) << own.err.toStdString();
    // 9 is missing from the list, which leaves one open check warning. It goes to standard error
    // while the sheet is still written.
    EXPECT_EQ(own.err, kOneOpenWarning);
    EXPECT_EQ(own.out, kOwnSheet);

    // --entries goes before the race's own list; a club's export in Windows-1252 with tabs will do.
    const QString club = Put(folder.Path("club.tsv"), QByteArray("Startnummer\tNaam\n9\tRen\xE9 Rijder\n"));
    const TRun chosen = RunExport({"--sheet", "CSV", "--entries", club, folder.race});
    EXPECT_EQ(chosen.exitCode, 0) << chosen.err.toStdString();
    // Only 9 gets a name, and 12's columns stay empty. So --entries replaces the race's own list
    // instead of merging with it, and the format name is accepted in capitals.
    EXPECT_TRUE(chosen.out.endsWith(Utf8(u"2;;12;;;;2;\r\n;;9;Ren\u00e9 Rijder;;;1;Te weinig ronden\r\n")))
        << chosen.out.toStdString();
}

TEST(ExportSheet, HtmlAndPdfToAFile) {
    TRaceFolder folder;
    Put(folder.Path("heat1.deelnemers.csv"), kOwnList);
    const QString html = folder.Path("uitslag.html");
    const TRun toFile = RunExport({"--sheet", "html", "--output", html, folder.race});
    EXPECT_EQ(toFile.exitCode, 0) << toFile.err.toStdString();
    EXPECT_TRUE(toFile.out.isEmpty());
    const QByteArray page = Read(html);
    // Well-formed; its rows are checked against the chart in the core's tests.
    QXmlStreamReader xml(page);
    while (!xml.atEnd())
        xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(page.contains(Utf8(u"S\u00f8ren Kj\u00e6r")));
    EXPECT_TRUE(page.contains(Utf8(u"Uitslag heat1")));
    // HTML may go to standard output too, the same bytes.
    EXPECT_EQ(RunExport({"--sheet", "html", folder.race}).out, page);

    const QString pdf = folder.Path("uitslag.pdf");
    const TRun printed = RunExport({"--sheet", "pdf", "--output", pdf, folder.race});
    EXPECT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    // A PDF file starts with the "%PDF-" header.
    EXPECT_TRUE(Read(pdf).startsWith("%PDF-"));
    EXPECT_EQ(printed.err, kOneOpenWarning);
}

TEST(ExportSheet, AnEntryListThatCannotBeUsedStopsTheTool) {
    TRaceFolder folder;
    const QString out = folder.Path("uitslag.csv");
    // The length is given because the bytes hold NULs; from the bare literal the array would stop
    // at the first \0.
    const QString binary = Put(folder.Path("foto.csv"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    struct {
        const char* what;
        QStringList args;
    } const cases[] = {
        {"no entry list", {"--sheet", "csv", "--output", out, "--entries", binary, folder.race}},
        {"missing", {"--sheet", "csv", "--output", out, "--entries", folder.Path("weg.csv"), folder.race}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TRun run = RunExport(c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.startsWith("kalvitor-export: deelnemerslijst ")) << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        // The tool stops before creating the output file, so no partial sheet is left.
        EXPECT_FALSE(QFile::exists(out));
    }
    // The race's own list when it is broken, too.
    QFile::copy(binary, folder.Path("heat1.deelnemers.csv"));
    const TRun own = RunExport({"--sheet", "csv", folder.race});
    EXPECT_EQ(own.exitCode, 1);
    EXPECT_TRUE(own.out.isEmpty());
    EXPECT_TRUE(own.err.contains("heat1.deelnemers.csv")) << own.err.toStdString();
}

TEST(ExportSheet, RowsLeftOutOfTheListAreNamedAndTheSheetIsWritten) {
    TRaceFolder folder;
    const QString list = Put(folder.Path("club.csv"), "Nr;Naam\r\n7;Zeven\r\n;Niemand\r\n7;Nog een zeven\r\n");
    const TRun run = RunExport({"--sheet", "csv", "--entries", list, folder.race});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains("1;;7;Zeven;;;2;\r\n"));
    // The warning prefix uses the list path exactly as it was given on the command line.
    const QString prefix = "kalvitor-export: waarschuwing: " + list + ": ";
    EXPECT_EQ(QString::fromLocal8Bit(run.err),
              prefix + "Regel 3: geen startnummer; deze regel is overgeslagen.\n" + prefix +
                  "Regel 4: startnummer 7 staat al op regel 2; deze regel is overgeslagen.\n"
                  "kalvitor-export: waarschuwing: 2 meldingen van de controle staan nog open (--check)\n");
}

TEST(ExportSheet, TheOfficialsDecisionsFromTheRacesStatusListOrOneGiven) {
    TRaceFolder folder;
    // The race's own status list gives 7 a one-place penalty, so 12 moves to first and 7 to second
    // with "1 pl. straf".
    Put(folder.Path("heat1.status.csv"), "Nr;Status;Plaatsen;Ronden;Seconden\r\n7;;1;;\r\n");
    const TRun own = RunExport({"--sheet", "csv", folder.race});
    EXPECT_EQ(own.exitCode, 0) << own.err.toStdString();
    EXPECT_TRUE(own.out.contains("\r\n1;;12;;;;2;\r\n2;;7;;;;2;1 pl. straf\r\n")) << own.out.toStdString();
    const QString given = Put(folder.Path("jury.csv"), "Nr;Status\r\n7;DSQ\r\n");
    // A list given with --status is used instead: 7 is disqualified and listed after 9, without a
    // position.
    const TRun chosen = RunExport({"--sheet", "csv", "--status", given, folder.race});
    EXPECT_EQ(chosen.exitCode, 0) << chosen.err.toStdString();
    EXPECT_TRUE(chosen.out.contains("\r\n1;;12;;;;2;\r\n;;9;;;;1;Te weinig ronden\r\n;;7;;;;2;DSQ\r\n"))
        << chosen.out.toStdString();

    const QString broken = Put(folder.Path("kapot.csv"), "Nr;Status\r\n7;DNF\r\n");
    // A status list with a value the tool refuses ends with code 1 and no sheet. A missing list
    // does the same, and --status with --result is a usage error.
    const TRun refused = RunExport({"--sheet", "csv", "--status", broken, folder.race});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.isEmpty());
    EXPECT_TRUE(refused.err.contains("statuslijst")) << refused.err.toStdString();
    EXPECT_EQ(RunExport({"--sheet", "csv", "--status", folder.Path("weg.csv"), folder.race}).exitCode, 1);
    EXPECT_EQ(RunExport({"--result", "--status", given, folder.race}).exitCode, 2);
}

TEST(ExportSheet, TheFlagTypedAfterTheLeaderIsNamedBeforeTheSheetGoesOut) {
    TRaceFolder folder;
    const QString race = Put(folder.Path("vlag.txt"), "1\r\n2\r\n3\r\n1\r\n2\r\n3\r\n1\r\nvlag\r\n2\r\n3\r\n");
    const TRun check = RunExport({"--check", race});
    // --check reports the flag typed after 1 and that 1 does not count as finished.
    EXPECT_EQ(check.out, QByteArray("7\t1\tVLAG\tLet op: vlag na 1 getypt? 1 telt niet als gefinisht\r\n"));
    const TRun sheet = RunExport({"--sheet", "csv", race});
    EXPECT_EQ(sheet.exitCode, 0);
    // The sheet is still written with exit code 0, but the open check warning is named first.
    EXPECT_EQ(sheet.err, kOneOpenWarning);
}

TEST(ExportSheet, ASheetThatCannotBeWrittenSaysWhy) {
    TRaceFolder folder;
    // The folder does not exist, so the write fails. The message starts with the path as given.
    const QString out = folder.Path("geen-map/uitslag.csv");
    const TRun run = RunExport({"--sheet", "csv", "--output", out, folder.race});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith(("kalvitor-export: kan " + out + " niet schrijven: ").toLocal8Bit()))
        << run.err.toStdString();
}

TEST(ExportSheet, UsageErrors) {
    TRaceFolder folder;
    // Each case must exit with code 2, with nothing on standard output and a single error line. A
    // PDF sheet must go to a file, whereas CSV and HTML may go to standard output.
    const QStringList cases[] = {
        {"--sheet", folder.race},
        {folder.race, "--sheet"},
        {"--sheet", "xlsx", folder.race},
        {"--sheet", "pdf", folder.race},
        {"--sheet", "csv", "--result", folder.race},
        {"--pdf", "x.pdf", "--sheet", "csv", folder.race},
        {"--output", "x.csv", folder.race},
        {"--entries", "club.csv", "--result", folder.race},
        {"--sheet", "csv", "--output", folder.race},
    };
    for (const QStringList& args : cases) {
        const TRun run = RunExport(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << args.join(' ').toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    }
    // --help must mention every sheet option.
    const TRun help = RunExport({"--help"});
    for (const char* option : {"--sheet", "--output", "--entries"})
        EXPECT_TRUE(help.out.contains(option)) << option;
}
} // namespace
