#include "MainRonde.h"
#include "Translation.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kalvitor"));
    InstallQtDutchTranslation();
    // Lets the desktop match the window to the installed kalvitor.desktop, and so to its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("kalvitor"));
    TSystemClock clock;
    TForm1 form(clock, QLocale::system());
    form.show();
    return app.exec();
}
