// The live pages' snapshot, made on the window's thread after an Enter: a timed race with an entry list in three
// classes, 1,000 to 100,000 passings, in live entry. Reports the time to make one snapshot (read the race, write the
// JSON) and its size.

#include "live/LiveSnapshot.h"

#include "files/Recovery.h"
#include "files/Settings.h"
#include "model/EntryList.h"
#include "model/PassingList.h"
#include "model/TextMeasure.h"
#include "race/Race.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK(BM_LiveSnapshot)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
