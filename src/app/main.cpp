#include "MainRonde.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kalvitor"));
    TSystemClock clock;
    TForm1 form(clock);
    form.show();
    return app.exec();
}
