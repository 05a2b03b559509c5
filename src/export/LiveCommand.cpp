#include "LiveCommand.h"

#include "LiveServer.h"
#include "files/Settings.h"
#include "live/LiveDay.h"
#include "live/LiveRoutes.h"
#include "live/LiveSnapshot.h"
#include "model/DateTime.h"
#include "model/PassingList.h"
#include "model/TextMeasure.h"
#include "race/Race.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <vector>

#include <pthread.h>

namespace {
constexpr double kSecondsPerDay = 86400.0;
// A pause in the race longer than this (a red flag, a restart) is not waited out in a replay.
constexpr double kLongestWaitSeconds = 60.0;

struct TReplayStep {
    QString Line;
    bool Flag = false;
    std::optional<TDateTime> Time;
};

// The passings of `race` in the order they were typed, with the time of each one that has one.
std::vector<TReplayStep> ReplaySteps(const TRace& race) {
    std::map<int, TDateTime> times;
    for (const TTimeEntry& entry : race.TimeList()) {
        if (entry.Record && entry.Record->PassTime > 0)
            times.emplace(entry.Record->LineIndex, entry.Record->PassTime);
    }
    std::vector<TReplayStep> steps;
    const TPassingList& list = race.PassingList();
    for (int i = 0; i < list.LineCount(); ++i) {
        const QString line = list.Line(i).trimmed();
        if (line.isEmpty())
            continue;
        TReplayStep step{line, IsFlagLine(line), std::nullopt};
        if (auto it = times.find(i); it != times.end())
            step.Time = it->second;
        steps.push_back(step);
    }
    return steps;
}

// Waits `seconds` or until SIGINT or SIGTERM; false when a signal came. The stopSignals are blocked in every thread,
// so they wait here for the tool to end cleanly.
bool WaitOrSignal(const sigset_t& stopSignals, double seconds) {
    if (seconds <= 0)
        return true;
    timespec wait{};
    wait.tv_sec = static_cast<time_t>(seconds);
    wait.tv_nsec = static_cast<long>((seconds - static_cast<double>(wait.tv_sec)) * 1e9);
    return sigtimedwait(&stopSignals, nullptr, &wait) < 0;
}

// The wait before `next` when `previous` went before it.
double StepWait(const TReplayStep* previous, const TReplayStep& next, bool timed, double speed) {
    if (!timed)
        return 1.0 / (kReplayUntimedPerSecond * speed);
    if (!previous || !previous->Time || !next.Time)
        return 0;
    const double seconds = (*next.Time - *previous->Time) * kSecondsPerDay;
    return std::clamp(seconds, 0.0, kLongestWaitSeconds) / speed;
}

class TPublisher {
public:
    TPublisher(TLiveServer& server, const TSettingsRec& settings, const TLiveOptions& options, TLiveDayPtr day)
        : server_(server), settings_(settings), options_(options), day_(std::move(day)) {}
    void Publish(const TRace& race) { server_.Publish(MakeLiveSnapshot(race, settings_, options_, ++serial_, day_)); }

private:
    TLiveServer& server_;
    const TSettingsRec& settings_;
    const TLiveOptions& options_;
    TLiveDayPtr day_; // read once: the races of the day do not change while the tool serves
    quint64 serial_ = 0;
};

// Plays the passings of `race` again into a new race of its own, as an operator typing them would, then
// determines the result. False when a signal ended it.
bool Replay(const TRace& race, const TSettingsRec& settings, const QLocale& locale, double speed, TPublisher& publisher,
            const sigset_t& stopSignals) {
    const std::vector<TReplayStep> steps = ReplaySteps(race);
    const bool timed = std::any_of(steps.begin(), steps.end(), [](const TReplayStep& s) { return s.Time.has_value(); });
    TFixedClock clock(race.RaceStart() > 0 ? race.RaceStart() : 0);
    if (clock.Now() <= 0 && timed)
        clock.Set(
            *std::find_if(steps.begin(), steps.end(), [](const TReplayStep& s) { return s.Time.has_value(); })->Time);
    TTextPassingList list;
    const TFixedTextMeasure measure;
    TRace replay(list, clock, locale, measure);
    replay.New();
    replay.SetEntries(race.Entries());
    replay.SetStatus(race.Status());
    replay.SetCircuitLength(race.CircuitLength());
    if (timed)
        replay.SwitchRegistration(true);
    publisher.Publish(replay);
    const TReplayStep* previous = nullptr;
    for (const TReplayStep& step : steps) {
        if (!WaitOrSignal(stopSignals, StepWait(previous, step, timed, speed)))
            return false;
        if (step.Time)
            clock.Set(*step.Time);
        if (step.Flag) {
            replay.InsertFlagLine();
        } else {
            list.Append(step.Line + u'\n');
            replay.ConfirmLine(list.LineCount());
        }
        publisher.Publish(replay);
        previous = &step;
    }
    if (timed)
        replay.SwitchRegistration(false);
    // The race is over: the result as the officials determine it, with the settings' result options.
    replay.SetLiveMode(false);
    replay.Rebuild(settings);
    publisher.Publish(replay);
    return true;
}
} // namespace

int ServeRace(const TRace& race, const TSettingsRec& settings, const TServeOptions& options, const QLocale& locale) {
    const TLiveDayPtr day = ReadLiveDay(options.DayFile, settings, locale);
    if (day && !day->Error.isEmpty()) {
        std::fprintf(stderr, "kalvitor-export: %s\n", day->Error.toLocal8Bit().constData());
        return 1;
    }
    // Blocked before the server's thread starts, so it inherits the mask and the stopSignals come to the waits here.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    TLiveOptions liveOptions;
    liveOptions.HideNames = options.HideNames;
    liveOptions.Event = options.Event;
    liveOptions.Place = options.Place;
    TLiveHandlers handlers;
    handlers.Route = RouteLiveRequest;
    handlers.EventFrame = LiveEventFrame;
    handlers.HeartbeatFrame = LiveHeartbeatFrame();
    TLiveServerLimits limits;
    if (options.MaxPerAddress > 0)
        limits.MaxPerAddress = options.MaxPerAddress;
    TLiveServer server(handlers, limits);
    TPublisher publisher(server, settings, liveOptions, day);

    // Without a replay the race as saved is there from the first request; a replay publishes its own start.
    if (options.ReplaySpeed <= 0)
        publisher.Publish(race);

    const QString listen = options.Listen.isEmpty() ? QStringLiteral("0.0.0.0") : options.Listen;
    const TLiveStartResult started = server.Start(listen, static_cast<quint16>(options.Port));
    if (!started) {
        std::fprintf(stderr, "kalvitor-export: %s\n",
                     LiveStartErrorText(started, static_cast<quint16>(options.Port)).toLocal8Bit().constData());
        return 1;
    }
    // The port on a line of its own, for whoever started the tool on port 0.
    std::printf("Live uitslagen op http://%s:%u/ (Ctrl+C stopt)\n", listen.toLocal8Bit().constData(),
                static_cast<unsigned>(started.Port));
    std::fflush(stdout);

    if (options.ReplaySpeed > 0 && !Replay(race, settings, locale, options.ReplaySpeed, publisher, stopSignals)) {
        server.Stop();
        return 0;
    }
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
    return 0;
}
