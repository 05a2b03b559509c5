/*
 * TRace ties together the passing list, which the caller owns and which is held by reference, the
 * lap chart grid and the timing state. New resets all three, and Open, Restore and each rebuild
 * recreate the chart from the list's lines. Results are ranked only when the race is not in live
 * mode. A listener, registered in the constructor and removed in the destructor, invalidates the
 * lap index from any edited line. The time index behind CurrentTimeIndex is rebuilt only when
 * marked stale; otherwise it is extended.
 */
#include "Race.h"

#include "KalvitorAlg.h"
#include "PassingList.h"
#include "Settings.h"
#include "TextMeasure.h"

#include <utility>

TRace::TRace(TPassingList& passingList, const TClock& clock, const QLocale& locale, const TTextMeasure& measure)
    : passing_(passingList), clock_(clock), locale_(locale), measure_(measure),
      timing_(clock, locale), resultFields_{0, 0} {
    // The fastest-lap reference starts at the moment the race object is made.
    timing_.FastestLap = clock_.Now();
    // The lap counts stay valid for the lines above an edit, wherever the edit came from.
    passing_.SetEditListener([this](int fromLine) { lapIndex_.InvalidateFrom(fromLine); });
}

TRace::~TRace() {
    // The list is held by reference and can outlive this race, so its callback into this object
    // must go.
    passing_.SetEditListener({});
}

bool TRace::Modified() const {
    return passing_.IsModified();
}

bool TRace::HasResult() const {
    // FindColumn returns 0 when there is no result column.
    return FindColumn(grid_, kResultHeader) != 0;
}

// ---- The race as a whole ----

TTimingLabels TRace::New() {
    // Resets the chart, empties and unmarks the list, forgets the file name and turns live entry
    // on. The time index is rebuilt on its next use.
    ResetLapChart(grid_, measure_);
    passing_.SetText(QString());
    passing_.SetModified(false);
    fileName_.clear();
    liveMode_ = true;
    const TTimingLabels labels = timing_.NewRace();
    timeIndexStale_ = true;
    return labels;
}

TRaceOpened TRace::Open(const QString& path, const TSettingsRec& settings) {
    // Companion files this read could not use are collected and handed to WriteRaceFile on every
    // later save.
    TRaceRead read = ReadRaceFile(path);
    unreadCompanions_ += UnreadCompanions(read);
    TRaceOpened opened;
    opened.PassingFile = read.PassingFile;
    opened.TimeNamesFile = read.TimeNamesFile;
    opened.TimeRecordsFile = read.TimeRecordsFile;
    // The race is reset first, so a failed read leaves an empty new race with its labels for the
    // window.
    opened.Labels = New();
    if (!read.PassingFile.Ok())
        return opened;
    // The lines the list will hold, split once here: reading them back line by line from a text box of a million
    // lines would cost more than the split.
    const QStringList lines = SplitPassingText(read.PassingText);
    passing_.SetText(read.PassingText, lines);
    passing_.SetModified(false);
    // An opened file is not live entry, so the chart below is ranked.
    liveMode_ = false;
    fileName_ = path;
    opened.Passings = BuildLapChart(grid_, TStringListLines(lines), measure_);
    // BuildLapChart gives no value when the chart could not be built; only a built chart is
    // ranked.
    if (opened.Passings)
        ComputeResults(settings);
    // Times are taken over only when their file read without error and actually holds time names.
    if (!read.TimeNamesFile.Ok() || !read.HasTimeNames)
        return opened;
    ReplaceTimeList(std::move(read.TimeList));
    if (read.RaceStart)
        timing_.RaceStart = *read.RaceStart;
    if (read.CircuitLength)
        timing_.CircuitLength = *read.CircuitLength;
    return opened;
}

TRaceWrite TRace::Save(const QString& chosenPath) {
    const QString path = AddDefaultExtension(chosenPath);
    // The companions still unread are passed along, and those the write set aside are dropped
    // below so they are not passed again.
    const TRaceWrite written = WriteRaceFile(path, passing_.Text(), timing_.TimeList, timing_.RaceStart,
                                             timing_.CircuitLength, unreadCompanions_);
    for (const TSetAsideFile& moved : written.SetAside)
        unreadCompanions_.removeAll(moved.From);
    // The name follows the passing file even when the times could not be written.
    if (written.PassingFile.Ok())
        fileName_ = path;
    // Until the times are on disk as well the race stays unsaved.
    if (written.Complete())
        passing_.SetModified(false);
    return written;
}

TRecoveryState TRace::RecoveryState() const {
    return {passing_.Text(), timing_.TimeList, timing_.RaceStart, timing_.CircuitLength, fileName_};
}

TRaceRestored TRace::Restore(const TRecoveryState& state) {
    TRaceRestored restored;
    restored.Labels = New();
    passing_.SetText(state.PassingText);
    // The recovered text is not on disk, so the race starts out modified.
    passing_.SetModified(true);
    ReplaceTimeList(state.TimeList);
    timing_.RaceStart = state.RaceStart;
    timing_.CircuitLength = state.CircuitLength;
    fileName_ = state.FileName;
    // Live entry is on again, so the rebuild places the passings without ranking them.
    restored.Passings = BuildChart();
    return restored;
}

// ---- The chart ----

std::optional<int> TRace::BuildChart() {
    return BuildLapChart(grid_, TStringListLines(passing_.AllLines()), measure_);
}

std::optional<int> TRace::Rebuild(const TSettingsRec& settings) {
    const std::optional<int> passings = BuildChart();
    // During live entry the chart is only placed, not ranked.
    if (passings && !liveMode_)
        ComputeResults(settings);
    return passings;
}

void TRace::ComputeResults(const TSettingsRec& settings) {
    ::ComputeResults(grid_, passing_, settings, measure_, resultFields_);
}

void TRace::FitChartToFont() {
    FitLapChartToFont(grid_, measure_);
}

// ---- Live entry and the flag ----

std::optional<TConfirmedLine> TRace::ConfirmLine(int caretLine) {
    // The time is read before placement, so the passing is timed at the moment of confirmation.
    const TDateTime moment = clock_.Now();
    const std::optional<TLivePlacement> placed = PlaceLivePassing(grid_, passing_, caretLine, liveMode_, lapIndex_);
    if (!placed)
        return std::nullopt;
    TConfirmedLine confirmed{*placed, std::nullopt};
    if (placed->columnAdded)
        resultFields_.HighlightLimitCol = placed->lap;
    if (timing_.Registering())
        confirmed.Timing = timing_.TimeLivePassing(placed->startNumber, placed->lineIndex, placed->lap, moment);
    return confirmed;
}

int TRace::InsertFlagLine() {
    const int line = passing_.LineCount();
    // The flag goes on a line of its own, and a list that ended with a line break still does.
    const bool atLineStart = line == 0 || passing_.EndsWithLineBreak();
    const QString lineBreak = QStringLiteral("\n");
    passing_.Append(atLineStart ? kFlagLineText + lineBreak : lineBreak + kFlagLineText);
    // The time record is tied to the flag's line index.
    timing_.AddFlagRecord(line);
    return line;
}

bool TRace::RemoveFlagLine(int command, int line) {
    // Anything but the expected command, a line out of range, or a line that no longer reads as a
    // flag leaves the list alone and gives false. A queued request whose line has since moved or
    // changed therefore does nothing.
    if (command != kRemoveFlagCommand || line < 0 || line >= passing_.LineCount() || !IsFlagLine(passing_.Line(line)))
        return false;
    passing_.RemoveLine(line);
    return true;
}

int TRace::FindFlagLine() const {
    return ::FindFlagLine(passing_, grid_.RowCount());
}

// ---- Timing ----

TTimingLabels TRace::SwitchRegistration(bool on) {
    if (on)
        return timing_.SwitchOn();
    // The timing state is handed the passing list on switching off, and the time index is rebuilt
    // on its next use.
    timing_.SwitchOff(passing_);
    timeIndexStale_ = true;
    return {};
}

TTimingLabels TRace::ResetFastestLap() {
    return timing_.ResetFastestLap();
}

QString TRace::ClockText() const {
    return timing_.ClockText();
}

void TRace::ReplaceTimeList(TTimeList list) {
    // Any change to TimeList other than an append must come through here, or through the stale
    // flag, because CurrentTimeIndex otherwise only extends its index.
    timing_.TimeList = std::move(list);
    timeIndexStale_ = true;
}

const TTimeListIndex& TRace::CurrentTimeIndex() const {
    // A const method that updates the cached index: a full build after a replacement, otherwise
    // only the records added since the last call.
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
    // CopyText builds the whole string at once, while WriteCopyText below hands the chart to the
    // sink for writing.
    return content == TCopyContent::Result ? ResultAsText(grid_) : ChartAsTabText(grid_);
}

void TRace::WriteCopyText(TCopyContent content, const TTextSink& sink) const {
    if (content == TCopyContent::Result)
        sink(ResultAsText(grid_));
    else
        WriteChartAsTabText(grid_, sink);
}

TPrintJobOutcome TRace::Print(PrinterDevice& device, const TSettingsRec& settings, const TPrintJobOptions& options,
                              const TPageCountConfirm& confirm) const {
    return RunPrintJob(device, grid_, settings, options, fileName_, clock_, locale_, confirm);
}

TPrintJobOutcome TRace::PrintWithStoredOptions(PrinterDevice& device, const TSettingsRec& stored,
                                               const TPageCountConfirm& confirm) const {
    TSettingsRec settings = stored;
    // A marker of 0 or less means no print settings were ever stored, so the first-use defaults
    // are filled in on the copy.
    if (settings.PrintSettingsMarker <= 0)
        SetFirstUsePrintSettings(settings);
    // As the dialog stores it: without a result column there is nothing to print "results only" from.
    if (!HasResult())
        settings.PrintFlags &= ~pfResultsOnly;
    const TPrintOptions options = PrintOptionsFromSettings(settings);
    // A printer that cannot turn keeps its orientation; the layout then fits the pages to that.
    device.SetOrientation(StartOrientation(options));
    // The file-name header is only possible when the race has a file name.
    return Print(device, settings, PrintJobOptionsFrom(options, !fileName_.isEmpty()), confirm);
}
