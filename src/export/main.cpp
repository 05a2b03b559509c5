// kalvitor-export: the lap chart, result, lap times or printout of a race file, without a window.
#include <cerrno>
#include <cstdio>
#include <optional>

#include <QGuiApplication>
#include <QPageSize>
#include <QPrinter>
#include <QStringList>

#include "FileSync.h"
#include "PassingList.h"
#include "PrintJob.h"
#include "ProgramInfo.h"
#include "QtPrinterDevice.h"
#include "Race.h"
#include "ResultOptionArgs.h"
#include "Settings.h"
#include "TextMeasure.h"
#include "TimeFormat.h"
#include "Timing.h"
#include "Win1252.h"

namespace {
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
    "  --settings BESTAND de instellingen uit dit bestand (kalvitor.kvs) in plaats van de standaardwaarden\n"
    "  --result-flags N   de uitslagregels, 0 tot en met 31, de som van: 1 rijder moet zijn gefinisht,\n"
    "                     2 bepaal uitslag, 4 toon verreden ronden, 8 geef aan als gefinisht (niet samen\n"
    "                     met 1), 16 winnaar is niet de eerste afgevlagde (standaard 3)\n"
    "  --min-lap-percent P  een rijder moet minimaal P procent (0 tot en met 100) van de verreden ronden\n"
    "                     hebben gereden (standaard 50) ...\n"
    "  --extra-laps E     ... plus E ronden (-9 tot en met 9, standaard 1)\n"
    "                     Deze drie gaan boven de instellingen, ook boven die uit --settings.\n"
    "  -h, --help         deze tekst\n"
    "  -v, --version      de versie van kalvitor-export\n"
    "\n"
    "Tekst gaat in Windows-1252 naar buiten, elke regel afgesloten met CR LF. Tijden en datums volgen vast\n"
    "de Nederlandse notatie, wat de taalinstelling van het systeem ook is.\n"
    "\n"
    "Afsluitstatus: 0 gelukt, 1 bestand niet te lezen of te schrijven, 2 verkeerd gebruik.\n";

enum class TOutput { Chart, Result, LapTimes, Pdf };

struct TOptions {
    QString racePath;
    QString settingsPath;
    QString pdfPath;
    TOutput output = TOutput::Chart;
    TResultOptionArgs resultOptions;
    bool help = false;
    bool version = false;
};

struct TParse {
    std::optional<TOptions> options;
    QString error; // a usage error when options is empty
};

void PrintLine(FILE* stream, const QString& text) {
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
}

int UsageError(const QString& message) {
    PrintLine(stderr, QStringLiteral("kalvitor-export: %1 (zie kalvitor-export --help)").arg(message));
    return 2;
}

int FileError(const QString& message) {
    PrintLine(stderr, QStringLiteral("kalvitor-export: ") + message);
    return 1;
}

bool SetOutput(TOptions& options, TOutput output, int& outputsChosen) {
    options.output = output;
    return ++outputsChosen == 1;
}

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
        } else if (arg == u"--result" || arg == u"--laptimes") {
            if (!SetOutput(options, arg == u"--result" ? TOutput::Result : TOutput::LapTimes, outputsChosen))
                return {std::nullopt, QStringLiteral("kies een van --result, --laptimes en --pdf")};
        } else if (arg == u"--pdf" || arg == u"--settings") {
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return {std::nullopt, arg + QStringLiteral(" verwacht een bestandsnaam")};
            const QString value = args[++i];
            if (arg == u"--settings") {
                options.settingsPath = value;
            } else {
                options.pdfPath = value;
                if (!SetOutput(options, TOutput::Pdf, outputsChosen))
                    return {std::nullopt, QStringLiteral("kies een van --result, --laptimes en --pdf")};
            }
        } else {
            return {std::nullopt, QStringLiteral("onbekende optie: ") + arg};
        }
    }
    if (options.racePath.isEmpty())
        return {std::nullopt, QStringLiteral("geen wedstrijdbestand opgegeven")};
    return {options, {}};
}

// The first error writing to standard output, kept for the message at the end.
int outputError = 0;

void WriteOut(const QString& text) {
    const QByteArray bytes = EncodeWin1252(text);
    if (std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout) !=
            static_cast<size_t>(bytes.size()) &&
        outputError == 0)
        outputError = errno;
}

// Standard output is buffered: a full disk or a closed pipe may only show when the buffer goes out, so the exit
// status waits for that.
int FinishOutput() {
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
    QString piece;
    race.ForEachLapTime([&](const TTimedLap& lap) {
        const QString lapTime = FormatLapTime(lap.Duration, locale);
        if (lapTime.isEmpty())
            return;
        piece += lap.StartNumber + u'\t' + QString::number(lap.Lap) + u'\t' + lapTime + QStringLiteral("\r\n");
        if (piece.size() >= kPieceLength) {
            WriteOut(piece);
            piece.clear();
        }
    });
    WriteOut(piece);
}

// ---- The printout ----

// Standard error carries the tool's own one-line messages; Qt's notes about the desktop it runs on are not for
// the script that called it.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        PrintLine(stderr, QStringLiteral("kalvitor-export: ") + message);
}

int PrintToPdf(const TRace& race, const TSettingsRec& settings, const QString& pdfPath, char* programName) {
    // The tool never shows a window, so it needs no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietQtMessages);
    // Qt sees only the program name: the operator's arguments are ours, not Qt's.
    int qtArgc = 1;
    char* qtArgv[] = {programName, nullptr};
    QGuiApplication app(qtArgc, qtArgv);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    printer.setPageSize(QPageSize(QPageSize::A4));
    TQtPrinterDevice device(printer);
    const TPrintJobOutcome outcome = race.PrintWithStoredOptions(device, settings, [](const QString&) { return true; });
    if (outcome.End != TPrintJobEnd::Printed)
        return FileError(outcome.Error);
    PrintLine(stdout, PageCountText(outcome.CountPagesValue));
    return FinishOutput();
}
} // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const TParse parse = ParseArguments(args);
    if (!parse.options)
        return UsageError(parse.error);
    const TOptions& options = *parse.options;
    if (options.help) {
        std::fputs(kUsage, stdout);
        return FinishOutput();
    }
    if (options.version) {
        std::fputs(VersionText(QStringLiteral("kalvitor-export")).toLocal8Bit().constData(), stdout);
        return 0;
    }

    TSettingsRec settings = StartupSettings(TFontSpec{});
    if (!options.settingsPath.isEmpty() && !LoadSettingsFile(options.settingsPath, settings))
        return FileError(QStringLiteral("kan instellingen %1 niet lezen").arg(options.settingsPath));
    ApplyResultOptions(options.resultOptions, settings);

    // Scripts get the same text wherever they run: the program's own Dutch notation, never the system's.
    const QLocale locale(QLocale::Dutch, QLocale::Netherlands);
    const TSystemClock clock;
    // Column widths do not show in text, and the printout measures with the printer's own font.
    const TFixedTextMeasure measure;
    TTextPassingList passingList;
    TRace race(passingList, clock, locale, measure);
    const TRaceOpened opened = race.Open(options.racePath, settings);
    if (!opened.PassingFile.Ok())
        return FileError(FileMessage(opened.PassingFile));
    if (!opened.TimeNamesFile.Ok())
        return FileError(FileMessage(opened.TimeNamesFile));
    if (!opened.TimeRecordsFile.Ok()) {
        // Only the lap times need the passing times; everything else goes on without them, as in the window.
        if (options.output == TOutput::LapTimes)
            return FileError(FileMessage(opened.TimeRecordsFile));
        PrintLine(stderr, QStringLiteral("kalvitor-export: waarschuwing: ") + FileMessage(opened.TimeRecordsFile));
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
    }
    return 0;
}
