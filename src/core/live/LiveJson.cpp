/*
 * Turns one TLiveRace snapshot, and optionally the day's prebuilt sheets, into a single compact
 * JSON document for the live pages. LiveRaceJson builds the top-level object field by field and
 * hands riders, passings and the lap chart to the helpers above it. Each helper that writes a name
 * takes the race's NamesHidden flag, so the name and club keys are left out rather than blanked.
 * Optional values go out as explicit JSON null instead of missing keys, so every key apart from
 * name and club is always present for a reader. The same flag picks the Shown or Hidden variant of
 * the day's sheets.
 */
#include "live/LiveJson.h"

#include "live/LiveDay.h"
#include "live/LiveRace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// QJsonValue holds numbers as doubles, so the integer is converted; an absent value becomes null,
// not a missing key.
QJsonValue Number(std::optional<qint64> value) {
    return value ? QJsonValue(static_cast<double>(*value)) : QJsonValue(QJsonValue::Null);
}

// This is the text form of the same optional duration, made by LiveDurationText. Because absent
// gives null here too, a ...Ms key and its text key are always either both null or both set.
QJsonValue Duration(std::optional<qint64> ms) {
    return ms ? QJsonValue(LiveDurationText(*ms)) : QJsonValue(QJsonValue::Null);
}

// Names and clubs are left out altogether when hidden, so no screen built on the JSON can show them.
void PutName(QJsonObject& object, const QString& name, bool hidden) {
    if (!hidden)
        object.insert(QStringLiteral("name"), name);
}

// Builds one row of a class table; it is also used for the leader and for the finished list. Each
// time value goes out twice, as a raw millisecond number (or null) and as ready text, so a screen
// can compute with one and show the other.
QJsonObject RiderJson(const TLiveRider& rider, bool hidden) {
    QJsonObject o;
    o.insert(QStringLiteral("position"), rider.Position);
    o.insert(QStringLiteral("overall"), rider.Overall);
    o.insert(QStringLiteral("number"), rider.Number);
    PutName(o, rider.Name, hidden);
    // The club is dropped under the same flag as the name, through its own check rather than
    // PutName.
    if (!hidden)
        o.insert(QStringLiteral("club"), rider.Club);
    o.insert(QStringLiteral("class"), rider.Class);
    o.insert(QStringLiteral("laps"), rider.Laps);
    o.insert(QStringLiteral("gapLaps"), rider.GapLaps);
    o.insert(QStringLiteral("gapMs"), Number(rider.GapMs));
    // The gap text is made from both the lap gap and the time gap; gapLaps and gapMs carry the
    // same facts raw.
    o.insert(QStringLiteral("gap"), LiveGapText(rider.GapLaps, rider.GapMs));
    o.insert(QStringLiteral("lastLapMs"), Number(rider.LastLapMs));
    o.insert(QStringLiteral("lastLap"), Duration(rider.LastLapMs));
    o.insert(QStringLiteral("fastestLapMs"), Number(rider.FastestMs));
    o.insert(QStringLiteral("fastestLap"), Duration(rider.FastestMs));
    o.insert(QStringLiteral("fastestLapNo"), rider.FastestLapNo);
    o.insert(QStringLiteral("finished"), rider.Finished);
    o.insert(QStringLiteral("inControle"), rider.InControle);
    o.insert(QStringLiteral("status"), rider.Status);
    o.insert(QStringLiteral("reason"), rider.Reason);
    return o;
}

// Builds one entry of the recent-passings list. The class is kept even when the name is hidden,
// and the speaker page shows it in the name's place.
QJsonObject PassingJson(const TLivePassing& passing, bool hidden) {
    QJsonObject o;
    o.insert(QStringLiteral("number"), passing.Number);
    PutName(o, passing.Name, hidden);
    o.insert(QStringLiteral("class"), passing.Class);
    o.insert(QStringLiteral("lap"), passing.Lap);
    o.insert(QStringLiteral("position"), passing.Position);
    // Null means no position change is known, which differs from 0, a position held; the speaker
    // page draws nothing for null and "=" for 0.
    o.insert(QStringLiteral("change"), passing.Change ? QJsonValue(*passing.Change) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("lapMs"), Number(passing.LapMs));
    o.insert(QStringLiteral("lapTime"), Duration(passing.LapMs));
    o.insert(QStringLiteral("inControle"), passing.InControle);
    o.insert(QStringLiteral("afterFlag"), passing.AfterFlag);
    return o;
}

// A chart cell as a two-element [row, col] array; the chart page reads it back as m[0] and m[1].
QJsonArray Cell(int row, int col) {
    return QJsonArray{row, col};
}

// Headers and rows go out as the string lists they are. Marks list the cells in controle, and
// newest is one cell or null. No hidden flag is taken, so the chart's strings are never filtered
// here.
QJsonObject ChartJson(const TLiveChart& chart) {
    QJsonObject o;
    o.insert(QStringLiteral("firstLap"), chart.FirstLap);
    o.insert(QStringLiteral("lapCount"), chart.LapCount);
    o.insert(QStringLiteral("headers"), QJsonArray::fromStringList(chart.Headers));
    QJsonArray rows;
    for (const QStringList& row : chart.Rows)
        rows.append(QJsonArray::fromStringList(row));
    o.insert(QStringLiteral("rows"), rows);
    QJsonArray marks;
    for (const auto& [row, col] : chart.Marks)
        marks.append(Cell(row, col));
    o.insert(QStringLiteral("marks"), marks);
    o.insert(QStringLiteral("newest"),
             chart.Newest ? QJsonValue(Cell(chart.Newest->first, chart.Newest->second)) : QJsonValue(QJsonValue::Null));
    return o;
}

} // namespace

QByteArray LiveRaceJson(const TLiveRace& live, quint64 serial, const TLiveDay* day) {
    const bool hidden = live.NamesHidden;
    QJsonObject o;
    // The serial is sent as a number because the pages compare serials numerically to drop a late
    // fetch.
    o.insert(QStringLiteral("serial"), static_cast<double>(serial));
    // provisional is always the negation of determined; both are sent so a reader can test either.
    o.insert(QStringLiteral("provisional"), !live.Determined);
    o.insert(QStringLiteral("determined"), live.Determined);
    o.insert(QStringLiteral("title"), live.Title);
    o.insert(QStringLiteral("event"), live.Event);
    o.insert(QStringLiteral("place"), live.Place);
    o.insert(QStringLiteral("race"), live.RaceName);
    o.insert(QStringLiteral("namesHidden"), hidden);
    o.insert(QStringLiteral("flagOut"), live.FlagOut);
    o.insert(QStringLiteral("timed"), live.Timed);
    o.insert(QStringLiteral("lastPassingTime"), live.LastPassingTime);
    o.insert(QStringLiteral("passingCount"), live.PassingCount);
    o.insert(QStringLiteral("openWarnings"), live.OpenWarnings);
    o.insert(QStringLiteral("leader"),
             live.Leader ? QJsonValue(RiderJson(*live.Leader, hidden)) : QJsonValue(QJsonValue::Null));
    // Without a fastest lap the key is still written, as null.
    if (live.FastestLap) {
        QJsonObject f;
        f.insert(QStringLiteral("number"), live.FastestLap->Number);
        PutName(f, live.FastestLap->Name, hidden);
        f.insert(QStringLiteral("lap"), live.FastestLap->Lap);
        f.insert(QStringLiteral("ms"), static_cast<double>(live.FastestLap->Ms));
        f.insert(QStringLiteral("time"), LiveDurationText(live.FastestLap->Ms));
        o.insert(QStringLiteral("fastestLap"), f);
    } else {
        o.insert(QStringLiteral("fastestLap"), QJsonValue(QJsonValue::Null));
    }
    QJsonArray classes;
    for (const TLiveClass& table : live.Classes) {
        QJsonArray riders;
        for (const TLiveRider& rider : table.Riders)
            riders.append(RiderJson(rider, hidden));
        classes.append(QJsonObject{{QStringLiteral("name"), table.Name}, {QStringLiteral("riders"), riders}});
    }
    o.insert(QStringLiteral("classes"), classes);
    QJsonArray recent;
    for (const TLivePassing& passing : live.Recent)
        recent.append(PassingJson(passing, hidden));
    o.insert(QStringLiteral("recent"), recent);
    QJsonArray finished;
    for (const TLiveRider& rider : live.Finished)
        finished.append(RiderJson(rider, hidden));
    o.insert(QStringLiteral("finished"), finished);
    o.insert(QStringLiteral("chart"), ChartJson(live.Chart));
    // Made once per day, not per snapshot; the names go out only when they may.
    const bool hasDay = day && day->Error.isEmpty();
    // A day with an error sends null in "day" and the error in "dayError". No day at all sends
    // null and an empty string.
    o.insert(QStringLiteral("day"),
             hasDay ? QJsonValue(hidden ? day->Hidden : day->Shown) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("dayError"), day ? day->Error : QString());
    // Compact output has no line breaks between tokens.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
