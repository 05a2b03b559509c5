/*
 * Freezes a race into a snapshot: the race is read once into plain live values, which are then
 * rendered to the JSON the pages fetch and, once a result sheet exists, to its HTML.
 */
#include "live/LiveSnapshot.h"

#include "live/LiveJson.h"
#include "live/LiveRace.h"

#include "publish/ResultSheetHtml.h"

TLiveSnapshotPtr MakeLiveSnapshot(const TRace& race, const TSettingsRec& settings, const TLiveOptions& options,
                                  quint64 serial, const TLiveDayPtr& day) {
    const TLiveRace live = ReadLiveRace(race, settings, options);
    auto snapshot = std::make_shared<TLiveSnapshot>();
    snapshot->Serial = serial;
    snapshot->Provisional = !live.Determined;
    snapshot->FlagOut = live.FlagOut;
    snapshot->Json = LiveRaceJson(live, serial, day.get());
    // A day whose Error is set counts as no day, so the overview gets no links to it.
    snapshot->HasDay = day && day->Error.isEmpty();
    if (live.Sheet)
        snapshot->ResultSheetHtml = ResultSheetHtml(*live.Sheet, options.Locale);
    return snapshot;
}
