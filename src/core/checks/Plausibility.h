#pragma once

#include "model/DateTime.h"
#include "model/TimeList.h"

#include <QHash>
#include <QLocale>
#include <QPair>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QSettings;
class TLineSource;

// How suspicious a passing must look before it is pointed out. Kept with the program's preferences, not in
// the settings record.
struct TPlausibilityLimits {
    // Again too soon: fewer other passings since his previous one than this share of the other riders still
    // racing. A number typed twice leaves 0 to 2; a leader lapping the back of the field still sees most of it.
    bool CheckTooSoon = true;
    double TooSoonShare = 0.35;
    // A lap shorter than this share of the rider's usual lap (the median of his recent laps), when times are known.
    bool CheckShortLap = true;
    double ShortLapShare = 0.60;
    // Back after more than this many times his usual lap (when times are known) or his usual number of other
    // passings: a passing probably missed.
    bool CheckMissed = true;
    double MissedFactor = 1.5;
    // Laps a rider needs behind him before his usual lap counts for a lap too short. A passing missed is judged by
    // his own laps from his second one on, and before that by the field's.
    int UsualFrom = 3;

    friend bool operator==(const TPlausibilityLimits&, const TPlausibilityLimits&) = default;
};

// Bounds a value read back is held to; anything outside, or not a number, falls back to the default.
inline constexpr double kTooSoonShareMax = 1.0;
inline constexpr double kShortLapShareMax = 1.0;
inline constexpr double kMissedFactorMin = 1.1;
inline constexpr double kMissedFactorMax = 10.0;
inline constexpr int kUsualFromMin = 1;
inline constexpr int kUsualFromMax = 15;

TPlausibilityLimits LoadPlausibilityLimits(const QSettings& settings);
void SavePlausibilityLimits(QSettings& settings, const TPlausibilityLimits& limits);

enum class TWarningKind { Unknown, TooSoon, ShortLap, Missed, New, FlagTrap };

// The short code of a warning as scripts see it: "ONBEKEND", "DUBBEL", "SNEL", "GEMIST", "NIEUW", "VLAG".
QString WarningCode(TWarningKind kind);

struct TPlausibilityWarning {
    int Line = 0;        // index in the passing list, from 0
    QString StartNumber; // the line's text as typed
    TWarningKind Kind = TWarningKind::TooSoon;
    int Passings = 0;      // other passings since his previous one
    int UsualPassings = 0; // his usual number of them (Missed, judged by passings)
    TDateTime Lap = 0;     // his lap and his usual lap (ShortLap, Missed judged by time); 0 otherwise
    TDateTime UsualLap = 0;
    int FieldLaps = 0; // New: the laps the field had done before his first passing
    int FlagLine = -1; // FlagTrap: the flag line typed after this passing
    QString Text;      // Dutch, for the status area and the list of warnings

    QString Code() const { return WarningCode(Kind); }
};

// Whether a start number is on the entry list; an empty filter means there is no entry list.
using TEntryFilter = std::function<bool(const QString& startNumber)>;
// An entry list of start numbers, matched as TEntryList matches them (TEntryList::Key).
TEntryFilter EntryFilterFromNumbers(const QSet<QString>& startNumbers);

// The passing time of a line, 0 when it is not known.
using TLineTimes = std::function<TDateTime(int line)>;
// Each line's passing time from the time list: an entry recorded for that line that still carries its text.
// Placeholder records (lap 0 on a rider's line) hold no real passing time and are left out.
std::vector<TDateTime> LineTimesFromTimeList(const TTimeList& list, const TLineSource& lines);

// Checks the passing list as it grows. Lines are taken in order, each costing a few hash look-ups and now and
// then a median of a few values, so confirming one more line stays cheap however long the race is. An edit above the
// lines already checked must be reported through InvalidateFrom; the check then starts again from the top on next use.
class TPlausibilityCheck {
public:
    explicit TPlausibilityCheck(const TPlausibilityLimits& limits = {},
                                const QLocale& locale = QLocale(QLocale::Dutch, QLocale::Netherlands));

    const TPlausibilityLimits& Limits() const { return limits_; }
    // Both start the check again from the top on next use.
    void SetLimits(const TPlausibilityLimits& limits);
    void SetEntryList(TEntryFilter entered);

    // Checks lines up to and including `line` that were not checked yet. `time` is the passing time of `line`
    // itself (0: not known); lines caught up on the way count as untimed. Give the time only when the time list
    // keeps a record for the line, so that a rebuild from LineTimesFromTimeList judges it the same way. Answers
    // the warning of `line`, if any; the pointer holds until the next change of the check.
    const TPlausibilityWarning* ConfirmLine(const TLineSource& lines, int line, TDateTime time = 0);
    // Checks lines up to and including `lastLine` that were not checked yet, with their times from `times`.
    void CheckThrough(const TLineSource& lines, int lastLine, const TLineTimes& times = {});
    // Checks the whole list afresh.
    void Rebuild(const TLineSource& lines, const TLineTimes& times = {});
    // Lines from `line` on may have changed.
    void InvalidateFrom(int line);

    int LinesChecked() const { return checked_; }
    // In list order, at most one a line.
    const std::vector<TPlausibilityWarning>& Warnings() const;
    const TPlausibilityWarning* WarningAt(int line) const;
    // The warning to name first: a flag typed after the rider it should have come before, else the latest one.
    const TPlausibilityWarning* Headline() const;
    // Counts the changes to warnings of lines checked before the latest one: the flag warnings, and a new number
    // taken back once its rider comes round again.
    int EarlierWarningChanges() const { return earlierChanges_; }

private:
    struct TRider {
        int lastOrdinal = -1; // passing number of his latest passing, counting rider lines only
        int lastLine = -1;
        QString lastText;
        int passings = 0;
        int flagEpoch = -1; // the flag he last passed after
        TDateTime lastTime = 0;
        int inWindow = 0; // his passings among the recent ones
        std::vector<int> gaps;
        std::vector<TDateTime> laps;
        int nextGap = 0; // where the next value goes once the history is full
        int nextLap = 0;
        int newLine = -1; // his first passing, while it stands as a new number
    };

    void Reset();
    void CheckLine(const QString& text, TDateTime time);
    int RiderOf(const QString& text);
    int OthersStillRacing(int rider);
    void AddToWindow(int rider);
    void RememberFieldGap(int gap);
    void RememberFieldLap(TDateTime lap);
    void CountLap(int id, int line);
    void FlagSeen(int line);
    void FindFlagTraps();
    void TakeBackNew(TRider& rider);
    void MergeWarnings() const;
    QString TextOf(const TPlausibilityWarning& warning) const;

    TPlausibilityLimits limits_;
    QLocale locale_;
    TEntryFilter entered_;

    int checked_ = 0; // lines 0 .. checked_-1 are checked
    std::vector<TPlausibilityWarning> warnings_;
    QHash<QString, int> riderIds_;
    std::vector<TRider> riders_;
    std::vector<int> passings_;   // the rider of each passing so far
    int windowStart_ = 0;         // first passing of the recent ones
    int windowRiders_ = 0;        // different riders among them
    std::vector<int> recentGaps_; // the latest gaps of all riders, for the size of the window
    int nextRecentGap_ = 0;
    int typicalGap_ = -1;               // median of recentGaps_; -1 before the first rider came round again
    int fieldGap_ = -1;                 // the slower end of recentGaps_, for a rider with no gap of his own yet
    std::vector<TDateTime> recentLaps_; // likewise the latest laps of all riders, when times are known
    int nextRecentLap_ = 0;
    TDateTime fieldLap_ = 0;

    // The flag as the result reads it: riders on the leading lap count who have not passed after the latest flag.
    int flagLine_ = -1;
    int flagEpoch_ = 0;
    int lastRider_ = -1;      // the rider of the latest rider line
    int flagAfterRider_ = -1; // the rider whose passing came right before the latest flag
    bool passedAfterFlag_ = false;
    int maxLaps_ = 0;
    std::vector<int> atMaxLaps_; // riders with maxLaps_ passings, the first of them the leader
    std::vector<TPlausibilityWarning> traps_;
    int earlierChanges_ = 0;
    mutable std::vector<TPlausibilityWarning> merged_;
    mutable bool mergedStale_ = false;
};

// The whole list at once.
std::vector<TPlausibilityWarning>
CheckPassingList(const TLineSource& lines, const TPlausibilityLimits& limits = {}, const TEntryFilter& entered = {},
                 const TLineTimes& times = {}, const QLocale& locale = QLocale(QLocale::Dutch, QLocale::Netherlands));

// One line per warning: line number (from 1), start number, code and text, tab-separated, each ending in CR LF.
QString CheckReportText(const std::vector<TPlausibilityWarning>& warnings);

// The warnings that speak against a lap's time: a number typed again too soon or a lap far too short. Such a lap
// is no fastest lap.
bool DoubtsLapTime(TWarningKind kind);
// Those laps, by folded start number and lap number (the rider's passings up to the warned one).
QSet<QPair<QString, int>> DoubtfulLaps(const std::vector<TPlausibilityWarning>& warnings, const TLineSource& lines);
