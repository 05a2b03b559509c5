/*
 * Runs the export tool's day commands, the only path that needs no separate race file argument for
 * --day. RunDayCommand parses the arguments into TDayOptions, builds settings from the defaults,
 * an optional settings file and the result options, and then branches. --day reads and computes a
 * day file; --practice and --red-flag open a race file and rank or classify it. Each branch ends
 * in Publish, which turns the sheet into text, CSV, HTML or PDF bytes and writes them to a file or
 * standard output. Exit status is 0 on success, 1 for file trouble and 2 for wrong use.
 */
#include "DayCommand.h"

#include <cerrno>
#include <cstdio>
#include <optional>

#include <QGuiApplication>
#include <QLocale>

#include "DaySheetFile.h"

#include "ResultOptionArgs.h"
#include "day/DayFile.h"
#include "day/DayRaces.h"
#include "day/DaySheet.h"
#include "day/RaceRedFlag.h"
#include "files/DurableWrite.h"
#include "files/Settings.h"
#include "model/OutputLocale.h"
#include "model/PassingList.h"
#include "model/TextMeasure.h"
#include "race/Race.h"

const char* const kDayUsage =
    "\nDe wedstrijddag (in plaats van de uitvoer hierboven):\n"
    "  --day DAGBESTAND   de daguitslag van een wedstrijddag: per klasse de punten van elke manche, het\n"
    "                     totaal, de dagpositie en de reden bij gelijke punten, met de training en de\n"
    "                     startvolgorde als de klasse een training heeft (de indeling van het dagbestand\n"
    "                     staat in de README); geen WEDSTRIJDBESTAND nodig\n"
    "  --practice         de training: de rijders van WEDSTRIJDBESTAND op hun snelste ronde, met de\n"
    "                     achterstand, en de startvolgorde van manche 1\n"
    "  --red-flag RONDE   de uitslag van WEDSTRIJDBESTAND aan het eind van ronde RONDE, elke rijder bij\n"
    "                     zijn eigen doorkomst van die ronde (ook na de leider); per klasse, zoals het\n"
    "                     venster haar publiceert\n"
    "  --moto2-from-moto1 bij --day: de startvolgorde van manche 2 is de uitslag van manche 1 (zoals\n"
    "                     'startvolgorde manche 2 = manche 1' in het dagbestand)\n"
    "    --class KLASSE   bij deze drie: alleen deze klasse\n"
    "    --sheet csv|html|pdf en --output BESTAND werken ook hier (pdf altijd met --output); zonder --sheet\n"
    "                     komt tab-gescheiden tekst in UTF-8\n";

namespace {
// Day works from a day file (RunDay); Practice and RedFlag both open a race file (RunRace).
enum class TDayOutput { Day, Practice, RedFlag };
// Text is the default and is written as tab-separated UTF-8 by DaySheetText.
enum class TDayFormat { Text, Csv, Html, Pdf };

struct TDayOptions {
    TDayOutput output = TDayOutput::Day;
    TDayFormat format = TDayFormat::Text;
    QString file; // the day file or the race file
    QString className;
    QString outputPath;
    QString settingsPath;
    // Only set by --red-flag, and then at least 1.
    int lap = 0;
    bool moto2FromMoto1 = false;
    TResultOptionArgs resultOptions;
};

// The line is converted to the local 8-bit encoding and written with fwrite, so its byte count,
// not a terminating NUL, decides how much reaches the stream.
void PrintLine(FILE* stream, const QString& text) {
    // A NUL in a name from a file would end the line as a C string: it is shown as \0, and the rest of the message
    // with it.
    const QByteArray line = (QString(text).replace(QChar(0), QStringLiteral("\\0")) + u'\n').toLocal8Bit();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stream);
}

int UsageError(const QString& message) {
    PrintLine(stderr, QStringLiteral("kalvitor-export: %1 (zie kalvitor-export --help)").arg(message));
    return 2;
}

int FileError(const QString& message) {
    PrintLine(stderr, QStringLiteral("kalvitor-export: ") + message);
    return 1;
}

// Either options are present and error is empty, or options is empty and error holds the message
// for UsageError.
struct TDayParse {
    std::optional<TDayOptions> options;
    QString error;
};

// Arguments are scanned in a single pass. For example, {"--red-flag", "3", "race.txt"} sets lap 3,
// skips past "3", and takes "race.txt" as the file. For --day the day file is consumed as the
// option's value, so a second positional file is reported as one file too many.
TDayParse ParseDayArguments(const QStringList& args) {
    TDayOptions options;
    int outputs = 0;
    bool onlyFiles = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // After "--", and for a lone "-" or any word not starting with '-', the argument is a file
        // name; only one is allowed.
        if (onlyFiles || arg.size() < 2 || !arg.startsWith(u'-')) {
            if (!options.file.isEmpty())
                return {std::nullopt, QStringLiteral("meer dan een bestand opgegeven")};
            options.file = arg;
            continue;
        }
        // An empty next argument counts as no value, so "--class ''" is refused rather than
        // selecting a blank class.
        const bool hasValue = i + 1 < args.size() && !args[i + 1].isEmpty();
        if (arg == u"--") {
            onlyFiles = true;
        } else if (const TResultOptionTaken taken = TakeResultOption(args, i, options.resultOptions); taken.Taken) {
            if (!taken.Error.isEmpty())
                return {std::nullopt, taken.Error};
        } else if (arg == u"--day" || arg == u"--practice") {
            options.output = arg == u"--day" ? TDayOutput::Day : TDayOutput::Practice;
            // Every output option counts, even the same one repeated, so "--day a --day b" fails
            // the single-output check further down.
            ++outputs;
            if (arg == u"--day") {
                if (!hasValue)
                    return {std::nullopt, QStringLiteral("--day verwacht een dagbestand")};
                if (!options.file.isEmpty())
                    return {std::nullopt, QStringLiteral("meer dan een bestand opgegeven")};
                options.file = args[++i];
            }
        } else if (arg == u"--moto2-from-moto1") {
            options.moto2FromMoto1 = true;
        } else if (arg == u"--red-flag") {
            bool ok = false;
            // toInt clears ok for text that is not a number; "0" and negative laps pass toInt but
            // fail the lap < 1 check.
            options.lap = hasValue ? args[i + 1].toInt(&ok) : 0;
            if (!ok || options.lap < 1)
                return {std::nullopt, QStringLiteral("--red-flag verwacht een rondenummer vanaf 1")};
            ++i;
            options.output = TDayOutput::RedFlag;
            ++outputs;
        } else if (arg == u"--sheet") {
            const QString format = hasValue ? args[i + 1] : QString();
            if (format == u"csv")
                options.format = TDayFormat::Csv;
            else if (format == u"html")
                options.format = TDayFormat::Html;
            else if (format == u"pdf")
                options.format = TDayFormat::Pdf;
            else
                return {std::nullopt, QStringLiteral("--sheet verwacht csv, html of pdf")};
            ++i;
        } else if (arg == u"--class" || arg == u"--output" || arg == u"--settings") {
            if (!hasValue)
                return {std::nullopt, arg + QStringLiteral(" verwacht een waarde")};
            // The value is assigned to one of three fields through the conditional expression; a
            // repeated option overwrites the earlier value.
            const QString value = args[++i];
            (arg == u"--class"    ? options.className
             : arg == u"--output" ? options.outputPath
                                  : options.settingsPath) = value;
        } else {
            return {std::nullopt, QStringLiteral("onbekende optie bij --day, --practice of --red-flag: ") + arg};
        }
    }
    // Exactly one of --day, --practice and --red-flag must be given; none, or two of any kind, is
    // wrong use.
    if (outputs != 1)
        return {std::nullopt, QStringLiteral("kies een van --day, --practice en --red-flag")};
    if (options.file.isEmpty())
        return {std::nullopt, QStringLiteral("geen wedstrijdbestand opgegeven")};
    if (options.moto2FromMoto1 && options.output != TDayOutput::Day)
        return {std::nullopt, QStringLiteral("--moto2-from-moto1 hoort bij --day")};
    if (options.format == TDayFormat::Pdf && options.outputPath.isEmpty())
        return {std::nullopt, QStringLiteral("--sheet pdf verwacht ook --output BESTAND")};
    return {options, {}};
}

// Standard error carries the tool's own messages; Qt's notes about the desktop it runs on are not for the script.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Only critical and fatal messages reach standard error, with the tool's prefix, so they still
    // explain a failed PDF.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        PrintLine(stderr, QStringLiteral("kalvitor-export: ") + message);
}

// The PDF is laid out by Qt's text engine, which needs a QGuiApplication; the tool never shows a window.
QByteArray PdfBytes(const TDaySheet& sheet) {
    // A platform the user sets in the environment is respected; otherwise offscreen needs no
    // display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The handler is installed before the application is constructed, so platform notes from its
    // startup are already filtered.
    qInstallMessageHandler(QuietQtMessages);
    int qtArgc = 1;
    char name[] = "kalvitor-export";
    char* qtArgv[] = {name, nullptr};
    // The application must outlive DaySheetBytes, which is why the bytes are produced inside this
    // function's scope.
    QGuiApplication app(qtArgc, qtArgv);
    return DaySheetBytes(sheet, TSheetFormat::Pdf);
}

int Publish(const TDaySheet& sheet, const TDayOptions& options) {
    const QByteArray bytes = options.format == TDayFormat::Csv    ? DaySheetBytes(sheet, TSheetFormat::Csv)
                             : options.format == TDayFormat::Html ? DaySheetBytes(sheet, TSheetFormat::Html)
                             : options.format == TDayFormat::Pdf  ? PdfBytes(sheet)
                                                                  : DaySheetText(sheet).toUtf8();
    // An empty result counts as failure whatever the format, including a text sheet with no
    // content.
    if (bytes.isEmpty())
        return FileError(QStringLiteral("de lijst kan niet worden gemaakt"));
    if (!options.outputPath.isEmpty()) {
        const TFileWrite written = WriteFileDurably(options.outputPath, bytes);
        if (!written)
            return FileError(QStringLiteral("kan %1 niet schrijven: %2").arg(options.outputPath, written.Reason));
        return 0;
    }
    // Standard output is buffered: a full disk may only show at the flush, and then its own error is the one to tell.
    int error = 0;
    if (std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout) !=
        static_cast<size_t>(bytes.size()))
        error = errno;
    if (std::fflush(stdout) != 0 && error == 0)
        error = errno;
    // When ferror reports a failure with no errno captured, EIO supplies the message text.
    if (error != 0 || std::ferror(stdout))
        return FileError(QStringLiteral("kan niet naar standaarduitvoer schrijven: %1")
                             .arg(SystemErrorText(error != 0 ? error : EIO)));
    return 0;
}

int RunDay(const TDayOptions& options, const TSettingsRec& settings, const QLocale& locale) {
    // Warnings from reading are printed only after ComputeDay succeeds, so a day that fails shows
    // just its error.
    const TDayRead read = ReadDayFile(options.file);
    if (!read.Day)
        return FileError(read.Error);
    TDay day = *read.Day;
    // Either the day file or --moto2-from-moto1 turns the option on; the command line cannot turn
    // it off.
    day.Moto2FromMoto1 = day.Moto2FromMoto1 || options.moto2FromMoto1;
    const TDayComputed computed = ComputeDay(day, options.file, settings, options.className);
    if (!computed.Error.isEmpty())
        return FileError(computed.Error);
    for (const QString& warning : read.Warnings)
        PrintLine(stderr, QStringLiteral("kalvitor-export: let op: ") + warning);
    const TDaySheet sheet = PublishedDaySheet(day, computed.Classes, locale);
    return Publish(sheet, options);
}

int RunRace(const TDayOptions& options, const TSettingsRec& settings, const QLocale& locale) {
    TTextPassingList passing;
    const TSystemClock clock;
    const TFixedTextMeasure measure;
    TRace race(passing, clock, locale, measure);
    // Open reads the passing file and the time-names file; the passing file's failure is reported
    // first when both fail.
    const TRaceOpened opened = race.Open(options.file, settings);
    if (!opened.Ok()) {
        const TFileOutcome& failed = opened.PassingFile.Ok() ? opened.TimeNamesFile : opened.PassingFile;
        return FileError(QStringLiteral("kan %1 niet lezen: %2").arg(failed.Path, failed.Message));
    }
    // A class is checked only when the entries carry classes. The match ignores surrounding spaces
    // and case, so " mx2 " matches "MX2".
    if (!options.className.isEmpty() && race.Entries().HasClasses()) {
        bool known = false;
        for (const TEntry& entry : race.Entries().Entries())
            known = known || entry.Class.trimmed().compare(options.className.trimmed(), Qt::CaseInsensitive) == 0;
        if (!known)
            return FileError(QStringLiteral("%1: onbekende klasse %2").arg(options.file, options.className));
    }
    // An empty class name leaves the title empty and means the whole race.
    const QString title = options.className;
    if (options.output == TDayOutput::Practice) {
        // A practice ranking is built from passing times, so a race without any is a file error
        // rather than an empty sheet.
        if (race.TimeList().empty())
            return FileError(QStringLiteral("%1 heeft geen doorkomsttijden").arg(options.file));
        return Publish(PracticeSheet(title,
                                     PracticeRanking(race.Grid(), race.TimeList(), race.RaceStart(), race.Entries(),
                                                     options.className),
                                     locale),
                       options);
    }
    // As the day counts a stopped moto: with the race's decisions.
    const std::optional<TRaceClassification> result = ClassifyMoto(race, options.className, options.lap);
    if (!result)
        return FileError(QStringLiteral("%1 heeft geen ronde %2").arg(options.file, QString::number(options.lap)));
    // The whole race as the window's "Uitslag rode vlag" publishes it, a table per class; one class on its own.
    if (options.className.isEmpty())
        return Publish(*RaceRedFlagSheet(race, options.lap, {}), options);
    return Publish(RedFlagSheet(title, *result, options.lap), options);
}
} // namespace

// Scanning stops at "--", as ParseDayArguments treats everything after it as files, so a file
// named "--day" does not select this command.
bool IsDayCommand(const QStringList& args) {
    for (const QString& arg : args) {
        if (arg == u"--")
            return false;
        if (arg == u"--day" || arg == u"--practice" || arg == u"--red-flag")
            return true;
    }
    return false;
}

int RunDayCommand(const QStringList& args) {
    const TDayParse parse = ParseDayArguments(args);
    if (!parse.options)
        return UsageError(parse.error);
    const TDayOptions& options = *parse.options;
    // Defaults come first, the settings file replaces them, and ApplyResultOptions puts the
    // command-line result options on top, so the command line wins over the file.
    TSettingsRec settings = StartupSettings(TFontSpec{});
    if (!options.settingsPath.isEmpty() && !LoadSettingsFile(options.settingsPath, settings))
        return FileError(QStringLiteral("kan instellingen %1 niet lezen").arg(options.settingsPath));
    ApplyResultOptions(options.resultOptions, settings);
    const QLocale locale = OutputLocale();
    return options.output == TDayOutput::Day ? RunDay(options, settings, locale) : RunRace(options, settings, locale);
}
