#include "CommandLine.h"
#include "MainRonde.h"
#include "Translation.h"
#include "WindowPlace.h"
#include "files/FileSizeLimit.h"
#include "model/OutputLocale.h"

#include <QApplication>

namespace {
QStringList ArgumentsOf(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}
} // namespace

int main(int argc, char** argv) {
    ReportFileSizeLimitAsError();
    // Help and version answer on the terminal, before anything needs a display.
    const TCommandLine early = ParseCommandLine(ArgumentsOf(argc, argv));
    if (early.Action == TCommandLine::TAction::Help || early.Action == TCommandLine::TAction::Version)
        return AnswerOnTerminal(early);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kalvitor"));
    InstallQtDutchTranslation();
    // Lets the desktop match the window to the installed kalvitor.desktop, and so to its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("kalvitor"));
    // Qt has taken its own options (-platform, -style, ...) off the line; what is left is ours.
    const TCommandLine commandLine = ParseCommandLine(QCoreApplication::arguments().mid(1));
    if (commandLine.Action != TCommandLine::TAction::Run)
        return AnswerOnTerminal(commandLine);

    TSystemClock clock;
    TForm1 form(clock, OutputLocale());
    RestoreWindowPlace(form);
    if (!commandLine.RaceFile.isEmpty())
        form.OpenAtStart(commandLine.RaceFile);
    form.show();
    const int status = app.exec();
    KeepWindowPlace(form);
    return status;
}
