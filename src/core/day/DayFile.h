#pragma once

#include "day/Points.h"
#include "files/DurableWrite.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A race of the day, named as the day file names it: relative to the day file's folder.
struct TDayRace {
    QString File;
    int Line = 0; // where the day file names it; 0 for a race not read from a file
    // A moto stopped by a red flag is classified at the end of lap RedFlagLap (RedFlagResult); 0 when it
    // ran its distance.
    int RedFlagLap = 0;
    int RedFlagLine = 0; // where the day file gives that lap; 0 when it does not

    friend bool operator==(const TDayRace& a, const TDayRace& b) {
        return a.File == b.File && a.RedFlagLap == b.RedFlagLap;
    }
};

struct TDayClass {
    QString Name;
    std::optional<TDayRace> Practice;
    std::vector<TDayRace> Motos; // moto 1 first
    int Line = 0;

    friend bool operator==(const TDayClass& a, const TDayClass& b) {
        return a.Name == b.Name && a.Practice == b.Practice && a.Motos == b.Motos;
    }
};

// "Wedstrijddag": the races of one day per class, with the rules their points are given by.
struct TDay {
    QString Event;
    QDate Date;
    QString Place;
    TDayRules Rules = *DayRulesPreset(QStringLiteral("internationaal"));
    bool Moto2FromMoto1 = false; // moto 2 starts in moto 1's finishing order (else as moto 1, by the practice)
    std::vector<TDayClass> Classes;

    friend bool operator==(const TDay&, const TDay&) = default;
    const TDayClass* FindClass(const QString& name) const;
};

struct TDayRead {
    std::optional<TDay> Day;
    QString Error; // "FILE:LINE: what is wrong", or "FILE: ..." when no line is to blame
    // What the day was read with though the file does not say it ("FILE: geen regels: ..."), or a part that counts for
    // nothing (a class without races); the day can be made, but whoever reads it should hear it.
    QStringList Warnings = {};
};

// The day file: UTF-8 text, a setting per line as "key = value", "#" starts a comment line, and a section
// "[CLASS]" per class with "training = FILE" and "manche N = FILE" for its races, N counting up from 1.
// "startvolgorde manche 2 = manche 1" (or "training", the default) says what orders moto 2's start.
// "rode vlag manche N = LAP", below the class's "manche N", classifies that moto at the end of lap LAP (RedFlagResult).
TDayRead ParseDayFile(const QByteArray& bytes, const QString& fileName);
TDayRead ReadDayFile(const QString& path);
QByteArray DayFileBytes(const TDay& day);
TFileWrite WriteDayFile(const QString& path, const TDay& day);

// The points of a day file's "punten = ..." (and the day dialog's own table): "laagste-som" or 1 to 1000 numbers
// from 0 to 10000 separated by blanks, with `finishersScore` kept. Nothing, and why in `error`, for anything else.
std::optional<TPointsTable> PointsTableFromText(const QString& value, bool finishersScore, QString* error);

// A race's path from the day file's folder, and the name the day file gives a race at `racePath`.
QString DayRacePath(const QString& dayPath, const QString& file);
QString DayRaceName(const QString& dayPath, const QString& racePath);

// The first race of the day whose file is missing, as "FILE:LINE: wedstrijdbestand ... bestaat niet"; empty when
// every race file is there.
QString MissingDayRace(const TDay& day, const QString& dayPath);
