#pragma once

#include "chart/ChartText.h"
#include "chart/LapChart.h"
#include "chart/Results.h"
#include "chart/StartNumberSearch.h"
#include "checks/Plausibility.h"
#include "files/EntryListFile.h"
#include "files/RaceFiles.h"
#include "files/RaceStatusFile.h"
#include "files/Recovery.h"
#include "model/DateTime.h"
#include "model/PassingList.h"
#include "model/StringGrid.h"
#include "model/TimeList.h"
#include "print/PrintJob.h"
#include "publish/ResultSheet.h"
#include "timing/Timing.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

class TPrinterDevice;
class TTextMeasure;
struct TSettingsRec;

// The entry list a race file brought with it, NAME.deelnemers.csv beside it.
struct TEntryListOpened {
    QString Path;                // empty: the race has no list, and the one loaded stays
    QString Error;               // the list could not be used, and the one loaded stays
    TEntryListProblems Problems; // rows left out of a list that was taken

    bool Taken() const { return !Path.isEmpty() && Error.isEmpty(); }
};

// What opening a race file came to. Further companion files of a race join here with an outcome of their own.
struct TRaceOpened {
    TFileOutcome PassingFile;     // failed: nothing was read, the race is a new, empty one
    TFileOutcome TimeNamesFile;   // failed: the passing list is loaded and built, but the open as a whole failed
    TFileOutcome TimeRecordsFile; // failed: to be reported; the race is open, its entries without records
    std::optional<int> Passings;  // the batch build's count; nothing when the list has fewer than two lines
    TTimingLabels Labels;         // the timing strip of the new race the open began with
    TEntryListOpened EntryList;   // read once the passing list was
    QString StatusError;          // NAME.status.csv could not be used; the race opens without decisions
    // Temporary files of an interrupted save beside the race whose own file is missing: perhaps the only copy of
    // something, so left in place for the operator to look at.
    QStringList OnlyCopies;

    bool Ok() const { return PassingFile.Ok() && TimeNamesFile.Ok(); }
};

// A race brought back from the recovery journal.
struct TRaceRestored {
    std::optional<int> Passings; // as TRaceOpened::Passings
    TTimingLabels Labels;
};

// A passing-list line confirmed with Enter and placed in the chart. Whatever checks a confirmed passing reacts to
// this value.
struct TConfirmedLine {
    TLivePlacement Placement;
    std::optional<TTimingLabels> Timing;         // with time registration on: what the timing strip shows for it
    std::optional<TPlausibilityWarning> Warning; // the check's warning for this passing, if any
    // An edit above had started the check again, so the lines before this one were checked afresh too: earlier
    // warnings may have come or gone, not only this line's.
    bool WarningsRechecked = false;
};

// A warning and the chart cell of its passing.
struct TWarningCell {
    TGridCell Cell;
    int Warning = 0; // index in the check's warnings
};

enum class TCopyContent { Result, WholeChart };

// What changed in a race since it was last asked: the first passing-list line an edit may have touched (none: the
// highest int), and whether the time list was rewritten rather than only added to.
struct TRaceChanges {
    int FromLine = std::numeric_limits<int>::max();
    bool TimesRewritten = false;
};

// One race: the passing list (kept by its owner, read and edited through TPassingList), the lap chart built from
// it, the time list with the timing state, the indices kept over both and when they go stale, the file it was
// opened from or saved to, whether it has unsaved changes, and whether live entry is on. The window and
// kalvitor-export both drive a race through these operations; the window shows what they answer, the tool writes
// it out. Operations that shape the chart measure text with `measure`, which the owner keeps in the chart's font.
class TRace {
public:
    TRace(TPassingList& passingList, const TClock& clock, const QLocale& locale, const TTextMeasure& measure);
    ~TRace();
    TRace(const TRace&) = delete;
    TRace& operator=(const TRace&) = delete;

    // ---- What the race holds ----
    const TStringGrid& Grid() const { return grid_; }
    const TPassingList& PassingList() const { return passing_; }
    // The lines the chart stands for: in live mode the list without the number being typed at its end, else the
    // whole list. Whatever reads passings beside the chart (the result, the flag, the live pages) reads these.
    const TLineSource& ChartPassings() const { return chartPassings_; }
    const TTimeList& TimeList() const { return timing_.TimeList; }
    TDateTime RaceStart() const { return timing_.RaceStart; }
    TDateTime FastestLap() const { return timing_.FastestLap; }
    qint32 CircuitLength() const { return timing_.CircuitLength; }
    void SetCircuitLength(qint32 length) { timing_.CircuitLength = length; }
    bool Registering() const { return timing_.Registering(); }
    // Full path of the race file last opened or saved; empty for a new race.
    QString FileName() const { return fileName_; }
    // Unsaved work: the passing list's modified mark. Times, the circuit length and the chart do not count.
    bool Modified() const;
    bool LiveMode() const { return liveMode_; }
    void SetLiveMode(bool on) { liveMode_ = on; }
    // What the last result computation left: the passing-list line from which riders count as finished (-1 before
    // any), and the highest column that gets same-rider shading.
    int FinishScanStart() const { return resultFields_.FinishScanStart; }
    int HighlightLimitCol() const { return resultFields_.HighlightLimitCol; }
    // Print and copy need a chart with more than one position row.
    bool ChartHasRows() const { return grid_.RowCount() > 2; }
    bool HasResult() const;
    // The riders entered. One list usually serves several heats: a new race keeps it, and a race opened without a
    // list of its own too.
    const TEntryList& Entries() const { return entries_; }
    // The list also tells the check which numbers are entered: with a list, a number off it is pointed out.
    void SetEntries(TEntryList entries);

    // The officials' decisions of this race (disqualifications, penalties), for the sheet; saved beside the race.
    // Changing them is unsaved work. A new race has none.
    const TRaceStatus& Status() const { return status_; }
    void SetRiderDecision(const TRiderDecision& status);
    void SetStatus(TRaceStatus status);

    // ---- The race as a whole ----
    // An empty race: the chart reset, no times, no start, no file, not modified, live entry on. The circuit length
    // and time registration stay. Answers the timing strip's texts.
    TTimingLabels New();
    // Starts a new race, then loads the race file at `path` with live entry off, builds the chart with its result
    // and takes the times of the companions and the entry list beside it.
    TRaceOpened Open(const QString& path, const TSettingsRec& settings);
    // Writes the race under `chosenPath` (".txt" added when it has no extension). Once the passing list is written
    // the race takes that name; it is no longer modified only when its times and its entry list were written as
    // well. Companions that could not be read when a race was opened in this run are set aside, never written over.
    TRaceWrite Save(const QString& chosenPath);
    // Everything the recovery journal keeps, and the race put back from it: marked modified, with live entry and time
    // registration (from the race's own start) as they were.
    TRecoveryState RecoveryState() const;
    TRaceRestored Restore(const TRecoveryState& state);
    // What changed since the last call, so the journal can write only that.
    TRaceChanges TakeChanges() { return std::exchange(changes_, {}); }
    // The entry list as the journal and the race's list file hold it; empty without a list.
    const QByteArray& EncodedEntries() const { return entriesEncoded_; }
    // The decisions as the journal and the race's status file hold them; empty without any.
    const QByteArray& EncodedStatus() const { return statusEncoded_; }
    // The files the race was opened from or saved to, for as long as they are still its files: its passing list and
    // time list are then what those files hold with the changes since (ChangesSinceSaved) made to them. Nothing for a
    // new or restored race; after a save, only for a race of kLinesWorthNamingFiles lines or more whose files read back
    // as exactly the race.
    const std::optional<TSavedRace>& Saved() const { return saved_; }
    static constexpr int kLinesWorthNamingFiles = 10'000;
    const TRaceChanges& ChangesSinceSaved() const { return sinceSaved_; }

    // ---- The chart ----
    // The batch build from the whole passing list and, with live entry off, the result. Answers the passings
    // counted, or nothing when the list has fewer than two lines (the chart is then left as it is).
    std::optional<int> Rebuild(const TSettingsRec& settings);
    void ComputeResults(const TSettingsRec& settings);
    // Row height and column widths after the measure's font changed.
    void FitChartToFont();

    // ---- Suspicious passings ----
    // They only point: the chart and the result never depend on them. Checked on every confirmed line; after a
    // rebuild, open or restore, and after an edit above the checked lines, the whole list is checked afresh when the
    // check is next asked for, so work that never looks at it does not pay for it.
    const TPlausibilityCheck& Check() const;
    // An edit, rebuild or new setting has left the check to be run again at its next use.
    bool CheckPending() const { return checkStale_; }
    // Both have the whole list checked afresh.
    void SetCheckLimits(const TPlausibilityLimits& limits);
    // Which start numbers are entered; an empty filter means no entry list.
    void SetEntryFilter(TEntryFilter entered);
    // The cell each warning's passing stands in: its lap column, where its rider is in that column. Warnings
    // whose passing is not in the chart (it was not rebuilt since an edit) are left out.
    std::vector<TWarningCell> WarningCells() const;

    // ---- Live entry and the flag ----
    // In live mode the chart is always what the batch build gives for the list's passings, whatever edited the list
    // (typing, a correction, undo, paste, a removed line, the flag): every edit takes the chart back to the first line
    // it touched and places the lines after it again. The number being typed at the end (a last line without its
    // line break) is no passing yet. An edit that ends one new line at the very end (Enter after the number typed
    // there) confirms that passing at once: it is placed, timed with registration on, and checked.
    // What that confirmation came to, handed out once, for the line above `caretLine`; nothing when live entry is off
    // or the line is no new passing: a line already in the chart is never placed or timed again.
    std::optional<TConfirmedLine> ConfirmLine(int caretLine);
    // The lines the chart holds in live mode: the list without the number being typed at its end.
    int ChartLines() const { return live_.Lines(); }
    // Appends a flag line at the end of the list, and its time record. Answers the line's index.
    int InsertFlagLine();
    // Deletes line `line` when `command` is kRemoveFlagCommand and that line is still a flag line.
    bool RemoveFlagLine(int command, int line);
    // The latest flag line within the tail the result looks at; -1 when there is none.
    int FindFlagLine() const;

    // ---- Timing ----
    // Switching off aligns the time list with the passing list as it now stands.
    TTimingLabels SwitchRegistration(bool on);
    TTimingLabels ResetFastestLap();
    QString ClockText() const;
    // The lap time and speed behind a selected cell; outside the readout (Keep) while live entry is on.
    TCellReadout CellReadout(int col, int row) const;
    // Every lap cell with a known lap time, by the same rule as the readout.
    std::vector<TTimedLap> LapTimes() const;
    void ForEachLapTime(const std::function<void(const TTimedLap&)>& take) const;

    // ---- Output ----
    TStartNumberSearch SearchStartNumber(int col, int row) const;
    QString CopyText(TCopyContent content) const;
    // The same text a piece at a time, for output too long to hold whole.
    void WriteCopyText(TCopyContent content, const TTextSink& sink) const;
    // The result sheet to publish: the result computed as ComputeResults would, on a copy of the chart (the race is
    // left as it is), with the names of the entry list; no lap the check doubts is a fastest lap. Dated by the
    // passing times, else by the race file, else (a race never saved) by the clock. Without an event name in
    // `heading` the print header's own text of `settings` names the event, when there is one.
    TResultSheet ResultSheet(const TSettingsRec& settings, TSheetHeading heading = {}) const;
    // The date of an untimed race's sheet.
    QDate SheetDate() const;
    // Prints the chart with the job's options.
    TPrintJobOutcome Print(TPrinterDevice& device, const TSettingsRec& settings, const TPrintJobOptions& options,
                           const TPageCountConfirm& confirm) const;
    // Prints with the options the settings record keeps (the first-use ones when it keeps none), as the print
    // dialog would start with them; "results only" needs a result column.
    TPrintJobOutcome PrintWithStoredOptions(TPrinterDevice& device, const TSettingsRec& settings,
                                            const TPageCountConfirm& confirm) const;

private:
    void ReplaceTimeList(TTimeList list);
    const TTimeListIndex& CurrentTimeIndex() const;
    std::optional<int> BuildChart();
    // The whole of `lines` placed afresh.
    int PlaceWholeList(const TLineSource& lines, int count);
    // The lines live mode keeps in the chart: every line ended by a line break.
    int LinesToFollow() const;
    // Takes the chart back to the first line edited and places lines up to `upTo`; answers whether it changed.
    bool FollowTo(int upTo);
    std::optional<TConfirmedLine> PlaceConfirmedLine(int line);
    void ListEdited(int fromLine);
    void CatchUpCheck() const;
    void CheckConfirmedLine(TConfirmedLine& confirmed);
    void CheckThroughWithTimes(int lastLine) const;
    // The whole list checked afresh, with the passing times the time list keeps.
    void Recheck() const;
    TEntryListOpened OpenEntryList(const QString& racePath);
    void CheckAgainstEntries();
    void EncodeStatus();
    void TakeSavedFiles(const QString& path);

    // The list as far as the chart stands for it.
    class TChartPassings : public TLineSource {
    public:
        explicit TChartPassings(const TRace& race) : race_(race) {}
        int LineCount() const override;
        QString Line(int index) const override;

    private:
        const TRace& race_;
    };

    TPassingList& passing_;
    TChartPassings chartPassings_{*this};
    const TClock& clock_;
    QLocale locale_;
    const TTextMeasure& measure_;
    TStringGrid grid_;
    TRaceTiming timing_;
    QString fileName_;
    bool liveMode_ = true;
    TResultFields resultFields_;
    TEntryList entries_;
    TRaceStatus status_;
    QByteArray statusEncoded_;
    std::optional<TSavedRace> saved_;
    TRaceChanges sinceSaved_;
    // The list as the journal and the race's list file hold it.
    QByteArray entriesEncoded_;
    // Companion files of races opened by this object that exist but could not be read; kept across races, so a
    // save under such a name sets them aside instead of destroying them.
    QStringList unreadCompanions_;
    // The chart as placed line by line, and what the edits since the last placement touched.
    TPlacedLines live_;
    // The chart is what live_ placed: no result columns, nothing left for a batch build.
    bool chartFollows_ = true;
    int followFrom_ = std::numeric_limits<int>::max();
    // The passing the latest edit confirmed, until ConfirmLine hands it out.
    std::optional<TConfirmedLine> confirmed_;
    // The list as the edit listener last saw it.
    int knownLines_ = 0;
    bool knownLineBreak_ = false;
    // Whole-list operations place the chart themselves.
    bool holdFollow_ = false;
    // Where each text stands in the time list, for the readout. Appends only extend it; anything that rewrites the
    // list marks it stale.
    mutable TTimeListIndex timeIndex_;
    mutable bool timeIndexStale_ = true;
    mutable TPlausibilityCheck check_;
    mutable bool checkStale_ = true;
    TRaceChanges changes_;
};
