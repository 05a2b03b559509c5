#include "live/LiveRace.h"

#include "live/LiveSnapshot.h"

#include "chart/KalvitorAlg.h"
#include "checks/Plausibility.h"
#include "files/Settings.h"
#include "model/EntryList.h"
#include "model/PassingList.h"
#include "model/StringGrid.h"
#include "publish/ResultSheet.h"
#include "race/Race.h"
#include "timing/TimeFormat.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// How far back from the end of the passing list the speaker's passings and the flag's riders are looked for: a list
// ending in thousands of empty lines must not make every snapshot walk them.
constexpr int kTailLinesMax = 4000;

std::optional<qint64> Ms(double days) {
    if (!std::isfinite(days))
        return std::nullopt;
    const std::optional<qint64> ms = DurationMs(days);
    return ms;
}

// The passing times of each rider of the time list (start numbers folded as the chart folds them), in list order: the
// c-th is the end of that text's lap c. An entry without a record has no time (NaN), as the readout counts it.
using TTimesByText = QHash<QString, std::vector<double>>;

TTimesByText TimesByText(const TTimeList& list) {
    TTimesByText times;
    for (const TTimeEntry& entry : list)
        times[FoldStartNumber(entry.Text)].push_back(entry.Record ? entry.Record->PassTime : std::nan(""));
    return times;
}

double TimeAt(const std::vector<double>* times, int lap) {
    if (!times || lap < 1 || lap > static_cast<int>(times->size()))
        return std::nan("");
    return (*times)[static_cast<size_t>(lap - 1)];
}

// Lap `lap` of a text as the readout takes it: its lap-th passing less the one before, or less the race start.
std::optional<qint64> LapMs(const std::vector<double>* times, int lap, TDateTime raceStart) {
    const double end = TimeAt(times, lap);
    const double begin = lap == 1 ? (raceStart > 0 ? raceStart : std::nan("")) : TimeAt(times, lap - 1);
    if (!std::isfinite(end) || !std::isfinite(begin))
        return std::nullopt;
    const std::optional<qint64> ms = Ms(end - begin);
    return ms && *ms > 0 ? ms : std::nullopt;
}

struct TRiderState {
    QString Text;                     // in his highest lap cell
    const QString* TopCell = nullptr; // that cell while the chart is read, so the text is copied once
    int Laps = 0;
    int Row = 0;
    double LastTime = std::nan(""); // when he completed his highest lap
    std::optional<qint64> LastLapMs;
    std::optional<qint64> FastestMs;
    int FastestLapNo = 0;
    bool InControle = false;
    bool Finished = false;
};

// Every rider of the chart's lap columns, by folded start number.
class TRiders {
public:
    std::vector<TRiderState> All;
    int Cells = 0;

    TRiderState* Find(const QString& number) {
        const auto it = byKey_.constFind(FoldStartNumber(number));
        return it == byKey_.cend() ? nullptr : &All[static_cast<size_t>(*it)];
    }

    // Each cell's exact text is looked up first, so only a text not seen before is folded.
    qsizetype Get(const QString& text) {
        if (const auto seen = byText_.constFind(text); seen != byText_.cend())
            return *seen;
        const QString key = FoldStartNumber(text);
        auto it = byKey_.constFind(key);
        if (it == byKey_.cend()) {
            it = byKey_.insert(key, static_cast<qsizetype>(All.size()));
            All.emplace_back();
            All.back().Text = text;
        }
        byText_.insert(text, *it);
        return *it;
    }

private:
    QHash<QString, qsizetype> byKey_;
    QHash<QString, qsizetype> byText_;
};

void HideNames(TResultSheet& sheet) {
    auto hide = [](TSheetTable& table) {
        for (auto* rows : {&table.Ranked, &table.NotRanked, &table.NotStarted})
            for (TSheetRow& row : *rows) {
                row.Name.clear();
                row.Club.clear();
            }
    };
    hide(sheet.Overall);
    for (TSheetTable& table : sheet.Classes)
        hide(table);
}

int LastLapColumn(const TStringGrid& grid) {
    const int resultCol = FindColumn(grid, kResultHeader);
    return resultCol > 0 ? resultCol - 1 : grid.ColCount() - 1;
}

class TReader {
public:
    TReader(const TRace& race, const TSettingsRec& settings, const TLiveOptions& options)
        : race_(race), settings_(settings), options_(options), grid_(race.Grid()), lastLap_(LastLapColumn(grid_)) {}

    TLiveRace Read() {
        live_.NamesHidden = options_.HideNames;
        live_.Determined = !race_.LiveMode() && race_.HasResult();
        live_.Timed = !race_.TimeList().empty();
        live_.Event = options_.Event.simplified();
        live_.Place = options_.Place.simplified();
        live_.RaceName = QFileInfo(race_.FileName()).completeBaseName();
        const QString event = live_.Event.isEmpty() ? settings_.OwnText.simplified() : live_.Event;
        live_.Title = !event.isEmpty()           ? event
                      : live_.RaceName.isEmpty() ? QStringLiteral("Live")
                                                 : QStringLiteral("Live ") + live_.RaceName;
        times_ = TimesByText(race_.TimeList());
        ReadChart();
        ReadWarnings();
        ReadFlag();
        if (live_.Determined)
            RankByResult();
        else
            RankRunning();
        ReadLeaderAndFastest();
        ReadRecent();
        ReadLastPassingTime();
        ReadChartPart();
        return std::move(live_);
    }

private:
    // One walk over the lap columns: each rider's laps, the row of his last lap, and his lap times.
    void ReadChart() {
        const TDateTime raceStart = race_.RaceStart();
        std::vector<const std::vector<double>*> timesOf; // by text seen, in step with the riders' text index
        QHash<QString, const std::vector<double>*> textTimes;
        for (int c = 1; c <= lastLap_; ++c) {
            for (int r = 1; r < grid_.RowCount(); ++r) {
                const QString& s = grid_.Cell(c, r);
                if (s.isEmpty())
                    break;
                ++riders_.Cells;
                TRiderState& rider = riders_.All[static_cast<size_t>(riders_.Get(s))];
                const std::vector<double>* times = nullptr;
                if (live_.Timed) {
                    auto it = textTimes.constFind(s);
                    if (it == textTimes.cend()) {
                        const auto found = times_.constFind(FoldStartNumber(s));
                        it = textTimes.insert(s, found == times_.cend() ? nullptr : &*found);
                    }
                    times = *it;
                }
                const std::optional<qint64> lap = times ? LapMs(times, c, raceStart) : std::nullopt;
                if (c > rider.Laps) {
                    rider.TopCell = &s;
                    rider.Laps = c;
                    rider.Row = r;
                    rider.LastLapMs = lap;
                    rider.LastTime = TimeAt(times, c);
                }
                if (lap && (!rider.FastestMs || *lap < *rider.FastestMs)) {
                    rider.FastestMs = lap;
                    rider.FastestLapNo = c;
                }
            }
        }
        live_.PassingCount = riders_.Cells;
        for (TRiderState& rider : riders_.All)
            if (rider.TopCell)
                rider.Text = *rider.TopCell;
    }

    // The cells the check points at, and the laps whose time it doubts (no fastest lap among them). The fastest laps
    // were taken before the doubtful ones were known, so they are taken again for the riders concerned.
    void ReadWarnings() {
        const std::vector<TPlausibilityWarning>& warnings = race_.Check().Warnings();
        live_.OpenWarnings = static_cast<int>(warnings.size());
        if (warnings.empty())
            return;
        QSet<qsizetype> again;
        for (const TWarningCell& cell : race_.WarningCells()) {
            marks_.insert({cell.Cell.Col, cell.Cell.Row});
            const QString& text = grid_.Cell(cell.Cell.Col, cell.Cell.Row);
            if (TRiderState* rider = riders_.Find(text)) {
                rider->InControle = true;
                if (DoubtsLapTime(warnings[static_cast<size_t>(cell.Warning)].Kind)) {
                    doubtful_.insert({FoldStartNumber(text), cell.Cell.Col});
                    again.insert(rider - riders_.All.data());
                }
            }
        }
        for (const qsizetype k : again)
            RetakeFastest(riders_.All[static_cast<size_t>(k)]);
    }

    void RetakeFastest(TRiderState& rider) {
        rider.FastestMs.reset();
        rider.FastestLapNo = 0;
        const QString key = FoldStartNumber(rider.Text);
        for (int c = 1; c <= rider.Laps; ++c) {
            const QString* text = CellOf(key, c);
            if (!text || doubtful_.contains({key, c}))
                continue;
            const auto found = times_.constFind(FoldStartNumber(*text));
            const std::optional<qint64> lap =
                found == times_.cend() ? std::nullopt : LapMs(&*found, c, race_.RaceStart());
            if (lap && (!rider.FastestMs || *lap < *rider.FastestMs)) {
                rider.FastestMs = lap;
                rider.FastestLapNo = c;
            }
        }
    }

    // The cell text of a rider in lap column `lap`; nothing when he is not in it.
    const QString* CellOf(const QString& key, int lap) const {
        if (lap < 1 || lap > lastLap_)
            return nullptr;
        for (int r = 1; r < grid_.RowCount(); ++r) {
            const QString& s = grid_.Cell(lap, r);
            if (s.isEmpty())
                break;
            if (SameStartNumber(s, key))
                return &s;
        }
        return nullptr;
    }

    int RowOf(const QString& number, int lap) const {
        if (lap < 1 || lap > lastLap_)
            return 0;
        for (int r = 1; r < grid_.RowCount(); ++r) {
            const QString& s = grid_.Cell(lap, r);
            if (s.isEmpty())
                break;
            if (SameStartNumber(s, number))
                return r;
        }
        return 0;
    }

    int TailLow(int lineCount) const { return std::max(0, lineCount - kTailLinesMax); }

    // The flag as the result reads it: the latest flag line in the list's tail; whoever passed after it finished.
    void ReadFlag() {
        const TLineSource& lines = race_.ChartPassings();
        flagLine_ = race_.FindFlagLine();
        live_.FlagOut = flagLine_ >= 0;
        if (!live_.FlagOut)
            return;
        QSet<QString> seen;
        const int n = lines.LineCount();
        for (int i = flagLine_ + 1; i < n; ++i) {
            const QString line = lines.Line(i);
            if (line.isEmpty() || IsFlagLine(line))
                continue;
            const QString key = FoldStartNumber(line);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            if (TRiderState* rider = riders_.Find(line)) {
                rider->Finished = true;
                finishOrder_.push_back(key);
            }
        }
    }

    TLiveRider Rider(const TRiderState& state) const {
        TLiveRider rider;
        rider.Number = state.Text;
        rider.Laps = state.Laps;
        rider.LastLapMs = state.LastLapMs;
        rider.FastestMs = state.FastestMs;
        rider.FastestLapNo = state.FastestLapNo;
        rider.Finished = state.Finished;
        rider.InControle = state.InControle;
        if (const TEntry* entry = race_.Entries().Find(state.Text)) {
            rider.Class = entry->Class;
            if (!options_.HideNames) {
                rider.Name = entry->Name;
                rider.Club = entry->Club;
            }
        }
        return rider;
    }

    // While the race runs: most laps first, then in the order they completed their last one.
    void RankRunning() {
        std::vector<const TRiderState*> order;
        order.reserve(riders_.All.size());
        for (const TRiderState& rider : riders_.All)
            order.push_back(&rider);
        std::stable_sort(order.begin(), order.end(), [](const TRiderState* a, const TRiderState* b) {
            return a->Laps != b->Laps ? a->Laps > b->Laps : a->Row < b->Row;
        });
        std::vector<TLiveRider> overall;
        overall.reserve(order.size());
        for (const TRiderState* state : order) {
            overall.push_back(Rider(*state));
            overall.back().Overall = static_cast<int>(overall.size());
            lastTimes_.push_back(state->LastTime);
        }
        Group(std::move(overall));
        for (TLiveClass& table : live_.Classes)
            RunningGaps(table);
    }

    // Gaps to the class leader: in laps, else in time on the same lap.
    void RunningGaps(TLiveClass& table) {
        if (table.Riders.empty())
            return;
        const TLiveRider& leader = table.Riders.front();
        const double leaderTime = lastTimes_[static_cast<size_t>(leader.Overall - 1)];
        for (size_t k = 1; k < table.Riders.size(); ++k) {
            TLiveRider& rider = table.Riders[k];
            if (rider.Laps < leader.Laps) {
                rider.GapLaps = leader.Laps - rider.Laps;
                continue;
            }
            const double own = lastTimes_[static_cast<size_t>(rider.Overall - 1)];
            if (std::isfinite(own) && std::isfinite(leaderTime) && own >= leaderTime)
                rider.GapMs = Ms(own - leaderTime);
        }
    }

    // Riders into their classes, in the order the entry list names the classes, riders of none last.
    void Group(std::vector<TLiveRider> overall) {
        const TEntryList& entries = race_.Entries();
        if (!entries.HasClasses()) {
            for (TLiveRider& rider : overall)
                rider.Position = rider.Overall;
            live_.Classes.push_back({QString(), std::move(overall)});
            return;
        }
        QHash<QString, size_t> byClass;
        for (const TEntry& e : entries.Entries())
            if (!e.Class.isEmpty() && !byClass.contains(e.Class.toCaseFolded())) {
                byClass.insert(e.Class.toCaseFolded(), live_.Classes.size());
                live_.Classes.push_back({e.Class, {}});
            }
        TLiveClass none{kNoClassTitle, {}};
        std::vector<int> placed(live_.Classes.size() + 1, 0); // riders with a place in each table, `none` last
        for (TLiveRider& rider : overall) {
            const auto it = byClass.constFind(rider.Class.toCaseFolded());
            const bool inNone = rider.Class.isEmpty() || it == byClass.cend();
            TLiveClass& table = inNone ? none : live_.Classes[*it];
            if (rider.Overall > 0)
                rider.Position = ++placed[inNone ? live_.Classes.size() : *it];
            table.Riders.push_back(std::move(rider));
        }
        live_.Classes.push_back(std::move(none));
        std::erase_if(live_.Classes, [](const TLiveClass& c) { return c.Riders.empty(); });
    }

    // Once determined: the places, laps and gaps of the published sheet, with the officials' decisions.
    void RankByResult() {
        live_.Sheet = race_.ResultSheet(settings_, TSheetHeading{options_.Event, options_.Place});
        if (options_.HideNames)
            HideNames(*live_.Sheet);
        const TResultSheet& sheet = *live_.Sheet;
        std::vector<TLiveRider> overall;
        auto take = [&](const TSheetRow& row) {
            TLiveRider rider;
            if (TRiderState* state = riders_.Find(row.StartNumber))
                rider = Rider(*state);
            else
                rider.Number = row.StartNumber;
            rider.Overall = row.Position;
            rider.Laps = row.Laps;
            rider.GapLaps = row.LapsBehind;
            rider.GapMs = row.TimeBehind ? Ms(*row.TimeBehind) : std::nullopt;
            rider.Status = row.Status;
            rider.Reason = row.Reason;
            overall.push_back(std::move(rider));
        };
        for (const TSheetRow& row : sheet.Overall.Ranked)
            take(row);
        for (const TSheetRow& row : sheet.Overall.NotRanked)
            take(row);
        if (!sheet.ByClass) {
            for (TLiveRider& rider : overall)
                rider.Position = rider.Overall;
            live_.Classes.push_back({QString(), std::move(overall)});
            return;
        }
        // The sheet's class tables carry the gaps to each class's winner.
        QHash<QString, const TSheetRow*> classRows;
        for (const TSheetTable& table : sheet.Classes)
            for (const auto* rows : {&table.Ranked, &table.NotRanked})
                for (const TSheetRow& row : *rows)
                    classRows.insert(FoldStartNumber(row.StartNumber), &row);
        Group(std::move(overall));
        for (TLiveClass& table : live_.Classes)
            for (TLiveRider& rider : table.Riders)
                if (const TSheetRow* row = classRows.value(FoldStartNumber(rider.Number))) {
                    rider.Position = row->ClassPosition;
                    rider.GapLaps = row->LapsBehind;
                    rider.GapMs = row->TimeBehind ? Ms(*row->TimeBehind) : std::nullopt;
                }
    }

    void ReadLeaderAndFastest() {
        const TLiveRider* leader = nullptr;
        for (const TLiveClass& table : live_.Classes)
            for (const TLiveRider& rider : table.Riders)
                if (rider.Overall == 1)
                    leader = &rider;
        if (leader)
            live_.Leader = *leader;
        for (const TLiveClass& table : live_.Classes)
            for (const TLiveRider& rider : table.Riders) {
                if (rider.Finished)
                    finished_.insert(FoldStartNumber(rider.Number), &rider);
                if (rider.FastestMs && (!live_.FastestLap || *rider.FastestMs < live_.FastestLap->Ms))
                    live_.FastestLap = TLiveFastestLap{rider.Number, rider.Name, rider.FastestLapNo, *rider.FastestMs};
            }
        for (const QString& key : finishOrder_)
            if (const TLiveRider* rider = finished_.value(key))
                live_.Finished.push_back(*rider);
    }

    // The latest passings, newest first: each one's lap counted back from the rider's laps on the chart.
    void ReadRecent() {
        const TLineSource& lines = race_.ChartPassings();
        QHash<QString, int> later; // passings of a rider after the one looked at
        const int n = lines.LineCount();
        for (int i = n - 1; i >= TailLow(n) && static_cast<int>(live_.Recent.size()) < kLiveRecentPassings; --i) {
            const QString line = lines.Line(i);
            if (line.isEmpty() || IsFlagLine(line))
                continue;
            const TRiderState* state = riders_.Find(line);
            if (!state)
                continue; // not on the chart yet: typed after the last build
            const QString key = FoldStartNumber(line);
            int& after = later[key];
            const int lap = state->Laps - after;
            ++after;
            if (lap < 1)
                continue;
            TLivePassing passing;
            const QString* text = CellOf(key, lap);
            passing.Number = text ? *text : line;
            passing.Lap = lap;
            passing.Position = RowOf(key, lap);
            if (lap > 1 && passing.Position > 0)
                if (const int before = RowOf(key, lap - 1); before > 0)
                    passing.Change = before - passing.Position;
            if (live_.Timed && text) {
                const auto found = times_.constFind(FoldStartNumber(*text));
                passing.LapMs = found == times_.cend() ? std::nullopt : LapMs(&*found, lap, race_.RaceStart());
            }
            passing.InControle = marks_.contains({lap, passing.Position});
            passing.AfterFlag = live_.FlagOut && i > flagLine_;
            if (const TEntry* entry = race_.Entries().Find(line)) {
                passing.Class = entry->Class;
                if (!options_.HideNames)
                    passing.Name = entry->Name;
            }
            if (newestCell_.first == 0)
                newestCell_ = {lap, passing.Position};
            live_.Recent.push_back(std::move(passing));
        }
    }

    void ReadLastPassingTime() {
        const TTimeList& list = race_.TimeList();
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (it->Record && !IsFlagLine(it->Text) && it->Record->PassTime > 0) {
                live_.LastPassingTime = FormatTimeOfDay(it->Record->PassTime, options_.Locale);
                return;
            }
    }

    // The window's columns from the newest laps on: the last ChartLaps lap columns, then the result columns.
    void ReadChartPart() {
        TLiveChart& chart = live_.Chart;
        chart.LapCount = std::max(lastLap_, 0);
        const int laps = std::clamp(options_.ChartLaps, 1, 1000);
        std::vector<int> cols;
        if (chart.LapCount > 0) {
            chart.FirstLap = std::max(1, lastLap_ - laps + 1);
            for (int c = chart.FirstLap; c <= lastLap_; ++c)
                cols.push_back(c);
        }
        for (int c = lastLap_ + 1; c < grid_.ColCount(); ++c)
            cols.push_back(c);
        // The corner reads "PL" once the chart was built from the list; live entry leaves it empty.
        chart.Headers << QStringLiteral("PL");
        for (const int c : cols)
            chart.Headers << grid_.Cell(c, 0);
        // Rows down to the last one with a start number in the columns carried.
        int lastRow = 0;
        for (const int c : cols)
            for (int r = grid_.RowCount() - 1; r > lastRow; --r)
                if (!grid_.Cell(c, r).isEmpty()) {
                    lastRow = r;
                    break;
                }
        for (int r = 1; r <= lastRow; ++r) {
            QStringList row;
            row.reserve(static_cast<qsizetype>(cols.size()) + 1);
            row << grid_.Cell(0, r);
            for (size_t k = 0; k < cols.size(); ++k) {
                row << grid_.Cell(cols[k], r);
                if (marks_.contains({cols[k], r}))
                    chart.Marks.push_back({r - 1, static_cast<int>(k) + 1});
                if (newestCell_ == std::pair{cols[k], r})
                    chart.Newest = std::pair{r - 1, static_cast<int>(k) + 1};
            }
            chart.Rows.push_back(std::move(row));
        }
    }

    const TRace& race_;
    const TSettingsRec& settings_;
    const TLiveOptions& options_;
    const TStringGrid& grid_;
    const int lastLap_;
    TLiveRace live_;
    TTimesByText times_;
    TRiders riders_;
    QSet<QPair<QString, int>> doubtful_;
    QSet<std::pair<int, int>> marks_; // (column, row)
    int flagLine_ = -1;
    std::vector<QString> finishOrder_;
    std::vector<double> lastTimes_; // by overall place - 1, while running
    QHash<QString, const TLiveRider*> finished_;
    std::pair<int, int> newestCell_{0, 0};
};

} // namespace

TLiveRace ReadLiveRace(const TRace& race, const TSettingsRec& settings, const TLiveOptions& options) {
    return TReader(race, settings, options).Read();
}

QString LiveDurationText(qint64 ms) {
    ms = std::max<qint64>(ms, 0);
    const qint64 hours = ms / 3600000;
    const int minutes = static_cast<int>(ms / 60000 % 60);
    const int seconds = static_cast<int>(ms / 1000 % 60);
    const int millis = static_cast<int>(ms % 1000);
    const QString rest = QStringLiteral("%1.%2").arg(seconds, 2, 10, QChar(u'0')).arg(millis, 3, 10, QChar(u'0'));
    if (hours > 0)
        return QStringLiteral("%1:%2:").arg(hours).arg(minutes, 2, 10, QChar(u'0')) + rest;
    return QStringLiteral("%1:").arg(minutes) + rest;
}

QString LiveGapText(int gapLaps, std::optional<qint64> gapMs) {
    if (gapLaps == 1)
        return QStringLiteral("+1 ronde");
    if (gapLaps > 1)
        return QStringLiteral("+%1 ronden").arg(gapLaps);
    if (!gapMs)
        return {};
    if (*gapMs < 60000)
        return QStringLiteral("+%1.%2").arg(*gapMs / 1000).arg(*gapMs % 1000, 3, 10, QChar(u'0'));
    return u'+' + LiveDurationText(*gapMs);
}
