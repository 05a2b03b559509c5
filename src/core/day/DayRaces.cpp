#include "day/DayRaces.h"

#include "day/Classification.h"
#include "files/PassingFileLook.h"
#include "files/RaceStatusFile.h"
#include "files/Settings.h"
#include "model/DateTime.h"
#include "model/OutputLocale.h"
#include "model/PassingList.h"
#include "model/TextMeasure.h"
#include "race/Race.h"
#include "timing/Timing.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>

namespace {
// Races are opened one at a time; only what the day needs of each is kept.
class TDayRaceReader {
public:
    TDayRaceReader(const QString& dayPath, const TSettingsRec& settings)
        : dayPath_(dayPath), settings_(settings), race_(passing_, clock_, locale_, measure_) {}

    // Opens the race; an error message naming the day file's line when it cannot be used. Every file of this
    // machine the message names is added to `named`.
    QString Open(const TDayRace& dayRace, const QString& className, QStringList& named) {
        const QString path = DayRacePath(dayPath_, dayRace.File);
        named = QStringList{dayPath_, path, dayRace.File};
        // One arg call: a "%1" in a folder's name is text, not a place for the line number.
        const QString where = QStringLiteral("%1:%2: ").arg(dayPath_, QString::number(dayRace.Line));
        const auto cannotRead = [&](const QString& file, const QString& reason) {
            named << file;
            return where + QStringLiteral("kan %1 niet lezen: %2").arg(file, reason);
        };
        // Something that is there but is no race file (a folder, a pipe) gets the reading's own reason. No file has a
        // NUL in its name, and the file system is not asked about one.
        if (dayRace.File.contains(QChar(0)) || !QFileInfo::exists(path))
            return where + QStringLiteral("wedstrijdbestand %1 bestaat niet").arg(dayRace.File);
        // A day file can name any file; one that is no list of start numbers (a system file, a text) would put its
        // lines on the pages as riders.
        if (!FileLooksLikeStartNumbers(path))
            return where + QStringLiteral("%1 is geen doorkomstenlijst").arg(dayRace.File);
        const TRaceOpened opened = race_.Open(path, settings_);
        for (const TFileOutcome* file : {&opened.PassingFile, &opened.TimeNamesFile, &opened.TimeRecordsFile})
            if (!file->Ok())
                return cannotRead(file->Path, file->Message);
        // As the race's own sheet and check: a list that is there but cannot be used stops the day, instead of the
        // day ranking riders of every class as this one.
        if (!opened.EntryList.Path.isEmpty() && !opened.EntryList.Taken()) {
            named << opened.EntryList.Path;
            return where + QStringLiteral("deelnemerslijst %1 niet te gebruiken: %2")
                               .arg(opened.EntryList.Path, opened.EntryList.Error);
        }
        const TEntryList& entries = race_.Entries();
        if (entries.HasClasses() && !HasClass(entries, className))
            return where +
                   QStringLiteral("klasse %1 staat niet in de deelnemerslijst van %2").arg(className, dayRace.File);
        if (!opened.StatusError.isEmpty())
            return where + QStringLiteral("kan %1 niet lezen: %2")
                               .arg(QFileInfo(RaceStatusFileName(path)).fileName(), opened.StatusError);
        return {};
    }

    const TRace& Race() const { return race_; }
    QString Path(const TDayRace& dayRace) const { return DayRacePath(dayPath_, dayRace.File); }

private:
    static bool HasClass(const TEntryList& entries, const QString& className) {
        for (const TEntry& entry : entries.Entries())
            if (entry.Class.trimmed().compare(className.trimmed(), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    QString dayPath_;
    const TSettingsRec& settings_;
    TTextPassingList passing_;
    TSystemClock clock_;
    QLocale locale_{OutputLocale()};
    TFixedTextMeasure measure_;
    TRace race_;
};
} // namespace

std::optional<TRaceClassification> ClassifyMoto(const TRace& race, const QString& className, int redFlagLap) {
    TRaceClassification classification;
    QHash<QString, int> lapsAtFlag; // the laps each rider had at the red flag, before any penalty takes laps off
    if (redFlagLap > 0) {
        std::optional<TRaceClassification> cut = RedFlagResult(race.Grid(), redFlagLap, race.Entries(), className);
        if (!cut)
            return std::nullopt;
        classification = std::move(*cut);
        for (const TClassifiedRider& rider : classification.Riders)
            lapsAtFlag.insert(rider.StartNumber, rider.Laps);
    } else {
        classification =
            ClassifyChart(race.Grid(), race.PassingList(), race.FinishScanStart(), race.Entries(), className);
    }
    ApplyRaceDecisions(classification, race.Status());
    const TTimeListIndex times(race.TimeList());
    ApplyTimePenalties(classification, race.Status(), [&](const QString& number) -> std::optional<TDateTime> {
        if (redFlagLap > 0)
            return RiderTimeAtLap(race.TimeList(), times, number, lapsAtFlag.value(number), race.RaceStart());
        return RiderRaceTime(race.TimeList(), times, number, race.RaceStart());
    });
    return classification;
}

TDayComputed ComputeDay(const TDay& day, const QString& dayPath, const TSettingsRec& settings, const QString& onlyClass,
                        const TClassificationAdjust& adjust) {
    TDayComputed computed;
    if (!onlyClass.isEmpty() && !day.FindClass(onlyClass)) {
        computed.Error = QStringLiteral("%1: onbekende klasse %2").arg(dayPath, onlyClass);
        computed.ErrorFiles = QStringList{dayPath};
        return computed;
    }
    TDayRaceReader reader(dayPath, settings);
    for (const TDayClass& dayClass : day.Classes) {
        if (!onlyClass.isEmpty() && &dayClass != day.FindClass(onlyClass))
            continue;
        TDayClassResult classResult;
        if (dayClass.Practice) {
            if (const QString error = reader.Open(*dayClass.Practice, dayClass.Name, computed.ErrorFiles);
                !error.isEmpty()) {
                computed.Error = error;
                return computed;
            }
            const TRace& race = reader.Race();
            classResult.HasPractice = true;
            classResult.Practice =
                PracticeRanking(race.Grid(), race.TimeList(), race.RaceStart(), race.Entries(), dayClass.Name);
        }
        std::vector<TRaceClassification> motos;
        for (const TDayRace& moto : dayClass.Motos) {
            if (const QString error = reader.Open(moto, dayClass.Name, computed.ErrorFiles); !error.isEmpty()) {
                computed.Error = error;
                return computed;
            }
            std::optional<TRaceClassification> classification =
                ClassifyMoto(reader.Race(), dayClass.Name, moto.RedFlagLap);
            if (!classification) {
                computed.Error = QStringLiteral("%1:%2: rode vlag na ronde %3: %4 heeft geen ronde %3 (de leider reed "
                                                "%5 ronden)")
                                     .arg(dayPath, QString::number(moto.RedFlagLine > 0 ? moto.RedFlagLine : moto.Line),
                                          QString::number(moto.RedFlagLap), moto.File,
                                          QString::number(LeaderLaps(reader.Race().Grid())));
                computed.ErrorFiles = QStringList{dayPath, moto.File};
                return computed;
            }
            if (adjust)
                adjust(reader.Path(moto), *classification);
            motos.push_back(std::move(*classification));
            classResult.RedFlagLaps.push_back(moto.RedFlagLap);
        }
        if (day.Moto2FromMoto1 && !motos.empty()) {
            classResult.HasMoto2StartOrder = true;
            classResult.Moto2StartOrder = StartOrderFromMoto(motos.front());
        }
        classResult.Result = ComputeClassDayResult(dayClass.Name, motos, day.Rules);
        computed.Classes.push_back(std::move(classResult));
    }
    return computed;
}
