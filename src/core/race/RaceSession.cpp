#include "race/RaceSession.h"

#include "model/PassingList.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {
constexpr double kMsPerDay = 86'400'000.0;
// Below this the whole state is cheap to write again, and a few records are not worth keeping apart.
constexpr qint64 kMinAppendBound = 64 * 1024;
} // namespace

TRaceSession::TRaceSession(TRace& race, const TClock& clock) : race_(race), clock_(clock) {}

TRaceSession::~TRaceSession() = default;

// ---- Start ----

void TRaceSession::Start(const QString& folder) {
    const TDateTime now = clock_.Now();
    TRecoveryJournal::RemoveKeptAside(folder, now, kKeptAsideDays);
    notices_.clear();
    leftovers_ = TRecoveryJournal::FindOrphans(folder, now, &notices_);
    journal_ = std::make_unique<TRecoveryJournal>(folder);
    journalHolds_ = false;
}

const TRecoveryCandidate* TRaceSession::Leftover() const {
    return leftovers_.empty() ? nullptr : &leftovers_.front();
}

TRaceRestored TRaceSession::RestoreLeftover() {
    if (leftovers_.empty())
        return {};
    restoredFrom_ = std::make_unique<TRecoveryCandidate>(std::move(leftovers_.front()));
    leftovers_.clear();
    const TRaceRestored restored = race_.Restore(restoredFrom_->State);
    WriteNow();
    return restored;
}

std::optional<QString> TRaceSession::KeepLeftoverAside() {
    if (leftovers_.empty())
        return std::nullopt;
    std::optional<QString> kept = TRecoveryJournal::KeepAside(leftovers_.front(), clock_.Now());
    leftovers_.clear();
    return kept;
}

bool TRaceSession::RemoveKeptAside(const QString& path) {
    if (!QFile::remove(path) && QFileInfo::exists(path))
        return false;
    SyncFolder(QFileInfo(path).absolutePath());
    return true;
}

// ---- Live entry ----

TLiveSwitch TRaceSession::SwitchLiveMode(bool on, const TSettingsRec& settings) {
    race_.SetLiveMode(on);
    flagCommand_ = on;
    TLiveSwitch answer;
    answer.LiveMode = on;
    answer.FlagCommand = FlagCommand();
    if (on) {
        answer.Rebuilt = true;
        answer.Passings = race_.Rebuild(settings);
    }
    return answer;
}

void TRaceSession::DetermineResults(const TSettingsRec& settings) {
    race_.SetLiveMode(false);
    race_.ComputeResults(settings);
}

// ---- The journal ----

void TRaceSession::Changed() {
    if (!dueAt_)
        dueAt_ = clock_.Now() + kJournalDelayMs / kMsPerDay;
}

std::optional<qint64> TRaceSession::MsUntilDue() const {
    if (!dueAt_)
        return std::nullopt;
    // To the millisecond: a date-time value this far from 1899 carries a few microseconds of rounding.
    return std::max<qint64>(0, std::llround((*dueAt_ - clock_.Now()) * kMsPerDay));
}

const TFileWrite& TRaceSession::WriteIfDue() {
    if (MsUntilDue() == 0)
        return WriteNow();
    return state_;
}

const TFileWrite& TRaceSession::WritePending() {
    if (dueAt_)
        return WriteNow();
    return state_;
}

const TFileWrite& TRaceSession::WriteNow() {
    dueAt_.reset();
    if (!journal_)
        return state_;
    // Nothing unsaved, nothing to keep: a journal left from before (an undo back to the saved text) goes.
    if (!race_.Modified()) {
        if (journalHolds_ || QFileInfo::exists(journal_->FilePath()))
            Drop();
        return state_;
    }
    TRaceChanges changes = race_.TakeChanges();
    changes.FromLine = std::min(changes.FromLine, unsent_.FromLine);
    changes.TimesRewritten = changes.TimesRewritten || unsent_.TimesRewritten;
    unsent_ = {};
    // A head that names files the race no longer stands on (a save has since written over some of them) can no longer
    // be read back: the race is written afresh.
    const std::optional<TSavedRace>& saved = race_.Saved();
    if (headNames_ && !(saved && SameFiles(*saved, *headNames_)))
        journalHolds_ = false;
    const bool whole = !journalHolds_ || appendedBytes_ > AppendBound(wholeBytes_);
    if (!whole)
        state_ = AppendChanges(changes);
    else if (std::optional<TFileWrite> written = WriteOnSaved())
        state_ = *written;
    else
        state_ = WriteWhole();
    if (state_ && restoredFrom_)
        DiscardRestoredFrom();
    return state_;
}

TFileWrite TRaceSession::WriteWhole() {
    const QByteArray head = EncodeJournalHead(race_.RecoveryState());
    const TFileWrite written = journal_->WriteHead(head);
    // The whole race is in it, whatever a failed append had left for later; or it is not, and the next write is
    // whole again.
    journalHolds_ = written.Ok;
    if (!written)
        return written;
    bytesWritten_ += head.size();
    wholeBytes_ = head.size();
    headBytes_ = head.size();
    headNames_.reset();
    appendedBytes_ = 0;
    RememberJournaled();
    return written;
}

std::optional<TFileWrite> TRaceSession::WriteOnSaved() {
    const std::optional<TSavedRace>& saved = race_.Saved();
    if (!saved)
        return std::nullopt;
    // The head names the files and holds what is small; the changes since the open follow it in the same write, as
    // if they had been appended to a head that held the files' passing list and time list.
    TRecoveryState rest{QString(),
                        {},
                        race_.RaceStart(),
                        race_.CircuitLength(),
                        race_.FileName(),
                        race_.EncodedEntries(),
                        race_.EncodedStatus()};
    const QByteArray head = EncodeJournalHeadOnSaved(*saved, rest);
    lines_ = saved->Lines;
    endsWithLineBreak_ = saved->EndsWithLineBreak;
    times_ = saved->Times;
    raceStart_ = rest.RaceStart;
    circuitLength_ = rest.CircuitLength;
    fileName_ = rest.FileName;
    entryList_ = rest.EntryList;
    status_ = rest.Status;
    registering_ = false;
    liveMode_ = true;
    const QByteArray changes = ChangeRecords(race_.ChangesSinceSaved());
    // Changes as large as the bound (an edit near the top of the list, say) are better written whole.
    if (head.isEmpty() || changes.size() > AppendBound(saved->Bytes()))
        return std::nullopt;
    const QByteArray record = changes.isEmpty() ? QByteArray() : SealJournalRecord(changes);
    const TFileWrite written = journal_->WriteHead(head + record);
    journalHolds_ = written.Ok;
    if (!written)
        return written;
    bytesWritten_ += head.size() + record.size();
    headNames_ = *saved;
    wholeBytes_ = saved->Bytes();
    headBytes_ = head.size();
    appendedBytes_ = record.size();
    RememberJournaled();
    return written;
}

bool TRaceSession::SameFiles(const TSavedRace& a, const TSavedRace& b) {
    return a.Path == b.Path && a.Passing == b.Passing && a.TimeNames == b.TimeNames && a.TimeRecords == b.TimeRecords;
}

qint64 TRaceSession::AppendBound(qint64 whole) {
    return std::max(kMinAppendBound, whole / 4);
}

QByteArray TRaceSession::ChangeRecords(const TRaceChanges& changes) const {
    const TPassingList& passing = race_.PassingList();
    const TTimeList& times = race_.TimeList();
    QByteArray records;
    const int lineCount = passing.LineCount();
    int from = std::min({changes.FromLine, lines_, lineCount});
    if (passing.EndsWithLineBreak() != endsWithLineBreak_)
        from = std::min(from, std::max(0, lineCount - 1));
    if (from < lineCount || lineCount != lines_ || passing.EndsWithLineBreak() != endsWithLineBreak_) {
        QStringList lines;
        lines.reserve(lineCount - from);
        for (int line = from; line < lineCount; ++line)
            lines.push_back(passing.Line(line));
        records += EncodeLinesChange(from, passing.EndsWithLineBreak(), lines);
    }
    const size_t timesFrom = changes.TimesRewritten ? 0 : std::min(times_, times.size());
    if (changes.TimesRewritten || times.size() != times_)
        records += EncodeTimesChange(static_cast<qsizetype>(timesFrom), times);
    // Compared bit for bit, so a start that is not a number is written once, not at every change.
    if (std::bit_cast<quint64>(race_.RaceStart()) != std::bit_cast<quint64>(raceStart_) ||
        race_.CircuitLength() != circuitLength_ || race_.FileName() != fileName_)
        records += EncodeRaceChange(race_.RaceStart(), race_.CircuitLength(), race_.FileName());
    if (race_.EncodedEntries() != entryList_)
        records += EncodeEntryListChange(race_.EncodedEntries());
    if (race_.EncodedStatus() != status_)
        records += EncodeStatusChange(race_.EncodedStatus());
    if (race_.Registering() != registering_ || race_.LiveMode() != liveMode_)
        records += EncodeModesChange(race_.Registering(), race_.LiveMode());
    return records;
}

TFileWrite TRaceSession::AppendChanges(const TRaceChanges& changes) {
    QByteArray records = ChangeRecords(changes);
    if (records.isEmpty())
        return {};
    // One record for all of it: a crash keeps the whole change or none of it, never the line without its time.
    records = SealJournalRecord(records);
    const TFileWrite written = journal_->Append(records);
    if (!written) {
        // A failed append is cut off again, so the journal still holds the race as it was and the next write adds
        // these changes too: a full disk costs each Enter one small write, not the whole race. A journal that does
        // not end where it should (or a slot lost) is started afresh.
        unsent_ = changes;
        journalHolds_ = JournalIntact();
        return written;
    }
    bytesWritten_ += records.size();
    appendedBytes_ += records.size();
    RememberJournaled();
    return written;
}

bool TRaceSession::JournalIntact() const {
    const QString path = journal_->FilePath();
    return !path.isEmpty() && QFileInfo(path).size() == headBytes_ + appendedBytes_;
}

void TRaceSession::RememberJournaled() {
    lines_ = race_.PassingList().LineCount();
    endsWithLineBreak_ = race_.PassingList().EndsWithLineBreak();
    times_ = race_.TimeList().size();
    raceStart_ = race_.RaceStart();
    circuitLength_ = race_.CircuitLength();
    fileName_ = race_.FileName();
    entryList_ = race_.EncodedEntries();
    status_ = race_.EncodedStatus();
    registering_ = race_.Registering();
    liveMode_ = race_.LiveMode();
}

void TRaceSession::Drop() {
    dueAt_.reset();
    if (journal_)
        journal_->Remove();
    journalHolds_ = false;
    headNames_.reset();
    DiscardRestoredFrom();
    // Nothing unsaved is left to protect; the next change tries the journal again.
    state_ = {};
}

void TRaceSession::DiscardRestoredFrom() {
    if (!restoredFrom_)
        return;
    TRecoveryJournal::DiscardCandidate(*restoredFrom_);
    restoredFrom_.reset();
}

QString TRaceSession::JournalPath() const {
    return journal_ ? journal_->FilePath() : QString();
}
