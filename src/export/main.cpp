// kalvitor-export: the lap chart, result, lap times or printout of a race file, without a window.
#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QPrinter>
#include <QStringList>

#include "DayCommand.h"
#include "LiveCommand.h"
#include "QtPrinterDevice.h"
#include "ResultOptionArgs.h"
#include "ResultSheetFile.h"
#include "checks/Compare.h"
#include "checks/Plausibility.h"
#include "files/DurableWrite.h"
#include "files/FileSizeLimit.h"
#include "files/Settings.h"
#include "files/Win1252.h"
#include "model/OutputLocale.h"
#include "model/PassingList.h"
#include "model/ProgramInfo.h"
#include "model/TextMeasure.h"
#include "print/PrintJob.h"
#include "race/Race.h"
#include "timing/TimeFormat.h"
#include "timing/Timing.h"

namespace {
// Printed by --help, followed by kDayUsage. Exit statuses 1 and 2 here match FileError and
// UsageError.
const char* const kUsage =
    "Gebruik: kalvitor-export [OPTIES] WEDSTRIJDBESTAND\n"
    "\n"
    "Leest een wedstrijdbestand (de doorkomstenlijst, een startnummer per regel in Windows-1252, met de\n"
    "tijden uit de bijbehorende .tmn en .tim), bouwt de rondekaart zoals Kalvitor dat doet met realtime uit,\n"
    "bepaalt de uitslag met de uitslagopties van de instellingen, en schrijft de hele kaart met de\n"
    "uitslagkolommen naar standaarduitvoer: een regel per rij, cellen gescheiden door een tab.\n"
    "\n"
    "Opties:\n"
    "  --result           alleen de uitslag: een startnummer per regel\n"
    "  --laptimes         rondetijden: startnummer, ronde en rondetijd (m:ss.zzz) gescheiden door een tab,\n"
    "                     ronde voor ronde in de volgorde van de kaart; alleen ronden met een bekende tijd\n"
    "  --pdf BESTAND      print de kaart met de printopties van de instellingen naar een PDF-bestand (A4)\n"
    "                     en meldt het aantal pagina's, bijvoorbeeld: Er zijn 2 x 3 pagina's.\n"
    "  --sheet csv|html|pdf  de uitslaglijst met namen om te publiceren: CSV (UTF-8, ; en decimale komma),\n"
    "                     HTML (een bestand, leesbaar op telefoon en papier) of PDF (A4)\n"
    "  --output BESTAND   schrijft de uitslaglijst naar dit bestand; zonder gaan csv en html naar\n"
    "                     standaarduitvoer, pdf heeft altijd een bestand nodig\n"
    "  --entries BESTAND  de deelnemerslijst (CSV of tab-gescheiden) voor de namen op de uitslaglijst en\n"
    "                     de controle op onbekende startnummers;\n"
    "                     standaard NAAM.deelnemers.csv naast het wedstrijdbestand, als dat er is\n"
    "  --status BESTAND   de status en straffen (diskwalificaties, straffen in plaatsen, ronden of seconden)\n"
    "                     voor de uitslaglijst; standaard NAAM.status.csv naast het wedstrijdbestand\n"
    "  --event NAAM       de naam van het evenement als titel van de uitslaglijst; standaard de eigen tekst\n"
    "                     van de printkop uit de instellingen, anders \"Uitslag\" en de naam van de wedstrijd\n"
    "  --place PLAATS     de plaats van het evenement, onder de titel van de uitslaglijst\n"
    "  --check            verdachte doorkomsten: regelnummer, startnummer, code (DUBBEL, SNEL, GEMIST,\n"
    "                     ONBEKEND, NIEUW, VLAG) en de\n"
    "                     melding gescheiden door een tab, in de volgorde van de lijst; met de doorkomsttijden\n"
    "                     als het wedstrijdbestand die heeft\n"
    "  --compare ANDER    de verschillen met de doorkomstenlijst ANDER van een tweede teller: regelnummer in\n"
    "                     de wedstrijd, regelnummer in ANDER, de tekst van beide, gescheiden door een tab; een\n"
    "                     regelnummer is leeg waar die kant de regel niet heeft\n"
    "  --settings BESTAND de instellingen uit dit bestand (kalvitor.kvs) in plaats van de standaardwaarden\n"
    "  --result-flags N   de uitslagregels, 0 tot en met 31, de som van: 1 rijder moet zijn gefinisht,\n"
    "                     2 bepaal uitslag, 4 toon verreden ronden, 8 geef aan als gefinisht (niet samen\n"
    "                     met 1), 16 winnaar is niet de eerste afgevlagde (standaard 3)\n"
    "  --min-lap-percent P  een rijder moet minimaal P procent (0 tot en met 100) van de verreden ronden\n"
    "                     hebben gereden (standaard 50) ...\n"
    "  --extra-laps E     ... plus E ronden (-9 tot en met 9, standaard 1)\n"
    "                     Deze drie gaan boven de instellingen, ook boven die uit --settings.\n"
    "  --serve POORT      live uitslagen van de wedstrijd op poort POORT (0: een vrije poort, die wordt\n"
    "                     gemeld): de stand, de rondekaart, de speakerpagina, de uitslag en de JSON, tot\n"
    "                     Ctrl+C; de uitslag wordt bepaald met de uitslagopties van de instellingen\n"
    "  --replay SNELHEID  bij --serve: speelt de doorkomsten opnieuw af, op de tijden uit de .tim maal\n"
    "                     SNELHEID (1 is zo snel als gereden, 10 tien keer zo snel; zonder tijden een\n"
    "                     doorkomst per seconde maal SNELHEID), en bepaalt daarna de uitslag\n"
    "  --listen ADRES     bij --serve: alleen op dit adres, bijvoorbeeld 127.0.0.1 achter een proxy\n"
    "                     (standaard alle adressen van deze computer)\n"
    "  --per-address N    bij --serve: hoogstens N verbindingen per adres (standaard 16; achter een\n"
    "                     proxy komt iedereen van het adres van de proxy)\n"
    "  --hide-names       bij --serve: geen namen en clubs op de pagina's (jeugdklassen)\n"
    "  --with-day DAG     bij --serve: ook de daguitslag van het dagbestand DAG, op /dag (een dag die niet\n"
    "                     kan worden bepaald stopt het programma)\n"
    "  -h, --help         deze tekst\n"
    "  -v, --version      de versie van kalvitor-export\n"
    "\n"
    "Kaart, uitslag en rondetijden gaan in Windows-1252 naar buiten, de uitslaglijst in UTF-8; elke regel\n"
    "afgesloten met CR LF. Tijden en datums volgen vast de Nederlandse notatie, wat de taalinstelling van het\n"
    "systeem ook is.\n"
    "\n"
    "Afsluitstatus: 0 gelukt, 1 bestand niet te lezen of te schrijven, 2 verkeerd gebruik.\n";

// What the tool writes. Chart is the default when no output option is given, and SetOutput allows
// at most one to be chosen.
enum class TOutput { Chart, Result, LapTimes, Pdf, Sheet, Check, Compare, Serve };

// Filled by ParseArguments from the command line. otherPath is the second counter's list for
// --compare. pdfPath is for --pdf only; the sheet's PDF goes to sheetPath.
struct TOptions {
    QString racePath;
    QString settingsPath;
    QString pdfPath;
    QString otherPath;
    QString entriesPath;
    QString statusPath;    // --status; empty: the race's own
    QString sheetPath;     // --output; empty: standard output
    TSheetHeading heading; // --event, --place
    TSheetFormat sheetFormat = TSheetFormat::Html;
    TOutput output = TOutput::Chart;
    TResultOptionArgs resultOptions;
    TServeOptions serve;
    bool help = false;
    bool version = false;
};

struct TParse {
    std::optional<TOptions> options;
    QString error; // a usage error when options is empty
};

// Text goes out in the local 8-bit encoding with one fwrite of an explicit length. The result is
// not recorded in outputError, so messages on stderr do not change the exit status of stdout
// output.
void PrintLine(FILE* stream, const QString& text) {
    // A NUL in a name from a file would end the line as a C string: it is shown as \0, and the rest of the message
    // with it.
    const QByteArray line = (QString(text).replace(QChar(0), QStringLiteral("\\0")) + u'\n').toLocal8Bit();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stream);
}

// Exit status 2 for wrong use, as the usage text promises.
int UsageError(const QString& message) {
    PrintLine(stderr, QStringLiteral("kalvitor-export: %1 (zie kalvitor-export --help)").arg(message));
    return 2;
}

// Exit status 1 for a file that cannot be read or written.
int FileError(const QString& message) {
    PrintLine(stderr, QStringLiteral("kalvitor-export: ") + message);
    return 1;
}

// Counts every output option, repeats included. For "--result --check", the second call raises the
// count to 2 and answers false, and the caller reports kChooseOne. "--pdf a --pdf b" fails the
// same way.
bool SetOutput(TOptions& options, TOutput output, int& outputsChosen) {
    options.output = output;
    return ++outputsChosen == 1;
}

const QString kChooseOne =
    QStringLiteral("kies een van --result, --laptimes, --pdf, --sheet, --check, --compare en --serve");

// The value after a --serve option, checked; the error when it is not one.
QString TakeServeOption(const QStringList& args, qsizetype& i, TServeOptions& serve) {
    // --hide-names takes no value, so it returns before the check for a following argument.
    const QString& arg = args[i];
    if (arg == u"--hide-names") {
        serve.HideNames = true;
        return {};
    }
    if (i + 1 >= args.size())
        return arg + QStringLiteral(" verwacht een waarde");
    const QString value = args[++i];
    bool ok = false;
    if (arg == u"--serve") {
        // Port 0 passes: the server then picks a free port and reports it.
        serve.Port = value.toInt(&ok);
        if (!ok || serve.Port < 0 || serve.Port > 65535)
            return QStringLiteral("--serve verwacht een poort van 0 tot en met 65535");
    } else if (arg == u"--replay") {
        serve.ReplaySpeed = value.toDouble(&ok);
        if (!ok || !(serve.ReplaySpeed >= 0.01 && serve.ReplaySpeed <= 100000))
            return QStringLiteral("--replay verwacht een snelheid van 0,01 tot en met 100000 (met een punt)");
    } else if (arg == u"--per-address") {
        serve.MaxPerAddress = value.toInt(&ok);
        if (!ok || serve.MaxPerAddress < 1 || serve.MaxPerAddress > 100000)
            return QStringLiteral("--per-address verwacht een aantal van 1 tot en met 100000");
    } else if (arg == u"--with-day") {
        // Only stored here: whether the day file can be used is settled when serving.
        serve.DayFile = value;
    } else {
        // IsServeOption admits only six names, so the one left after the other branches is
        // --listen.
        serve.Listen = value;
    }
    return {};
}

bool IsServeOption(const QString& arg) {
    return arg == u"--serve" || arg == u"--replay" || arg == u"--listen" || arg == u"--per-address" ||
           arg == u"--hide-names" || arg == u"--with-day";
}

// Reads the arguments in one pass, then checks the combinations. An argument is an option only if
// it starts with '-' and is longer than one character, so "-" alone is taken as the race file.
// After "--", every argument is a file. Help and version return at once and skip every later
// check.
TParse ParseArguments(const QStringList& args) {
    TOptions options;
    int outputsChosen = 0;
    bool onlyFiles = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool isOption = !onlyFiles && arg.size() > 1 && arg.startsWith(u'-');
        if (!isOption) {
            if (!options.racePath.isEmpty())
                return {std::nullopt, QStringLiteral("meer dan een wedstrijdbestand opgegeven")};
            options.racePath = arg;
            continue;
        }
        if (arg == u"--") {
            onlyFiles = true;
        } else if (arg == u"-h" || arg == u"--help") {
            options.help = true;
            return {options, {}};
        } else if (arg == u"-v" || arg == u"--version") {
            options.version = true;
            return {options, {}};
        } else if (const TResultOptionTaken taken = TakeResultOption(args, i, options.resultOptions); taken.Taken) {
            if (!taken.Error.isEmpty())
                return {std::nullopt, taken.Error};
        } else if (arg == u"--result" || arg == u"--laptimes" || arg == u"--check") {
            const TOutput output = arg == u"--result"  ? TOutput::Result
                                   : arg == u"--check" ? TOutput::Check
                                                       : TOutput::LapTimes;
            if (!SetOutput(options, output, outputsChosen))
                return {std::nullopt, kChooseOne};
        } else if (arg == u"--sheet") {
            // Looks at the next argument before taking it, so a missing or unknown format reports
            // one message and does not consume anything.
            const std::optional<TSheetFormat> format =
                i + 1 < args.size() ? SheetFormatFromName(args[i + 1]) : std::nullopt;
            if (!format)
                return {std::nullopt, QStringLiteral("--sheet verwacht csv, html of pdf")};
            // Moved onto the format name only once it is known to be valid.
            ++i;
            options.sheetFormat = *format;
            if (!SetOutput(options, TOutput::Sheet, outputsChosen))
                return {std::nullopt, kChooseOne};
        } else if (IsServeOption(arg)) {
            // Any of the six serve options may come before or after --serve. Only --serve itself
            // counts as choosing an output.
            if (const QString error = TakeServeOption(args, i, options.serve); !error.isEmpty())
                return {std::nullopt, error};
            if (arg == u"--serve" && !SetOutput(options, TOutput::Serve, outputsChosen))
                return {std::nullopt, kChooseOne};
        } else if (arg == u"--event" || arg == u"--place") {
            // A blank title or place is refused, since it would give an empty heading.
            if (i + 1 >= args.size() || args[i + 1].trimmed().isEmpty())
                return {std::nullopt, arg + QStringLiteral(" verwacht een naam")};
            (arg == u"--event" ? options.heading.Event : options.heading.Place) = args[++i];
        } else if (arg == u"--pdf" || arg == u"--settings" || arg == u"--entries" || arg == u"--output" ||
                   arg == u"--compare" || arg == u"--status") {
            // Only an empty file name is refused. A value that starts with '-' is still taken as a
            // file name.
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return {std::nullopt, arg + QStringLiteral(" verwacht een bestandsnaam")};
            const QString value = args[++i];
            if (arg == u"--settings") {
                options.settingsPath = value;
            } else if (arg == u"--compare") {
                options.otherPath = value;
                if (!SetOutput(options, TOutput::Compare, outputsChosen))
                    return {std::nullopt, kChooseOne};
            } else if (arg == u"--entries") {
                options.entriesPath = value;
            } else if (arg == u"--status") {
                options.statusPath = value;
            } else if (arg == u"--output") {
                options.sheetPath = value;
            } else {
                options.pdfPath = value;
                if (!SetOutput(options, TOutput::Pdf, outputsChosen))
                    return {std::nullopt, kChooseOne};
            }
        } else {
            return {std::nullopt, QStringLiteral("onbekende optie: ") + arg};
        }
    }
    // These checks run after the whole list has been read, so an option may come before the output
    // it belongs to, such as "--output x.html --sheet html".
    if (options.racePath.isEmpty())
        return {std::nullopt, QStringLiteral("geen wedstrijdbestand opgegeven")};
    if (options.output != TOutput::Sheet && !options.sheetPath.isEmpty())
        return {std::nullopt, QStringLiteral("--output hoort bij --sheet")};
    if (options.output != TOutput::Sheet && options.output != TOutput::Serve && !options.statusPath.isEmpty())
        return {std::nullopt, QStringLiteral("--status hoort bij --sheet of --serve")};
    if (options.output != TOutput::Sheet && options.output != TOutput::Serve &&
        (!options.heading.Event.isEmpty() || !options.heading.Place.isEmpty()))
        return {std::nullopt, QStringLiteral("--event en --place horen bij --sheet of --serve")};
    // Each of these fields defaults to zero or empty or false, so any non-default value means the
    // option was given.
    if (options.output != TOutput::Serve && (options.serve.ReplaySpeed > 0 || !options.serve.Listen.isEmpty() ||
                                             options.serve.MaxPerAddress > 0 || options.serve.HideNames))
        return {std::nullopt, QStringLiteral("--replay, --listen, --per-address en --hide-names horen bij --serve")};
    if (options.output != TOutput::Serve && !options.serve.DayFile.isEmpty())
        return {std::nullopt, QStringLiteral("--with-day hoort bij --serve")};
    if (options.output != TOutput::Sheet && options.output != TOutput::Check && options.output != TOutput::Serve &&
        !options.entriesPath.isEmpty())
        return {std::nullopt, QStringLiteral("--entries hoort bij --sheet, --check of --serve")};
    // A PDF is binary and is never written to standard output, so it needs a file.
    if (options.output == TOutput::Sheet && options.sheetFormat == TSheetFormat::Pdf && options.sheetPath.isEmpty())
        return {std::nullopt, QStringLiteral("--sheet pdf verwacht ook --output BESTAND")};
    return {options, {}};
}

// The first error writing to standard output, kept for the message at the end.
int outputError = 0;

// A short write records errno only for the first failure, so the message at the end names the
// first cause even if later writes fail too.
void WriteBytesOut(const QByteArray& bytes) {
    if (std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout) !=
            static_cast<size_t>(bytes.size()) &&
        outputError == 0)
        outputError = errno;
}

// Chart, result, lap times, check and compare text all go through here as Windows-1252. The sheet
// goes out through WriteBytesOut unchanged, as UTF-8.
void WriteOut(const QString& text) {
    WriteBytesOut(EncodeWin1252(text));
}

// Standard output is buffered: a full disk or a closed pipe may only show when the buffer goes out, so the exit
// status waits for that.
int FinishOutput() {
    // The flush is what brings out errors for data still in the buffer. If ferror is set but no
    // errno was kept, EIO stands in so the message still names a cause.
    if (std::fflush(stdout) != 0 && outputError == 0)
        outputError = errno;
    if (!std::ferror(stdout) && outputError == 0)
        return 0;
    return FileError(QStringLiteral("kan niet naar standaarduitvoer schrijven: %1")
                         .arg(SystemErrorText(outputError != 0 ? outputError : EIO)));
}

QString FileMessage(const TFileOutcome& outcome) {
    return QStringLiteral("kan %1 niet lezen: %2").arg(outcome.Path, outcome.Message);
}

// ---- Lap times ----

// A lap-time list is written out in pieces of about this many characters, so even a 24-hour race is never held
// whole as text.
constexpr qsizetype kPieceLength = 64 * 1024;

// The lap time behind each lap cell, by the rule of the window's readout; laps whose time cannot be shown are left
// out.
void WriteLapTimes(const TRace& race, const QLocale& locale) {
    // Each line reads like "12\t3\t1:02.345\r\n". Once the buffered text reaches kPieceLength it
    // is written and cleared, so memory stays about one piece in size whatever the race's length.
    QString piece;
    race.ForEachLapTime([&](const TTimedLap& lap) {
        const QString lapTime = FormatLapTime(lap.Duration, locale);
        // Laps whose duration FormatLapTime cannot show give empty text and are skipped, with no
        // line at all.
        if (lapTime.isEmpty())
            return;
        piece += lap.StartNumber + u'\t' + QString::number(lap.Lap) + u'\t' + lapTime + QStringLiteral("\r\n");
        if (piece.size() >= kPieceLength) {
            WriteOut(piece);
            piece.clear();
        }
    });
    // Writes what is left after the last full piece; this may be empty.
    WriteOut(piece);
}

// ---- Operator errors ----

int WriteComparison(const TPassingList& own, const QString& otherPath) {
    // Only the other list is read here. The own list is the one the race was opened into in main.
    const TOtherPassingList other = ReadOtherPassingList(otherPath);
    if (!other.Outcome.Ok())
        return FileError(FileMessage(other.Outcome));
    WriteOut(CompareReportText(CompareLines(own, TStringListLines(other.Lines))));
    return FinishOutput();
}

// ---- The printout ----

// Standard error carries the tool's own one-line messages; Qt's notes about the desktop it runs on are not for
// the script that called it.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Only critical and fatal messages reach stderr, in the tool's own prefixed form. Debug, info
    // and warning messages are dropped.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        PrintLine(stderr, QStringLiteral("kalvitor-export: ") + message);
}

// Before a QGuiApplication is made: the tool never shows a window, so it needs no display.
void UseOffscreenQt() {
    // A platform the caller has set is kept. Otherwise the offscreen platform is used so no
    // display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietQtMessages);
}

int PrintToPdf(const TRace& race, const TSettingsRec& settings, const QString& pdfPath, char* programName) {
    UseOffscreenQt();
    // Qt sees only the program name: the operator's arguments are ours, not Qt's.
    int qtArgc = 1;
    char* qtArgv[] = {programName, nullptr};
    // Must exist before the QPrinter and the device are made, and stays alive until the job is
    // done.
    QGuiApplication app(qtArgc, qtArgv);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    printer.setPageSize(QPageSize(QPageSize::A4));
    TQtPrinterDevice device(printer);
    // The callback given here answers true every time it is called.
    const TPrintJobOutcome outcome = race.PrintWithStoredOptions(device, settings, [](const QString&) { return true; });
    // Any end other than Printed exits with status 1 and the job's own error text.
    if (outcome.End != TPrintJobEnd::Printed)
        return FileError(outcome.Error);
    // The page count goes to stdout, so FinishOutput decides the exit status.
    PrintLine(stdout, PageCountText(outcome.CountPagesValue));
    return FinishOutput();
}
// ---- The result sheet ----

void WarnEntryListProblems(const QString& path, const TEntryListProblems& problems) {
    if (problems.empty())
        return;
    for (const QString& line : EntryListProblemText(problems).split(u'\n'))
        PrintLine(stderr, QStringLiteral("kalvitor-export: waarschuwing: %1: %2").arg(path, line));
}

QString EntryListMessage(const QString& path, const QString& error) {
    return QStringLiteral("deelnemerslijst %1 niet te gebruiken: %2").arg(path, error);
}

// The names for the sheet: the list asked for, else the race's own, which the open has read. A list that is asked
// for or found but cannot be used stops the tool: a sheet without the names the operator expects is worse than
// none. Answers the exit status when it does.
std::optional<int> TakeSheetEntries(TRace& race, const TEntryListOpened& own, const QString& entriesPath) {
    // With no --entries, own.Path empty means no list was found beside the race, which is fine. A
    // list that was found but not taken stops the tool. Problems in a usable list are only warned
    // about.
    if (entriesPath.isEmpty()) {
        if (!own.Path.isEmpty() && !own.Taken())
            return FileError(EntryListMessage(own.Path, own.Error));
        WarnEntryListProblems(own.Path, own.Problems);
        return std::nullopt;
    }
    TEntryListImport read = ReadEntryListFile(entriesPath);
    if (!read.List)
        return FileError(EntryListMessage(entriesPath, read.Error));
    WarnEntryListProblems(entriesPath, read.Problems);
    // The list from --entries replaces whatever the open read.
    race.SetEntries(std::move(*read.List));
    return std::nullopt;
}

// The decisions for the sheet: the file asked for, else the race's own. One that cannot be used stops the tool, as
// an entry list does: a sheet without a disqualification the officials made is wrong.
std::optional<int> TakeSheetStatus(TRace& race, const QString& ownError, const QString& statusPath) {
    if (statusPath.isEmpty()) {
        if (!ownError.isEmpty())
            return FileError(QStringLiteral("statuslijst %1 niet te gebruiken: %2")
                                 .arg(RaceStatusFileName(race.FileName()), ownError));
        return std::nullopt;
    }
    // Checked first so that a wrong path gets a plain "does not exist" message rather than a read
    // error.
    if (!QFileInfo::exists(statusPath))
        return FileError(QStringLiteral("statuslijst %1 bestaat niet").arg(statusPath));
    TRaceStatusRead read = ReadRaceStatusFile(statusPath);
    if (!read.Status)
        return FileError(QStringLiteral("statuslijst %1 niet te gebruiken: %2").arg(statusPath, read.Error));
    race.SetStatus(std::move(*read.Status));
    return std::nullopt;
}

int PublishSheet(const TRace& race, const TSettingsRec& settings, const TOptions& options, const QLocale& locale,
                 char* programName) {
    // Only the PDF is laid out by Qt's text engine, which needs a QGuiApplication.
    int qtArgc = 1;
    char* qtArgv[] = {programName, nullptr};
    // Made only for the PDF, and kept until the function returns so it outlives the layout done in
    // SheetToPublish.
    std::optional<QGuiApplication> app;
    if (options.sheetFormat == TSheetFormat::Pdf) {
        UseOffscreenQt();
        app.emplace(qtArgc, qtArgv);
    }
    const TSheetToPublish sheet = SheetToPublish(race, settings, options.sheetFormat, locale, options.heading);
    // Published all the same: a script decides, but is told.
    if (sheet.OpenWarnings > 0)
        PrintLine(
            stderr,
            QStringLiteral("kalvitor-export: waarschuwing: %1 (--check)").arg(OpenWarningsText(sheet.OpenWarnings)));
    const QByteArray& bytes = sheet.Bytes;
    // Empty bytes are taken to mean the sheet could not be made, and the tool exits with status 1.
    if (bytes.isEmpty())
        return FileError(QStringLiteral("de uitslaglijst kan niet worden gemaakt"));
    if (options.sheetPath.isEmpty()) {
        WriteBytesOut(bytes);
        return FinishOutput();
    }
    // Nothing goes to stdout on this path, so the write's own result decides the exit status
    // without FinishOutput.
    const TFileWrite written = WriteFileDurably(options.sheetPath, bytes);
    if (!written)
        return FileError(QStringLiteral("kan %1 niet schrijven: %2").arg(options.sheetPath, written.Reason));
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    ReportFileSizeLimitAsError();
    QStringList args;
    // argv[0] is skipped. Arguments are decoded from the local 8-bit encoding, as PrintLine
    // encodes its output.
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // The day command has its own parser and is tried first. A request for help goes to the normal
    // parser instead, which prints both usage texts.
    if (IsDayCommand(args) && !args.contains(QStringLiteral("--help")) && !args.contains(QStringLiteral("-h")))
        return RunDayCommand(args);
    const TParse parse = ParseArguments(args);
    if (!parse.options)
        return UsageError(parse.error);
    const TOptions& options = *parse.options;
    if (options.help) {
        // The text is longer than the output buffer: a full device fails it here already, not at the flush.
        if ((std::fputs(kUsage, stdout) < 0 || std::fputs(kDayUsage, stdout) < 0) && outputError == 0)
            outputError = errno;
        return FinishOutput();
    }
    if (options.version) {
        std::fputs(VersionText(QStringLiteral("kalvitor-export")).toLocal8Bit().constData(), stdout);
        return FinishOutput();
    }

    // Order matters: defaults first, then the --settings file, then the command-line result
    // options on top of both.
    TSettingsRec settings = StartupSettings(TFontSpec{});
    if (!options.settingsPath.isEmpty() && !LoadSettingsFile(options.settingsPath, settings))
        return FileError(QStringLiteral("kan instellingen %1 niet lezen").arg(options.settingsPath));
    ApplyResultOptions(options.resultOptions, settings);

    // Scripts get the same text wherever they run: the program's own Dutch notation, never the system's.
    const QLocale locale = OutputLocale();
    const TSystemClock clock;
    // Column widths do not show in text, and the printout measures with the printer's own font.
    const TFixedTextMeasure measure;
    TTextPassingList passingList;
    TRace race(passingList, clock, locale, measure);
    // The passing list, the names of the times and the time records are checked in that order, and
    // the first unreadable one exits with status 1.
    const TRaceOpened opened = race.Open(options.racePath, settings);
    if (!opened.PassingFile.Ok())
        return FileError(FileMessage(opened.PassingFile));
    if (!opened.TimeNamesFile.Ok())
        return FileError(FileMessage(opened.TimeNamesFile));
    // Missing time records only give a warning, except for --laptimes, which has nothing to write
    // without them.
    if (!opened.TimeRecordsFile.Ok()) {
        // Only the lap times need the passing times; everything else goes on without them, as in the window.
        if (options.output == TOutput::LapTimes)
            return FileError(FileMessage(opened.TimeRecordsFile));
        PrintLine(stderr, QStringLiteral("kalvitor-export: waarschuwing: ") + FileMessage(opened.TimeRecordsFile));
    }
    // Entries are taken before the status, so an unusable entry list stops the tool before the
    // status file is read.
    if (options.output == TOutput::Sheet || options.output == TOutput::Check || options.output == TOutput::Serve) {
        if (const std::optional<int> stop = TakeSheetEntries(race, opened.EntryList, options.entriesPath))
            return *stop;
    }
    if (options.output == TOutput::Sheet || options.output == TOutput::Serve) {
        if (const std::optional<int> stop = TakeSheetStatus(race, opened.StatusError, options.statusPath))
            return *stop;
    }

    switch (options.output) {
    case TOutput::Chart:
        race.WriteCopyText(TCopyContent::WholeChart, WriteOut);
        return FinishOutput();
    case TOutput::Result:
        race.WriteCopyText(TCopyContent::Result, WriteOut);
        return FinishOutput();
    case TOutput::LapTimes:
        WriteLapTimes(race, locale);
        return FinishOutput();
    case TOutput::Pdf:
        return PrintToPdf(race, settings, options.pdfPath, argv[0]);
    case TOutput::Sheet:
        return PublishSheet(race, settings, options, locale, argv[0]);
    case TOutput::Check:
        // With the race's passing times when it has them.
        WriteOut(CheckReportText(race.Check().Warnings()));
        return FinishOutput();
    case TOutput::Compare:
        // The race was opened into passingList, so the comparison uses the lines just read.
        return WriteComparison(passingList, options.otherPath);
    case TOutput::Serve: {
        TServeOptions serve = options.serve;
        serve.Event = options.heading.Event;
        serve.Place = options.heading.Place;
        // Without replay the race is switched out of live mode and rebuilt with the settings, so
        // it is served with a result. With replay the race is passed as opened.
        if (serve.ReplaySpeed <= 0) {
            // A saved race is served with its result, as --result determines it.
            race.SetLiveMode(false);
            race.Rebuild(settings);
        }
        return ServeRace(race, settings, serve, locale);
    }
    }
    // Every case of the switch returns, so this is reached only for a value outside TOutput.
    return 0;
}
