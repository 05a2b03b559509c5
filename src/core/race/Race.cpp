#include "race/Race.h"

#include "chart/KalvitorAlg.h"
#include "chart/LapCount.h"
#include "files/DurableWrite.h"
#include "files/InterruptedWrites.h"
#include "files/Settings.h"
#include "model/PassingList.h"
#include "model/TextMeasure.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <bit>
#include <unordered_map>
#include <utility>

TRace::TRace(TPassingList& passingList, const TClock& clock, const QLocale& locale, const TTextMeasure& measure)
    : passing_(passingList), clock_(clock), locale_(locale), measure_(measure),
      timing_(clock, locale), resultFields_{0, 0}, check_(TPlausibilityLimits{}, locale) {
    timing_.FastestLap = clock_.Now();
    live_.Reset(grid_, measure_);
    // Whatever edited the list, the chart and the check follow from the first line it touched.
    passing_.SetEditListener([this](int fromLine) { ListEdited(fromLine); });
}

TRace::~TRace() {
    passing_.SetEditListener({});
}

bool TRace::Modified() const {
    return passing_.IsModified();
}

bool TRace::HasResult() const {
    return FindColumn(grid_, kResultHeader) != 0;
}

// ---- The race as a whole ----

TTimingLabels TRace::New() {
    live_.Reset(grid_, measure_);
    chartFollows_ = true;
    passing_.SetText(QString());
    passing_.SetModified(false);
    fileName_.clear();
    status_ = TRaceStatus();
    statusEncoded_.clear();
    saved_.reset();
    liveMode_ = true;
    const TTimingLabels labels = timing_.NewRace();
    timeIndexStale_ = true;
    changes_.TimesRewritten = true;
    sinceSaved_.TimesRewritten = true;
    checkStale_ = true;
    return labels;
}

namespace {

// What the journal names when the race is just what the files under `path` hold, as `read` found them.
TSavedRace SavedRaceOf(const QString& path, const TRaceRead& read, const TPassingList& passing,
                       const TTimeList& times) {
    return TSavedRace{path,
                      read.PassingPrint,
                      read.TimeNamesPrint,
                      read.TimeRecordsPrint,
                      passing.LineCount(),
                      passing.EndsWithLineBreak(),
                      static_cast<quint32>(times.size())};
}
// What a save killed halfway left beside the race's files goes at its next open or save; answers the temporaries kept
// because their file is missing.
QStringList RemoveInterruptedSaves(const QString& path) {
    return RemoveInterruptedWrites({path, CompanionFileName(path, QStringLiteral(".tmn")),
                                    CompanionFileName(path, QStringLiteral(".tim")), EntryListFileName(path),
                                    RaceStatusFileName(path)},
                                   QDateTime::currentDateTime())
        .OnlyCopies;
}
} // namespace

TRaceOpened TRace::Open(const QString& path, const TSettingsRec& settings) {
    const QStringList onlyCopies = RemoveInterruptedSaves(path);
    TRaceRead read = ReadRaceFile(path);
    unreadCompanions_ += UnreadCompanions(read);
    TRaceOpened opened;
    opened.OnlyCopies = onlyCopies;
    opened.PassingFile = read.PassingFile;
    opened.TimeNamesFile = read.TimeNamesFile;
    opened.TimeRecordsFile = read.TimeRecordsFile;
    opened.Labels = New();
    if (!read.PassingFile.Ok())
        return opened;
    opened.EntryList = OpenEntryList(path);
    TRaceStatusRead status = ReadRaceStatusFile(RaceStatusFileName(path));
    if (status.Status) {
        status_ = std::move(*status.Status);
        EncodeStatus();
    } else
        opened.StatusError = status.Error;
    // The lines the list will hold, split once here: reading them back line by line from a text box of a million
    // lines would cost more than the split.
    const QStringList lines = SplitPassingText(read.PassingText);
    liveMode_ = false;
    passing_.SetText(read.PassingText, lines);
    passing_.SetModified(false);
    fileName_ = path;
    if (lines.size() > 1)
        opened.Passings = PlaceWholeList(TStringListLines(lines), static_cast<int>(lines.size()));
    if (opened.Passings)
        ComputeResults(settings);
    if (read.TimeNamesFile.Ok() && read.HasTimeNames) {
        ReplaceTimeList(std::move(read.TimeList));
        if (read.RaceStart)
            timing_.RaceStart = *read.RaceStart;
        if (read.CircuitLength)
            timing_.CircuitLength = *read.CircuitLength;
    }
    // Until it changes the race is what its files hold, so its journal can start by naming them.
    if (read.Ok() && read.TimeRecordsFile.Ok()) {
        saved_ = SavedRaceOf(path, read, passing_, timing_.TimeList);
        sinceSaved_ = {};
    }
    checkStale_ = true;
    return opened;
}

TRaceWrite TRace::Save(const QString& chosenPath) {
    const QString path = AddDefaultExtension(chosenPath);
    // The files a journal could name are about to change.
    saved_.reset();
    const QStringList onlyCopies = RemoveInterruptedSaves(path);
    TRaceWrite written = WriteRaceFile(path, passing_.Text(), timing_.TimeList, timing_.RaceStart,
                                       timing_.CircuitLength, unreadCompanions_);
    written.OnlyCopies = onlyCopies;
    // Without its list the race would open without names. A race without one leaves a list of that name alone: it
    // may be the club's own file.
    if (written.PassingFile.Ok() && !entries_.IsEmpty()) {
        const QString listPath = EntryListFileName(path);
        const TFileWrite list = WriteFileDurably(listPath, entriesEncoded_, TFollowLinks::Never);
        written.EntryListFile = {list ? TFileFault::None : TFileFault::Write, listPath, list.Reason};
    }
    // Decisions taken back must not come back from an earlier file either.
    const QString statusPath = RaceStatusFileName(path);
    if (written.PassingFile.Ok() && (!status_.IsEmpty() || QFileInfo::exists(statusPath))) {
        const TFileWrite status = WriteFileDurably(statusPath, EncodeRaceStatus(status_));
        written.StatusFile = {status ? TFileFault::None : TFileFault::Write, statusPath, status.Reason};
    }
    for (const TSetAsideFile& moved : written.SetAside)
        unreadCompanions_.removeAll(moved.From);
    if (written.PassingFile.Ok())
        fileName_ = path;
    // Until the times are on disk as well the race stays unsaved.
    if (written.Complete()) {
        passing_.SetModified(false);
        TakeSavedFiles(path);
    }
    return written;
}

namespace {
// Bit for bit, so a time that is not a number compares equal to itself.
bool SameTimeList(const TTimeList& a, const TTimeList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TTimeEntry& x, const TTimeEntry& y) {
        if (x.Text != y.Text || x.Record.has_value() != y.Record.has_value())
            return false;
        return !x.Record || (std::bit_cast<quint64>(x.Record->PassTime) == std::bit_cast<quint64>(y.Record->PassTime) &&
                             x.Record->Reserved == y.Record->Reserved && x.Record->LineIndex == y.Record->LineIndex &&
                             x.Record->LapNo == y.Record->LapNo);
    });
}
} // namespace

void TRace::TakeSavedFiles(const QString& path) {
    // A small race's journal holds it whole at little cost; a large one's names the files just written, so the first
    // change after a save costs what any other does. They are read back and taken only when they give exactly the
    // race (a character the file cannot hold, say, comes back as another).
    if (passing_.LineCount() < kLinesWorthNamingFiles)
        return;
    TRaceRead read = ReadRaceFile(path);
    if (!read.Ok() || !read.TimeRecordsFile.Ok())
        return;
    if (!read.HasTimeNames)
        read.TimeList.clear();
    if (read.PassingText != passing_.Text() || !SameTimeList(read.TimeList, timing_.TimeList))
        return;
    saved_ = SavedRaceOf(path, read, passing_, timing_.TimeList);
    sinceSaved_ = {};
}

TEntryListOpened TRace::OpenEntryList(const QString& racePath) {
    TEntryListOpened opened;
    const QString path = EntryListFileName(racePath);
    if (!QFileInfo::exists(path))
        return opened;
    opened.Path = path;
    TEntryListImport read = ReadEntryListFile(path);
    opened.Problems = std::move(read.Problems);
    if (!read.List) {
        opened.Error = read.Error;
        return opened;
    }
    entries_ = std::move(*read.List);
    CheckAgainstEntries();
    return opened;
}

void TRace::SetEntries(TEntryList entries) {
    entries_ = std::move(entries);
    CheckAgainstEntries();
    // The list is saved with the race, so a race with a new list holds unsaved work; an empty new race keeps its
    // list through "Nieuw" and "Openen" anyway, so loading the day's list first asks nothing.
    if (!fileName_.isEmpty() || passing_.LineCount() > 0)
        passing_.SetModified(true);
}

void TRace::CheckAgainstEntries() {
    // Encoded once here, not at every journal write.
    entriesEncoded_ = entries_.IsEmpty() ? QByteArray() : EncodeEntryList(entries_);
    if (entries_.IsEmpty())
        SetEntryFilter({});
    else
        SetEntryFilter([this](const QString& startNumber) { return entries_.Find(startNumber) != nullptr; });
}

TRecoveryState TRace::RecoveryState() const {
    TRecoveryState state{passing_.Text(), timing_.TimeList, timing_.RaceStart, timing_.CircuitLength, fileName_};
    state.EntryList = entriesEncoded_;
    state.Status = statusEncoded_;
    state.Registering = timing_.Registering();
    state.LiveMode = liveMode_;
    return state;
}

TRaceRestored TRace::Restore(const TRecoveryState& state) {
    TRaceRestored restored;
    restored.Labels = New();
    holdFollow_ = true;
    passing_.SetText(state.PassingText);
    holdFollow_ = false;
    passing_.SetModified(true);
    ReplaceTimeList(state.TimeList);
    timing_.RaceStart = state.RaceStart;
    timing_.CircuitLength = state.CircuitLength;
    fileName_ = state.FileName;
    // A journal without a list leaves the list there is, as a new race does.
    if (!state.EntryList.isEmpty())
        if (TEntryListImport read = ImportEntryList(state.EntryList); read.List) {
            entries_ = std::move(*read.List);
            CheckAgainstEntries();
        }
    if (!state.Status.isEmpty())
        if (TRaceStatusRead read = DecodeRaceStatus(state.Status); read.Status) {
            status_ = std::move(*read.Status);
            EncodeStatus();
        }
    // Live entry as it was: on, the rebuild places the passings without ranking them.
    liveMode_ = state.LiveMode;
    restored.Passings = BuildChart();
    // Registration goes on again with the race's own start, so the next passing is timed as before the crash.
    if (state.Registering && !timing_.Registering())
        restored.Labels = timing_.SwitchOn();
    else if (!state.Registering && timing_.Registering())
        timing_.SwitchOff(passing_);
    checkStale_ = true;
    return restored;
}

// ---- The chart ----

std::optional<int> TRace::BuildChart() {
    confirmed_.reset();
    // With live entry off a list of one line leaves the chart as it is, as the batch build does; live, the chart is
    // the list's even then. The number being typed at the end is no passing yet.
    const int lines = passing_.LineCount();
    if (lines <= 1 && !liveMode_)
        return std::nullopt;
    const int passings = PlaceWholeList(passing_, liveMode_ ? LinesToFollow() : lines);
    if (lines <= 1)
        return std::nullopt;
    return passings;
}

int TRace::PlaceWholeList(const TLineSource& lines, int count) {
    live_.Reset(grid_, measure_);
    chartFollows_ = true;
    followFrom_ = std::numeric_limits<int>::max();
    return live_.PlaceAll(grid_, lines, count, measure_);
}

int TRace::TChartPassings::LineCount() const {
    return race_.liveMode_ && race_.chartFollows_ ? race_.live_.Lines() : race_.passing_.LineCount();
}

QString TRace::TChartPassings::Line(int index) const {
    return index < LineCount() ? race_.passing_.Line(index) : QString();
}

int TRace::LinesToFollow() const {
    const int lines = passing_.LineCount();
    return lines > 0 && !passing_.EndsWithLineBreak() ? lines - 1 : lines;
}

void TRace::ListEdited(int fromLine) {
    const int lines = passing_.LineCount();
    const bool lineBreak = passing_.EndsWithLineBreak();
    // The edit ended one new line at the very end: Enter after the number typed there, or such a line put there
    // whole. That is a passing confirmed now; any other edit only has the chart follow.
    const int known = knownLines_;
    const bool knownEnded = knownLineBreak_ || known == 0;
    const int ended = knownEnded ? known : known - 1;
    const bool endsOne = lineBreak && fromLine == ended && lines == ended + 1;
    knownLines_ = lines;
    knownLineBreak_ = lineBreak;
    confirmed_.reset();
    followFrom_ = std::min(followFrom_, fromLine);
    // An edit above the checked lines: the whole list is checked afresh when the check is next asked for, so it
    // never answers "nothing found" for lines it has not looked at.
    if (fromLine < check_.LinesChecked())
        checkStale_ = true;
    check_.InvalidateFrom(fromLine);
    changes_.FromLine = std::min(changes_.FromLine, fromLine);
    sinceSaved_.FromLine = std::min(sinceSaved_.FromLine, fromLine);
    if (!liveMode_ || holdFollow_)
        return;
    if (endsOne)
        confirmed_ = PlaceConfirmedLine(ended);
    else
        FollowTo(LinesToFollow());
}

std::optional<TConfirmedLine> TRace::PlaceConfirmedLine(int line) {
    const TDateTime moment = clock_.Now();
    FollowTo(line);
    if (live_.Lines() != line)
        return std::nullopt;
    const std::optional<TLivePlacement> placed = live_.Place(grid_, passing_.Line(line), measure_);
    if (!placed)
        return std::nullopt;
    TConfirmedLine confirmed;
    confirmed.Placement = *placed;
    if (placed->columnAdded)
        resultFields_.HighlightLimitCol = placed->lap;
    if (timing_.Registering())
        confirmed.Timing = timing_.TimeLivePassing(placed->startNumber, placed->lineIndex, placed->lap, moment);
    CheckConfirmedLine(confirmed);
    return confirmed;
}

bool TRace::FollowTo(int upTo) {
    if (!chartFollows_) {
        // Result columns stand beside the laps, or the list changed while live entry was off: placed afresh.
        PlaceWholeList(passing_, upTo);
        return true;
    }
    bool changed = false;
    if (followFrom_ < live_.Lines())
        changed = live_.TakeBackTo(grid_, followFrom_);
    followFrom_ = std::numeric_limits<int>::max();
    if (upTo < live_.Lines())
        changed = live_.TakeBackTo(grid_, upTo) || changed;
    for (int line = live_.Lines(); line < upTo; ++line)
        if (const std::optional<TLivePlacement> placed = live_.Place(grid_, passing_.Line(line), measure_)) {
            changed = true;
            if (placed->columnAdded)
                resultFields_.HighlightLimitCol = placed->lap;
        }
    if (resultFields_.HighlightLimitCol > grid_.ColCount() - 1)
        resultFields_.HighlightLimitCol = grid_.ColCount() - 1;
    return changed;
}

std::optional<int> TRace::Rebuild(const TSettingsRec& settings) {
    const std::optional<int> passings = BuildChart();
    if (passings && !liveMode_)
        ComputeResults(settings);
    checkStale_ = true;
    return passings;
}

TResultSheet TRace::ResultSheet(const TSettingsRec& settings, TSheetHeading heading) const {
    TStringGrid grid = grid_;
    TResultFields fields = resultFields_;
    ::ComputeResults(grid, chartPassings_, settings, measure_, fields);
    TSheetJudgement judged;
    judged.DoubtfulLaps = DoubtfulLaps(Check().Warnings(), chartPassings_);
    judged.Status = status_;
    if (const int resultCol = FindColumn(grid, kResultHeader); resultCol > 1)
        judged.MinimumLaps = std::max(MinimumLap(resultCol - 1, settings.MinLapPercent, settings.ExtraLaps), 1);
    if (heading.Event.trimmed().isEmpty())
        heading.Event = settings.OwnText;
    return MakeResultSheet(grid, timing_.TimeList, timing_.RaceStart, timing_.CircuitLength, entries_, fileName_,
                           SheetDate(), locale_, judged, heading);
}

void TRace::SetRiderDecision(const TRiderDecision& status) {
    const TRaceStatus before = status_;
    status_.Set(status);
    if (status_ != before) {
        EncodeStatus();
        passing_.SetModified(true);
    }
}

void TRace::SetStatus(TRaceStatus status) {
    if (status == status_)
        return;
    status_ = std::move(status);
    EncodeStatus();
    passing_.SetModified(true);
}

void TRace::EncodeStatus() {
    // Once here, not at every journal write.
    statusEncoded_ = status_.IsEmpty() ? QByteArray() : EncodeRaceStatus(status_);
}

QDate TRace::SheetDate() const {
    // The race happened when its file was last written, not when its sheet is made.
    const QFileInfo file(fileName_);
    if (!fileName_.isEmpty() && file.exists())
        return file.lastModified().date();
    const std::optional<QDateTime> now = QDateTimeFromDateTime(clock_.Now());
    return now ? now->date() : QDate();
}

void TRace::ComputeResults(const TSettingsRec& settings) {
    ::ComputeResults(grid_, passing_, settings, measure_, resultFields_);
    chartFollows_ = false;
}

void TRace::FitChartToFont() {
    FitLapChartToFont(grid_, measure_);
}

// ---- Live entry and the flag ----

std::optional<TConfirmedLine> TRace::ConfirmLine(int caretLine) {
    if (!liveMode_)
        return std::nullopt;
    // The passing was placed, timed and checked by the edit that ended its line; here it is only handed out, once.
    FollowTo(LinesToFollow());
    if (confirmed_ && confirmed_->Placement.lineIndex == caretLine - 1)
        return std::exchange(confirmed_, std::nullopt);
    return std::nullopt;
}

// ---- Suspicious passings ----

namespace {
TLineTimes TimesOf(const std::vector<TDateTime>& times) {
    return
        [&times](int line) { return line < static_cast<int>(times.size()) ? times[static_cast<size_t>(line)] : 0.0; };
}
} // namespace

void TRace::CheckConfirmedLine(TConfirmedLine& confirmed) {
    const int line = confirmed.Placement.lineIndex;
    if (checkStale_)
        Recheck();
    confirmed.WarningsRechecked = check_.LinesChecked() != line;
    // An edit above started the check again: the lines before this one are judged with their times too.
    if (check_.LinesChecked() < line)
        CheckThroughWithTimes(line - 1);
    const int earlierChanges = check_.EarlierWarningChanges();
    // Only a passing the time list recorded for this very line carries its time.
    TDateTime time = 0;
    if (!timing_.TimeList.empty()) {
        const TTimeEntry& last = timing_.TimeList.back();
        if (last.Record && last.Record->LineIndex == line && last.Record->LapNo > 0 &&
            last.Text == confirmed.Placement.startNumber)
            time = last.Record->PassTime;
    }
    if (const TPlausibilityWarning* warning = check_.ConfirmLine(passing_, line, time))
        confirmed.Warning = *warning;
    // A passing can point out, or clear, an earlier line: one before the flag, or a rider's first passing.
    if (check_.EarlierWarningChanges() != earlierChanges)
        confirmed.WarningsRechecked = true;
}

void TRace::CheckThroughWithTimes(int lastLine) const {
    const std::vector<TDateTime> times = LineTimesFromTimeList(timing_.TimeList, passing_);
    check_.CheckThrough(passing_, lastLine, TimesOf(times));
}

const TPlausibilityCheck& TRace::Check() const {
    if (checkStale_)
        Recheck();
    else
        CatchUpCheck();
    return check_;
}

void TRace::CatchUpCheck() const {
    // Lines placed without their own Enter (pasted, or ended by the next line) are checked when the check is asked.
    if (liveMode_ && chartFollows_ && check_.LinesChecked() < live_.Lines())
        CheckThroughWithTimes(live_.Lines() - 1);
}

void TRace::SetCheckLimits(const TPlausibilityLimits& limits) {
    check_.SetLimits(limits);
    checkStale_ = true;
}

void TRace::SetEntryFilter(TEntryFilter entered) {
    check_.SetEntryList(std::move(entered));
    checkStale_ = true;
}

void TRace::Recheck() const {
    const std::vector<TDateTime> times = LineTimesFromTimeList(timing_.TimeList, passing_);
    // Live, the check looks at the passings the chart holds; else at the whole list, as the batch build does.
    const int lines = chartPassings_.LineCount();
    check_.InvalidateFrom(0);
    check_.CheckThrough(passing_, lines - 1, TimesOf(times));
    checkStale_ = false;
}

std::vector<TWarningCell> TRace::WarningCells() const {
    std::vector<TWarningCell> cells;
    const std::vector<TPlausibilityWarning>& warnings = Check().Warnings();
    if (warnings.empty())
        return cells;
    // While no edit came after the chart was placed, each line's cell is known: a long race's thousands of warnings
    // cost a look-up each.
    if (followFrom_ == std::numeric_limits<int>::max()) {
        for (size_t i = 0; i < warnings.size(); ++i) {
            const auto [lap, row] = live_.CellOf(warnings[i].Line);
            if (lap > 0 && lap < grid_.ColCount())
                cells.push_back({{lap, row}, static_cast<int>(i)});
        }
        return cells;
    }
    // A warning's cell is where its rider stands in the column of the warned line's lap.
    TLapCounter laps;
    std::unordered_map<int, QHash<QString, int>> rowsByLap;
    int line = 0;
    const int lineCount = passing_.LineCount();
    for (size_t i = 0; i < warnings.size(); ++i) {
        const TPlausibilityWarning& warning = warnings[i];
        for (; line <= warning.Line && line < lineCount; ++line)
            laps.Take(passing_.Line(line));
        const QString number = FoldStartNumber(warning.StartNumber);
        const int lap = laps.LapsOf(number);
        if (lap < 1 || lap >= grid_.ColCount())
            continue;
        // The riders of a lap column by number, gathered once for each column a warning points into: a long race
        // can hold thousands of warnings over a field of hundreds.
        auto [rows, added] = rowsByLap.try_emplace(lap);
        if (added) {
            for (int row = grid_.RowCount() - 1; row >= 1; --row)
                if (const QString& cell = grid_.Cell(lap, row); !cell.isEmpty())
                    rows->second.insert(FoldStartNumber(cell), row);
        }
        if (const auto row = rows->second.constFind(number); row != rows->second.cend())
            cells.push_back({{lap, *row}, static_cast<int>(i)});
    }
    return cells;
}

int TRace::InsertFlagLine() {
    const int line = passing_.LineCount();
    // The flag goes on a line of its own and ends it, so the next number typed starts a line of its own instead of
    // joining the flag's.
    const bool atLineStart = line == 0 || passing_.EndsWithLineBreak();
    const QString lineBreak = QStringLiteral("\n");
    passing_.Append(atLineStart ? kFlagLineText + lineBreak : lineBreak + kFlagLineText + lineBreak);
    timing_.AddFlagRecord(line);
    // A flag typed right after the leader is to be pointed out at once, not at the next Enter.
    if (!checkStale_)
        CheckThroughWithTimes(line);
    return line;
}

bool TRace::RemoveFlagLine(int command, int line) {
    if (command != kRemoveFlagCommand || line < 0 || line >= passing_.LineCount() || !IsFlagLine(passing_.Line(line)))
        return false;
    passing_.RemoveLine(line);
    return true;
}

int TRace::FindFlagLine() const {
    return ::FindFlagLine(chartPassings_, grid_.RowCount());
}

// ---- Timing ----

TTimingLabels TRace::SwitchRegistration(bool on) {
    if (on)
        return timing_.SwitchOn();
    timing_.SwitchOff(passing_);
    timeIndexStale_ = true;
    changes_.TimesRewritten = true;
    sinceSaved_.TimesRewritten = true;
    return {};
}

TTimingLabels TRace::ResetFastestLap() {
    return timing_.ResetFastestLap();
}

QString TRace::ClockText() const {
    return timing_.ClockText();
}

void TRace::ReplaceTimeList(TTimeList list) {
    timing_.TimeList = std::move(list);
    timeIndexStale_ = true;
    changes_.TimesRewritten = true;
    sinceSaved_.TimesRewritten = true;
}

const TTimeListIndex& TRace::CurrentTimeIndex() const {
    if (timeIndexStale_)
        timeIndex_.Build(timing_.TimeList);
    else
        timeIndex_.Extend(timing_.TimeList);
    timeIndexStale_ = false;
    return timeIndex_;
}

TCellReadout TRace::CellReadout(int col, int row) const {
    if (liveMode_)
        return TCellReadout::Keep();
    return ShowCellTime(grid_, col, row, timing_.TimeList, CurrentTimeIndex(), timing_.RaceStart, timing_.CircuitLength,
                        locale_);
}

std::vector<TTimedLap> TRace::LapTimes() const {
    std::vector<TTimedLap> laps;
    ForEachLapTime([&laps](const TTimedLap& lap) { laps.push_back(lap); });
    return laps;
}

void TRace::ForEachLapTime(const std::function<void(const TTimedLap&)>& take) const {
    ForEachTimedLap(grid_, timing_.TimeList, CurrentTimeIndex(), timing_.RaceStart, take);
}

// ---- Output ----

TStartNumberSearch TRace::SearchStartNumber(int col, int row) const {
    return ::SearchStartNumber(grid_, col, row, passing_);
}

QString TRace::CopyText(TCopyContent content) const {
    return content == TCopyContent::Result ? ResultAsText(grid_) : ChartAsTabText(grid_);
}

void TRace::WriteCopyText(TCopyContent content, const TTextSink& sink) const {
    if (content == TCopyContent::Result)
        sink(ResultAsText(grid_));
    else
        WriteChartAsTabText(grid_, sink);
}

TPrintJobOutcome TRace::Print(TPrinterDevice& device, const TSettingsRec& settings, const TPrintJobOptions& options,
                              const TPageCountConfirm& confirm) const {
    return RunPrintJob(device, grid_, settings, options, fileName_, clock_, locale_, confirm);
}

TPrintJobOutcome TRace::PrintWithStoredOptions(TPrinterDevice& device, const TSettingsRec& stored,
                                               const TPageCountConfirm& confirm) const {
    TSettingsRec settings = stored;
    if (settings.PrintSettingsMarker <= 0)
        SetFirstUsePrintSettings(settings);
    // As the dialog stores it: without a result column there is nothing to print "results only" from.
    if (!HasResult())
        settings.PrintFlags &= ~pfResultsOnly;
    const TPrintOptions options = PrintOptionsFromSettings(settings);
    // A printer that cannot turn keeps its orientation; the layout then fits the pages to that.
    device.SetOrientation(StartOrientation(options));
    return Print(device, settings, PrintJobOptionsFrom(options, !fileName_.isEmpty()), confirm);
}
