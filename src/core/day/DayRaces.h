#pragma once

#include "day/DayFile.h"
#include "day/DayResult.h"
#include "day/Practice.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct TSettingsRec;

// Lets officials' decisions (a disqualification, places of penalty) be set on a race's classification before its
// points are given; `racePath` is the race file.
using TClassificationAdjust = std::function<void(const QString& racePath, TRaceClassification& race)>;

struct TDayClassResult {
    TClassDayResult Result;
    bool HasPractice = false;
    std::vector<TPracticeRow> Practice;
};

struct TDayComputed {
    std::vector<TDayClassResult> Classes;
    QString Error; // "FILE:LINE: ..." naming the day file's line of the race or class at fault
};

// Opens every race of the day (of class `onlyClass` alone when it is not empty) with the result options of
// `settings` and adds up each class's motos by the day's rules. A missing or unreadable race file, a class that
// the race's entry list does not know, or an unknown `onlyClass` stop the computation with an error.
TDayComputed ComputeDay(const TDay& day, const QString& dayPath, const TSettingsRec& settings,
                        const QString& onlyClass = {}, const TClassificationAdjust& adjust = {});
