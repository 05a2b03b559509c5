#pragma once

#include "live/LiveDay.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <memory>
#include <vector>

class TRace;
struct TSettingsRec;

// What the live pages may show of a race at one moment. Built on the window's thread from the race, then never
// changed: the server's thread only reads it, so nothing the network does can reach the race.
struct TLiveOptions {
    bool HideNames = false; // youth classes: no names or clubs leave the machine
    QString Event;          // the event's name and place, as on the published sheet
    QString Place;
    // How the result sheet writes dates and times, as the window publishes it.
    QLocale Locale = QLocale(QLocale::Dutch, QLocale::Netherlands);
    // Lap columns of the chart the pages get, the newest ones: a race of thousands of laps stays a small message.
    int ChartLaps = 30;
};

struct TLiveSnapshot {
    quint64 Serial = 0;      // grows with every change the pages should see; the event stream's id
    bool Provisional = true; // until the result is determined in the window
    bool FlagOut = false;
    QByteArray Json;            // the whole snapshot as the documented JSON, ready to send
    QByteArray ResultSheetHtml; // the published sheet once the result is determined; empty before
    bool HasDay = false;        // a day is open and its sheets are in the JSON: the overview links to them
};

using TLiveSnapshotPtr = std::shared_ptr<const TLiveSnapshot>;

// The snapshot of `race` as it now stands, numbered `serial`, with the open day's sheets when there is a day.
TLiveSnapshotPtr MakeLiveSnapshot(const TRace& race, const TSettingsRec& settings, const TLiveOptions& options,
                                  quint64 serial, const TLiveDayPtr& day = nullptr);
