#include "files/Recovery.h"

#include "files/Checksum.h"
#include "files/DurableWrite.h"
#include "files/FileRead.h"
#include "files/RaceFiles.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include "model/PassingList.h"

namespace {
constexpr char kMagic[4] = {'K', 'V', 'R', 'J'};
constexpr quint32 kVersion = 1;
constexpr quint32 kVersionWithEntryList = 2;
constexpr quint32 kVersionJournal = 3;
constexpr quint32 kVersionJournalHeads = 4;
// What a version 4 head holds.
constexpr quint8 kHeadWhole = 0;
constexpr quint8 kHeadOnSaved = 1;
constexpr qsizetype kFilePrintBytes = 8 + 4;
constexpr qsizetype kRecordHeadBytes = 4 + 4; // size, checksum
constexpr qsizetype kChangeHeadBytes = 1 + 4; // type, payload size
constexpr qsizetype kHeadBytes = 16;          // magic, version, payload size, checksum
constexpr qsizetype kRecordBytes = 20;
constexpr qsizetype kMinEntryBytes = 1 + 4; // record flag and an empty text
// Far more than copies that ever run at once plus leftovers waiting to be offered.
constexpr int kMaxSlots = 100;

const QString kSlotPrefix = QStringLiteral("recovery-");
const QString kJournalExtension = QStringLiteral(".kvr");
const QString kLockExtension = QStringLiteral(".lock");

// ---- Writing ----

qsizetype StringBytes(const QString& text) {
    return 4 + 2 * text.size();
}

qsizetype EntriesSize(const TTimeList& list, size_t from) {
    qsizetype size = 0;
    for (size_t i = from; i < list.size(); ++i)
        size += 1 + StringBytes(list[i].Text) + (list[i].Record ? kRecordBytes : 0);
    return size;
}

// Registration on or live entry off: a journal's whole head ends with a byte for them (bit 0 registration on, bit 1
// live entry off); without it a head stands for registration off and live entry on.
bool HasModes(const TRecoveryState& state) {
    return state.Registering || !state.LiveMode;
}

quint8 ModesByte(const TRecoveryState& state) {
    return static_cast<quint8>((state.Registering ? 1 : 0) | (state.LiveMode ? 0 : 2));
}

qsizetype EncodedSize(const TRecoveryState& state, bool journal) {
    qsizetype size = kHeadBytes + 8 + 4 + StringBytes(state.FileName) + StringBytes(state.PassingText) + 4;
    size += EntriesSize(state.TimeList, 0);
    if (journal || !state.EntryList.isEmpty())
        size += 4 + state.EntryList.size();
    if (journal)
        size += 1 + 4 + state.Status.size() + (HasModes(state) ? 1 : 0);
    return size;
}

class TWriter {
public:
    explicit TWriter(char* at) : at_(at) {}

    void U8(quint8 value) { *at_++ = static_cast<char>(value); }
    void U32(quint32 value) {
        qToLittleEndian(value, at_);
        at_ += 4;
    }
    void I32(qint32 value) { U32(static_cast<quint32>(value)); }
    // The bit pattern as it is, so NaN and negative zero come back unchanged.
    void F64(double value) {
        qToLittleEndian(std::bit_cast<quint64>(value), at_);
        at_ += 8;
    }
    void String(const QString& text) {
        U32(static_cast<quint32>(text.size()));
        qToLittleEndian<quint16>(text.utf16(), text.size(), at_);
        at_ += 2 * text.size();
    }
    void Print(const TFilePrint& print) {
        U32(static_cast<quint32>(static_cast<quint64>(print.Size)));
        U32(static_cast<quint32>(static_cast<quint64>(print.Size) >> 32));
        U32(print.Checksum);
    }
    void Bytes(const QByteArray& bytes) {
        U32(static_cast<quint32>(bytes.size()));
        std::memcpy(at_, bytes.constData(), static_cast<size_t>(bytes.size()));
        at_ += bytes.size();
    }
    void Entry(const TTimeEntry& entry) {
        U8(entry.Record ? 1 : 0);
        String(entry.Text);
        if (const auto& record = entry.Record) {
            F64(record->PassTime);
            I32(record->Reserved);
            I32(record->LineIndex);
            I32(record->LapNo);
        }
    }

private:
    char* at_;
};

// ---- Reading ----

// Every read checks the bytes left; after the first failure all reads give zeros and Failed() stays true.
class TReader {
public:
    explicit TReader(QByteArrayView bytes) : bytes_(bytes) {}

    bool Failed() const { return failed_; }
    bool AtEnd() const { return at_ == bytes_.size(); }
    qsizetype Left() const { return bytes_.size() - at_; }

    quint8 U8() {
        const char* p = Take(1);
        return p ? static_cast<quint8>(*p) : 0;
    }
    quint32 U32() {
        const char* p = Take(4);
        return p ? qFromLittleEndian<quint32>(p) : 0;
    }
    qint32 I32() { return static_cast<qint32>(U32()); }
    double F64() {
        const char* p = Take(8);
        return p ? std::bit_cast<double>(qFromLittleEndian<quint64>(p)) : 0.0;
    }
    // The length is checked against the bytes present before anything is allocated.
    QString String() {
        const quint32 units = U32();
        if (failed_ || units > Left() / 2) {
            Fail();
            return {};
        }
        QString text(static_cast<qsizetype>(units), Qt::Uninitialized);
        qFromLittleEndian<quint16>(Take(2 * static_cast<qsizetype>(units)), units, text.data());
        return text;
    }
    TFilePrint Print() {
        const quint64 low = U32();
        const quint64 high = U32();
        const quint32 checksum = U32();
        return {static_cast<qint64>(low | high << 32), checksum};
    }
    QByteArray Bytes() {
        const quint32 count = U32();
        if (failed_ || count > Left()) {
            Fail();
            return {};
        }
        return QByteArray(Take(static_cast<qsizetype>(count)), static_cast<qsizetype>(count));
    }
    void Fail() { failed_ = true; }

private:
    const char* Take(qsizetype count) {
        if (failed_ || count > Left()) {
            Fail();
            return nullptr;
        }
        const char* p = bytes_.data() + at_;
        at_ += count;
        return p;
    }

    QByteArrayView bytes_;
    qsizetype at_ = 0;
    bool failed_ = false;
};

TDataRec ReadRecord(TReader& reader) {
    TDataRec record;
    record.PassTime = reader.F64();
    record.Reserved = reader.I32();
    record.LineIndex = reader.I32();
    record.LapNo = reader.I32();
    return record;
}

// Appends the entries that follow to `list`.
bool ReadTimeList(TReader& reader, TTimeList& list) {
    const quint32 count = reader.U32();
    // A lying count must not reserve memory the bytes cannot fill.
    if (reader.Failed() || count > reader.Left() / kMinEntryBytes)
        return false;
    list.reserve(list.size() + count);
    for (quint32 i = 0; i < count && !reader.Failed(); ++i) {
        const quint8 hasRecord = reader.U8();
        if (hasRecord > 1)
            return false;
        TTimeEntry entry{reader.String(), std::nullopt};
        if (hasRecord)
            entry.Record = ReadRecord(reader);
        list.push_back(std::move(entry));
    }
    return !reader.Failed();
}

// ---- Files ----

QString SlotPath(const QString& folder, const QString& slot, const QString& extension) {
    return folder + u'/' + kSlotPrefix + slot + extension;
}

std::unique_ptr<QLockFile> SlotLock(const QString& folder, const QString& slot) {
    auto lock = std::make_unique<QLockFile>(SlotPath(folder, slot, kLockExtension));
    // Only a dead owner makes a lock stale; a race can run for hours.
    lock->setStaleLockTime(0);
    return lock;
}

// Nothing when the file cannot be read; empty bytes (which never decode) when it is too large to be ours.
std::optional<QByteArray> ReadJournalFile(const QString& path) {
    TFileRead read = ReadRegularFile(path, kMaxRecoveryBytes, true);
    if (read.Fault == TReadFault::TooLarge)
        return QByteArray();
    if (!read.Ok())
        return std::nullopt;
    return std::move(read.Bytes);
}

// Renames without replacing: the first free "<prefix>-yyyyMMdd-HHmmss[-k].kvr" beside the file.
std::optional<QString> SetAside(const QString& path, const QString& prefix, TDateTime now) {
    const QString folder = QFileInfo(path).absolutePath();
    const QDateTime moment = QDateTimeFromDateTime(now).value_or(QDateTime::currentDateTime());
    const QString stem = folder + u'/' + prefix + u'-' + QLocale::c().toString(moment, u"yyyyMMdd-HHmmss");
    for (int k = 1; k <= kMaxSlots; ++k) {
        const QString target = stem + (k == 1 ? QString() : u'-' + QString::number(k)) + kJournalExtension;
        if (QFileInfo::exists(target))
            continue;
        if (QFile::rename(path, target)) {
            SyncFolder(folder);
            return target;
        }
        if (!QFileInfo::exists(target))
            return std::nullopt; // failed for another reason than a name taken meanwhile
    }
    return std::nullopt;
}

// No line, no time, no name and no decision: a new race nobody typed into. An entry list alone is no work of this
// race: a new race keeps the one loaded before.
bool HoldsNothing(const TRecoveryState& state) {
    const QStringList lines = SplitPassingText(state.PassingText);
    return state.TimeList.empty() && state.FileName.isEmpty() && state.Status.isEmpty() &&
           std::all_of(lines.cbegin(), lines.cend(), [](const QString& line) { return line.trimmed().isEmpty(); });
}

qsizetype CountPassings(const QString& passingText) {
    const QStringList lines = SplitPassingText(passingText);
    return std::count_if(lines.cbegin(), lines.cend(),
                         [](const QString& line) { return !line.isEmpty() && !IsFlagLine(line); });
}
} // namespace

quint32 RecoveryChecksum(QByteArrayView bytes) {
    return Crc32(bytes);
}

namespace {
// The magic, version, payload size and checksum before the payload that fills the rest of `bytes`.
void SealHead(QByteArray& bytes, quint32 version) {
    const QByteArrayView payload(bytes.constData() + kHeadBytes, bytes.size() - kHeadBytes);
    std::memcpy(bytes.data(), kMagic, sizeof kMagic);
    qToLittleEndian(version, bytes.data() + 4);
    qToLittleEndian(static_cast<quint32>(payload.size()), bytes.data() + 8);
    qToLittleEndian(RecoveryChecksum(payload), bytes.data() + 12);
}

QByteArray EncodeState(const TRecoveryState& state, bool journal) {
    const qsizetype size = EncodedSize(state, journal);
    if (size > kMaxRecoveryBytes)
        return {};
    QByteArray bytes(size, Qt::Uninitialized);
    TWriter writer(bytes.data() + kHeadBytes);
    if (journal)
        writer.U8(kHeadWhole);
    writer.F64(state.RaceStart);
    writer.I32(state.CircuitLength);
    writer.String(state.FileName);
    writer.String(state.PassingText);
    writer.U32(static_cast<quint32>(state.TimeList.size()));
    for (const TTimeEntry& entry : state.TimeList)
        writer.Entry(entry);
    if (journal || !state.EntryList.isEmpty())
        writer.Bytes(state.EntryList);
    if (journal)
        writer.Bytes(state.Status);
    if (journal && HasModes(state))
        writer.U8(ModesByte(state));
    SealHead(bytes, journal ? kVersionJournalHeads : state.EntryList.isEmpty() ? kVersion : kVersionWithEntryList);
    return bytes;
}

// One change: its type, the payload size, and the `payloadSize` bytes `fill` writes.
template <typename TFill> QByteArray ChangeRecord(TJournalRecord type, qsizetype payloadSize, TFill fill) {
    if (payloadSize + kChangeHeadBytes > kMaxRecoveryBytes)
        return {};
    QByteArray bytes(kChangeHeadBytes + payloadSize, Qt::Uninitialized);
    TWriter writer(bytes.data());
    writer.U8(static_cast<quint8>(type));
    writer.U32(static_cast<quint32>(payloadSize));
    fill(writer);
    return bytes;
}

bool KnownChange(quint8 type) {
    return type >= static_cast<quint8>(TJournalRecord::Lines) && type <= static_cast<quint8>(TJournalRecord::Modes);
}

// The changes of one record, or nothing when one is cut short or of a kind this reader does not know.
std::optional<std::vector<std::pair<TJournalRecord, QByteArrayView>>> SplitChanges(QByteArrayView changes) {
    std::vector<std::pair<TJournalRecord, QByteArrayView>> parts;
    qsizetype at = 0;
    while (at < changes.size()) {
        if (changes.size() - at < kChangeHeadBytes)
            return std::nullopt;
        const auto type = static_cast<quint8>(changes[at]);
        const quint32 size = qFromLittleEndian<quint32>(changes.data() + at + 1);
        if (!KnownChange(type) || size > static_cast<quint64>(changes.size() - at - kChangeHeadBytes))
            return std::nullopt;
        parts.emplace_back(static_cast<TJournalRecord>(type), changes.sliced(at + kChangeHeadBytes, size));
        at += kChangeHeadBytes + size;
    }
    if (parts.empty())
        return std::nullopt;
    return parts;
}

// The race as the records leave it. The passing text is split into lines only once a record changes lines.
class TReplay {
public:
    explicit TReplay(TRecoveryState state) : state_(std::move(state)) {}

    // False when the payload does not make sense; the state is then as before it.
    bool Apply(TJournalRecord type, QByteArrayView payload) {
        TReader reader(payload);
        switch (type) {
        case TJournalRecord::Lines:
            return ApplyLines(reader);
        case TJournalRecord::Times:
            return ApplyTimes(reader);
        case TJournalRecord::Race: {
            const TDateTime start = reader.F64();
            const qint32 length = reader.I32();
            QString name = reader.String();
            if (reader.Failed() || !reader.AtEnd())
                return false;
            state_.RaceStart = start;
            state_.CircuitLength = length;
            state_.FileName = std::move(name);
            return true;
        }
        case TJournalRecord::EntryList: {
            QByteArray list = reader.Bytes();
            if (reader.Failed() || !reader.AtEnd())
                return false;
            state_.EntryList = std::move(list);
            return true;
        }
        case TJournalRecord::Status: {
            QByteArray status = reader.Bytes();
            if (reader.Failed() || !reader.AtEnd())
                return false;
            state_.Status = std::move(status);
            return true;
        }
        case TJournalRecord::Modes: {
            const quint8 registering = reader.U8();
            const quint8 live = reader.U8();
            if (reader.Failed() || !reader.AtEnd() || registering > 1 || live > 1)
                return false;
            state_.Registering = registering == 1;
            state_.LiveMode = live == 1;
            return true;
        }
        }
        return false;
    }

    TRecoveryState Finish() {
        if (lines_) {
            state_.PassingText = lines_->join(u'\n');
            if (endsWithBreak_)
                state_.PassingText += u'\n';
        }
        return std::move(state_);
    }

private:
    bool ApplyLines(TReader& reader) {
        const quint32 from = reader.U32();
        const quint8 ends = reader.U8();
        const quint32 count = reader.U32();
        if (reader.Failed() || ends > 1 || count > reader.Left() / 4)
            return false;
        if (!lines_) {
            lines_ = SplitPassingText(state_.PassingText);
            state_.PassingText.clear();
        }
        if (from > static_cast<quint64>(lines_->size()))
            return false;
        QStringList added;
        added.reserve(count);
        for (quint32 i = 0; i < count && !reader.Failed(); ++i)
            added.push_back(reader.String());
        if (reader.Failed() || !reader.AtEnd())
            return false;
        lines_->resize(from);
        lines_->append(std::move(added));
        endsWithBreak_ = ends == 1;
        return true;
    }

    bool ApplyTimes(TReader& reader) {
        const quint32 from = reader.U32();
        if (reader.Failed() || from > state_.TimeList.size())
            return false;
        TTimeList added;
        if (!ReadTimeList(reader, added) || !reader.AtEnd())
            return false;
        state_.TimeList.resize(from);
        state_.TimeList.insert(state_.TimeList.end(), std::make_move_iterator(added.begin()),
                               std::make_move_iterator(added.end()));
        return true;
    }

    TRecoveryState state_;
    std::optional<QStringList> lines_;
    bool endsWithBreak_ = false;
};

std::optional<TRecoveryState> ReadWholeHead(TReader& reader, quint32 version) {
    TRecoveryState state;
    state.RaceStart = reader.F64();
    state.CircuitLength = reader.I32();
    state.FileName = reader.String();
    state.PassingText = reader.String();
    if (!ReadTimeList(reader, state.TimeList))
        return std::nullopt;
    if (version != kVersion)
        state.EntryList = reader.Bytes();
    if (version == kVersionJournalHeads) {
        state.Status = reader.Bytes();
        if (!reader.Failed() && !reader.AtEnd()) {
            const quint8 modes = reader.U8();
            if (modes > 3)
                return std::nullopt;
            state.Registering = (modes & 1) != 0;
            state.LiveMode = (modes & 2) == 0;
        }
    }
    if (reader.Failed() || !reader.AtEnd())
        return std::nullopt;
    return state;
}

// What the race files named by a journal hold now.
struct TSavedRaceNow {
    std::optional<std::pair<QString, TTimeList>> Files; // nothing when they cannot be read
    bool Same = false;                                  // exactly what they held when the journal named them
    QString Reason;
};

TSavedRaceNow ReadSavedRaceNow(const TSavedRace& saved) {
    TRaceRead read = ReadRaceFile(saved.Path);
    TSavedRaceNow now;
    for (const TFileOutcome* file : {&read.PassingFile, &read.TimeNamesFile, &read.TimeRecordsFile})
        if (!file->Ok()) {
            // The race file itself is named in the message already; a companion is named here.
            now.Reason = file->Path == saved.Path
                             ? file->Message
                             : QDir::toNativeSeparators(file->Path) + QStringLiteral(": ") + file->Message;
            return now;
        }
    if (!read.HasTimeNames)
        read.TimeList.clear();
    // Read as an open reads them, and the same bytes: then the race is what it was when it was opened or saved.
    now.Same = read.PassingPrint == saved.Passing && read.TimeNamesPrint == saved.TimeNames &&
               read.TimeRecordsPrint == saved.TimeRecords && SplitPassingText(read.PassingText).size() == saved.Lines &&
               read.TimeList.size() == saved.Times;
    now.Files = std::pair{std::move(read.PassingText), std::move(read.TimeList)};
    return now;
}

TJournalRead ReadHeadOnSaved(TReader& reader) {
    TRecoveryState state;
    state.RaceStart = reader.F64();
    state.CircuitLength = reader.I32();
    state.FileName = reader.String();
    state.EntryList = reader.Bytes();
    state.Status = reader.Bytes();
    TSavedRace saved;
    saved.Path = reader.String();
    const quint32 lines = reader.U32();
    const quint8 ends = reader.U8();
    saved.Times = reader.U32();
    saved.Passing = reader.Print();
    saved.TimeNames = reader.Print();
    saved.TimeRecords = reader.Print();
    TJournalRead read;
    if (reader.Failed() || !reader.AtEnd() || ends > 1 || lines > static_cast<quint32>(INT_MAX)) {
        read.Trouble = TJournalTrouble::Damaged;
        return read;
    }
    saved.Lines = static_cast<int>(lines);
    saved.EndsWithLineBreak = ends == 1;
    read.RaceFile = saved.Path;
    TSavedRaceNow files = ReadSavedRaceNow(saved);
    if (!files.Files) {
        read.Trouble = TJournalTrouble::RaceUnreadable;
        read.Reason = files.Reason;
        return read;
    }
    if (!files.Same) {
        // The changes since were made to other lines than these; they are kept, but as a race of its own, so the
        // files as someone else left them are not overwritten by a save.
        read.Trouble = TJournalTrouble::RaceChanged;
        state.FileName.clear();
    }
    state.PassingText = std::move(files.Files->first);
    state.TimeList = std::move(files.Files->second);
    read.State = std::move(state);
    return read;
}

// Replays the change records after a version 3 or 4 head, up to the first that is not whole.
TRecoveryState ReplayChanges(TRecoveryState head, QByteArrayView records) {
    TReplay replay(std::move(head));
    qsizetype at = 0;
    while (records.size() - at >= kRecordHeadBytes) {
        const quint32 size = qFromLittleEndian<quint32>(records.data() + at);
        const quint32 checksum = qFromLittleEndian<quint32>(records.data() + at + 4);
        if (size > static_cast<quint64>(records.size() - at - kRecordHeadBytes))
            break;
        const QByteArrayView checked = records.sliced(at + kRecordHeadBytes, size);
        if (RecoveryChecksum(checked) != checksum)
            break;
        const auto changes = SplitChanges(checked);
        if (!changes)
            break;
        bool applied = true;
        for (const auto& [type, payload] : *changes)
            applied = applied && replay.Apply(type, payload);
        if (!applied)
            break;
        at += kRecordHeadBytes + size;
    }
    return replay.Finish();
}
} // namespace

QByteArray EncodeRecoveryState(const TRecoveryState& state) {
    return EncodeState(state, false);
}

QByteArray EncodeJournalHead(const TRecoveryState& state) {
    return EncodeState(state, true);
}

QByteArray EncodeLinesChange(int from, bool endsWithLineBreak, const QStringList& lines) {
    qsizetype size = 4 + 1 + 4;
    for (const QString& line : lines)
        size += StringBytes(line);
    return ChangeRecord(TJournalRecord::Lines, size, [&](TWriter& writer) {
        writer.U32(static_cast<quint32>(std::max(from, 0)));
        writer.U8(endsWithLineBreak ? 1 : 0);
        writer.U32(static_cast<quint32>(lines.size()));
        for (const QString& line : lines)
            writer.String(line);
    });
}

QByteArray EncodeTimesChange(qsizetype from, const TTimeList& list) {
    const size_t first = static_cast<size_t>(std::clamp<qsizetype>(from, 0, static_cast<qsizetype>(list.size())));
    return ChangeRecord(TJournalRecord::Times, 4 + 4 + EntriesSize(list, first), [&](TWriter& writer) {
        writer.U32(static_cast<quint32>(first));
        writer.U32(static_cast<quint32>(list.size() - first));
        for (size_t i = first; i < list.size(); ++i)
            writer.Entry(list[i]);
    });
}

QByteArray EncodeRaceChange(TDateTime raceStart, qint32 circuitLength, const QString& fileName) {
    return ChangeRecord(TJournalRecord::Race, 8 + 4 + StringBytes(fileName), [&](TWriter& writer) {
        writer.F64(raceStart);
        writer.I32(circuitLength);
        writer.String(fileName);
    });
}

QByteArray SealJournalRecord(QByteArrayView changes) {
    QByteArray bytes(kRecordHeadBytes + changes.size(), Qt::Uninitialized);
    qToLittleEndian(static_cast<quint32>(changes.size()), bytes.data());
    qToLittleEndian(RecoveryChecksum(changes), bytes.data() + 4);
    std::memcpy(bytes.data() + kRecordHeadBytes, changes.data(), static_cast<size_t>(changes.size()));
    return bytes;
}

QByteArray EncodeEntryListChange(const QByteArray& entryList) {
    return ChangeRecord(TJournalRecord::EntryList, 4 + entryList.size(),
                        [&](TWriter& writer) { writer.Bytes(entryList); });
}

QByteArray EncodeStatusChange(const QByteArray& status) {
    return ChangeRecord(TJournalRecord::Status, 4 + status.size(), [&](TWriter& writer) { writer.Bytes(status); });
}

QByteArray EncodeModesChange(bool registering, bool liveMode) {
    return ChangeRecord(TJournalRecord::Modes, 2, [&](TWriter& writer) {
        writer.U8(registering ? 1 : 0);
        writer.U8(liveMode ? 1 : 0);
    });
}

QByteArray EncodeJournalHeadOnSaved(const TSavedRace& saved, const TRecoveryState& state) {
    const qsizetype size = kHeadBytes + 1 + 8 + 4 + StringBytes(state.FileName) + 4 + state.EntryList.size() + 4 +
                           state.Status.size() + StringBytes(saved.Path) + 4 + 1 + 4 + 3 * kFilePrintBytes;
    if (size > kMaxRecoveryBytes)
        return {};
    QByteArray bytes(size, Qt::Uninitialized);
    TWriter writer(bytes.data() + kHeadBytes);
    writer.U8(kHeadOnSaved);
    writer.F64(state.RaceStart);
    writer.I32(state.CircuitLength);
    writer.String(state.FileName);
    writer.Bytes(state.EntryList);
    writer.Bytes(state.Status);
    writer.String(saved.Path);
    writer.U32(static_cast<quint32>(std::max(saved.Lines, 0)));
    writer.U8(saved.EndsWithLineBreak ? 1 : 0);
    writer.U32(saved.Times);
    writer.Print(saved.Passing);
    writer.Print(saved.TimeNames);
    writer.Print(saved.TimeRecords);
    SealHead(bytes, kVersionJournalHeads);
    return bytes;
}

std::optional<std::pair<QString, TTimeList>> ReadSavedRace(const TSavedRace& saved) {
    TSavedRaceNow now = ReadSavedRaceNow(saved);
    if (!now.Same)
        return std::nullopt;
    return std::move(now.Files);
}

std::optional<TRecoveryState> DecodeRecoveryState(QByteArrayView bytes) {
    TJournalRead read = ReadJournal(bytes);
    if (read.Trouble != TJournalTrouble::None)
        return std::nullopt;
    return std::move(read.State);
}

TJournalRead ReadJournal(QByteArrayView bytes) {
    TJournalRead damaged;
    damaged.Trouble = TJournalTrouble::Damaged;
    if (bytes.size() < kHeadBytes || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return damaged;
    const quint32 version = qFromLittleEndian<quint32>(bytes.data() + 4);
    if (version != kVersion && version != kVersionWithEntryList && version != kVersionJournal &&
        version != kVersionJournalHeads) {
        TJournalRead other;
        other.Trouble = TJournalTrouble::OtherVersion;
        return other;
    }
    const quint32 payloadSize = qFromLittleEndian<quint32>(bytes.data() + 8);
    // A file cut short or grown at the end is caught here, before the checksum is even computed; only a journal has
    // records after its head.
    const bool journal = version == kVersionJournal || version == kVersionJournalHeads;
    const bool whole = journal ? payloadSize <= static_cast<quint64>(bytes.size() - kHeadBytes)
                               : payloadSize == static_cast<quint64>(bytes.size() - kHeadBytes);
    if (!whole)
        return damaged;
    const QByteArrayView payload = bytes.sliced(kHeadBytes, payloadSize);
    if (qFromLittleEndian<quint32>(bytes.data() + 12) != RecoveryChecksum(payload))
        return damaged;

    TReader reader(payload);
    const quint8 holds = version == kVersionJournalHeads ? reader.U8() : kHeadWhole;
    TJournalRead read;
    if (holds == kHeadWhole)
        read.State = ReadWholeHead(reader, version);
    else if (holds == kHeadOnSaved)
        read = ReadHeadOnSaved(reader);
    if (!read.State) {
        if (read.Trouble == TJournalTrouble::None)
            read.Trouble = TJournalTrouble::Damaged;
        return read;
    }
    if (journal)
        read.State = ReplayChanges(std::move(*read.State), bytes.sliced(kHeadBytes + payloadSize));
    return read;
}

QString RestorePrompt(const TRecoveryCandidate& candidate, const QLocale& locale) {
    QLocale digits = locale;
    digits.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString count = digits.toString(static_cast<qlonglong>(candidate.PassingCount));
    const QString moment = locale.toString(candidate.LastModified, u"dd-MM-yyyy HH:mm");
    if (!candidate.ChangedRaceFile.isEmpty())
        return QStringLiteral("Er is een wedstrijd gevonden die niet is bewaard (%1 doorkomsten, laatste wijziging "
                              "%2), maar de bestanden van %3 zijn sindsdien veranderd. Het werk kan worden geopend "
                              "als nieuwe wedstrijd, op de bestanden zoals ze nu zijn; controleer het dan. Openen als "
                              "nieuwe wedstrijd?")
            .arg(count, moment, QDir::toNativeSeparators(candidate.ChangedRaceFile));
    return QStringLiteral("Er is een wedstrijd gevonden die niet is bewaard (%1 doorkomsten, laatste wijziging %2). "
                          "Herstellen?")
        .arg(count, moment);
}

QString LeftoverNoticeText(const TLeftoverNotice& notice) {
    const QString journal = QDir::toNativeSeparators(notice.JournalPath);
    switch (notice.Trouble) {
    case TJournalTrouble::RaceUnreadable:
        return QStringLiteral("Er is werk gevonden dat niet is bewaard, aan %1, maar de bestanden van die wedstrijd "
                              "zijn nu niet te lezen (%2). Het herstelbestand blijft staan als %3 en wordt weer "
                              "aangeboden zodra de bestanden terug zijn.")
            .arg(QDir::toNativeSeparators(notice.RaceFile), notice.Reason, journal);
    case TJournalTrouble::OtherVersion:
        return QStringLiteral("Er is werk gevonden dat niet is bewaard, maar het herstelbestand is van een andere "
                              "versie van Kalvitor en kan niet worden gelezen. Het is apart gezet als %1.")
            .arg(journal);
    case TJournalTrouble::None:
    case TJournalTrouble::Damaged:
    case TJournalTrouble::RaceChanged:
        break;
    }
    return QStringLiteral("Er is werk gevonden dat niet is bewaard, maar het herstelbestand is beschadigd en kan "
                          "niet worden gelezen. Het is apart gezet als %1.")
        .arg(journal);
}

TRecoveryJournal::TRecoveryJournal(const QString& folder) : folder_(QDir(folder).absolutePath()) {
    ClaimSlot();
}

TRecoveryJournal::~TRecoveryJournal() {
    if (lock_ && !StillHoldsSlot())
        LetGoOfLostSlot();
}

TFileWrite TRecoveryJournal::ClaimSlot() {
    if (const TFileWrite made = MakeFolder(folder_); !made)
        return made;
    bool lockable = false;
    for (int n = 1; n <= kMaxSlots; ++n) {
        const QString slot = QString::number(n);
        auto lock = SlotLock(folder_, slot);
        if (!lock->tryLock(0)) {
            if (lock->error() != QLockFile::LockFailedError)
                break; // no lock file can be made here at all
            continue;
        }
        lockable = true;
        const QString path = SlotPath(folder_, slot, kJournalExtension);
        // A leftover of a dead run: FindOrphans offers it; writing here would overwrite it.
        if (QFileInfo::exists(path))
            continue;
        lock_ = std::move(lock);
        path_ = path;
        lockWitness_ = std::make_unique<QFile>(SlotPath(folder_, slot, kLockExtension));
        if (!lockWitness_->open(QIODevice::ReadOnly))
            lockWitness_.reset();
        return {};
    }
    // The lock file gives no reason of its own; a plain file written the same way tells what stands in the way.
    if (const TFileWrite probe = ProbeFolder(folder_); !probe)
        return probe;
    return {false, 0,
            lockable ? QStringLiteral("alle herstelplaatsen in gebruik")
                     : QStringLiteral("vergrendelbestand kan niet worden gemaakt")};
}

bool TRecoveryJournal::StillHoldsSlot() const {
    if (!QFileInfo::exists(folder_))
        return false;
#ifdef Q_OS_UNIX
    // While the witness is open its file cannot be replaced by another with the same identity.
    struct stat held {};
    struct stat named {};
    if (!lockWitness_ || fstat(lockWitness_->handle(), &held) != 0)
        return true; // nothing to compare with: trust the lock
    if (stat(QFile::encodeName(lockWitness_->fileName()).constData(), &named) != 0)
        return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
#else
    return true;
#endif
}

void TRecoveryJournal::LetGoOfLostSlot() {
    // Unlocking removes the lock file by its name, which may now be another run's, so the lock is parked unreleased
    // until the program ends. It happens only after the slot was taken away from outside.
    static auto* const parked = new std::vector<std::unique_ptr<QLockFile>>;
    parked->push_back(std::move(lock_));
    lockWitness_.reset();
    path_.clear();
}

TFileWrite TRecoveryJournal::Write(const TRecoveryState& state) {
    return WriteHead(EncodeJournalHead(state));
}

TFileWrite TRecoveryJournal::WriteHead(QByteArrayView head) {
    // A folder or lock file removed while the program runs (a clean-up, a user): claim a slot afresh, which makes
    // the folder again, and never write on in a slot another run may hold by now.
    if (lock_ && !StillHoldsSlot())
        LetGoOfLostSlot();
    if (!lock_)
        if (const TFileWrite claimed = ClaimSlot(); !claimed)
            return claimed;
    if (head.isEmpty())
        return {false, 0, QStringLiteral("wedstrijd te groot voor het herstelbestand")};
    return WriteFileDurably(path_, head);
}

TFileWrite TRecoveryJournal::Append(QByteArrayView records) {
    // Never on in a slot that may be another run's by now; the caller writes the whole state afresh instead.
    if (lock_ && !StillHoldsSlot())
        LetGoOfLostSlot();
    if (!lock_)
        return {false, ENOENT, SystemErrorText(ENOENT)};
    if (records.isEmpty())
        return {};
    return AppendFileDurably(path_, records);
}

bool TRecoveryJournal::Remove() {
    if (lock_ && !StillHoldsSlot())
        LetGoOfLostSlot();
    if (!lock_)
        return false;
    if (!QFile::remove(path_))
        return !QFileInfo::exists(path_);
    SyncFolder(folder_);
    return true;
}

void TRecoveryJournal::RemoveStrayTemporaries(const QString& folder) {
    static const QRegularExpression slotName(QStringLiteral("^recovery-([1-9][0-9]{0,8})\\.kvr\\."));
    const QDir dir(folder);
    const QStringList names = dir.entryList({kSlotPrefix + u'*' + kJournalExtension + QStringLiteral(".*")},
                                            QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = slotName.match(name);
        if (!match.hasMatch() || !IsTemporaryOf(name, kSlotPrefix + match.captured(1) + kJournalExtension))
            continue;
        auto lock = SlotLock(dir.absolutePath(), match.captured(1));
        // A live run may be writing it this very moment; without any lock file there is no live owner at all.
        if (!lock->tryLock(0) && lock->error() == QLockFile::LockFailedError)
            continue;
        QFile::remove(dir.absoluteFilePath(name));
    }
    SyncFolder(dir.absolutePath());
}

std::vector<TRecoveryCandidate> TRecoveryJournal::FindOrphans(const QString& folder, TDateTime now,
                                                              std::vector<TLeftoverNotice>* notices) {
    static const QRegularExpression slotName(QStringLiteral("^recovery-([1-9][0-9]{0,8})\\.kvr$"));
    RemoveStrayTemporaries(folder);
    const QDir dir(folder);
    std::vector<TRecoveryCandidate> found;
    const QStringList names = dir.entryList({kSlotPrefix + u'*' + kJournalExtension}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = slotName.match(name);
        if (!match.hasMatch())
            continue;
        auto lock = SlotLock(dir.absolutePath(), match.captured(1));
        if (!lock->tryLock(0)) {
            if (lock->error() == QLockFile::LockFailedError)
                continue; // its run is alive
            // No lock file can be made here (a full or read-only folder): the race is offered all the same.
            lock.reset();
        }
        const QString path = dir.absoluteFilePath(name);
        const std::optional<QByteArray> bytes = ReadJournalFile(path);
        if (!bytes)
            continue; // vanished or unreadable: nothing to offer, nothing to move
        TJournalRead read = ReadJournal(*bytes);
        const auto tell = [&](const QString& where) {
            if (notices)
                notices->push_back({read.Trouble, where, read.RaceFile, read.Reason});
        };
        if (read.Trouble == TJournalTrouble::RaceUnreadable) {
            tell(path); // left in its slot, unlocked: a later start offers it once the files are back
            continue;
        }
        std::optional<TRecoveryState>& state = read.State;
        if (!state) {
            tell(SetAside(path, QStringLiteral("recovery-beschadigd"), now).value_or(path));
            continue;
        }
        // Earlier versions journaled the empty race at start: there is nothing in it to give back.
        if (HoldsNothing(*state)) {
            if (QFile::remove(path))
                SyncFolder(dir.absolutePath());
            continue;
        }
        TRecoveryCandidate candidate;
        candidate.Path = path;
        candidate.PassingCount = CountPassings(state->PassingText);
        if (read.Trouble == TJournalTrouble::RaceChanged)
            candidate.ChangedRaceFile = read.RaceFile;
        candidate.State = std::move(*state);
        candidate.LastModified = QFileInfo(path).lastModified();
        candidate.Lock = std::move(lock);
        found.push_back(std::move(candidate));
    }
    std::stable_sort(found.begin(), found.end(), [](const TRecoveryCandidate& a, const TRecoveryCandidate& b) {
        return a.LastModified > b.LastModified;
    });
    return found;
}

std::optional<QString> TRecoveryJournal::KeepAside(TRecoveryCandidate& candidate, TDateTime now) {
    std::optional<QString> kept = SetAside(candidate.Path, QStringLiteral("recovery-aangehouden"), now);
    if (kept) {
        candidate.Path = *kept;
        candidate.Lock.reset();
    }
    return kept;
}

int TRecoveryJournal::RemoveKeptAside(const QString& folder, TDateTime now, int days) {
    static const QRegularExpression keptName(
        QStringLiteral("^recovery-aangehouden-([0-9]{8}-[0-9]{6})(-[0-9]+)?\\.kvr$"));
    const std::optional<QDateTime> moment = QDateTimeFromDateTime(now);
    if (!moment)
        return 0;
    const QDateTime limit = moment->addDays(-days);
    const QDir dir(folder);
    int removed = 0;
    for (const QString& name : dir.entryList({QStringLiteral("recovery-aangehouden-*.kvr")}, QDir::Files)) {
        const QRegularExpressionMatch match = keptName.match(name);
        if (!match.hasMatch())
            continue;
        // The name holds the moment it was set aside; the file's own time is when its race last changed.
        const QDateTime keptAt = QLocale::c().toDateTime(match.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
        if (keptAt.isValid() && keptAt < limit && QFile::remove(dir.absoluteFilePath(name)))
            ++removed;
    }
    if (removed > 0)
        SyncFolder(dir.absolutePath());
    return removed;
}

bool TRecoveryJournal::DiscardCandidate(TRecoveryCandidate& candidate) {
    if (!QFile::remove(candidate.Path) && QFileInfo::exists(candidate.Path))
        return false;
    SyncFolder(QFileInfo(candidate.Path).absolutePath());
    candidate.Lock.reset();
    return true;
}
