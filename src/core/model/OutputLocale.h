#pragma once

#include <QLocale>

// The one locale of everything this program writes for people to read: sheets, pages, readouts, dates. Dutch
// whatever language the system speaks, so the window and kalvitor-export write the same bytes for the same race.
inline QLocale OutputLocale() {
    return QLocale(QLocale::Dutch, QLocale::Netherlands);
}
