#pragma once

#include "chart/KalvitorAlg.h"
#include "files/Settings.h"

#include <QString>

class TStringGrid;
class TTextMeasure;
class TLineSource;

// What a result computation leaves behind for the race.
struct TResultFields {
    int FinishScanStart = -1;  // passing-list line from which a rider counts as finished; -1: not yet known
    int HighlightLimitCol = 0; // highest column that gets same-rider shading
};

// Ranks the riders on the lap chart into the "Uitslag" column (with "Ronden" and "Gefinisht" as the flags
// ask), reusing or removing result columns left by an earlier run.
void ComputeResults(TStringGrid& grid, const TLineSource& lines, const TSettingsRec& settings,
                    const TTextMeasure& measure, TResultFields& fields);

// The lowest lap column whose riders can still be ranked: round-half-even of lastLap / 100 * minLapPercent in
// 80-bit extended precision, plus extraLaps, at most lastLap. May be below 1; the scan never goes below lap 1.
int MinimumLap(int lastLap, qint32 minLapPercent, qint32 extraLaps);

// Whether `startNumber` passes at or after line finishScanStart. A finishScanStart of -1 is first determined
// with `startNumber` as the leader, from the flag line or the leader's last passing in the list's tail.
bool HasFinished(const QString& startNumber, const TLineSource& lines, int rowCount, qint32 resultFlags,
                 int& finishScanStart);
// The line from which riders count as finished, taking `leader` as the race leader.
int DetermineFinishScanStart(const QString& leader, const TLineSource& lines, int rowCount, qint32 resultFlags);
// True for an empty start number or one already in rows 1 .. RowCount-1 of column `col`.
bool IsInResultColumn(const TStringGrid& grid, const QString& startNumber, int col);
// Append the "Ronden" / "Gefinisht" column when its flag is set; answer its index, or 0 when not added.
int AddLapsColumn(TStringGrid& grid, qint32 resultFlags, const TTextMeasure& measure);
int AddFinishedColumn(TStringGrid& grid, qint32 resultFlags, const TTextMeasure& measure);

// The latest flag line among the last 2 x rowCount + 1 lines, the same window the result computation uses;
// -1 when there is none.
int FindFlagLine(const TLineSource& lines, int rowCount);
// The command with which the result options dialog asks for its flag line to be removed; the race removes a flag
// line for this command only.
inline constexpr int kRemoveFlagCommand = 1;

// The result options dialog's check boxes.
struct TResultChecks {
    bool MustHaveFinished = true;   // "&Rijder moet zijn gefinisht"
    bool DetermineResult = true;    // "&Bepaal uitslag"
    bool ShowLaps = true;           // "&Toon verreden ronden"
    bool MarkFinished = false;      // "&Geef aan als gefinisht"; only enabled while MustHaveFinished is off
    bool WinnerFirstFlagged = true; // "Winnaar is eerste afgevlagd"

    friend bool operator==(const TResultChecks&, const TResultChecks&) = default;
};

TResultChecks ResultChecksFromFlags(qint32 resultFlags);
// Builds the flags afresh: bits the dialog has no box for are dropped, and "mark finished" only counts while
// "must have finished" is off.
qint32 ResultFlagsFromChecks(const TResultChecks& checks);
// Every bit the dialog has a box for.
inline constexpr qint32 kAllResultFlags =
    rfMustHaveFinished | rfDetermineResult | rfShowLaps | rfMarkFinished | rfWinnerNotFirstFlagged;
// Flags the dialog can store, the ones ResultFlagsFromChecks can give: only bits it has a box for, and "mark
// finished" (8) never together with "must have finished" (1). Everything that takes result flags from outside the
// dialog holds them to this.
bool IsDialogResultFlags(qint32 resultFlags);
// Checking "must have finished" clears and disables "mark finished"; unchecking it ticks and enables it.
void MustHaveFinishedToggled(TResultChecks& checks);
inline bool MarkFinishedEnabled(const TResultChecks& checks) {
    return !checks.MustHaveFinished;
}

// The bounds of the dialog's two spin edits, the minimum-lap percentage and the extra laps; a value outside them is
// never stored.
inline constexpr int kMinLapPercentMin = 0;
inline constexpr int kMinLapPercentMax = 100;
inline constexpr int kExtraLapsMin = -9;
inline constexpr int kExtraLapsMax = 9;

// Stores the confirmed options: the flags from the checks, each spin value only when inside its range.
void StoreResultOptions(TSettingsRec& settings, const TResultChecks& checks, int minLapPercent, int extraLaps);
// Whether the chart has anything to rank after the dialog's OK.
bool ChartHasResultRows(const TStringGrid& grid);
