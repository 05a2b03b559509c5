#include "MainRonde.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kalvitor"));
    TSystemClock clock;
    TForm1 form(clock, QLocale::system());
    form.show();
    return app.exec();
}
