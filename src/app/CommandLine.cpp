/*
 * Turns the program's arguments into one TCommandLine and answers help, version or usage errors on
 * the terminal. ParseCommandLine checks only the arguments before a lone "--" for help and
 * version, and either one ends the parse at once. After that, every argument is either an unknown
 * option, which stops the parse as a usage error, or a file, and more than one file is also a
 * usage error. AnswerOnTerminal turns the action into printed text and an exit status; Run prints
 * nothing.
 */
#include "CommandLine.h"

#include <cstdio>

#include <QFileInfo>

#include "model/ProgramInfo.h"

namespace {
// A lone "-" is not an option, because at least one character must follow the dash, so it counts
// as a file name.
bool IsOption(const QString& arg) {
    return arg.size() > 1 && arg.startsWith(u'-');
}

// The text is converted to the local 8-bit encoding first, because fputs writes bytes.
void Print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}
} // namespace

QString CommandLineUsage() {
    return QStringLiteral(
        "Gebruik: kalvitor [OPTIES] [WEDSTRIJDBESTAND]\n"
        "\n"
        "Kalvitor houdt de rondekaart en de uitslag van een motorcrosswedstrijd bij. Met een wedstrijdbestand (de\n"
        "doorkomstenlijst, bijvoorbeeld wedstrijd.txt) opent het die wedstrijd bij het starten, zoals Bestand >\n"
        "Openen dat doet.\n"
        "\n"
        "Opties:\n"
        "  -h, --help     deze tekst\n"
        "  -v, --version  de versie van Kalvitor\n"
        "  --             wat volgt is het wedstrijdbestand, ook als het met een streepje begint\n"
        "\n"
        "Daarnaast kent Kalvitor de opties van Qt, zoals -platform en -style.\n"
        "\n"
        "Afsluitstatus: 0 gelukt, 2 verkeerd gebruik.\n");
}

TCommandLine ParseCommandLine(const QStringList& args) {
    TCommandLine line;
    // end is -1 when there is no "--", and then every argument is a candidate option.
    const qsizetype end = args.indexOf(QStringLiteral("--"));
    const QStringList options = end < 0 ? args : args.first(end);
    if (options.contains(QStringLiteral("-h")) || options.contains(QStringLiteral("--help"))) {
        line.Action = TCommandLine::TAction::Help;
        return line;
    }
    if (options.contains(QStringLiteral("-v")) || options.contains(QStringLiteral("--version"))) {
        line.Action = TCommandLine::TAction::Version;
        return line;
    }
    QStringList files;
    // Example: {"a.txt", "--", "-b.txt"} gives end 1, so "--" itself is skipped and "-b.txt" after
    // it is a file, not an option. That makes two files, which is a usage error below.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (i == end)
            continue;
        const bool optionsEnded = end >= 0 && i > end;
        if (!optionsEnded && IsOption(args[i])) {
            line.Action = TCommandLine::TAction::UsageError;
            line.Error = QStringLiteral("onbekende optie: ") + args[i];
            return line;
        }
        files << args[i];
    }
    if (files.size() > 1) {
        line.Action = TCommandLine::TAction::UsageError;
        line.Error = QStringLiteral("meer dan een wedstrijdbestand opgegeven");
        return line;
    }
    // The window shows and keeps the full path, wherever the program was started.
    if (!files.isEmpty() && !files.first().isEmpty())
        line.RaceFile = QFileInfo(files.first()).absoluteFilePath();
    return line;
}

int AnswerOnTerminal(const TCommandLine& commandLine) {
    switch (commandLine.Action) {
    case TCommandLine::TAction::Help:
        Print(stdout, CommandLineUsage());
        return 0;
    case TCommandLine::TAction::Version:
        Print(stdout, VersionText(QStringLiteral("kalvitor")));
        return 0;
    case TCommandLine::TAction::UsageError:
        Print(stderr, QStringLiteral("kalvitor: %1 (zie kalvitor --help)\n").arg(commandLine.Error));
        return 2;
    case TCommandLine::TAction::Run:
        break;
    }
    // Only Run reaches this point: nothing is printed and the status is 0.
    return 0;
}
