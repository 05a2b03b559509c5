#pragma once

#include "live/LiveSnapshot.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSettings;
class QTimer;
class TLiveServer;
class TRace;
struct TSettingsRec;

// What the preferences keep of the live results: the choice outlives the run, never in the settings record.
struct TLiveChoice {
    bool On = false;
    int Port = 8080;
    bool HideNames = false;
};
TLiveChoice LoadLiveChoice(const QSettings& preferences);
void SaveLiveChoice(QSettings& preferences, const TLiveChoice& choice);

// The live results of the race in the window: the server, and the snapshots the window hands it. A change to the
// race asks for a snapshot; it is made a moment later, once for a burst of changes, so fast typing pays for one
// snapshot a few times a second and Enter itself for nothing more than starting a timer.
class TLiveResults : public QObject {
    Q_OBJECT
public:
    TLiveResults(const TRace& race, const TSettingsRec& settings, QObject* parent = nullptr);
    ~TLiveResults() override;

    // Starts the server on every address of this machine; the Dutch message when it cannot (it stays off).
    QString Start(int port);
    void Stop();
    bool Running() const;
    int Port() const;
    int Viewers() const;
    void SetOptions(const TLiveOptions& options);

    // Something the pages show may have changed.
    void RaceChanged();

    // Where the open day's sheets come from (nothing when no day is open). Making them reads every race of the day,
    // so they are asked for only when the server starts and when DayChanged says so, never per snapshot.
    void SetDaySource(std::function<TLiveDayPtr()> source);
    // The open day, or one of its races, may have changed.
    void DayChanged();
    // The day the next snapshots carry.
    TLiveDayPtr Day() const { return day_; }

    // The addresses a phone on the same network opens, one per network address of this machine.
    QStringList Links() const;
    // For tests: the machine's addresses come from here instead of its network interfaces.
    void SetAddressSource(std::function<QList<QHostAddress>()> source);

    // How long a burst of changes waits for its snapshot.
    static constexpr int kSnapshotDelayMs = 150;

signals:
    // Started or stopped.
    void runningChanged(bool running);
    // The number of open event streams changed; looked at once a second while the server runs.
    void viewersChanged(int viewers);

private:
    void PublishNow();

    const TRace& race_;
    const TSettingsRec& settings_;
    std::unique_ptr<TLiveServer> server_;
    TLiveOptions options_;
    QTimer* snapshotTimer_ = nullptr;
    QTimer* viewersTimer_ = nullptr;
    int viewersShown_ = 0;
    quint64 serial_ = 0;
    std::function<QList<QHostAddress>()> addresses_;
    std::function<TLiveDayPtr()> daySource_;
    TLiveDayPtr day_;
};
