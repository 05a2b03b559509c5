#include "LiveResults.h"

#include "LiveServer.h"
#include "live/LiveRoutes.h"

#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QSettings>
#include <QTimer>

namespace {
const QString kOnKey = QStringLiteral("Live/Aan");
const QString kPortKey = QStringLiteral("Live/Poort");
const QString kHideNamesKey = QStringLiteral("Live/NamenVerbergen");

// The addresses of this machine that a phone on the same network can reach: up, not the loopback, IPv4 (what a
// phone on a race track's Wi-Fi is given), in the order the system lists them.
QList<QHostAddress> NetworkAddresses() {
    QList<QHostAddress> found;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.ip().isLoopback())
                found << entry.ip();
        }
    }
    return found;
}
} // namespace

TLiveChoice LoadLiveChoice(const QSettings& preferences) {
    TLiveChoice choice;
    choice.On = preferences.value(kOnKey, false).toBool();
    bool ok = false;
    const int port = preferences.value(kPortKey, choice.Port).toInt(&ok);
    if (ok && port >= 1 && port <= 65535)
        choice.Port = port;
    choice.HideNames = preferences.value(kHideNamesKey, false).toBool();
    return choice;
}

void SaveLiveChoice(QSettings& preferences, const TLiveChoice& choice) {
    preferences.setValue(kOnKey, choice.On);
    preferences.setValue(kPortKey, choice.Port);
    preferences.setValue(kHideNamesKey, choice.HideNames);
}

TLiveResults::TLiveResults(const TRace& race, const TSettingsRec& settings, QObject* parent)
    : QObject(parent), race_(race), settings_(settings), addresses_(NetworkAddresses) {
    setObjectName(QStringLiteral("LiveResults"));
    // Each run numbers its snapshots from its own start, so a phone that still has an id from an earlier run
    // cannot take it for the current one and miss the race as it now stands.
    serial_ = QRandomGenerator::global()->generate64() >> 24;
    TLiveHandlers handlers;
    handlers.Route = RouteLiveRequest;
    handlers.EventFrame = LiveEventFrame;
    handlers.HeartbeatFrame = LiveHeartbeatFrame();
    server_ = std::make_unique<TLiveServer>(std::move(handlers));
    snapshotTimer_ = new QTimer(this);
    snapshotTimer_->setSingleShot(true);
    snapshotTimer_->setInterval(kSnapshotDelayMs);
    connect(snapshotTimer_, &QTimer::timeout, this, &TLiveResults::PublishNow);
    viewersTimer_ = new QTimer(this);
    viewersTimer_->setInterval(1000);
    connect(viewersTimer_, &QTimer::timeout, this, [this] {
        if (const int viewers = server_->Viewers(); viewers != viewersShown_) {
            viewersShown_ = viewers;
            emit viewersChanged(viewers);
        }
    });
}

TLiveResults::~TLiveResults() = default;

QString TLiveResults::Start(int port) {
    if (port < 1 || port > 65535)
        return QStringLiteral("Kies een poort van 1 tot en met 65535; de live uitslagen staan uit.");
    // The pages show the race, and the day, as they are now from the first request on.
    day_ = daySource_ ? daySource_() : nullptr;
    PublishNow();
    const TLiveStartResult started = server_->Start(QStringLiteral("0.0.0.0"), static_cast<quint16>(port));
    if (!started)
        return LiveStartErrorText(started, static_cast<quint16>(port));
    viewersShown_ = 0;
    viewersTimer_->start();
    emit runningChanged(true);
    return {};
}

void TLiveResults::Stop() {
    if (!server_->Running())
        return;
    snapshotTimer_->stop();
    viewersTimer_->stop();
    server_->Stop();
    day_.reset();
    emit runningChanged(false);
}

bool TLiveResults::Running() const {
    return server_->Running();
}

int TLiveResults::Port() const {
    return server_->Port();
}

int TLiveResults::Viewers() const {
    return server_->Viewers();
}

void TLiveResults::SetOptions(const TLiveOptions& options) {
    options_ = options;
    RaceChanged();
}

void TLiveResults::RaceChanged() {
    // Not pushed back by every further change: a steady stream of typing still reaches the viewers.
    if (server_->Running() && !snapshotTimer_->isActive())
        snapshotTimer_->start();
}

void TLiveResults::SetDaySource(std::function<TLiveDayPtr()> source) {
    daySource_ = std::move(source);
}

void TLiveResults::DayChanged() {
    // Nobody sees the day while the server is off; it is read afresh when it starts.
    if (!server_->Running())
        return;
    day_ = daySource_ ? daySource_() : nullptr;
    RaceChanged();
}

void TLiveResults::PublishNow() {
    server_->Publish(MakeLiveSnapshot(race_, settings_, options_, ++serial_, day_));
}

QStringList TLiveResults::Links() const {
    QStringList links;
    if (!server_->Running())
        return links;
    for (const QHostAddress& address : addresses_())
        links << QStringLiteral("http://%1:%2/").arg(address.toString()).arg(server_->Port());
    return links;
}

void TLiveResults::SetAddressSource(std::function<QList<QHostAddress>()> source) {
    addresses_ = std::move(source);
}
