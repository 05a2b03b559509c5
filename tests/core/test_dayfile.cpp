// The day file: what it keeps, that it reads back what it wrote, and the errors a bad one gives with its line; the
// day computed from the race files it names.
#include "day/DayFile.h"

#include "day/DayRaces.h"
#include "files/Settings.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestFiles.h"

// Lets gtest show a QString in a failed comparison as quoted text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {
// Race file names with a space and an '=' show that a value may hold both and still read back
// unchanged, as the written bytes checked below confirm; the second class has no training.
TDay SampleDay() {
    TDay day;
    day.Event = QStringLiteral("Voorjaarscross Zuidrand");
    day.Date = QDate(2026, 4, 12);
    day.Place = QStringLiteral("Lierop");
    day.Classes.push_back({QStringLiteral("MX2"),
                           TDayRace{QStringLiteral("mx2/training.txt"), 0},
                           {{QStringLiteral("mx2/manche 1.txt"), 0}, {QStringLiteral("mx2/manche=2.txt"), 0}},
                           0});
    day.Classes.push_back({QStringLiteral("65cc Jeugd"), std::nullopt, {{QStringLiteral("jeugd-1.txt"), 0}}, 0});
    return day;
}

TEST(DayFile, ReadsBackWhatItWrote) {
    // Tries every preset, plus a points table of one's own, a preset with changed tie-breaks and
    // scoring, and international points with no tie-breaks, so each of these is written and read
    // back.
    std::vector<TDayRules> rules;
    for (const QString& name : DayRulesPresetNames())
        rules.push_back(*DayRulesPreset(name));
    TDayRules own;
    own.Table.Points = {50, 45, 42, 40};
    own.Table.AtLeast = 1;
    own.Table.FinishersScore = true;
    own.TieBreaks = {TTieBreak::MostWins, TTieBreak::FewestPointsLost, TTieBreak::LastMoto};
    rules.push_back(own);
    TDayRules sum = *DayRulesPreset(QStringLiteral("laagste-som"));
    sum.TieBreaks = {TTieBreak::BestResult};
    sum.Table.FinishersScore = true;
    rules.push_back(sum);
    rules.push_back({InternationalPoints(), {}});

    for (const TDayRules& rule : rules) {
        TDay day = SampleDay();
        day.Rules = rule;
        // Moto 2's start order from moto 1 is kept too, with every kind of rules.
        day.Moto2FromMoto1 = rule.Table.FinishersScore;
        const QByteArray bytes = DayFileBytes(day);
        const TDayRead read = ParseDayFile(bytes, QStringLiteral("dag.kvd"));
        ASSERT_TRUE(read.Day) << read.Error.toStdString();
        EXPECT_TRUE(*read.Day == day) << bytes.toStdString();
        // Each race keeps the line that names it, for the errors about it.
        const int line = read.Day->Classes[0].Motos[1].Line;
        // Line is 1-based; QByteArray::value gives an empty array for an index out of range, so a
        // wrong line fails this check instead of reading past the end.
        EXPECT_TRUE(bytes.split('\n').value(line - 1).startsWith("manche 2 = ")) << line;
    }
    // A moto stopped by a red flag keeps its lap, on the line after the moto's own.
    TDay stopped = SampleDay();
    // Laps 7 and 1 are written; 1 is the smallest lap the reader accepts, as the error for 0 below
    // shows.
    stopped.Classes[0].Motos[1].RedFlagLap = 7;
    stopped.Classes[1].Motos[0].RedFlagLap = 1;
    const QByteArray stoppedBytes = DayFileBytes(stopped);
    EXPECT_TRUE(stoppedBytes.contains("manche 2 = mx2/manche=2.txt\nrode vlag manche 2 = 7\n"))
        << stoppedBytes.toStdString();
    EXPECT_TRUE(stoppedBytes.contains("manche 1 = jeugd-1.txt\nrode vlag manche 1 = 1\n"))
        << stoppedBytes.toStdString();
    const TDayRead stoppedRead = ParseDayFile(stoppedBytes, QStringLiteral("dag.kvd"));
    ASSERT_TRUE(stoppedRead.Day) << stoppedRead.Error.toStdString();
    EXPECT_TRUE(*stoppedRead.Day == stopped) << stoppedBytes.toStdString();
    // A moto without a red flag reads back with lap 0.
    EXPECT_EQ(stoppedRead.Day->Classes[0].Motos[0].RedFlagLap, 0);
    // RedFlagLine is the line of the red-flag key, which the writer puts right after the moto's
    // own line.
    EXPECT_EQ(stoppedRead.Day->Classes[0].Motos[1].RedFlagLine, stoppedRead.Day->Classes[0].Motos[1].Line + 1);
    // A red flag changed after reading is a different day.
    stopped.Classes[0].Motos[1].RedFlagLap = 6;
    EXPECT_FALSE(*stoppedRead.Day == stopped);

    // A day without a date or place is a day too.
    TDay bare;
    const TDayRead read = ParseDayFile(DayFileBytes(bare), QStringLiteral("dag.kvd"));
    ASSERT_TRUE(read.Day) << read.Error.toStdString();
    EXPECT_TRUE(*read.Day == bare);
}

TEST(DayFile, WrittenDurablyAndReadFromDisk) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dag.kvd"));
    // The day is written to disk and read back through ReadDayFile, not parsed from bytes in
    // memory.
    ASSERT_TRUE(WriteDayFile(path, SampleDay()));
    const TDayRead read = ReadDayFile(path);
    ASSERT_TRUE(read.Day) << read.Error.toStdString();
    EXPECT_TRUE(*read.Day == SampleDay());
    EXPECT_TRUE(FileBytes(path).contains("manche 1 = mx2/manche 1.txt\n"));
    const QString absent = dir.filePath(QStringLiteral("geen.kvd"));
    // A missing file gives no day, and an error that starts with the file's path.
    EXPECT_EQ(ReadDayFile(absent).Error, absent + QStringLiteral(": dagbestand bestaat niet"));
}

// A day file's text and the exact error it must give.
struct TBadDay {
    QByteArray text;
    QString error;
};

TEST(DayFile, BadInputNamesTheFileAndLine) {
    // Class names match regardless of case, so [mx1] repeats MX1, and ./a.txt names the same race
    // as a.txt; motos must be numbered on from 1 without gaps, and the red-flag key is still
    // recognised with other capitals and a doubled space. A repeat cites the earlier line in
    // parentheses.
    const std::vector<TBadDay> cases = {
        {"evenement = X\nonzin\n", "dag.kvd:2: regel zonder '=': onzin"},
        {"kleur = rood\n", "dag.kvd:1: onbekende sleutel 'kleur'"},
        {"datum = 12-04-2026\n", "dag.kvd:1: datum '12-04-2026' is geen JJJJ-MM-DD"},
        {"regels = fim\n", "dag.kvd:1: onbekende regels 'fim' (kies uit internationaal, club, laagste-som)"},
        {"punten = 25 twintig\n", "dag.kvd:1: punten: 'twintig' is geen aantal punten"},
        {"punten = 25 -3\n", "dag.kvd:1: punten: '-3' is geen aantal punten"},
        {"minimum = veel\n", "dag.kvd:1: minimum: 'veel' is geen aantal punten"},
        {"scoren = iedereen\n", "dag.kvd:1: scoren: geklasseerd of gefinisht, niet 'iedereen'"},
        {"beslissing = laatste manche, loting\n", "dag.kvd:1: onbekende beslissing 'loting'"},
        {"# dag\n\nmanche 1 = a.txt\n", "dag.kvd:3: 'manche 1' staat niet onder een klasse"},
        {"[MX1]\nmanche 1 = a.txt\n[MX2]\nmanche 1 = b.txt\n[mx1]\n", "dag.kvd:5: klasse mx1 staat er al (regel 1)"},
        {"[MX1]\nmanche 1 = a.txt\n[MX2]\nmanche 1 = ./a.txt\n", "dag.kvd:4: ./a.txt staat al in klasse MX1 (regel 2)"},
        {"[MX1]\nmanche 1 = a.txt\nmanche 3 = b.txt\n", "dag.kvd:3: manche 2 verwacht, manche 3 gevonden"},
        {"[MX1]\ntraining = a.txt\ntraining = b.txt\n", "dag.kvd:3: klasse MX1 heeft al een training (regel 2)"},
        {"[MX1]\nmanche 1 =\n", "dag.kvd:2: 'manche 1' zonder wedstrijdbestand"},
        {"[MX1]\nplaats = Oss\n", "dag.kvd:2: 'plaats' hoort boven de eerste klasse"},
        // A typo in a race's key is an unknown key, not a setting in the wrong place.
        {"[MX1]\nmanche1 = a.txt\n",
         "dag.kvd:2: onbekende sleutel 'manche1' (in een klasse: training, manche N, rode vlag manche N)"},
        {"[MX1]\ntraning = a.txt\n",
         "dag.kvd:2: onbekende sleutel 'traning' (in een klasse: training, manche N, rode vlag manche N)"},
        // A named rule set and a points list of one's own: one would overrule the other without a word.
        {"regels = club\npunten = 10 8 6\n", "dag.kvd:2: regels en punten samen (regel 1): kies regels of een eigen "
                                             "puntenlijst"},
        {"punten = 10 8 6\nregels = club\n", "dag.kvd:2: regels en punten samen (regel 1): kies regels of een eigen "
                                             "puntenlijst"},
        {"[]\n", "dag.kvd:1: een klasse staat als [NAAM] op een regel"},
        {"startvolgorde manche 2 = loting\n", "dag.kvd:1: startvolgorde manche 2: training of manche 1, niet 'loting'"},
        {"evenement = \xff\xfe\n", "dag.kvd: geen UTF-8-tekst"},
        {"rode vlag manche 1 = 7\n", "dag.kvd:1: 'rode vlag manche 1' staat niet onder een klasse"},
        {"[MX1]\nmanche 1 = a.txt\nrode vlag manche 1 = zeven\n",
         "dag.kvd:3: rode vlag manche 1: 'zeven' is geen ronde (een geheel getal vanaf 1)"},
        {"[MX1]\nmanche 1 = a.txt\nrode vlag manche 1 = 6.5\n",
         "dag.kvd:3: rode vlag manche 1: '6.5' is geen ronde (een geheel getal vanaf 1)"},
        {"[MX1]\nmanche 1 = a.txt\nrode  vlag manche 1 = 0\n",
         "dag.kvd:3: rode vlag manche 1: '0' is geen ronde (een geheel getal vanaf 1)"},
        {"[MX1]\nmanche 1 = a.txt\nrode vlag manche 1 =\n",
         "dag.kvd:3: rode vlag manche 1: '' is geen ronde (een geheel getal vanaf 1)"},
        {"[MX1]\nmanche 1 = a.txt\nrode vlag manche 2 = 7\nmanche 2 = b.txt\n",
         "dag.kvd:3: rode vlag manche 2: klasse MX1 noemt geen manche 2 boven deze regel"},
        // The moto must be named in the class of the red flag, not in an earlier one.
        {"[MX1]\nmanche 1 = a.txt\n[MX2]\nrode vlag manche 1 = 3\n",
         "dag.kvd:4: rode vlag manche 1: klasse MX2 noemt geen manche 1 boven deze regel"},
        {"[MX1]\nmanche 1 = a.txt\nRode Vlag Manche 1 = 7\n\nrode vlag manche 1 = 8\n",
         "dag.kvd:5: manche 1 van klasse MX1 heeft al een rode vlag (regel 3)"},
    };
    for (const TBadDay& bad : cases) {
        const TDayRead read = ParseDayFile(bad.text, QStringLiteral("dag.kvd"));
        // A bad file gives no day at all, not part of one.
        EXPECT_FALSE(read.Day) << bad.text.toStdString();
        EXPECT_EQ(read.Error, bad.error) << bad.text.toStdString();
    }
}

TEST(DayFile, WhatTheFileLeavesOpenIsSaid) {
    struct TCase {
        QByteArray text;
        QStringList warnings;
    };
    // A file that leaves things open still gives a day, with warnings saying what was assumed:
    // without rules or points, international rules are taken, and a class with neither training
    // nor moto is reported at its header line and not counted. MX3, which has only a training,
    // gets no warning.
    const std::vector<TCase> cases = {
        {"regels = club\n[MX1]\nmanche 1 = a.txt\n", {}},
        {"punten = 10 8 6\n[MX1]\nmanche 1 = a.txt\n", {}},
        {"[MX1]\nmanche 1 = a.txt\n", {"dag.kvd: geen regels of punten genoemd: regels = internationaal genomen"}},
        {"regels = club\n[MX1]\nmanche 1 = a.txt\n[MX2]\n[MX3]\ntraining = t.txt\n",
         {"dag.kvd:4: klasse MX2 heeft geen training en geen manche en telt niet mee"}},
    };
    for (const TCase& test : cases) {
        const TDayRead read = ParseDayFile(test.text, QStringLiteral("dag.kvd"));
        ASSERT_TRUE(read.Day) << read.Error.toStdString();
        EXPECT_EQ(read.Warnings, test.warnings) << test.text.toStdString();
    }
}

TEST(DayFile, RaceNamesAreRelativeToTheDayFile) {
    // Race names resolve against the day file's folder, '..' included, and DayRaceName turns a
    // full path back into that relative name.
    EXPECT_EQ(DayRacePath(QStringLiteral("/wed/2026/dag.kvd"), QStringLiteral("mx2/m1.txt")),
              QStringLiteral("/wed/2026/mx2/m1.txt"));
    EXPECT_EQ(DayRacePath(QStringLiteral("/wed/2026/dag.kvd"), QStringLiteral("../m1.txt")),
              QStringLiteral("/wed/m1.txt"));
    EXPECT_EQ(DayRaceName(QStringLiteral("/wed/2026/dag.kvd"), QStringLiteral("/wed/2026/mx2/m1.txt")),
              QStringLiteral("mx2/m1.txt"));
}

// A folder with a day file and its races.
struct TDayFolder {
    QTemporaryDir dir;
    QString Put(const QString& name, const QByteArray& bytes) const {
        const QString path = dir.filePath(name);
        // Parent folders of a name such as mx/m1.txt are made first, because PutFile only opens
        // the file.
        QDir().mkpath(QFileInfo(path).absolutePath());
        PutFile(path, bytes);
        return path;
    }
};

// Every computation here uses the same settings, so results differ only by the day file and the
// status files.
TSettingsRec DaySettings() {
    TSettingsRec settings;
    settings.ResultFlags = 3;
    settings.MinLapPercent = 50;
    settings.ExtraLaps = 0;
    return settings;
}

TEST(DayRaces, ComputesEachClassFromItsRaceFiles) {
    TDayFolder folder;
    // Each race file lists start numbers in passing order, three laps of three riders with VLAG
    // before the last lap: moto 1 finishes 7, 12, 9 and moto 2 finishes 12, 9, 7.
    folder.Put("mx/m1.txt", "7\r\n12\r\n9\r\n7\r\n12\r\n9\r\nVLAG\r\n7\r\n12\r\n9\r\n");
    folder.Put("mx/m2.txt", "12\r\n9\r\n7\r\n12\r\n9\r\n7\r\nVLAG\r\n12\r\n9\r\n7\r\n");
    const QString dayPath = folder.Put("dag.kvd", "regels = internationaal\n[MX2]\nmanche 1 = mx/m1.txt\n"
                                                  "manche 2 = mx/m2.txt\n");
    const TDayRead read = ReadDayFile(dayPath);
    ASSERT_TRUE(read.Day) << read.Error.toStdString();

    const TDayComputed plain = ComputeDay(*read.Day, dayPath, DaySettings());
    ASSERT_TRUE(plain.Error.isEmpty()) << plain.Error.toStdString();
    ASSERT_EQ(plain.Classes.size(), 1u);
    QStringList order;
    for (const TDayRider& rider : plain.Classes[0].Result.Riders)
        order << QStringLiteral("%1:%2").arg(rider.StartNumber).arg(rider.Total);
    // The totals fix the points per place: 12 is 2nd then 1st for 47, 7 is 1st then 3rd for 45 and
    // 9 is 3rd then 2nd for 42, which solves to 25, 22 and 20 for first to third.
    EXPECT_EQ(order, (QStringList{"12:47", "7:45", "9:42"}));

    // The officials disqualify 12 in the second moto: he scores nothing there, 9 and 7 move up.
    const TDayComputed judged =
        ComputeDay(*read.Day, dayPath, DaySettings(), {}, [&](const QString& race, TRaceClassification& moto) {
            if (race.endsWith(QStringLiteral("m2.txt")))
                for (TClassifiedRider& rider : moto.Riders)
                    if (rider.StartNumber == u"12")
                        rider.Status = TRiderStatus::Disqualified;
        });
    ASSERT_TRUE(judged.Error.isEmpty()) << judged.Error.toStdString();
    order.clear();
    for (const TDayRider& rider : judged.Classes[0].Result.Riders)
        order << QStringLiteral("%1:%2").arg(rider.StartNumber).arg(rider.Total);
    // Without 12, 9 wins moto 2 for 25 and 7 takes 22, so 7 has 25 + 22 = 47, 9 has 20 + 25 = 45
    // and 12 keeps only moto 1's 22.
    EXPECT_EQ(order, (QStringList{"7:47", "9:45", "12:22"}));
}

struct TJudgedDay {
    QByteArray moto1Status; // nothing: no status file
    QByteArray moto2Status;
    QStringList order; // "NR:TOTAL" by day position; empty when the day stops
    QString error;     // after the day file's path
};

// Moto 1 finishes 7, 12, 9 and moto 2 12, 9, 7, all on three laps; each race's own status file decides.
TEST(DayRaces, EachRaceTakesTheDecisionsOfItsStatusFile) {
    // The header row that each status file starts with, naming its five semicolon-separated
    // columns.
    const QByteArray header = "\xEF\xBB\xBFNr;Status;Plaatsen;Ronden;Seconden\r\n";
    // In the fourth case, moto 1 gives 12 25, 7 22 and 9 20, and moto 2 without 12 gives 9 25 and
    // 7 22, so 9 has 45, 7 has 44 and 12 has 25; "dsq" in lower case is accepted. An unknown
    // status stops the day with the day file's path, the race's line (4) and the status file's own
    // line.
    const std::vector<TJudgedDay> cases = {
        {{}, {}, {"12:47", "7:45", "9:42"}, {}},
        // 12 disqualified in moto 2 scores nothing there; 9 and 7 move up.
        {{}, header + "12;DSQ;;;\r\n", {"7:47", "9:45", "12:22"}, {}},
        // 7 one place back in moto 1: 12 wins it; 7 and 9 tie, the last moto puts 9 first.
        {header + "7;;1;;\r\n", {}, {"12:50", "9:42", "7:42"}, {}},
        {header + "7;;1;;\r\n", header + "12;dsq;;;\r\n", {"9:45", "7:44", "12:25"}, {}},
        // A lap taken off puts 12 behind the riders with all three laps in moto 2.
        {{}, header + "12;;;1;\r\n", {"7:47", "9:45", "12:42"}, {}},
        {{},
         header + "12;weg;;;\r\n",
         {},
         QStringLiteral(":4: kan m2.status.csv niet lezen: Regel 2: status \"weg\" is geen DSQ.")},
    };
    // Each case gets a fresh folder, so no status file from an earlier case is read; an empty
    // status text means the race has no status file.
    for (const TJudgedDay& judged : cases) {
        TDayFolder folder;
        folder.Put("mx/m1.txt", "7\r\n12\r\n9\r\n7\r\n12\r\n9\r\nVLAG\r\n7\r\n12\r\n9\r\n");
        folder.Put("mx/m2.txt", "12\r\n9\r\n7\r\n12\r\n9\r\n7\r\nVLAG\r\n12\r\n9\r\n7\r\n");
        if (!judged.moto1Status.isEmpty())
            folder.Put("mx/m1.status.csv", judged.moto1Status);
        if (!judged.moto2Status.isEmpty())
            folder.Put("mx/m2.status.csv", judged.moto2Status);
        const QString dayPath = folder.Put("dag.kvd", "regels = internationaal\n[MX2]\nmanche 1 = mx/m1.txt\n"
                                                      "manche 2 = mx/m2.txt\n");
        const TDayRead read = ReadDayFile(dayPath);
        ASSERT_TRUE(read.Day) << read.Error.toStdString();
        const TDayComputed computed = ComputeDay(*read.Day, dayPath, DaySettings());
        const QString what = QString::fromUtf8(judged.moto1Status + "|" + judged.moto2Status);
        // Errors begin with the day file's path, which exists only once the folder is made, so the
        // cases hold only what follows it.
        EXPECT_EQ(computed.Error, judged.error.isEmpty() ? QString() : dayPath + judged.error) << what.toStdString();
        QStringList order;
        for (const TDayClassResult& dayClass : computed.Classes)
            for (const TDayRider& rider : dayClass.Result.Riders)
                order << QStringLiteral("%1:%2").arg(rider.StartNumber).arg(rider.Total);
        // A day that stops gives no classes, so its order is empty.
        EXPECT_EQ(order, judged.order) << what.toStdString();
    }
}

TEST(DayRaces, MissingRacesAndUnknownClassesNameTheLine) {
    TDayFolder folder;
    folder.Put("m1.txt", "7\r\n12\r\nVLAG\r\n7\r\n12\r\n");
    // The participants list gives both riders of m1.txt the class MX1 and nothing else.
    folder.Put("m1.deelnemers.csv", "Nr;Naam;Klasse\r\n7;Jan;MX1\r\n12;Piet;MX1\r\n");
    const QString missing = folder.Put("missend.kvd", "[MX1]\nmanche 1 = m1.txt\nmanche 2 = m2.txt\n");
    const QString foreign =
        folder.Put("vreemd.kvd", "[MX1]\nmanche 1 = m1.txt\n\n[Quad]\nmanche 1 = ./m1.deelnemers.csv\n");
    // A race file that does not exist, and a class that the race's participants list does not
    // name, each stop the computation at the line of that race: 3 and 5 here, counting the blank
    // line.
    for (const auto& [path, error] : std::vector<std::pair<QString, QString>>{
             {missing, missing + QStringLiteral(":3: wedstrijdbestand m2.txt bestaat niet")},
             {foreign,
              foreign + QStringLiteral(":5: klasse Quad staat niet in de deelnemerslijst van ./m1.deelnemers.csv")}}) {
        const TDayRead read = ReadDayFile(path);
        ASSERT_TRUE(read.Day) << read.Error.toStdString();
        EXPECT_EQ(ComputeDay(*read.Day, path, DaySettings()).Error, error);
    }
    const TDayRead read = ReadDayFile(missing);
    // MissingDayRace gives the same text as ComputeDay for a missing race, without computing the
    // day.
    EXPECT_EQ(MissingDayRace(*read.Day, missing), missing + QStringLiteral(":3: wedstrijdbestand m2.txt bestaat niet"));
    // Asking for a class the day does not have gives an error with no line number.
    EXPECT_EQ(ComputeDay(*read.Day, missing, DaySettings(), QStringLiteral("MX3")).Error,
              missing + QStringLiteral(": onbekende klasse MX3"));
}
} // namespace
