#include "checks/Plausibility.h"

#include "chart/LapCount.h"
#include "model/EntryList.h"
#include "model/PassingList.h"
#include "timing/TimeFormat.h"

#include <QSettings>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// A rider's usual lap and usual gap follow his recent laps, so a track that gets slower in the rain does not
// make every lap look short or long.
constexpr size_t kRiderHistory = 15;
// The field's typical gap follows the last laps of any rider, few enough to follow a field that suddenly
// shrinks (a class flagged off, a crash that stops several riders). Taken again after every few laps.
constexpr size_t kFieldHistory = 16;
constexpr int kFieldMedianEvery = 4;
// The field's laps stand in for a rider's own only once there are enough of them: the first few come from whoever
// happened to come round first.
constexpr size_t kFieldKnown = kFieldHistory / 2;
// Riders still racing are those seen in about the last one and a half laps of the field (in tenths of a lap).
constexpr int kWindowTenths = 15;

template <typename T> T Median(const std::vector<T>& values) {
    std::array<T, std::max(kRiderHistory, kFieldHistory)> copy;
    const auto end = std::copy(values.begin(), values.end(), copy.begin());
    const auto middle = copy.begin() + values.size() / 2;
    std::nth_element(copy.begin(), middle, end);
    return *middle;
}

// The value a quarter of them exceed: riders of different pace share a field, and a slow one's lap is no miss.
template <typename T> T UpperQuartile(const std::vector<T>& values) {
    std::array<T, kFieldHistory> copy;
    const auto end = std::copy(values.begin(), values.end(), copy.begin());
    const auto at = copy.begin() + values.size() * 3 / 4;
    std::nth_element(copy.begin(), at, end);
    return *at;
}

// Where the passings have times, the lap itself settles what a count of passings can only suspect: a lap of normal
// length, no shorter than the short-lap share of his usual lap (or of the field's while he has none), is no number
// typed twice. Near the end of a race, with riders already in, few passings come between two of his.
bool LapOfNormalLength(TDateTime lap, const std::vector<TDateTime>& ownLaps, TDateTime fieldLap, double share) {
    if (!(lap > 0))
        return false;
    const TDateTime usual = ownLaps.empty() ? fieldLap : Median(ownLaps);
    return usual > 0 && lap >= share * usual;
}

template <typename T> void Remember(std::vector<T>& history, int& next, T value, size_t capacity) {
    if (history.size() < capacity) {
        history.push_back(value);
        return;
    }
    history[static_cast<size_t>(next)] = value;
    next = (next + 1) % static_cast<int>(capacity);
}

const QString kGroup = QStringLiteral("Plausibility/");

std::optional<bool> ReadBool(const QSettings& settings, const QString& key) {
    const QVariant value = settings.value(kGroup + key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

template <typename T> std::optional<T> ReadNumber(const QSettings& settings, const QString& key, T lo, T hi) {
    const QVariant value = settings.value(kGroup + key);
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number) || number < lo || number > hi)
        return std::nullopt;
    if constexpr (std::is_integral_v<T>) {
        if (number != std::floor(number))
            return std::nullopt;
    }
    return static_cast<T>(number);
}

} // namespace

TPlausibilityLimits LoadPlausibilityLimits(const QSettings& settings) {
    TPlausibilityLimits limits;
    limits.CheckTooSoon = ReadBool(settings, QStringLiteral("CheckTooSoon")).value_or(limits.CheckTooSoon);
    limits.TooSoonShare =
        ReadNumber(settings, QStringLiteral("TooSoonShare"), 0.0, kTooSoonShareMax).value_or(limits.TooSoonShare);
    limits.CheckShortLap = ReadBool(settings, QStringLiteral("CheckShortLap")).value_or(limits.CheckShortLap);
    limits.ShortLapShare =
        ReadNumber(settings, QStringLiteral("ShortLapShare"), 0.0, kShortLapShareMax).value_or(limits.ShortLapShare);
    limits.CheckMissed = ReadBool(settings, QStringLiteral("CheckMissed")).value_or(limits.CheckMissed);
    limits.MissedFactor = ReadNumber(settings, QStringLiteral("MissedFactor"), kMissedFactorMin, kMissedFactorMax)
                              .value_or(limits.MissedFactor);
    limits.UsualFrom =
        ReadNumber(settings, QStringLiteral("UsualFrom"), kUsualFromMin, kUsualFromMax).value_or(limits.UsualFrom);
    return limits;
}

void SavePlausibilityLimits(QSettings& settings, const TPlausibilityLimits& limits) {
    settings.setValue(kGroup + QStringLiteral("CheckTooSoon"), limits.CheckTooSoon);
    settings.setValue(kGroup + QStringLiteral("TooSoonShare"), limits.TooSoonShare);
    settings.setValue(kGroup + QStringLiteral("CheckShortLap"), limits.CheckShortLap);
    settings.setValue(kGroup + QStringLiteral("ShortLapShare"), limits.ShortLapShare);
    settings.setValue(kGroup + QStringLiteral("CheckMissed"), limits.CheckMissed);
    settings.setValue(kGroup + QStringLiteral("MissedFactor"), limits.MissedFactor);
    settings.setValue(kGroup + QStringLiteral("UsualFrom"), limits.UsualFrom);
}

QString WarningCode(TWarningKind kind) {
    switch (kind) {
    case TWarningKind::Unknown:
        return QStringLiteral("ONBEKEND");
    case TWarningKind::TooSoon:
        return QStringLiteral("DUBBEL");
    case TWarningKind::ShortLap:
        return QStringLiteral("SNEL");
    case TWarningKind::Missed:
        return QStringLiteral("GEMIST");
    case TWarningKind::New:
        return QStringLiteral("NIEUW");
    case TWarningKind::FlagTrap:
        return QStringLiteral("VLAG");
    }
    return {};
}

TEntryFilter EntryFilterFromNumbers(const QSet<QString>& startNumbers) {
    QSet<QString> keys;
    keys.reserve(startNumbers.size());
    for (const QString& number : startNumbers)
        keys.insert(TEntryList::Key(number));
    return [keys = std::move(keys)](const QString& startNumber) { return keys.contains(TEntryList::Key(startNumber)); };
}

std::vector<TDateTime> LineTimesFromTimeList(const TTimeList& list, const TLineSource& lines) {
    const int count = lines.LineCount();
    std::vector<TDateTime> times(static_cast<size_t>(std::max(count, 0)), 0.0);
    for (const TTimeEntry& entry : list) {
        if (!entry.Record || entry.Record->LapNo <= 0)
            continue;
        const qint32 line = entry.Record->LineIndex;
        const TDateTime time = entry.Record->PassTime;
        if (line < 0 || line >= count || !std::isfinite(time) || time <= 0)
            continue;
        // A line edited since it was timed no longer carries the entry's text; its time is not its own.
        const QString text = lines.Line(line);
        if (text.isEmpty() || IsFlagLine(text) || text != entry.Text)
            continue;
        times[static_cast<size_t>(line)] = time;
    }
    return times;
}

TPlausibilityCheck::TPlausibilityCheck(const TPlausibilityLimits& limits, const QLocale& locale)
    : limits_(limits), locale_(locale) {}

void TPlausibilityCheck::SetLimits(const TPlausibilityLimits& limits) {
    limits_ = limits;
    Reset();
}

void TPlausibilityCheck::SetEntryList(TEntryFilter entered) {
    entered_ = std::move(entered);
    Reset();
}

void TPlausibilityCheck::Reset() {
    checked_ = 0;
    warnings_.clear();
    riderIds_.clear();
    riders_.clear();
    passings_.clear();
    windowStart_ = 0;
    windowRiders_ = 0;
    recentGaps_.clear();
    nextRecentGap_ = 0;
    typicalGap_ = -1;
    fieldGap_ = -1;
    recentLaps_.clear();
    nextRecentLap_ = 0;
    fieldLap_ = 0;
    flagLine_ = -1;
    flagEpoch_ = 0;
    lastRider_ = -1;
    flagAfterRider_ = -1;
    passedAfterFlag_ = false;
    maxLaps_ = 0;
    atMaxLaps_.clear();
    traps_.clear();
    ++earlierChanges_;
    merged_.clear();
    mergedStale_ = false;
}

void TPlausibilityCheck::InvalidateFrom(int line) {
    // A rider's history cannot be taken back line by line, so start again.
    if (line < checked_)
        Reset();
}

const TPlausibilityWarning* TPlausibilityCheck::ConfirmLine(const TLineSource& lines, int line, TDateTime time) {
    line = std::min(line, lines.LineCount() - 1);
    if (line < 0)
        return nullptr;
    while (checked_ < line)
        CheckLine(lines.Line(checked_), 0);
    if (checked_ == line)
        CheckLine(lines.Line(line), time);
    return WarningAt(line);
}

void TPlausibilityCheck::CheckThrough(const TLineSource& lines, int lastLine, const TLineTimes& times) {
    lastLine = std::min(lastLine, lines.LineCount() - 1);
    while (checked_ <= lastLine)
        CheckLine(lines.Line(checked_), times ? times(checked_) : 0);
}

void TPlausibilityCheck::Rebuild(const TLineSource& lines, const TLineTimes& times) {
    Reset();
    CheckThrough(lines, lines.LineCount() - 1, times);
}

const TPlausibilityWarning* TPlausibilityCheck::WarningAt(int line) const {
    const std::vector<TPlausibilityWarning>& warnings = Warnings();
    const auto it = std::lower_bound(warnings.begin(), warnings.end(), line,
                                     [](const TPlausibilityWarning& w, int l) { return w.Line < l; });
    return it != warnings.end() && it->Line == line ? &*it : nullptr;
}

int TPlausibilityCheck::RiderOf(const QString& text) {
    const QString key = FoldStartNumber(text);
    auto it = riderIds_.constFind(key);
    if (it == riderIds_.constEnd()) {
        it = riderIds_.insert(key, static_cast<int>(riders_.size()));
        riders_.emplace_back();
    }
    return it.value();
}

int TPlausibilityCheck::OthersStillRacing(int rider) {
    const int now = static_cast<int>(passings_.size());
    const qint64 window = (kWindowTenths * (qint64(typicalGap_) + 1) + 9) / 10;
    const int start = typicalGap_ < 0 ? 0 : int(std::max<qint64>(0, now - window));
    for (; windowStart_ < start; ++windowStart_)
        if (--riders_[static_cast<size_t>(passings_[static_cast<size_t>(windowStart_)])].inWindow == 0)
            --windowRiders_;
    while (windowStart_ > start)
        if (riders_[static_cast<size_t>(passings_[static_cast<size_t>(--windowStart_)])].inWindow++ == 0)
            ++windowRiders_;
    return windowRiders_ - (riders_[static_cast<size_t>(rider)].inWindow > 0 ? 1 : 0);
}

void TPlausibilityCheck::AddToWindow(int rider) {
    passings_.push_back(rider);
    if (riders_[static_cast<size_t>(rider)].inWindow++ == 0)
        ++windowRiders_;
}

void TPlausibilityCheck::RememberFieldGap(int gap) {
    Remember(recentGaps_, nextRecentGap_, gap, kFieldHistory);
    if (recentGaps_.size() < kFieldHistory || nextRecentGap_ % kFieldMedianEvery == 0) {
        typicalGap_ = Median(recentGaps_);
        fieldGap_ = UpperQuartile(recentGaps_);
    }
}

void TPlausibilityCheck::RememberFieldLap(TDateTime lap) {
    Remember(recentLaps_, nextRecentLap_, lap, kFieldHistory);
    if (recentLaps_.size() < kFieldHistory || nextRecentLap_ % kFieldMedianEvery == 0)
        fieldLap_ = UpperQuartile(recentLaps_);
}

void TPlausibilityCheck::CheckLine(const QString& text, TDateTime time) {
    const int line = checked_++;
    if (text.isEmpty())
        return;
    if (IsFlagLine(text)) {
        FlagSeen(line);
        return;
    }
    const int id = RiderOf(text);
    const int others = OthersStillRacing(id);
    TRider& rider = riders_[static_cast<size_t>(id)];
    const int passing = static_cast<int>(passings_.size());
    const int usualFrom = std::clamp(limits_.UsualFrom, kUsualFromMin, kUsualFromMax);

    const bool first = rider.lastOrdinal < 0;
    const int gap = first ? -1 : passing - rider.lastOrdinal - 1;
    const TDateTime lap =
        std::isfinite(time) && time > 0 && rider.lastTime > 0 && time > rider.lastTime ? time - rider.lastTime : 0;
    // A missed passing shows as a lap of about twice his usual time where times are known; otherwise as about
    // twice his usual number of other passings, which is the rougher measure (riders bunch and spread). Until he has
    // laps enough of his own, the slower end of the field's recent laps stands in, or his own laps so far when they
    // are slower still.
    const bool byOwnLap = lap > 0 && rider.laps.size() >= static_cast<size_t>(usualFrom);
    const bool byFieldLap = lap > 0 && !byOwnLap && recentLaps_.size() >= kFieldKnown;
    const bool byTime = byOwnLap || byFieldLap;
    const bool byOwnGap = !byTime && gap >= 0 && rider.gaps.size() >= static_cast<size_t>(usualFrom);
    const bool byFieldGap = !byTime && gap >= 0 && !byOwnGap && recentGaps_.size() >= kFieldKnown;
    // His shortest and longest values bound the medians, so most passings are cleared without taking one.
    const auto [minLap, maxLap] = byOwnLap ? std::minmax_element(rider.laps.begin(), rider.laps.end())
                                           : std::pair(rider.laps.end(), rider.laps.end());
    const bool maybeShort = byOwnLap && limits_.CheckShortLap && lap < limits_.ShortLapShare * *maxLap;
    const bool maybeLongLap = byOwnLap && limits_.CheckMissed && lap > limits_.MissedFactor * *minLap;
    const TDateTime earlyLap = byFieldLap && limits_.CheckMissed && lap > limits_.MissedFactor * fieldLap_
                                   ? std::max(fieldLap_, rider.laps.empty() ? TDateTime(0) : Median(rider.laps))
                                   : 0;
    const bool maybeLongGap =
        byOwnGap && limits_.CheckMissed &&
        gap > limits_.MissedFactor * std::max(*std::min_element(rider.gaps.begin(), rider.gaps.end()), 1);
    const int earlyGap = byFieldGap && limits_.CheckMissed && gap > limits_.MissedFactor * std::max(fieldGap_, 1)
                             ? std::max(fieldGap_, rider.gaps.empty() ? 0 : Median(rider.gaps))
                             : -1;
    const TDateTime usualLap = maybeShort || maybeLongLap ? Median(rider.laps) : earlyLap;
    const int usualGap = maybeLongGap ? Median(rider.gaps) : earlyGap;

    const bool entered = entered_ && entered_(text);
    // Said once, at his first passing: a late entry is not pointed out at every lap.
    const bool unknown = first && entered_ && !entered;
    // A number first seen once the field has gone round twice is more likely a mistyped one than a rider.
    const int ridersBefore = static_cast<int>(riders_.size()) - 1;
    const int fieldLaps = first && ridersBefore >= 2 ? passing / ridersBefore : 0;
    const bool newNumber = fieldLaps >= 2 && !entered;
    const bool tooSoon =
        limits_.CheckTooSoon && gap >= 0 && gap < limits_.TooSoonShare * others &&
        !LapOfNormalLength(lap, rider.laps, recentLaps_.size() >= kFieldKnown ? fieldLap_ : 0, limits_.ShortLapShare);
    const bool shortLap = maybeShort && lap < limits_.ShortLapShare * usualLap;
    const bool missed = byTime ? usualLap > 0 && lap > limits_.MissedFactor * usualLap
                               : usualGap >= 0 && gap > limits_.MissedFactor * std::max(usualGap, 1);

    // A suspicious gap or lap would drag the rider's usual values towards the error it shows. The field's gap
    // takes every gap: a median shrugs off the odd error, and a field that suddenly shrinks makes every gap look
    // too short until it has taken them in.
    if (gap >= 0 && !tooSoon && !missed)
        Remember(rider.gaps, rider.nextGap, gap, kRiderHistory);
    if (lap > 0 && !tooSoon && !shortLap && !missed)
        Remember(rider.laps, rider.nextLap, lap, kRiderHistory);
    if (gap >= 0)
        RememberFieldGap(gap);
    if (lap > 0)
        RememberFieldLap(lap);
    // A late starter is new to the race too, but he comes round again a lap later; a mistyped number does not.
    if (!first && !tooSoon)
        TakeBackNew(rider);
    rider.lastOrdinal = passing;
    rider.lastLine = line;
    rider.lastText = text;
    rider.lastTime = std::isfinite(time) && time > 0 ? time : 0;
    AddToWindow(id);

    if (unknown || newNumber || tooSoon || shortLap || missed) {
        TPlausibilityWarning warning;
        warning.Line = line;
        warning.StartNumber = text;
        warning.Kind = unknown     ? TWarningKind::Unknown
                       : newNumber ? TWarningKind::New
                       : tooSoon   ? TWarningKind::TooSoon
                       : shortLap  ? TWarningKind::ShortLap
                                   : TWarningKind::Missed;
        warning.Passings = std::max(gap, 0);
        warning.UsualPassings = std::max(usualGap, 0);
        if (usualLap > 0) {
            warning.Lap = lap;
            warning.UsualLap = usualLap;
        }
        warning.FieldLaps = fieldLaps;
        warning.Text = TextOf(warning);
        if (warning.Kind == TWarningKind::New)
            rider.newLine = line;
        warnings_.push_back(std::move(warning));
        mergedStale_ = true;
    }
    CountLap(id, line);
}

void TPlausibilityCheck::TakeBackNew(TRider& rider) {
    if (rider.newLine < 0)
        return;
    const auto it = std::lower_bound(warnings_.begin(), warnings_.end(), rider.newLine,
                                     [](const TPlausibilityWarning& w, int l) { return w.Line < l; });
    if (it != warnings_.end() && it->Line == rider.newLine && it->Kind == TWarningKind::New) {
        warnings_.erase(it);
        ++earlierChanges_;
        mergedStale_ = true;
    }
    rider.newLine = -1;
}

// ---- The flag ----

void TPlausibilityCheck::CountLap(int id, int line) {
    TRider& rider = riders_[static_cast<size_t>(id)];
    bool leadChanged = false;
    if (++rider.passings > maxLaps_) {
        maxLaps_ = rider.passings;
        atMaxLaps_.assign(1, id);
        leadChanged = true;
    } else if (rider.passings == maxLaps_) {
        atMaxLaps_.push_back(id);
    }
    lastRider_ = id;
    if (flagLine_ < 0)
        return;
    rider.flagEpoch = flagEpoch_;
    const bool firstAfterFlag = !passedAfterFlag_;
    passedAfterFlag_ = true;
    const bool hadTrap = std::any_of(traps_.begin(), traps_.end(), [&](const TPlausibilityWarning& w) {
        return w.Line < line && riderIds_.value(FoldStartNumber(w.StartNumber)) == id;
    });
    if (firstAfterFlag || leadChanged || hadTrap)
        FindFlagTraps();
}

void TPlausibilityCheck::FlagSeen(int line) {
    flagLine_ = line;
    ++flagEpoch_;
    passedAfterFlag_ = false;
    flagAfterRider_ = lastRider_;
    FindFlagTraps();
}

void TPlausibilityCheck::FindFlagTraps() {
    // The result ranks a rider as finished only with a passing after the latest flag. A rider on the leading lap
    // count without one was most likely typed before the flag that came with him: at once when it is the leader
    // right before the flag, otherwise once someone has passed after it and he is still left behind.
    std::vector<TPlausibilityWarning> traps;
    for (size_t k = 0; flagLine_ >= 0 && k < atMaxLaps_.size(); ++k) {
        const int id = atMaxLaps_[k];
        const TRider& rider = riders_[static_cast<size_t>(id)];
        if (rider.flagEpoch == flagEpoch_ || rider.lastLine > flagLine_)
            continue;
        if (!passedAfterFlag_ && !(k == 0 && id == flagAfterRider_))
            continue;
        // A line already pointed out keeps its own warning; correcting it may change the picture anyway.
        const auto own = std::lower_bound(warnings_.begin(), warnings_.end(), rider.lastLine,
                                          [](const TPlausibilityWarning& w, int l) { return w.Line < l; });
        if (own != warnings_.end() && own->Line == rider.lastLine)
            continue;
        TPlausibilityWarning warning;
        warning.Line = rider.lastLine;
        warning.StartNumber = rider.lastText;
        warning.Kind = TWarningKind::FlagTrap;
        warning.FlagLine = flagLine_;
        warning.Text = TextOf(warning);
        traps.push_back(std::move(warning));
    }
    std::sort(traps.begin(), traps.end(),
              [](const TPlausibilityWarning& a, const TPlausibilityWarning& b) { return a.Line < b.Line; });
    const auto sameLines = [](const std::vector<TPlausibilityWarning>& a, const std::vector<TPlausibilityWarning>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const TPlausibilityWarning& x, const TPlausibilityWarning& y) {
                              return x.Line == y.Line && x.FlagLine == y.FlagLine;
                          });
    };
    if (sameLines(traps, traps_))
        return;
    traps_ = std::move(traps);
    ++earlierChanges_;
    mergedStale_ = true;
}

void TPlausibilityCheck::MergeWarnings() const {
    merged_.clear();
    merged_.reserve(warnings_.size() + traps_.size());
    std::merge(warnings_.begin(), warnings_.end(), traps_.begin(), traps_.end(), std::back_inserter(merged_),
               [](const TPlausibilityWarning& a, const TPlausibilityWarning& b) { return a.Line < b.Line; });
    mergedStale_ = false;
}

const std::vector<TPlausibilityWarning>& TPlausibilityCheck::Warnings() const {
    if (traps_.empty())
        return warnings_;
    if (mergedStale_)
        MergeWarnings();
    return merged_;
}

const TPlausibilityWarning* TPlausibilityCheck::Headline() const {
    if (!traps_.empty())
        return &traps_.back();
    return warnings_.empty() ? nullptr : &warnings_.back();
}

QString TPlausibilityCheck::TextOf(const TPlausibilityWarning& warning) const {
    const QString& number = warning.StartNumber;
    switch (warning.Kind) {
    case TWarningKind::Unknown:
        return QStringLiteral("Onbekend startnummer: %1").arg(number);
    case TWarningKind::TooSoon:
        if (warning.Passings == 0)
            return QStringLiteral("Let op: %1 twee keer achter elkaar").arg(number);
        if (warning.Passings == 1)
            return QStringLiteral("Let op: %1 weer na 1 doorkomst").arg(number);
        return QStringLiteral("Let op: %1 weer na %2 doorkomsten").arg(number, QString::number(warning.Passings));
    case TWarningKind::ShortLap:
        return QStringLiteral("Let op: %1 ronde van %2, gewoonlijk %3")
            .arg(number, FormatLapTime(warning.Lap, locale_), FormatLapTime(warning.UsualLap, locale_));
    case TWarningKind::Missed:
        if (warning.UsualLap > 0)
            return QStringLiteral("Let op: %1 pas na %2 terug, gewoonlijk %3")
                .arg(number, FormatLapTime(warning.Lap, locale_), FormatLapTime(warning.UsualLap, locale_));
        return QStringLiteral("Let op: %1 pas na %2 doorkomsten terug, gewoonlijk %3")
            .arg(number, QString::number(warning.Passings), QString::number(warning.UsualPassings));
    case TWarningKind::New:
        return QStringLiteral("Let op: %1 voor het eerst, na %2 ronden van het veld")
            .arg(number, QString::number(warning.FieldLaps));
    case TWarningKind::FlagTrap:
        return QStringLiteral("Let op: vlag na %1 getypt? %1 telt niet als gefinisht").arg(number);
    }
    return {};
}

std::vector<TPlausibilityWarning> CheckPassingList(const TLineSource& lines, const TPlausibilityLimits& limits,
                                                   const TEntryFilter& entered, const TLineTimes& times,
                                                   const QLocale& locale) {
    TPlausibilityCheck check(limits, locale);
    check.SetEntryList(entered);
    check.Rebuild(lines, times);
    return check.Warnings();
}

bool DoubtsLapTime(TWarningKind kind) {
    return kind == TWarningKind::TooSoon || kind == TWarningKind::ShortLap;
}

QSet<QPair<QString, int>> DoubtfulLaps(const std::vector<TPlausibilityWarning>& warnings, const TLineSource& lines) {
    QSet<QPair<QString, int>> doubtful;
    TLapCounter laps;
    int line = 0;
    const int count = lines.LineCount();
    for (const TPlausibilityWarning& warning : warnings) {
        if (!DoubtsLapTime(warning.Kind))
            continue;
        for (; line <= warning.Line && line < count; ++line)
            laps.Take(lines.Line(line));
        doubtful.insert({FoldStartNumber(warning.StartNumber), laps.LapsOf(warning.StartNumber)});
    }
    return doubtful;
}

QString CheckReportText(const std::vector<TPlausibilityWarning>& warnings) {
    QString text;
    for (const TPlausibilityWarning& w : warnings) {
        text += QString::number(w.Line + 1) + u'\t' + w.StartNumber + u'\t' + w.Code() + u'\t' + w.Text;
        text += QStringLiteral("\r\n");
    }
    return text;
}
