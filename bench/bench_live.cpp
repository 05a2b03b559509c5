// The live pages' snapshot, made on the window's thread after an Enter: a timed race with an entry list in three
// classes, 1,000 to 100,000 passings, in live entry. Reports the time to make one snapshot (read the race, write the
// JSON) and its size. Then the open day: reading it from its race files (once per change to the day) and what it adds
// to every snapshot.

#include "live/LiveDay.h"
#include "live/LiveSnapshot.h"

#include "files/Recovery.h"
#include "files/Settings.h"
#include "model/EntryList.h"
#include "model/PassingList.h"
#include "model/TextMeasure.h"
#include "race/Race.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <random>

namespace {

const TFixedTextMeasure kLiveMeasure(8, 16);

struct TLiveBenchRace {
    TFixedClock clock{45'000.5};
    TTextPassingList passingList;
    TSettingsRec settings = StartupSettings(TFontSpec{"Arial", 10, 0, 0});
    TRace race{passingList, clock, QLocale(QLocale::Dutch, QLocale::Netherlands), kLiveMeasure};

    // Riders of different pace, so the fast ones lap the slow ones; every passing timed. The race is put in place as
    // the recovery journal brings one back (typing 100,000 lines into a plain list one by one would take hours), then
    // the check is run once, as the window does after a restore.
    explicit TLiveBenchRace(int passings) {
        race.New();
        const int riders = passings <= 1'000 ? 50 : passings <= 10'000 ? 200 : 500;
        TEntryList entries;
        for (int r = 1; r <= riders; ++r)
            entries.Add(TEntry{QString::number(r), QStringLiteral("Rijder %1").arg(r),
                               QStringLiteral("MC %1").arg(r % 7), QStringLiteral("MX%1").arg(r % 3 + 1), QString()});
        race.SetEntries(std::move(entries));
        std::mt19937 random(static_cast<unsigned>(passings));
        std::vector<double> pace(static_cast<size_t>(riders)), next(static_cast<size_t>(riders));
        std::vector<int> laps(static_cast<size_t>(riders), 0);
        for (int r = 0; r < riders; ++r) {
            pace[static_cast<size_t>(r)] = std::uniform_real_distribution<double>(90, 130)(random);
            next[static_cast<size_t>(r)] = pace[static_cast<size_t>(r)];
        }
        TRecoveryState state;
        state.RaceStart = clock.Now();
        state.CircuitLength = 1500;
        QStringList lines;
        for (int p = 0; p < passings; ++p) {
            const auto first = std::min_element(next.begin(), next.end());
            const auto r = static_cast<size_t>(first - next.begin());
            const QString number = QString::number(r + 1);
            lines << number;
            state.TimeList.push_back({number, TDataRec{state.RaceStart + *first / 86'400.0, 0, p, ++laps[r]}});
            *first += pace[r] * std::uniform_real_distribution<double>(0.97, 1.03)(random);
        }
        state.PassingText = lines.join(u'\n') + u'\n';
        race.Restore(state);
        race.Check();
    }
};

void BM_LiveSnapshot(benchmark::State& state) {
    const auto race = std::make_unique<TLiveBenchRace>(static_cast<int>(state.range(0)));
    const TLiveOptions options;
    quint64 serial = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        const TLiveSnapshotPtr snapshot = MakeLiveSnapshot(race->race, race->settings, options, ++serial);
        bytes = snapshot->Json.size();
        benchmark::DoNotOptimize(snapshot.get());
    }
    state.counters["json_bytes"] = static_cast<double>(bytes);
}

// A day of three classes of 40 riders, each with three motos of 12 laps (the flag after the 11th): nine race files
// with their entry lists.
struct TBenchDay {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("dag.kvd"));
    bool ok = true;

    TBenchDay() {
        std::mt19937 random(27);
        QByteArray day = "evenement = Bench\nregels = internationaal\n";
        for (int c = 1; c <= 3; ++c) {
            day += "[MX" + QByteArray::number(c) + "]\n";
            QByteArray entries = "Nr;Naam;Club;Klasse\r\n";
            std::vector<int> riders;
            for (int r = 1; r <= 40; ++r) {
                riders.push_back(c * 100 + r);
                entries += QByteArray::number(c * 100 + r) + ";Rijder " + QByteArray::number(r) + ";MC " +
                           QByteArray::number(r % 7) + ";MX" + QByteArray::number(c) + "\r\n";
            }
            for (int m = 1; m <= 3; ++m) {
                const QByteArray name = "mx" + QByteArray::number(c) + "-" + QByteArray::number(m);
                QByteArray race;
                for (int lap = 1; lap <= 12; ++lap) {
                    std::shuffle(riders.begin(), riders.end(), random);
                    if (lap == 12)
                        race += "VLAG\r\n";
                    for (int rider : riders)
                        race += QByteArray::number(rider) + "\r\n";
                }
                ok = Put(name + ".txt", race) && Put(name + ".deelnemers.csv", entries) && ok;
                day += "manche " + QByteArray::number(m) + " = " + name + ".txt\n";
            }
        }
        ok = Put("dag.kvd", day) && ok;
    }

    bool Put(const QByteArray& name, const QByteArray& bytes) const {
        QFile file(folder.filePath(QString::fromUtf8(name)));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
};

// What the window pays when the day may have changed: every race of the day read, classified and added up.
void BM_LiveDayRead(benchmark::State& state) {
    const TBenchDay day;
    const TSettingsRec settings = StartupSettings(TFontSpec{"Arial", 10, 0, 0});
    const QLocale locale(QLocale::Dutch, QLocale::Netherlands);
    for (auto _ : state) {
        const TLiveDayPtr made = ReadLiveDay(day.path, settings, locale);
        if (!day.ok || !made || !made->Error.isEmpty()) {
            state.SkipWithError("the day cannot be made");
            return;
        }
        benchmark::DoNotOptimize(made.get());
    }
}

// A snapshot of the 1,000-passing race with the day read once beforehand and without it: what the day adds to each.
void BM_LiveSnapshotWithDay(benchmark::State& state) {
    const auto race = std::make_unique<TLiveBenchRace>(1'000);
    const TBenchDay day;
    const TLiveDayPtr made =
        state.range(0) ? ReadLiveDay(day.path, race->settings, QLocale(QLocale::Dutch, QLocale::Netherlands)) : nullptr;
    const TLiveOptions options;
    quint64 serial = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        const TLiveSnapshotPtr snapshot = MakeLiveSnapshot(race->race, race->settings, options, ++serial, made);
        bytes = snapshot->Json.size();
        benchmark::DoNotOptimize(snapshot.get());
    }
    state.counters["json_bytes"] = static_cast<double>(bytes);
}

} // namespace

BENCHMARK(BM_LiveDayRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LiveSnapshotWithDay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LiveSnapshot)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
