#pragma once

#include <QJsonObject>
#include <QLocale>
#include <QString>

#include <memory>

struct TDaySheet;
struct TSettingsRec;

// The open day's sheets (day result, practice ranking, start orders) as the live pages carry them. Making one reads
// every race file of the day, so it is made on the window's thread only when the day may have changed (the server
// starts, the day dialog closes, a race is saved) and shared by pointer by every snapshot until the next one.
struct TLiveDay {
    QJsonObject Shown;  // the sheet as live.json's "day": title, subtitle, tables
    QJsonObject Hidden; // the same without the name and club columns, for youth classes
    QString Error;      // why the open day cannot be made; the two objects are empty then
};

using TLiveDayPtr = std::shared_ptr<const TLiveDay>;

TLiveDayPtr MakeLiveDay(const TDaySheet& sheet);
TLiveDayPtr LiveDayError(const QString& error);

// The day of the day file at `dayPath` as it is published, with the result options of `settings`: nothing when no
// day is open (an empty path), the error when the day file or one of its races cannot be read. The error names files
// relative to the day file's folder: the folders of this machine are nobody's business on the network.
TLiveDayPtr ReadLiveDay(const QString& dayPath, const TSettingsRec& settings, const QLocale& locale);
