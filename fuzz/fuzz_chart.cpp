// The lap chart from fuzzed passing lists: the batch build, live placement, the result and the time-list
// alignment, each checked against a plain model of what the chart must hold.
//
// Input: passing-list bytes up to the first NUL; the bytes after it steer the rest (settings bytes laid over
// the start-up settings, the caret, the edits of the time list).
#include "FuzzSupport.h"

#include "chart/KalvitorAlg.h"
#include "chart/LapChart.h"
#include "chart/Results.h"
#include "files/RaceFiles.h"
#include "files/Settings.h"
#include "model/PassingList.h"
#include "model/StringGrid.h"
#include "model/TextMeasure.h"
#include "timing/Timing.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bit>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace {
// Live placement counts a rider's earlier lines afresh for every Enter; this many typed lines keep a run short.
constexpr int kMaxLiveLines = 64;
constexpr int kMaxTimeListEdits = 16;

// ASCII letters taken as capitals and nothing else: the model's own idea of "the same rider".
QString Folded(const QString& text) {
    QString folded = text;
    for (QChar& c : folded)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(char16_t(c.unicode() - 32));
    return folded;
}

bool ReadsVlag(const QString& line) {
    return line.size() == 4 && Folded(line) == QStringLiteral("VLAG");
}

QString FuzzText(FuzzedDataProvider& in, int maxLength) {
    const std::string bytes = in.ConsumeBytesAsString(size_t(in.ConsumeIntegralInRange(0, maxLength)));
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

// The chart as it must come out: a rider's k-th passing in lap column k, each column in passing order.
struct TModel {
    std::vector<QStringList> Columns{QStringList()}; // [lap], lap 0 unused
    std::vector<int> LapOfLine;                      // 0 for an empty or flag line
    std::vector<int> RowOfLine;
    std::vector<int> LapColumnsBefore; // lap columns the chart has before the line is placed (at least 1)
    QHash<QString, int> Laps;          // folded start number -> passings
    int Passings = 0;

    int LapColumns() const { return std::max(1, static_cast<int>(Columns.size()) - 1); }
    int PositionRows() const {
        int rows = 1;
        for (const QStringList& col : Columns)
            rows = std::max(rows, static_cast<int>(col.size()));
        return rows;
    }
    const QString& CellAt(int lap, int row) const {
        static const QString none;
        if (lap < 1 || lap >= static_cast<int>(Columns.size()) || row < 1 || row > Columns[size_t(lap)].size())
            return none;
        return Columns[size_t(lap)][row - 1];
    }
};

TModel ModelOf(const QStringList& lines) {
    TModel model;
    for (const QString& line : lines) {
        model.LapColumnsBefore.push_back(model.LapColumns());
        if (line.isEmpty() || ReadsVlag(line)) {
            model.LapOfLine.push_back(0);
            model.RowOfLine.push_back(0);
            continue;
        }
        const int lap = ++model.Laps[Folded(line)];
        if (lap >= static_cast<int>(model.Columns.size()))
            model.Columns.resize(size_t(lap) + 1);
        model.Columns[size_t(lap)].append(line);
        model.LapOfLine.push_back(lap);
        model.RowOfLine.push_back(static_cast<int>(model.Columns[size_t(lap)].size()));
        ++model.Passings;
    }
    return model;
}

// Lap columns, their headers and the position column as the model has them; row 0 of column 0 is not looked at.
void RequireLapColumns(const TStringGrid& grid, const TModel& model) {
    const int laps = model.LapColumns();
    const int rows = model.PositionRows();
    FUZZ_REQUIRE(grid.RowCount() == rows + 1);
    FUZZ_REQUIRE(grid.ColCount() >= laps + 1);
    for (int r = 1; r <= rows; ++r)
        FUZZ_REQUIRE(grid.Cell(0, r) == QString::number(r));
    for (int c = 1; c <= laps; ++c) {
        FUZZ_REQUIRE(grid.Cell(c, 0) == QString::number(c));
        for (int r = 1; r <= rows; ++r)
            FUZZ_REQUIRE(grid.Cell(c, r) == model.CellAt(c, r));
    }
}

// Every rider once per lap: its passings fill lap columns 1..k, one cell each, and nothing else.
void RequireOncePerLap(const TStringGrid& grid, const TModel& model) {
    QHash<QString, std::vector<int>> seen;
    for (int c = 1; c <= model.LapColumns(); ++c)
        for (int r = 1; r < grid.RowCount(); ++r)
            if (!grid.Cell(c, r).isEmpty())
                seen[Folded(grid.Cell(c, r))].push_back(c);
    FUZZ_REQUIRE(seen.size() == model.Laps.size());
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        const int laps = model.Laps.value(it.key(), -1);
        FUZZ_REQUIRE(static_cast<int>(it.value().size()) == laps);
        for (int k = 0; k < laps; ++k)
            FUZZ_REQUIRE(it.value()[size_t(k)] == k + 1);
    }
}

void RequireBuiltChart(const TStringGrid& grid, const TModel& model, const TTextMeasure& measure) {
    FUZZ_REQUIRE(grid.Cell(0, 0) == QStringLiteral("PL"));
    FUZZ_REQUIRE(grid.ColCount() == model.LapColumns() + 1);
    RequireLapColumns(grid, model);
    RequireOncePerLap(grid, model);
    for (int c = 1; c < grid.ColCount(); ++c)
        for (int r = 1; r < grid.RowCount(); ++r)
            FUZZ_REQUIRE(grid.ColWidth(c) >= MinimumEntryWidth(grid.Cell(c, r), measure));
}

// ---- Live placement ----

// The operator types the lines from `first` on, one Enter each, the caret then on a new empty line.
void TypeLines(TStringGrid& grid, const QStringList& lines, int first, const TModel& model) {
    QStringList memo = lines.mid(0, first);
    for (int i = first; i < lines.size(); ++i) {
        memo.append(lines[i]);
        memo.append(QString());
        const std::optional<TLivePlacement> placed = PlaceLivePassing(grid, TStringListLines(memo), i + 1, true);
        memo.removeLast();
        const int lap = model.LapOfLine[size_t(i)];
        FUZZ_REQUIRE(placed.has_value() == (lap > 0));
        if (!placed)
            continue;
        FUZZ_REQUIRE(placed->startNumber == lines[i] && placed->lineIndex == i);
        FUZZ_REQUIRE(placed->lap == lap && placed->row == model.RowOfLine[size_t(i)]);
        FUZZ_REQUIRE(placed->columnAdded == (lap > model.LapColumnsBefore[size_t(i)]));
    }
}

// Enter again, or a caret anywhere: placed only below the last entry of the line's own lap column, and never
// right under the same text.
void PlaceAtCaret(const TStringGrid& built, const QStringList& lines, const TModel& model, int caret) {
    TStringGrid off = built;
    FUZZ_REQUIRE(!PlaceLivePassing(off, TStringListLines(lines), caret, false) && off.Revision() == built.Revision());

    TStringGrid grid = built;
    const quint64 before = grid.Revision();
    const int b = caret - 1;
    const std::optional<TLivePlacement> placed = PlaceLivePassing(grid, TStringListLines(lines), caret, true);
    if (b < 0 || b >= lines.size() || model.LapOfLine[size_t(b)] == 0) {
        FUZZ_REQUIRE(!placed && grid.Revision() == before);
        return;
    }
    const int lap = model.LapOfLine[size_t(b)];
    const QStringList& column = model.Columns[size_t(lap)];
    if (column.last() == lines[b]) {
        FUZZ_REQUIRE(!placed && grid.Revision() == before);
        return;
    }
    FUZZ_REQUIRE(placed && placed->lap == lap && placed->row == column.size() + 1 && !placed->columnAdded);
    FUZZ_REQUIRE(grid.Cell(lap, placed->row) == lines[b]);
    FUZZ_REQUIRE(grid.Cell(0, placed->row) == QString::number(placed->row));
}

// ---- Results ----

bool Has(qint32 flags, qint32 bit) {
    return (flags & bit) != 0;
}

int LastLineOf(const QStringList& lines, const QString& folded, int from) {
    for (int i = static_cast<int>(lines.size()) - 1; i >= from; --i)
        if (Folded(lines[i]) == folded)
            return i;
    return -1;
}

bool PassesFrom(const QStringList& lines, const QString& folded, int from) {
    return LastLineOf(lines, folded, std::max(from, 0)) >= 0;
}

struct TRanked {
    QString Text;
    int Laps = 0;
};

// Riders by laps, most first; among equal laps in the order they crossed the line on their last lap.
std::vector<TRanked> RankOrder(const TModel& model, int lowest) {
    std::vector<TRanked> order;
    for (int c = static_cast<int>(model.Columns.size()) - 1; c >= lowest && c >= 1; --c)
        for (const QString& s : model.Columns[size_t(c)])
            if (model.Laps.value(Folded(s)) == c)
                order.push_back({s, c});
    return order;
}

// The line from which a rider counts as finished, when the rule does not need the winner-not-first rule.
std::optional<int> FinishStart(const QStringList& lines, int rowCount, const std::vector<TRanked>& order,
                               qint32 flags) {
    const int n = static_cast<int>(lines.size());
    const int low = static_cast<int>(std::max<qint64>(0, qint64(n) - 1 - 2 * qint64(rowCount)));
    for (int i = n - 1; i >= low; --i)
        if (ReadsVlag(lines[i]))
            return i + 1;
    if (order.empty())
        return std::nullopt;
    const int start = LastLineOf(lines, Folded(order.front().Text), low);
    if (start < 0)
        return 0;
    if (Has(flags, rfWinnerNotFirstFlagged) && start >= 2)
        return std::nullopt;
    return start;
}

int ColumnHeaded(const TStringGrid& grid, const QString& header, int from) {
    int found = 0;
    for (int c = from; c < grid.ColCount(); ++c)
        if (grid.Cell(c, 0) == header) {
            FUZZ_REQUIRE(found == 0);
            found = c;
        }
    return found;
}

void RequireResult(const TStringGrid& grid, const QStringList& lines, const TModel& model, const TSettingsRec& settings,
                   const TResultFields& fields) {
    const qint32 flags = settings.ResultFlags;
    const int laps = model.LapColumns();
    RequireLapColumns(grid, model);
    const int u = laps + 1;
    if (!Has(flags, rfDetermineResult)) {
        FUZZ_REQUIRE(grid.ColCount() == u && FindColumn(grid, kResultHeader) == 0);
        FUZZ_REQUIRE(fields.HighlightLimitCol == grid.ColCount());
        return;
    }
    const int r = ColumnHeaded(grid, kLapsHeader, u + 1);
    const int g = ColumnHeaded(grid, kFinishedHeader, u + 1);
    FUZZ_REQUIRE(grid.Cell(u, 0) == kResultHeader && FindColumn(grid, kResultHeader) == u);
    FUZZ_REQUIRE((r > 0) == Has(flags, rfShowLaps) && (g > 0) == Has(flags, rfMarkFinished));
    FUZZ_REQUIRE(grid.ColCount() == u + 1 + (r > 0) + (g > 0));
    FUZZ_REQUIRE(fields.HighlightLimitCol == u);

    const int lowest = std::max(MinimumLap(laps, settings.MinLapPercent, settings.ExtraLaps), 1);
    const std::vector<TRanked> order = RankOrder(model, lowest);
    const std::optional<int> finishStart = FinishStart(lines, grid.RowCount(), order, flags);
    FUZZ_REQUIRE((fields.FinishScanStart >= 0) == !order.empty());
    if (finishStart && !order.empty())
        FUZZ_REQUIRE(fields.FinishScanStart == *finishStart);
    // Under the winner-not-first rule the model only checks that every rider is judged from the same line.
    const int start = fields.FinishScanStart;

    // The result column in rank order: no rider twice, no gap, each with its own laps.
    QSet<QString> ranked;
    size_t next = 0;
    int row = 1;
    for (; row < grid.RowCount() && !grid.Cell(u, row).isEmpty(); ++row) {
        const QString& s = grid.Cell(u, row);
        FUZZ_REQUIRE(!ranked.contains(Folded(s)));
        ranked.insert(Folded(s));
        while (next < order.size() && order[next].Text != s) {
            // Only a rider who has not finished may be passed over.
            FUZZ_REQUIRE(Has(flags, rfMustHaveFinished));
            FUZZ_REQUIRE(!PassesFrom(lines, Folded(order[next].Text), start));
            ++next;
        }
        FUZZ_REQUIRE(next < order.size());
        const bool finished = PassesFrom(lines, Folded(s), start);
        if (Has(flags, rfMustHaveFinished))
            FUZZ_REQUIRE(finished);
        if (r > 0)
            FUZZ_REQUIRE(grid.Cell(r, row) == QString::number(order[next].Laps));
        if (g > 0)
            FUZZ_REQUIRE(grid.Cell(g, row) == (finished ? QStringLiteral("Ja") : QString()));
        ++next;
    }
    for (; next < order.size(); ++next) {
        FUZZ_REQUIRE(Has(flags, rfMustHaveFinished));
        FUZZ_REQUIRE(!PassesFrom(lines, Folded(order[next].Text), start));
    }
    for (; row < grid.RowCount(); ++row) {
        FUZZ_REQUIRE(grid.Cell(u, row).isEmpty());
        FUZZ_REQUIRE(r == 0 || grid.Cell(r, row).isEmpty());
        FUZZ_REQUIRE(g == 0 || grid.Cell(g, row).isEmpty());
    }
}

// The cells of a result column found by its header, for comparing runs whose columns may sit in another order.
QStringList ColumnByHeader(const TStringGrid& grid, const QString& header) {
    QStringList cells;
    for (int c = 2; c < grid.ColCount(); ++c)
        if (grid.Cell(c, 0) == header)
            for (int r = 0; r < grid.RowCount(); ++r)
                cells.append(grid.Cell(c, r));
    return cells;
}

void RequireSameResult(const TStringGrid& a, const TStringGrid& b) {
    FUZZ_REQUIRE(a.ColCount() == b.ColCount() && a.RowCount() == b.RowCount());
    for (const QString& header : {kResultHeader, kLapsHeader, kFinishedHeader})
        FUZZ_REQUIRE(ColumnByHeader(a, header) == ColumnByHeader(b, header));
}

// ---- The time list ----

using TRecordKey = std::tuple<quint64, qint32, qint32, qint32>;
TRecordKey KeyOf(const TDataRec& r) {
    return {std::bit_cast<quint64>(r.PassTime), r.Reserved, r.LineIndex, r.LapNo};
}

// As registration leaves it: one entry per line, each timed at its own line.
TTimeList RegisteredList(const QStringList& lines, const TModel& model) {
    TTimeList list;
    for (int i = 0; i < lines.size(); ++i)
        list.push_back({lines[i], TDataRec{40000.0 + i / 86400.0, 0, i, model.LapOfLine[size_t(i)]}});
    return list;
}

void EditTimeList(TTimeList& list, const QStringList& lines, FuzzedDataProvider& in) {
    const int edits = in.ConsumeIntegralInRange(0, kMaxTimeListEdits);
    for (int e = 0; e < edits && in.remaining_bytes() > 0; ++e) {
        const size_t at = list.empty() ? 0 : in.ConsumeIntegralInRange<size_t>(0, list.size() - 1);
        switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0: // a start number corrected in the list
            if (!list.empty())
                list[at].Text = lines.value(in.ConsumeIntegralInRange<int>(0, std::max<int>(0, lines.size() - 1)));
            break;
        case 1:
            if (!list.empty())
                list[at].Text = FuzzText(in, 6);
            break;
        case 2:
            if (!list.empty())
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
            break;
        case 3: // an entry read from a ".tmn" without a record
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(at, list.size())),
                        TTimeEntry{FuzzText(in, 3), std::nullopt});
            break;
        case 4:
            if (!list.empty())
                list[at].Record.reset();
            break;
        case 5: // a record that points anywhere, as a hostile ".tim" may
            if (!list.empty() && list[at].Record)
                list[at].Record->LineIndex = in.ConsumeIntegral<qint32>();
            break;
        }
    }
}

void RequireAlignment(const QStringList& lines, const TModel& model, FuzzedDataProvider& in) {
    const TStringListLines source(lines);
    const TDateTime now = -777.25; // no record made here has this time
    const TTimeList registered = RegisteredList(lines, model);

    // A list in step with the passing list stays exactly as it is.
    TTimeList list = registered;
    AlignTimeRecords(list, source, now);
    FUZZ_REQUIRE(SameList(list, registered));

    // A start number corrected in the passing list keeps its time.
    if (!lines.isEmpty()) {
        const int j = in.ConsumeIntegralInRange<int>(0, static_cast<int>(lines.size()) - 1);
        list = registered;
        list[size_t(j)].Text = FuzzText(in, 4);
        AlignTimeRecords(list, source, now);
        FUZZ_REQUIRE(SameList(list, registered));
    }

    // Whatever the list holds, alignment only moves records and makes new ones of `now` for lines.
    TTimeList edited = registered;
    EditTimeList(edited, lines, in);
    list = edited;
    AlignTimeRecords(list, source, now);
    FUZZ_REQUIRE(list.size() <= edited.size() + size_t(lines.size()));
    std::map<TRecordKey, int> unused;
    QSet<QString> texts(lines.cbegin(), lines.cend());
    for (const TTimeEntry& entry : edited) {
        texts.insert(entry.Text);
        if (entry.Record)
            ++unused[KeyOf(*entry.Record)];
    }
    for (const TTimeEntry& entry : list) {
        FUZZ_REQUIRE(texts.contains(entry.Text));
        if (!entry.Record)
            continue;
        const auto it = unused.find(KeyOf(*entry.Record));
        if (it != unused.end() && it->second > 0)
            --it->second;
        else
            FUZZ_REQUIRE(entry.Record->PassTime == now && entry.Record->LapNo == 0 && entry.Record->Reserved == 0 &&
                         entry.Record->LineIndex >= 0 && entry.Record->LineIndex < lines.size());
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = FuzzBytes(data, size);
    const qsizetype split = input.indexOf('\0');
    const QStringList lines = SplitPassingText(DecodePassingText(split < 0 ? input : input.left(split)));
    const QByteArray steering = split < 0 ? QByteArray() : input.mid(split + 1);
    FuzzedDataProvider in(reinterpret_cast<const uint8_t*>(steering.constData()), size_t(steering.size()));

    const size_t settingsBytes = in.ConsumeIntegralInRange<size_t>(0, kSettingsRecSize);
    const std::vector<char> rawSettings = in.ConsumeBytes<char>(settingsBytes);
    TSettingsRec settings = StartupSettings(TFontSpec{QStringLiteral("DejaVu Sans"), 10, 0, 0});
    OverlaySettingsBytes(settings, QByteArray(rawSettings.data(), qsizetype(rawSettings.size())));
    const TFixedTextMeasure measure(in.ConsumeIntegralInRange(0, 24), 16);

    const int n = static_cast<int>(lines.size());
    const TModel model = ModelOf(lines);
    const TStringListLines source(lines);

    // The whole list at once.
    TStringGrid built;
    ResetLapChart(built, measure);
    const quint64 fresh = built.Revision();
    const std::optional<int> passings = BuildLapChart(built, source, measure);
    FUZZ_REQUIRE(passings.has_value() == (n >= 2));
    if (!passings) {
        FUZZ_REQUIRE(built.Revision() == fresh);
    } else {
        FUZZ_REQUIRE(*passings == model.Passings);
        RequireBuiltChart(built, model, measure);
    }

    // Built up to a caret, then the rest typed live: the same chart.
    // A head of fewer than two lines builds nothing, so then every line is typed.
    const int typed = in.ConsumeIntegralInRange(0, std::min(n, kMaxLiveLines));
    const int first = n - typed >= 2 ? n - typed : 0;
    TStringGrid live;
    ResetLapChart(live, measure);
    FUZZ_REQUIRE(BuildLapChart(live, TStringListLines(lines.mid(0, first)), measure).has_value() == (first >= 2));
    TypeLines(live, lines, first, model);
    RequireLapColumns(live, model);
    RequireOncePerLap(live, model);
    FUZZ_REQUIRE(live.ColCount() == model.LapColumns() + 1);

    if (passings) {
        // Enter on the last line once more must not place it twice.
        QStringList withCaretLine = lines;
        withCaretLine.append(QString());
        TStringGrid again = built;
        FUZZ_REQUIRE(!PlaceLivePassing(again, TStringListLines(withCaretLine), n, true));
        FUZZ_REQUIRE(again.Revision() == built.Revision());
        PlaceAtCaret(built, lines, model, in.ConsumeIntegralInRange(-1, n + 1));

        // The result, then other options, then the first ones again: each run stands on its own.
        TStringGrid ranked = built;
        TResultFields fields;
        ComputeResults(ranked, source, settings, measure, fields);
        RequireResult(ranked, lines, model, settings, fields);
        const TStringGrid first = ranked;
        TSettingsRec other = settings;
        other.ResultFlags = in.ConsumeIntegral<qint32>();
        other.MinLapPercent = in.ConsumeIntegralInRange(-10, 110);
        other.ExtraLaps = in.ConsumeIntegralInRange(-12, 12);
        ComputeResults(ranked, source, other, measure, fields);
        RequireResult(ranked, lines, model, other, fields);
        ComputeResults(ranked, source, settings, measure, fields);
        RequireResult(ranked, lines, model, settings, fields);
        RequireSameResult(ranked, first);
    }

    RequireAlignment(lines, model, in);
    return 0;
}
