// Timings of the core at endurance-race scale: batch build + result, one live passing, reading a race file with
// its companions, the print layout, loading an entry list and making the result sheet; the literal oracle from the
// test tree is timed beside the core up to 100,000 passings, and the summary gives oracle ÷ ours.

#include "OracleLapChart.h"
#include "OracleTiming.h"

#include "chart/KalvitorAlg.h"
#include "chart/LapChart.h"
#include "chart/Results.h"
#include "checks/Compare.h"
#include "checks/Plausibility.h"
#include "files/EntryListFile.h"
#include "files/RaceFiles.h"
#include "files/Recovery.h"
#include "files/Settings.h"
#include "files/Win1252.h"
#include "model/PassingList.h"
#include "model/StringGrid.h"
#include "model/TextMeasure.h"
#include "print/PrinterDevice.h"
#include "print/Prnmain.h"
#include "publish/ResultSheet.h"
#include "publish/ResultSheetCsv.h"
#include "publish/ResultSheetHtml.h"
#include "race/Race.h"
#include "timing/TimeFormat.h"
#include "timing/Timing.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSizes[] = {1'000, 10'000, 100'000, 1'000'000};
constexpr int kOracleLimit = 100'000;

const TFixedTextMeasure kMeasure(8, 16);

TSettingsRec ResultOptions() {
    TSettingsRec settings;
    settings.ResultFlags = rfMustHaveFinished | rfDetermineResult | rfShowLaps;
    settings.MinLapPercent = 50;
    settings.ExtraLaps = 1;
    return settings;
}

struct TBenchRace {
    QStringList lines;
    int riders = 0;
    int passings = 0;
    TDateTime raceStart = 45'000.5;
    std::vector<double> seconds; // each line's moment after the start, for the time records
};

// A timed race of `riders` riders and about `target` passings: riders of different pace (so the fast ones lap the
// slow ones), a tenth starting late by one to five laps, a few dropping out, the flag once the planned time is up,
// then every rider still going passes once more. Now and then a rider's letter is typed in the other case, and
// the operator slips in an empty line.
TBenchRace MakeRace(int target) {
    TBenchRace race;
    race.riders = target <= 1'000 ? 50 : target <= 10'000 ? 200 : target <= 100'000 ? 500 : 1'000;
    std::mt19937 random(static_cast<unsigned>(target));
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    auto chance = [&](double p) { return uniform(0, 1) < p; };

    struct TRider {
        QString name;
        double start = 0;
        double lapTime = 0;
        int dropsAfter = -1; // laps ridden before dropping out; -1: rides to the end
    };
    std::vector<TRider> riders;
    for (int i = 0; i < race.riders; ++i) {
        TRider r;
        r.name = QString::number(i + 1) + (i % 20 == 11 ? QStringLiteral("a") : QString());
        r.lapTime = uniform(60, 90);
        r.start = chance(0.1) ? r.lapTime * uniform(1, 5) : uniform(0, 5);
        riders.push_back(r);
    }
    // The race time that gives `target` passings including the one finishing passing per rider.
    const double wanted = target - race.riders;
    double lo = 0, hi = 1e9;
    for (int step = 0; step < 200; ++step) {
        const double mid = (lo + hi) / 2;
        double count = 0;
        for (const TRider& r : riders)
            count += std::max(0.0, std::floor((mid - r.start) / r.lapTime));
        (count < wanted ? lo : hi) = mid;
    }
    const double flagTime = hi;
    for (TRider& r : riders)
        if (chance(0.03))
            r.dropsAfter = static_cast<int>(uniform(0, (flagTime - r.start) / r.lapTime));

    struct TPassing {
        double time;
        int rider;
    };
    std::vector<TPassing> passings;
    for (int i = 0; i < race.riders; ++i) {
        const TRider& r = riders[static_cast<size_t>(i)];
        for (int lap = 1;; ++lap) {
            if (r.dropsAfter >= 0 && lap > r.dropsAfter)
                break;
            const double t = r.start + lap * r.lapTime + uniform(-2, 2);
            passings.push_back({t, i});
            if (t > flagTime)
                break; // the finishing passing
        }
    }
    std::sort(passings.begin(), passings.end(), [](const TPassing& a, const TPassing& b) { return a.time < b.time; });

    bool flagged = false;
    for (const TPassing& p : passings) {
        if (!flagged && p.time > flagTime) {
            race.lines << QStringLiteral("VLAG");
            race.seconds.push_back(flagTime);
            flagged = true;
        }
        QString name = riders[static_cast<size_t>(p.rider)].name;
        if (name.endsWith(u'a') && chance(0.3))
            name = name.toUpper();
        race.lines << name;
        race.seconds.push_back(p.time);
        ++race.passings;
        if (chance(0.001)) {
            race.lines << QString();
            race.seconds.push_back(p.time);
        }
    }
    return race;
}

const TBenchRace& Race(int size) {
    static std::map<int, std::unique_ptr<TBenchRace>> races;
    auto& slot = races[size];
    if (!slot)
        slot = std::make_unique<TBenchRace>(MakeRace(size));
    return *slot;
}

// What the summary prints besides the timings.
std::map<int, std::string> identical;
std::map<int, std::string> shapes;
std::map<int, std::string> alignmentVerdict;

std::string Shape(const TStringGrid& grid, const TBenchRace& race) {
    char text[160];
    std::snprintf(text, sizeof text, "%d lines, %d riders, %d lap columns, %d rows", int(race.lines.size()),
                  race.riders, FindColumn(grid, QStringLiteral("Uitslag")) - 1, grid.RowCount() - 1);
    return text;
}

std::string FirstDifference(const TStringGrid& ours, const TResultFields& ourFields, const TStringGrid& oracle,
                            const Oracle::TFields& oracleFields) {
    if (ours.ColCount() != oracle.ColCount() || ours.RowCount() != oracle.RowCount())
        return "the chart sizes differ";
    if (ourFields.FinishScanStart != oracleFields.FinishScanStart ||
        ourFields.HighlightLimitCol != oracleFields.HighlightLimitCol)
        return "FinishScanStart or HighlightLimitCol differ";
    for (int c = 0; c < ours.ColCount(); ++c) {
        if (ours.ColWidth(c) != oracle.ColWidth(c))
            return "width of column " + std::to_string(c) + " differs";
        for (int r = 0; r < ours.RowCount(); ++r)
            if (ours.Cell(c, r) != oracle.Cell(c, r))
                return "cell (" + std::to_string(c) + "," + std::to_string(r) + ") differs";
    }
    return "identical";
}

void BM_BuildAndResult(benchmark::State& state, int size) {
    const TBenchRace& race = Race(size);
    const TStringListLines source(race.lines);
    const TSettingsRec settings = ResultOptions();
    TStringGrid grid;
    TResultFields fields;
    for (auto _ : state) {
        BuildLapChart(grid, source, kMeasure);
        ComputeResults(grid, source, settings, kMeasure, fields);
        benchmark::DoNotOptimize(fields);
    }
    shapes[size] = Shape(grid, race);
    state.SetItemsProcessed(state.iterations() * race.passings);
}

void BM_OracleBuildAndResult(benchmark::State& state, int size) {
    const TBenchRace& race = Race(size);
    const TSettingsRec settings = ResultOptions();
    TStringGrid grid;
    Oracle::TFields fields;
    for (auto _ : state) {
        Oracle::BuildLapChart(grid, race.lines, kMeasure);
        Oracle::ComputeResults(grid, race.lines, settings, kMeasure, fields);
        benchmark::DoNotOptimize(fields);
    }
    state.SetItemsProcessed(state.iterations() * race.passings);

    // The speed-up only counts if the outputs agree.
    const TStringListLines source(race.lines);
    TStringGrid ours;
    TResultFields ourFields;
    BuildLapChart(ours, source, kMeasure);
    ComputeResults(ours, source, settings, kMeasure, ourFields);
    identical[size] = FirstDifference(ours, ourFields, grid, fields);
}

// A rider whose next lap column already exists and has room: placing that passing adds no column and no row, so
// undoing it is one cell write and every iteration does the same work.
QString NextPassing(const TStringGrid& grid, const QStringList& lines) {
    QHash<QString, int> laps;
    for (const QString& line : lines)
        if (!line.isEmpty() && !IsFlagLine(line))
            ++laps[FoldStartNumber(line)];
    QString best;
    int bestLaps = 0;
    for (auto it = laps.cbegin(); it != laps.cend(); ++it) {
        const int next = it.value() + 1;
        if (next > grid.ColCount() - 1 || !grid.Cell(next, grid.RowCount() - 1).isEmpty())
            continue;
        if (best.isEmpty() || it.value() < bestLaps) {
            best = it.key();
            bestLaps = it.value();
        }
    }
    return best;
}

void BM_LivePlacement(benchmark::State& state, int size) {
    const TBenchRace& race = Race(size);
    QStringList lines = race.lines;
    TStringGrid grid;
    BuildLapChart(grid, TStringListLines(lines), kMeasure); // live mode: lap columns only
    const QString next = NextPassing(grid, lines);
    if (next.isEmpty()) {
        state.SkipWithError("no rider with room in its next lap column");
        return;
    }
    lines << next;
    const TStringListLines source(lines);
    const int caretLine = static_cast<int>(lines.size()); // Enter leaves the caret on the empty line below
    // The window keeps its lap index warm across passings: the race so far is counted once, before timing.
    TLapCountIndex index;
    index.CountBefore(source, caretLine - 1, next);
    for (auto _ : state) {
        const std::optional<TLivePlacement> placed = PlaceLivePassing(grid, source, caretLine, true, index);
        if (!placed) {
            state.SkipWithError("the passing was not placed");
            return;
        }
        grid.SetCell(placed->lap, placed->row, QString());
    }
}

TTimeList TimeListOf(const TBenchRace& race) {
    TTimeList list;
    QHash<QString, int> laps;
    for (int i = 0; i < static_cast<int>(race.lines.size()); ++i) {
        const QString& line = race.lines[i];
        if (line.isEmpty())
            continue;
        const bool flag = IsFlagLine(line);
        TDataRec rec;
        rec.PassTime = race.raceStart + race.seconds[static_cast<size_t>(i)] / 86'400.0;
        rec.LineIndex = i;
        rec.LapNo = flag ? 0 : ++laps[FoldStartNumber(line)];
        list.push_back({flag ? QStringLiteral("vlag") : line, rec});
    }
    return list;
}

// The time list as registration leaves it: one entry per passing-list line, recorded for that line.
TTimeList RegisteredTimeList(const TBenchRace& race) {
    TTimeList list;
    list.reserve(static_cast<size_t>(race.lines.size()));
    for (int i = 0; i < static_cast<int>(race.lines.size()); ++i) {
        TDataRec rec;
        rec.PassTime = race.raceStart + race.seconds[static_cast<size_t>(i)] / 86'400.0;
        rec.LineIndex = i;
        rec.LapNo = 1 + i / std::max(1, race.riders);
        list.push_back({race.lines[i], rec});
    }
    return list;
}

// About 1% of the lines edited after registration: start numbers retyped, passings inserted and deleted, in equal
// parts, spread over the race.
QStringList EditedLines(const QStringList& lines, int riders) {
    QStringList edited = lines;
    std::mt19937 random(4711);
    const int edits = std::max(1, static_cast<int>(lines.size()) / 100);
    std::vector<int> at(static_cast<size_t>(edits));
    for (int& a : at)
        a = std::uniform_int_distribution<int>(0, static_cast<int>(lines.size()) - 1)(random);
    std::sort(at.begin(), at.end(), std::greater<>());
    for (size_t e = 0; e < at.size(); ++e) {
        const QString other = QString::number(std::uniform_int_distribution<int>(1, riders)(random));
        switch (e % 3) {
        case 0:
            edited[at[e]] = other;
            break;
        case 1:
            edited.insert(at[e], other);
            break;
        default:
            edited.removeAt(at[e]);
            break;
        }
    }
    return edited;
}

void BM_AlignTimeRecords(benchmark::State& state, int size) {
    const TBenchRace& race = Race(size);
    const TTimeList registered = RegisteredTimeList(race);
    const QStringList lines = EditedLines(race.lines, race.riders);
    const TStringListLines source(lines);
    constexpr TDateTime kNow = 45'001.0;
    TTimeList list;
    for (auto _ : state) {
        state.PauseTiming();
        list = registered;
        state.ResumeTiming();
        AlignTimeRecords(list, source, kNow);
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<qint64>(lines.size()));

    // The speed only counts if the plain scan agrees; it is run once, untimed.
    TTimeList plain = registered;
    OracleTiming::AlignTimeRecords(plain, source, kNow);
    bool same = plain.size() == list.size();
    for (size_t k = 0; same && k < plain.size(); ++k) {
        const auto& a = plain[k].Record;
        const auto& b = list[k].Record;
        same = plain[k].Text == list[k].Text && a.has_value() == b.has_value() &&
               (!a || (a->PassTime == b->PassTime && a->LineIndex == b->LineIndex && a->LapNo == b->LapNo));
    }
    alignmentVerdict[size] = same ? "identical" : "DIFFERENT";
}

// The race's chart with its result, as the window shows it once the race is open.
TStringGrid ChartWithResult(const TBenchRace& race) {
    const TStringListLines source(race.lines);
    TStringGrid grid;
    TResultFields fields;
    BuildLapChart(grid, source, kMeasure);
    ComputeResults(grid, source, ResultOptions(), kMeasure, fields);
    return grid;
}

// A click on a random chart cell with the time-list index kept warm by the window.
void BM_CellReadout(benchmark::State& state, int size) {
    const TBenchRace& race = Race(size);
    const TStringGrid grid = ChartWithResult(race);
    const TTimeList list = TimeListOf(race);
    const TTimeListIndex index(list);
    const QLocale locale(QLocale::Dutch, QLocale::Netherlands);
    std::mt19937 random(static_cast<unsigned>(size));
    std::vector<std::pair<int, int>> cells;
    while (cells.size() < 4096) {
        const int c = std::uniform_int_distribution<int>(1, grid.ColCount() - 1)(random);
        const int r = std::uniform_int_distribution<int>(1, grid.RowCount() - 1)(random);
        if (!grid.Cell(c, r).isEmpty())
            cells.emplace_back(c, r);
    }
    size_t next = 0;
    for (auto _ : state) {
        const auto [c, r] = cells[next++ % cells.size()];
        benchmark::DoNotOptimize(ShowCellTime(grid, c, r, list, index, race.raceStart, 1100, locale));
    }
}

QTemporaryDir& RaceFolder() {
    static QTemporaryDir folder;
    return folder;
}

// The race of `size` passings on disk with its companions, written once; empty when it could not be written.
QString RaceFilePath(int size) {
    static std::map<int, QString> paths;
    if (const auto it = paths.find(size); it != paths.end())
        return it->second;
    const TBenchRace& race = Race(size);
    // KALVITOR_BENCH_RACES names a folder to keep the race files in, to time kalvitor-export on them afterwards.
    const QString keep = qEnvironmentVariable("KALVITOR_BENCH_RACES");
    const QString name = QStringLiteral("race%1.txt").arg(size);
    const QString path = keep.isEmpty() ? RaceFolder().filePath(name) : QDir(keep).filePath(name);
    const TRaceWrite written =
        WriteRaceFile(path, race.lines.join(u'\n') + u'\n', TimeListOf(race), race.raceStart, 1'700);
    return paths[size] = written.Ok() && written.TimeRecordsFile.Ok() ? path : QString();
}

void BM_ReadRaceFile(benchmark::State& state, int size) {
    const QString path = RaceFilePath(size);
    if (path.isEmpty()) {
        state.SkipWithError("the race file could not be written");
        return;
    }
    for (auto _ : state) {
        const TRaceRead read = ReadRaceFile(path);
        if (!read.Ok() || read.TimeList.empty()) {
            state.SkipWithError("the race file could not be read");
            return;
        }
        benchmark::DoNotOptimize(read.PassingText.size());
    }
    state.SetItemsProcessed(state.iterations() * Race(size).passings);
}

// The floor for reading a race: the same three files read whole, the two texts decoded and split at each line feed by
// Qt's own plain functions (the carriage returns stay), the records' bytes only read.
void BM_PlainReadDecodeSplit(benchmark::State& state, int size) {
    const QString path = RaceFilePath(size);
    if (path.isEmpty()) {
        state.SkipWithError("the race file could not be written");
        return;
    }
    const auto readAll = [](const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (auto _ : state) {
        const QStringList passings = QString::fromLatin1(readAll(path)).split(u'\n');
        const QStringList names =
            QString::fromLatin1(readAll(CompanionFileName(path, kTimeNamesExtension))).split(u'\n');
        const QByteArray records = readAll(CompanionFileName(path, kTimeRecordsExtension));
        if (passings.size() < 2 || names.size() < 2 || records.isEmpty()) {
            state.SkipWithError("the race file could not be read");
            return;
        }
        benchmark::DoNotOptimize(passings.size() + names.size() + records.size());
    }
}

// kalvitor-export's work on a race file, in the process: the race opened through the race object (read, build,
// result), then the text `write` makes of it, as Windows-1252.
template <class Write> void BenchExport(benchmark::State& state, int size, const Write& write) {
    const QString path = RaceFilePath(size);
    const TSettingsRec settings = StartupSettings(TFontSpec{});
    const TFixedClock clock(45'001.0);
    const QLocale locale(QLocale::Dutch, QLocale::Netherlands);
    for (auto _ : state) {
        TTextPassingList passingList;
        TRace race(passingList, clock, locale, kMeasure);
        if (path.isEmpty() || !race.Open(path, settings).Ok()) {
            state.SkipWithError("the race file could not be read");
            return;
        }
        benchmark::DoNotOptimize(EncodeWin1252(write(race, locale)).size());
    }
    state.SetItemsProcessed(state.iterations() * Race(size).passings);
}

// The whole chart, or the lap-time list.
void BM_ExportChart(benchmark::State& state, int size) {
    BenchExport(state, size, [](const TRace& race, const QLocale&) { return race.CopyText(TCopyContent::WholeChart); });
}

void BM_ExportLapTimes(benchmark::State& state, int size) {
    BenchExport(state, size, [](const TRace& race, const QLocale& locale) {
        QString text;
        for (const TTimedLap& lap : race.LapTimes())
            text += lap.StartNumber + u'\t' + QString::number(lap.Lap) + u'\t' + FormatLapTime(lap.Duration, locale) +
                    QStringLiteral("\r\n");
        return text;
    });
}

// The journal write that follows every Enter: the whole race, atomically and durably on disk.
void BM_JournalWrite(benchmark::State& state, int size) {
    const TBenchRace& race = Race(size);
    const TRecoveryState recovery{race.lines.join(u'\n') + u'\n', TimeListOf(race), race.raceStart, 1'700, {}};
    TRecoveryJournal journal(RaceFolder().filePath(QStringLiteral("journal%1").arg(size)));
    for (auto _ : state) {
        if (!journal.Write(recovery)) {
            state.SkipWithError("the journal could not be written");
            return;
        }
    }
    journal.Remove();
}

// An A4 sheet at 600 dpi with fixed character widths; it records nothing, so only the engine is timed.
class TBenchPrinter : public TPrinterDevice {
public:
    bool BeginDoc() override { return open_ = true; }
    bool EndDoc() override { return !(open_ = false); }
    void AbortDoc() override { open_ = false; }
    bool NewPage() override { return true; }
    bool DocumentOpen() const override { return open_; }
    QString LastError() const override { return QString(); }
    bool SetOrientation(TPrinterOrientation orientation) override {
        if (open_)
            return false;
        orientation_ = orientation;
        return true;
    }
    TPrinterOrientation Orientation() const override { return orientation_; }
    int DotsPerInchX() const override { return 600; }
    int DotsPerInchY() const override { return 600; }
    QSize PhysicalPageSize() const override { return Landscape() ? QSize(7016, 4960) : QSize(4960, 7016); }
    QSize PrintableAreaSize() const override { return PhysicalPageSize() - QSize(200, 200); }
    QPoint PrintableAreaOffset() const override { return {100, 100}; }
    void SetFont(const TFontSpec& font) override { size_ = std::max(font.Size, 1); }
    int TextWidth(const QString& text) const override { return static_cast<int>(text.size()) * 4 * size_; }
    TTextMetrics TextMetrics() const override { return {6 * size_, size_}; }
    void TextOut(int, int, const QString&) override {}
    void DrawLine(int, int, int, int, int) override {}
    void SetBrushColor(quint32) override {}
    void FillRect(int, int, int, int) override {}

private:
    bool Landscape() const { return orientation_ == TPrinterOrientation::Landscape; }
    bool open_ = false;
    int size_ = 10;
    TPrinterOrientation orientation_ = TPrinterOrientation::Portrait;
};

void BM_PrintLayout(benchmark::State& state, int size) {
    const TBenchRace& race = Race(size);
    const TStringGrid grid = ChartWithResult(race);
    TSettingsRec settings = ResultOptions();
    TBenchPrinter printer;
    TPrintObject job(printer, grid, settings);
    if (!job.BeginJob()) {
        state.SkipWithError("the print job did not start");
        return;
    }
    job.CreateColumnData();
    job.SetMargins(15, 15, 15, 15);
    job.SetupChart(TFontSpec{QStringLiteral("Arial"), 10, 0, 0}, 0x0000FF, true, true, false, false, false, false,
                   QString(), 10);
    qint32 pages = 0;
    for (auto _ : state) {
        job.LayoutColumns();
        pages = job.CountPages();
        benchmark::DoNotOptimize(pages);
    }
    job.AbortJob();
    state.counters["row pages"] = pages & 0xFFFFFF;
    state.counters["extra bands"] = pages >> 24;
}

constexpr int kEntryCount = 5'000;

// An entry list as a club secretary exports it: UTF-8, first and last name, club and class, a quoted name now and
// then. The first entries are the riders of the race of `size` passings, the rest never show up.
QByteArray EntryListBytes(int size) {
    const TBenchRace& race = Race(size);
    static const char16_t* first[] = {u"Andr\u00e9", u"S\u00f8ren", u"Pawe\u0142", u"Jan", u"Chlo\u00eb", u"Piet"};
    static const char16_t* last[] = {u"Dupr\u00e9", u"Kj\u00e6r", u"\u0141ukasz", u"van der Berg", u"de Vries"};
    QString text = QStringLiteral("Startnr;Voornaam;Achternaam;Club;Klasse\r\n");
    for (int i = 0; i < kEntryCount; ++i) {
        const QString number =
            QString::number(i + 1) + (i < race.riders && i % 20 == 11 ? QStringLiteral("a") : QString());
        const QString surname = QString::fromUtf16(last[i % 5]);
        text += number + u';' + QString::fromUtf16(first[i % 6]) + u';' +
                (i % 7 == 0 ? u'"' + surname + QStringLiteral(";sr\"") : surname) + QStringLiteral(";MC ") +
                QString::number(i % 40) + QStringLiteral(";MX") + QString::number(1 + i % 4) + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

void BM_LoadEntryList(benchmark::State& state) {
    const QByteArray bytes = EntryListBytes(kOracleLimit);
    for (auto _ : state) {
        const TEntryListImport imported = ImportEntryList(bytes);
        if (!imported.List || imported.List->Size() != kEntryCount || !imported.Problems.empty()) {
            state.SkipWithError("the entry list did not load whole");
            return;
        }
        benchmark::DoNotOptimize(imported.List->Size());
    }
    state.SetItemsProcessed(state.iterations() * kEntryCount);
}

// Every cell of the chart asks the list for its rider, as a chart tooltip or an unknown-number mark would.
void BM_EntryLookup(benchmark::State& state) {
    const TEntryList list = *ImportEntryList(EntryListBytes(kOracleLimit)).List;
    const TBenchRace& race = Race(kOracleLimit);
    size_t next = 0;
    for (auto _ : state) {
        const QString& line = race.lines[static_cast<qsizetype>(next++ % static_cast<size_t>(race.lines.size()))];
        benchmark::DoNotOptimize(list.Find(line));
    }
}

// The whole publication: the sheet from the chart, its time list and the entry list, then its HTML and CSV.
void BM_ResultSheet(benchmark::State& state, int size) {
    const TBenchRace& race = Race(size);
    const TStringGrid grid = ChartWithResult(race);
    const TTimeList list = TimeListOf(race);
    const TEntryList entries = *ImportEntryList(EntryListBytes(size)).List;
    const QLocale locale(QLocale::Dutch, QLocale::Netherlands);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const TResultSheet sheet =
            MakeResultSheet(grid, list, race.raceStart, 1'700, entries, QStringLiteral("race.txt"), QDate(), locale);
        bytes = ResultSheetHtml(sheet, locale).size() + ResultSheetCsv(sheet).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["sheet bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * race.passings);
}

// Each line's passing time, as the check gets it from the time list.
std::vector<TDateTime> LineTimes(const TBenchRace& race) {
    std::vector<TDateTime> times;
    times.reserve(race.seconds.size());
    for (const double s : race.seconds)
        times.push_back(race.raceStart + s / 86'400.0);
    return times;
}

constexpr int kConfirmedLines = 1'000;

// One Enter near the end of a race of `size` passings: the check has seen the race so far, and each iteration
// confirms one more line with its time. The benchmark runs exactly kConfirmedLines iterations, one line each.
void BM_CheckPerEnter(benchmark::State& state, int size) {
    const TBenchRace& race = Race(size);
    const TStringListLines source(race.lines);
    const std::vector<TDateTime> times = LineTimes(race);
    TPlausibilityCheck check;
    int line = static_cast<int>(race.lines.size()) - kConfirmedLines;
    check.CheckThrough(source, line - 1, [&](int i) { return times[static_cast<size_t>(i)]; });
    for (auto _ : state) {
        benchmark::DoNotOptimize(check.ConfirmLine(source, line, times[static_cast<size_t>(line)]));
        ++line;
    }
    state.counters["warnings"] = static_cast<double>(check.Warnings().size());
}

void BM_CheckWholeList(benchmark::State& state, int size) {
    const TBenchRace& race = Race(size);
    const TStringListLines source(race.lines);
    const std::vector<TDateTime> times = LineTimes(race);
    size_t warnings = 0;
    for (auto _ : state) {
        const auto found = CheckPassingList(source, {}, {}, [&](int i) { return times[static_cast<size_t>(i)]; });
        warnings = found.size();
        benchmark::DoNotOptimize(warnings);
    }
    state.counters["warnings"] = static_cast<double>(warnings);
    state.counters["per 100 lines"] = 100.0 * static_cast<double>(warnings) / static_cast<double>(race.lines.size());
}

// The second operator's list: `perThousand` of the lines retyped, left out or added, in equal parts.
QStringList OtherOperator(const QStringList& lines, int riders, int perThousand, int& planted) {
    QStringList other;
    other.reserve(lines.size() + lines.size() / 10);
    std::mt19937 random(perThousand);
    std::uniform_int_distribution<int> permille(0, 999);
    planted = 0;
    for (const QString& line : lines) {
        if (permille(random) >= perThousand) {
            other << line;
            continue;
        }
        ++planted;
        const QString typo = QString::number(std::uniform_int_distribution<int>(1, riders)(random));
        switch (planted % 3) {
        case 0:
            other << typo;
            break;
        case 1:
            break;
        default:
            other << typo << line;
            break;
        }
    }
    return other;
}

void BM_Compare(benchmark::State& state, int size, int perThousand) {
    const TBenchRace& race = Race(size);
    int planted = 0;
    const QStringList other = OtherOperator(race.lines, race.riders, perThousand, planted);
    const TStringListLines a(race.lines);
    const TStringListLines b(other);
    size_t found = 0;
    for (auto _ : state) {
        const auto differences = CompareLines(a, b);
        found = differences.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["planted"] = planted;
    state.counters["found"] = static_cast<double>(found);
}

// Keeps each benchmark's real time per iteration for the summary.
class TSummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration && run.iterations > 0) {
                wall[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
                cpu[run.benchmark_name()] = run.cpu_accumulated_time / static_cast<double>(run.iterations);
            }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> wall;
    std::map<std::string, double> cpu;
};

std::string Name(const char* what, int size) {
    return std::string(what) + "/" + std::to_string(size);
}

// One benchmark of a race size, timed by the wall clock as the operator waits.
benchmark::internal::Benchmark* Register(const char* what, void (*bench)(benchmark::State&, int), int size,
                                         benchmark::TimeUnit unit) {
    return benchmark::RegisterBenchmark(Name(what, size).c_str(), bench, size)->Unit(unit)->UseRealTime();
}

// Wall time is what the operator waits; CPU time is printed too because a shared machine's load inflates the wall
// figures of the longer runs.
void PrintTable(const char* title, const std::map<std::string, double>& seconds) {
    auto ms = [&](const char* what, int size) -> double {
        // UseRealTime() adds this to the name.
        const auto it = seconds.find(Name(what, size) + "/real_time");
        return it == seconds.end() ? -1 : it->second * 1e3;
    };
    auto cell = [](double v, const char* format) {
        char text[32];
        if (v < 0)
            std::snprintf(text, sizeof text, "%s", "-");
        else
            std::snprintf(text, sizeof text, format, v);
        return std::string(text);
    };
    std::printf("\n%s, milliseconds per operation\n", title);
    std::printf("%10s | %14s | %12s | %11s | %14s | %14s | %13s | %12s | %12s\n", "passings", "build+result", "oracle",
                "oracle/ours", "live placement", "read race file", "journal write", "print layout", "cell readout");
    for (const int size : kSizes) {
        const double ours = ms("BuildAndResult", size);
        const double oracle = ms("OracleBuildAndResult", size);
        std::printf("%10d | %14s | %12s | %11s | %14s | %14s | %13s | %12s | %12s\n", size, cell(ours, "%.3f").c_str(),
                    cell(oracle, "%.1f").c_str(), cell(oracle > 0 && ours > 0 ? oracle / ours : -1, "%.0f").c_str(),
                    cell(ms("LivePlacement", size), "%.4f").c_str(), cell(ms("ReadRaceFile", size), "%.2f").c_str(),
                    cell(ms("JournalWrite", size), "%.2f").c_str(), cell(ms("PrintLayout", size), "%.3f").c_str(),
                    cell(ms("CellReadout", size), "%.4f").c_str());
    }
    const auto growth = [&](const char* what, const char* label) {
        const double big = ms(what, 1'000'000);
        const double small = ms(what, 100'000);
        if (big > 0 && small > 0)
            std::printf("%s growth, 1,000,000 / 100,000 passings: %.1f (%.1f / %.1f)\n", label, big / small, big,
                        small);
    };
    growth("BuildAndResult", "build+result");
    growth("ExportChart", "export of the chart");
    growth("ExportLapTimes", "export of the lap times");
    for (const int size : kSizes) {
        const double read = ms("ReadRaceFile", size);
        const double plain = ms("PlainReadDecodeSplit", size);
        if (read > 0 && plain > 0)
            std::printf("read race file / plain read-decode-split at %d passings: %.2f (%.1f / %.1f)\n", size,
                        read / plain, read, plain);
    }
    if (const double align = ms("AlignTimeRecords", kOracleLimit); align >= 0)
        std::printf("time-list alignment, %d passings with 1%% of the lines edited: %.2f\n", kOracleLimit, align);
    auto plain = [&](const std::string& name) {
        const auto it = seconds.find(name + "/real_time");
        return it == seconds.end() ? -1 : it->second * 1e3;
    };
    if (const double load = plain("LoadEntryList"); load >= 0)
        std::printf("loading an entry list of %d riders: %.2f\n", kEntryCount, load);
    for (const int size : kSizes)
        if (const double sheet = ms("ResultSheet", size); sheet >= 0)
            std::printf("result sheet (model, HTML and CSV) of %d passings: %.2f\n", size, sheet);
}

// The plausibility check and the two-operator compare, wall and CPU time.
void PrintCheckAndCompare(const TSummaryReporter& reporter) {
    auto cell = [&](const std::string& name, double scale, const char* format) {
        const auto wall = reporter.wall.find(name + "/real_time");
        const auto cpu = reporter.cpu.find(name + "/real_time");
        if (wall == reporter.wall.end() || cpu == reporter.cpu.end())
            return std::string("-");
        char text[48];
        std::snprintf(text, sizeof text, format, wall->second * scale, cpu->second * scale);
        return std::string(text);
    };
    std::printf("\nPlausibility check and compare, wall / CPU time per operation\n");
    std::printf("%10s | %18s | %18s | %18s | %18s | %18s\n", "lines", "check one Enter us", "check list ms",
                "compare 0.1% ms", "compare 10% ms", "compare all ms");
    for (const int size : {10'000, 100'000}) {
        const std::string enter = Name("CheckPerEnter", size) + "/iterations:" + std::to_string(kConfirmedLines);
        const std::string compare = Name("Compare", size) + "/";
        std::printf("%10d | %18s | %18s | %18s | %18s | %18s\n", size, cell(enter, 1e6, "%.2f / %.2f").c_str(),
                    cell(Name("CheckWholeList", size), 1e3, "%.1f / %.1f").c_str(),
                    cell(compare + "1permille", 1e3, "%.1f / %.1f").c_str(),
                    cell(compare + "100permille", 1e3, "%.1f / %.1f").c_str(),
                    cell(compare + "1000permille", 1e3, "%.1f / %.1f").c_str());
    }
}

void PrintSummary(const TSummaryReporter& reporter) {
    PrintTable("Wall time", reporter.wall);
    PrintTable("CPU time", reporter.cpu);
    PrintCheckAndCompare(reporter);
    for (const auto& [size, shape] : shapes)
        std::printf("race of %d passings: %s\n", size, shape.c_str());
    for (const auto& [size, verdict] : identical)
        std::printf("oracle and core at %d passings: %s\n", size, verdict.c_str());
    for (const auto& [size, verdict] : alignmentVerdict)
        std::printf("plain and indexed alignment at %d passings: %s\n", size, verdict.c_str());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory of this process: %ld MB\n", usage.ru_maxrss / 1024);
}

} // namespace

int main(int argc, char** argv) {
    for (const int size : kSizes) {
        const benchmark::TimeUnit unit = size >= 100'000 ? benchmark::kMillisecond : benchmark::kMicrosecond;
        Register("BuildAndResult", BM_BuildAndResult, size, unit);
        if (size <= kOracleLimit)
            Register("OracleBuildAndResult", BM_OracleBuildAndResult, size, benchmark::kMillisecond);
        Register("LivePlacement", BM_LivePlacement, size, benchmark::kMicrosecond);
        Register("ReadRaceFile", BM_ReadRaceFile, size, unit);
        Register("PlainReadDecodeSplit", BM_PlainReadDecodeSplit, size, unit);
        Register("ExportChart", BM_ExportChart, size, unit);
        Register("ExportLapTimes", BM_ExportLapTimes, size, unit);
        if (size <= kOracleLimit)
            Register("JournalWrite", BM_JournalWrite, size, benchmark::kMillisecond);
        Register("PrintLayout", BM_PrintLayout, size, benchmark::kMicrosecond);
        Register("CellReadout", BM_CellReadout, size, benchmark::kMicrosecond);
    }
    for (const int size : kSizes)
        Register("ResultSheet", BM_ResultSheet, size, benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LoadEntryList", BM_LoadEntryList)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("EntryLookup", BM_EntryLookup)->Unit(benchmark::kMicrosecond)->UseRealTime();
    for (const int size : {10'000, 100'000}) {
        benchmark::RegisterBenchmark(Name("CheckPerEnter", size).c_str(), BM_CheckPerEnter, size)
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(kConfirmedLines)
            ->UseRealTime();
        Register("CheckWholeList", BM_CheckWholeList, size, benchmark::kMillisecond);
        for (const int perThousand : {1, 100, 1000})
            benchmark::RegisterBenchmark(
                (Name("Compare", size) + "/" + std::to_string(perThousand) + "permille").c_str(), BM_Compare, size,
                perThousand)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    Register("AlignTimeRecords", BM_AlignTimeRecords, kOracleLimit, benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintSummary(reporter);
    return 0;
}
