#pragma once

#include "publish/ResultSheet.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class TRace;
struct TSettingsRec;
struct TLiveOptions;

// What the live pages show of a race, read from it in one pass on the window's thread. Plain values only: nothing
// here refers back into the race.

// A rider in the running order. While the race runs he stands by laps completed, then by the order in which he
// completed his last one; once the result is determined, as the result sheet places him.
struct TLiveRider {
    int Position = 0; // in his class (the whole field without classes); 0: no place in a determined result
    int Overall = 0;  // in the whole field; 0 likewise
    QString Number;   // as on the chart
    QString Name;     // empty when names are hidden or he is not on the entry list
    QString Club;
    QString Class;
    int Laps = 0;
    int GapLaps = 0;                 // laps behind his class's leader
    std::optional<qint64> GapMs;     // on the leader's lap: how long after him he completed it, when both are timed
    std::optional<qint64> LastLapMs; // his latest lap
    std::optional<qint64> FastestMs; // his fastest lap that the check does not doubt
    int FastestLapNo = 0;
    bool Finished = false;   // passed the line after the flag
    bool InControle = false; // the check points at one of his passings: his laps may change
    QString Status;          // the officials' decision once determined: "DSQ", "2 pl. straf"
    QString Reason;          // without a place once determined: "Uitgevallen", ...
};

struct TLiveClass {
    QString Name; // empty for the one table of a race without classes
    std::vector<TLiveRider> Riders;
};

// One of the latest passings, for the speaker.
struct TLivePassing {
    QString Number;
    QString Name;
    QString Class;
    int Lap = 0;
    int Position = 0;          // his place in the field as he completed that lap (its chart row)
    std::optional<int> Change; // places gained on his previous lap (negative: lost); none on his first lap
    std::optional<qint64> LapMs;
    bool InControle = false;
    bool AfterFlag = false; // he took the flag with it
};

// The lap chart as the window shows it, from its newest laps: the row of headers, then one row per position with
// the position in front. Only the last laps are carried; the result columns after them when there are any.
struct TLiveChart {
    int FirstLap = 0;    // the lap of the first lap column carried; 0 when the chart has none
    int LapCount = 0;    // lap columns the chart has
    QStringList Headers; // "PL", lap numbers, result headers
    std::vector<QStringList> Rows;
    std::vector<std::pair<int, int>> Marks;    // (row in Rows, column in Headers) of cells the check points at
    std::optional<std::pair<int, int>> Newest; // the latest passing's cell, when carried
};

struct TLiveFastestLap {
    QString Number;
    QString Name;
    int Lap = 0;
    qint64 Ms = 0;
};

struct TLiveRace {
    bool Determined = false; // the result is determined in the window: live entry off and a result computed
    bool FlagOut = false;
    bool Timed = false; // the race has passing times
    bool NamesHidden = false;
    QString Title; // the event's name, else "Live" and the race's name
    QString Event;
    QString Place;
    QString RaceName;        // the race file's name without its extension
    QString LastPassingTime; // time of day of the latest timed passing; empty without
    int PassingCount = 0;    // rider lines in the passing list
    int OpenWarnings = 0;
    std::vector<TLiveClass> Classes;
    std::vector<TLivePassing> Recent; // newest first
    std::vector<TLiveRider> Finished; // in the order they took the flag; Position is the overall one
    std::optional<TLiveRider> Leader;
    std::optional<TLiveFastestLap> FastestLap;
    TLiveChart Chart;
    std::optional<TResultSheet> Sheet; // once determined: the sheet as published, names and clubs left out if hidden
};

// Passings the speaker's list keeps.
inline constexpr int kLiveRecentPassings = 10;

TLiveRace ReadLiveRace(const TRace& race, const TSettingsRec& settings, const TLiveOptions& options);

// A gap as the pages show it: "+1 ronde", "+3 ronden", "+4.250", "+1:02.345"; empty for the leader.
QString LiveGapText(int gapLaps, std::optional<qint64> gapMs);
// A duration in milliseconds as "m:ss.zzz" ("h:mm:ss.zzz" from an hour on).
QString LiveDurationText(qint64 ms);
