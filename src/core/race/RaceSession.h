#pragma once

#include "files/DurableWrite.h"
#include "files/Recovery.h"
#include "model/DateTime.h"
#include "race/Race.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// What the window shows after the operator worked the live-entry switch.
struct TLiveSwitch {
    bool LiveMode = false;
    // Whether the flag can be put in (its button and F12).
    bool FlagCommand = false;
    // Switched on, the chart was built anew from the whole list: these are the passings it counted (nothing when the
    // list could not be built). Switched off, nothing was built.
    bool Rebuilt = false;
    std::optional<int> Passings;
};

// A race as the operator works on it: live entry, the mark of unsaved work, and the recovery journal that keeps that
// work safe until it is saved. The journal holds only unsaved work: nothing is written for a race that is unchanged
// since it was started, opened or saved. It is one whole state followed by small change records, each made durable
// with one data sync; the whole state is written again (through the durable write) when the records outgrow a quarter
// of it, after a save, and after any failed write. A race opened from its files starts its journal with a head that
// names them instead, so the first change after opening a large race costs what any other does. The window drives the
// session and shows what it answers.
class TRaceSession {
public:
    // A change that is no confirmed passing reaches the journal this long after it was made.
    static constexpr qint64 kJournalDelayMs = 1000;
    // Races the operator declined to restore are kept aside this long.
    static constexpr int kKeptAsideDays = 7;

    TRaceSession(TRace& race, const TClock& clock);
    ~TRaceSession();
    TRaceSession(const TRaceSession&) = delete;
    TRaceSession& operator=(const TRaceSession&) = delete;

    // ---- Start ----
    // Takes up the journal folder: removes races kept aside more than a week ago, finds the left-overs of runs that
    // did not end cleanly (before this run claims a slot, so its own slot never hides one), then claims this run's
    // slot. Without a start nothing is journaled.
    void Start(const QString& folder);
    // The newest left-over, to be offered; nothing when there is none. The others wait for the next start.
    const TRecoveryCandidate* Leftover() const;
    // The left-overs found at the start that are not offered (damaged, or waiting for their race files), to be told.
    const std::vector<TLeftoverNotice>& LeftoverNotices() const { return notices_; }
    // Makes the left-over the race, unsaved and with live entry on, and journals it at once. Its file goes as soon as
    // this run's journal or a save holds the race.
    TRaceRestored RestoreLeftover();
    // Declined: the left-over is set aside under a dated name, answered here, and removed after kKeptAsideDays.
    std::optional<QString> KeepLeftoverAside();
    // A race set aside by KeepLeftoverAside that the operator does not want kept.
    static bool RemoveKeptAside(const QString& path);

    // ---- Live entry and unsaved work ----
    // While live entry is on, each confirmed passing goes into the chart at once and the cell readout waits; off,
    // the chart follows the list only when it is built. A new or restored race starts with it on, an opened one
    // with it off (the race sets that itself).
    bool LiveMode() const { return race_.LiveMode(); }
    // The switch was set, by the operator or for him: only the state changes, nothing is built.
    void SetLiveMode(bool on) { race_.SetLiveMode(on); }
    // The operator's own command on the switch. Switched on, the chart is built again from the whole list, so what
    // was typed while it was off is placed too.
    TLiveSwitch SwitchLiveMode(bool on, const TSettingsRec& settings);
    // Whether the flag can be put in (its button and F12), decided here only: always while live entry is on, however
    // it came on (the switch, a new race, a restored one); with live entry off, as long as the operator did not
    // switch it off himself (determining the results ends live entry but leaves the flag to be put in).
    bool FlagCommand() const { return race_.LiveMode() || flagCommand_; }
    // The result options were confirmed ("Uitslagen bepalen"): live entry ends, so typing no longer moves the chart
    // under the result, and the result is computed. The flag command stays as it was.
    void DetermineResults(const TSettingsRec& settings);
    bool Unsaved() const { return race_.Modified(); }

    // ---- The journal ----
    // Any change to the race: journaled within kJournalDelayMs.
    void Changed();
    // A confirmed passing, the flag, registration switched, a save that wrote only some of the race's files: journaled
    // now. Answers the journal's state.
    const TFileWrite& WriteNow();
    // Milliseconds until a pending change is due (0: now); nothing when none is pending.
    std::optional<qint64> MsUntilDue() const;
    const TFileWrite& WriteIfDue();
    // A pending change written whatever the clock says: the window's own timer has waited the delay.
    const TFileWrite& WritePending();
    // The race was saved, or its unsaved work given up: its journal and the left-over it was restored from go.
    void Drop();
    // The last write's outcome: a failure stands until a write succeeds again, and every change tries anew.
    const TFileWrite& JournalState() const { return state_; }
    QString JournalPath() const;
    // Everything the journal wrote in this run, for measuring.
    qint64 JournalBytesWritten() const { return bytesWritten_; }

private:
    TFileWrite WriteWhole();
    // A race opened from its files and changed since: a head naming them, and the changes since the open. Nothing
    // when the race has no such files or the changes are too large for it to pay.
    std::optional<TFileWrite> WriteOnSaved();
    TFileWrite AppendChanges(const TRaceChanges& changes);
    // The change records that bring what the journal holds to the race as it is; empty when nothing changed.
    QByteArray ChangeRecords(const TRaceChanges& changes) const;
    // How far appended records may grow beyond a head that stands for `whole` bytes.
    static qint64 AppendBound(qint64 whole);
    static bool SameFiles(const TSavedRace& a, const TSavedRace& b);
    // Whether the journal file still ends where the last whole or appended write left it.
    bool JournalIntact() const;
    void RememberJournaled();
    void DiscardRestoredFrom();

    TRace& race_;
    const TClock& clock_;
    bool flagCommand_ = true;
    std::unique_ptr<TRecoveryJournal> journal_;
    std::vector<TRecoveryCandidate> leftovers_;
    std::vector<TLeftoverNotice> notices_;
    // The left-over the race was restored from; its file stays until the race is safe elsewhere.
    std::unique_ptr<TRecoveryCandidate> restoredFrom_;
    TFileWrite state_;
    std::optional<TDateTime> dueAt_;

    // What the journal file holds, so a write adds only what changed since.
    bool journalHolds_ = false;
    // The files the journal's head names; nothing when it holds the whole race.
    std::optional<TSavedRace> headNames_;
    qint64 wholeBytes_ = 0; // the race the head stands for
    qint64 headBytes_ = 0;  // the head in the file
    qint64 appendedBytes_ = 0;
    // Changes a failed append could not add; the next write adds them with the new ones.
    TRaceChanges unsent_;
    int lines_ = 0;
    bool endsWithLineBreak_ = false;
    size_t times_ = 0;
    TDateTime raceStart_ = 0;
    qint32 circuitLength_ = 0;
    QString fileName_;
    QByteArray entryList_;
    QByteArray status_;
    // A head that names files stands for registration off and live entry on.
    bool registering_ = false;
    bool liveMode_ = true;
    qint64 bytesWritten_ = 0;
};
