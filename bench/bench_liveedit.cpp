// Live entry while the chart follows every edit: one edit at the end, in the middle and at line 1 of a race of
// 1,000, 100,000 and 1,000,000 passings (the chart taken back to the edit and the lines after it placed again), and
// opening a 24-hour race of a million passings with its times as the window does: read, build, result, the check and
// the marks of its warnings.

#include "BufferPassingList.h"

#include "files/RaceFiles.h"
#include "files/Settings.h"
#include "model/DateTime.h"
#include "model/TextMeasure.h"
#include "race/Race.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <random>

namespace {
const QLocale kDutch(QLocale::Dutch, QLocale::Netherlands);
const TFixedTextMeasure kEditMeasure(8, 16);

// Riders of different pace over the whole race, so fast ones lap slow ones and the columns are uneven.
QStringList RaceLines(int passings) {
    const int riders = passings <= 1'000 ? 40 : passings <= 100'000 ? 400 : 1'000;
    std::mt19937 random(static_cast<unsigned>(passings));
    std::vector<double> lap(static_cast<size_t>(riders));
    std::vector<double> next(static_cast<size_t>(riders));
    for (int r = 0; r < riders; ++r) {
        lap[static_cast<size_t>(r)] = std::uniform_real_distribution<double>(60, 90)(random);
        next[static_cast<size_t>(r)] = lap[static_cast<size_t>(r)];
    }
    QStringList lines;
    lines.reserve(passings);
    while (lines.size() < passings) {
        const auto first = std::min_element(next.begin(), next.end());
        const auto r = first - next.begin();
        lines << QString::number(100 + r);
        *first += lap[static_cast<size_t>(r)];
    }
    return lines;
}

struct TEditFixture {
    TFixedClock clock{45000.5};
    TBufferPassingList list;
    TRace race{list, clock, kDutch, kEditMeasure};

    explicit TEditFixture(int passings) {
        race.New();
        list.SetText(RaceLines(passings).join(u'\n') + u'\n');
    }
};

enum class TWhere { End, Middle, First };

// Each round is one edit: at the end one more passing typed with its Enter, elsewhere a line corrected to another
// rider and back in turn. (Taking a line away at the end would have the check start again from the top: it cannot
// give back what it learnt from a line, so that is measured with the edits elsewhere.)
void BM_LiveEdit(benchmark::State& state, int passings, TWhere where) {
    TEditFixture fx(passings);
    const int line = where == TWhere::First ? 0 : passings / 2;
    const QString own = fx.list.Line(line);
    const QString other = QStringLiteral("999");
    bool flip = false;
    for (auto _ : state) {
        if (where == TWhere::End) {
            fx.list.Append(QStringLiteral("101\n"));
        } else {
            fx.list.Replace({line, 0}, {line, static_cast<int>(fx.list.Buffer().Line(line).size())},
                            flip ? own : other);
        }
        flip = !flip;
    }
    if (fx.race.ChartLines() != fx.list.LineCount())
        state.SkipWithError("the chart does not hold every line");
}

// A million passings with a time each, as 24 hours of registration leave them.
QString MillionRace(const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("million.txt"));
    const QStringList lines = RaceLines(1'000'000);
    TTimeList times;
    times.reserve(static_cast<size_t>(lines.size()));
    for (int i = 0; i < lines.size(); ++i)
        times.push_back({lines[i], TDataRec{45000.5 + i / 11.0 / 86400.0, 0, i, 1 + i / 1000}});
    WriteRaceFile(path, lines.join(u'\n') + u'\n', times, 45000.5, 1700);
    return path;
}

void BM_OpenMillion(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = MillionRace(folder.path());
    const TSettingsRec settings = StartupSettings(TFontSpec{"Arial", 10, 0, 0});
    TFixedClock clock{45000.5};
    TBufferPassingList list;
    TRace race{list, clock, kDutch, kEditMeasure};
    size_t warnings = 0;
    for (auto _ : state) {
        const TRaceOpened opened = race.Open(path, settings);
        if (!opened.Ok()) {
            state.SkipWithError("the race did not open");
            return;
        }
        // The window marks the warnings at once: the check and the cell of each.
        warnings = race.Check().Warnings().size();
        benchmark::DoNotOptimize(race.WarningCells());
    }
    state.counters["warnings"] = static_cast<double>(warnings);
}
} // namespace

BENCHMARK_CAPTURE(BM_LiveEdit, end_1000, 1'000, TWhere::End)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LiveEdit, middle_1000, 1'000, TWhere::Middle)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LiveEdit, first_1000, 1'000, TWhere::First)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LiveEdit, end_100000, 100'000, TWhere::End)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LiveEdit, middle_100000, 100'000, TWhere::Middle)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LiveEdit, first_100000, 100'000, TWhere::First)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LiveEdit, end_1000000, 1'000'000, TWhere::End)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LiveEdit, middle_1000000, 1'000'000, TWhere::Middle)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LiveEdit, first_1000000, 1'000'000, TWhere::First)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_OpenMillion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
