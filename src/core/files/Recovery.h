#pragma once

#include "files/Checksum.h"
#include "files/DurableWrite.h"
#include "model/DateTime.h"
#include "model/TimeList.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QLockFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Everything needed to put an unsaved race back exactly as it was.
struct TRecoveryState {
    QString PassingText; // as the memo gives it, '\n' line ends
    TTimeList TimeList;
    TDateTime RaceStart = 0;
    qint32 CircuitLength = 0;
    QString FileName;
    // The race's entry list as it is saved beside the race; empty when it has none.
    QByteArray EntryList = {};
    // The officials' decisions as NAME.status.csv holds them; empty when there are none.
    QByteArray Status = {};
    // Time registration and live entry as they stood, so the next passing after a restore is placed and timed.
    bool Registering = false;
    bool LiveMode = true;
};

// The race as it was read from its files (or written to them): the journal of a race opened from a file and
// changed since can name those files instead of holding everything they hold, and be read back as long as they
// still hold exactly that.
struct TSavedRace {
    QString Path;
    TFilePrint Passing;
    TFilePrint TimeNames;   // size -1: no ".tmn" was read, the time list was empty
    TFilePrint TimeRecords; // size -1: no ".tim" was read
    int Lines = 0;          // the passing list's lines and whether it ended with a line break
    bool EndsWithLineBreak = false;
    quint32 Times = 0; // time-list entries

    // The bytes the journal would otherwise hold, roughly; bounds the records appended to it.
    qint64 Bytes() const {
        return Passing.Size + std::max<qint64>(TimeNames.Size, 0) + std::max<qint64>(TimeRecords.Size, 0);
    }
};

// ---- Format ----
// "KVRJ", version, payload size and CRC-32 of the payload (all little-endian 32-bit), then the payload:
// race start (IEEE double), circuit length, file name, passing text, entry count and entries. Strings are
// a count of UTF-16 units and the units, so every QString comes back unit for unit; an entry is a byte
// saying whether a record follows, its text, and the 20-byte record when present. Version 2 adds, after the
// entries, the entry list's byte count and bytes; a state without a list is written as version 1.

//
// Version 4 (the running journal as it is written now) starts its payload with a byte saying what the head holds:
// 0 the whole race as version 3, followed by the decisions' byte count and bytes; 1 the race as its files held it
// (TSavedRace) with the race start, circuit length, file name, entry list and decisions as they are now, so that a
// race opened from a large file starts its journal with a few hundred bytes. Its change records are those of version
// 3, and type 5 carries the decisions. A head that names files which no longer hold what they held does not decode.
// A whole head may end with one more byte, for registration on (bit 0) and live entry off (bit 1); without it, and in
// a head that names files, registration is off and live entry on. Type 6 records a change of either.
//
// Version 3 is the running journal: the same head and payload, the entry list always present (a count of 0 when the
// race has none), and after it the changes made since, each write appended as one record: its size (u32), the CRC-32
// of what follows (u32), then one or more changes, each a type (u8), a payload size (u32) and the payload. Replaying
// stops at the first record that is cut short, fails its checksum or holds a change the reader does not know, so a
// record counts whole or not at all; the race is then as it stood after the record before. A new kind of change (a
// rider's status, say) is a new type with its payload; the changes already defined never change.
enum class TJournalRecord : quint8 {
    Lines = 1,     // the passing list's lines from line L on: L (u32), ends with a line break (u8), count, lines
    Times = 2,     // the time list's entries from entry k on: k (u32), count, entries
    Race = 3,      // race start (double), circuit length (i32), file name
    EntryList = 4, // the entry list's byte count and bytes (0: none)
    Status = 5,    // the officials' decisions' byte count and bytes (0: none)
    Modes = 6,     // time registration on (u8), live entry on (u8)
};

// A file larger than this is not read: no real race comes near it.
constexpr qint64 kMaxRecoveryBytes = 512 * 1024 * 1024;

// A single state as versions 1 and 2 hold it, without decisions. Empty when it would not fit in kMaxRecoveryBytes.
QByteArray EncodeRecoveryState(const TRecoveryState& state);
// Nothing unless the bytes are one whole, unchanged file of a version this program knows.
std::optional<TRecoveryState> DecodeRecoveryState(QByteArrayView bytes);

// Why a journal left behind cannot be given back as it stands.
enum class TJournalTrouble {
    None,
    Damaged,        // cut short, changed, or no journal at all
    OtherVersion,   // written by a version of this program that this one does not know
    RaceUnreadable, // it names race files that are missing or cannot be read now (a USB stick not in, say)
    RaceChanged,    // it names race files that no longer hold what they held when the work began
};

struct TJournalRead {
    // The race; with RaceChanged, the race files as they now are with the journal's changes made to them.
    std::optional<TRecoveryState> State;
    TJournalTrouble Trouble = TJournalTrouble::None;
    QString RaceFile; // the race file the journal names, when it names one
    QString Reason;   // why the race files could not be read (RaceUnreadable)
};
TJournalRead ReadJournal(QByteArrayView bytes);
// The head of a running journal, without change records. Empty when it would not fit in kMaxRecoveryBytes.
QByteArray EncodeJournalHead(const TRecoveryState& state);
// A head that names the saved race instead of holding its passing list and time list; the rest comes from `state`.
QByteArray EncodeJournalHeadOnSaved(const TSavedRace& saved, const TRecoveryState& state);
// The passing text and time list of a saved race, read from its files; nothing unless they still hold exactly what
// they held when `saved` was taken.
std::optional<std::pair<QString, TTimeList>> ReadSavedRace(const TSavedRace& saved);
// One change each; SealJournalRecord makes the changes of one write a record to append after a head. `lines` are the
// passing list's lines from `from` on, `list`'s entries from `from` on are the time list's.
QByteArray EncodeLinesChange(int from, bool endsWithLineBreak, const QStringList& lines);
QByteArray EncodeTimesChange(qsizetype from, const TTimeList& list);
QByteArray EncodeRaceChange(TDateTime raceStart, qint32 circuitLength, const QString& fileName);
QByteArray EncodeEntryListChange(const QByteArray& entryList);
QByteArray EncodeStatusChange(const QByteArray& status);
QByteArray EncodeModesChange(bool registering, bool liveMode);
QByteArray SealJournalRecord(QByteArrayView changes);

// CRC-32 as zip and PNG use it (reflected, polynomial 0xEDB88320).
quint32 RecoveryChecksum(QByteArrayView bytes);

// ---- Leftovers of runs that did not end cleanly ----

struct TRecoveryCandidate {
    QString Path;
    TRecoveryState State;
    QDateTime LastModified;     // local time
    qsizetype PassingCount = 0; // lines neither empty nor a flag
    // Not empty: the race files the work began on have changed since, so the work is offered as a new race (on the
    // files as they are now) and never written back over them.
    QString ChangedRaceFile;
    // Held until the candidate is adopted, set aside or dropped, so a second copy starting at the same
    // moment neither offers it too nor takes its slot. Empty when no lock file could be made.
    std::unique_ptr<QLockFile> Lock;
};

// "Er is een wedstrijd gevonden die niet is bewaard (N doorkomsten, laatste wijziging dd-mm-jjjj uu:mm).
// Herstellen?"; for a race whose files changed, the question to open it as a new race.
QString RestorePrompt(const TRecoveryCandidate& candidate, const QLocale& locale);

// A left-over that was not offered: the operator is told what was found, why it is not offered, and where it is.
struct TLeftoverNotice {
    TJournalTrouble Trouble = TJournalTrouble::Damaged;
    QString JournalPath; // where the journal is now: set aside, or left in its place to wait for its race files
    QString RaceFile;
    QString Reason;
};
QString LeftoverNoticeText(const TLeftoverNotice& notice);

// ---- The journal of this running copy ----

// Owns slot n of the folder: "recovery-<n>.lock", held while this object lives, and "recovery-<n>.kvr",
// the last state written. The lowest slot that is free and holds no leftover is taken, so two running
// copies never share a file and a leftover waits for FindOrphans.
class TRecoveryJournal {
public:
    explicit TRecoveryJournal(const QString& folder);
    // Releases the slot but keeps the file: a run that ends without Remove() left something unsaved.
    ~TRecoveryJournal();
    TRecoveryJournal(const TRecoveryJournal&) = delete;
    TRecoveryJournal& operator=(const TRecoveryJournal&) = delete;

    // False while no slot could be claimed (folder not writable, or every slot taken).
    bool HasSlot() const { return lock_ != nullptr; }
    QString FilePath() const { return path_; }

    // Replaces the file atomically and durably: after a kill or power loss at any moment the file holds
    // either the previous or this state. Without a slot it first tries again to claim one, so a folder that
    // was full or read-only is used as soon as it can be. A failure says why.
    TFileWrite Write(const TRecoveryState& state);
    // The same with a head already encoded (EncodeJournalHead).
    TFileWrite WriteHead(QByteArrayView head);
    // Adds change records after what the file holds, with one data sync; no rename. Only after a Write or WriteHead
    // that succeeded: a failed append leaves the file as it was, and the next state must be written whole.
    TFileWrite Append(QByteArrayView records);
    // The race was saved or discarded, or the program ends cleanly. The slot stays claimed.
    bool Remove();

    // Recovery files of the folder whose owner is gone, newest first, after RemoveStrayTemporaries. Files that
    // do not decode are set aside under a dated name (never offered, never deleted); `now` dates them. One whose
    // race files cannot be read now stays where it is, to be offered once they are back. Each file not offered is
    // told in `notices`. When no lock file can be made in the folder, the files are offered all the same, without
    // a lock.
    static std::vector<TRecoveryCandidate> FindOrphans(const QString& folder, TDateTime now,
                                                       std::vector<TLeftoverNotice>* notices = nullptr);
    // Renames a declined candidate to "recovery-aangehouden-yyyyMMdd-HHmmss.kvr" (with "-2", "-3", ... on a
    // clash) and releases its slot. The new path, or nothing when the rename failed.
    static std::optional<QString> KeepAside(TRecoveryCandidate& candidate, TDateTime now);
    // Removes races kept aside by KeepAside more than `days` days before `now`; answers how many went.
    static int RemoveKeptAside(const QString& folder, TDateTime now, int days);
    // Removes a restored candidate's file; call it once this run's own journal has written the state.
    static bool DiscardCandidate(TRecoveryCandidate& candidate);

    // Removes the temporary files that runs killed in the middle of a write left behind; those of live runs stay.
    static void RemoveStrayTemporaries(const QString& folder);

private:
    TFileWrite ClaimSlot();
    // Whether the slot's lock file is still the one this journal made. Removed from outside (with the folder, say),
    // the slot may since have gone to another run.
    bool StillHoldsSlot() const;
    void LetGoOfLostSlot();

    QString folder_;
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    // The lock file held open, so its identity can be compared with whatever now has its name.
    std::unique_ptr<QFile> lockWitness_;
};
