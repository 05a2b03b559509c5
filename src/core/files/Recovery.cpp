#include "files/Recovery.h"

#include "files/DurableWrite.h"
#include "files/FileRead.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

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
constexpr qsizetype kHeadBytes = 16; // magic, version, payload size, checksum
constexpr qsizetype kRecordBytes = 20;
constexpr qsizetype kMinEntryBytes = 1 + 4; // record flag and an empty text
// Far more than copies that ever run at once plus leftovers waiting to be offered.
constexpr int kMaxSlots = 100;

const QString kSlotPrefix = QStringLiteral("recovery-");
const QString kJournalExtension = QStringLiteral(".kvr");
const QString kLockExtension = QStringLiteral(".lock");

// ---- CRC-32, eight bytes a step: the whole state is checked on every write ----

using TCrcTables = std::array<std::array<quint32, 256>, 8>;

constexpr TCrcTables MakeCrcTables() {
    TCrcTables tables{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        tables[0][i] = crc;
    }
    for (size_t slice = 1; slice < tables.size(); ++slice)
        for (size_t i = 0; i < 256; ++i)
            tables[slice][i] = (tables[slice - 1][i] >> 8) ^ tables[0][tables[slice - 1][i] & 0xFF];
    return tables;
}

constexpr TCrcTables kCrcTables = MakeCrcTables();

// ---- Writing ----

qsizetype StringBytes(const QString& text) {
    return 4 + 2 * text.size();
}

qsizetype EncodedSize(const TRecoveryState& state) {
    qsizetype size = kHeadBytes + 8 + 4 + StringBytes(state.FileName) + StringBytes(state.PassingText) + 4;
    for (const TTimeEntry& entry : state.TimeList)
        size += 1 + StringBytes(entry.Text) + (entry.Record ? kRecordBytes : 0);
    if (!state.EntryList.isEmpty())
        size += 4 + state.EntryList.size();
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
    void Bytes(const QByteArray& bytes) {
        U32(static_cast<quint32>(bytes.size()));
        std::memcpy(at_, bytes.constData(), static_cast<size_t>(bytes.size()));
        at_ += bytes.size();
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

bool ReadTimeList(TReader& reader, TTimeList& list) {
    const quint32 count = reader.U32();
    // A lying count must not reserve memory the bytes cannot fill.
    if (reader.Failed() || count > reader.Left() / kMinEntryBytes)
        return false;
    list.reserve(count);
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

qsizetype CountPassings(const QString& passingText) {
    const QStringList lines = SplitPassingText(passingText);
    return std::count_if(lines.cbegin(), lines.cend(),
                         [](const QString& line) { return !line.isEmpty() && !IsFlagLine(line); });
}
} // namespace

quint32 RecoveryChecksum(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    qsizetype left = bytes.size();
    quint32 crc = ~0u;
    const TCrcTables& t = kCrcTables;
    for (; left >= 8; p += 8, left -= 8) {
        const quint32 low = qFromLittleEndian<quint32>(p) ^ crc;
        const quint32 high = qFromLittleEndian<quint32>(p + 4);
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
    for (; left > 0; ++p, --left)
        crc = (crc >> 8) ^ t[0][(crc ^ *p) & 0xFF];
    return ~crc;
}

QByteArray EncodeRecoveryState(const TRecoveryState& state) {
    const qsizetype size = EncodedSize(state);
    if (size > kMaxRecoveryBytes)
        return {};
    QByteArray bytes(size, Qt::Uninitialized);
    TWriter writer(bytes.data() + kHeadBytes);
    writer.F64(state.RaceStart);
    writer.I32(state.CircuitLength);
    writer.String(state.FileName);
    writer.String(state.PassingText);
    writer.U32(static_cast<quint32>(state.TimeList.size()));
    for (const TTimeEntry& entry : state.TimeList) {
        writer.U8(entry.Record ? 1 : 0);
        writer.String(entry.Text);
        if (const auto& record = entry.Record) {
            writer.F64(record->PassTime);
            writer.I32(record->Reserved);
            writer.I32(record->LineIndex);
            writer.I32(record->LapNo);
        }
    }
    if (!state.EntryList.isEmpty())
        writer.Bytes(state.EntryList);
    const QByteArrayView payload(bytes.constData() + kHeadBytes, size - kHeadBytes);
    std::memcpy(bytes.data(), kMagic, sizeof kMagic);
    qToLittleEndian(state.EntryList.isEmpty() ? kVersion : kVersionWithEntryList, bytes.data() + 4);
    qToLittleEndian(static_cast<quint32>(payload.size()), bytes.data() + 8);
    qToLittleEndian(RecoveryChecksum(payload), bytes.data() + 12);
    return bytes;
}

std::optional<TRecoveryState> DecodeRecoveryState(QByteArrayView bytes) {
    if (bytes.size() < kHeadBytes || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    const quint32 version = qFromLittleEndian<quint32>(bytes.data() + 4);
    if (version != kVersion && version != kVersionWithEntryList)
        return std::nullopt;
    const QByteArrayView payload = bytes.sliced(kHeadBytes);
    // A file cut short or grown at the end is caught here, before the checksum is even computed.
    if (qFromLittleEndian<quint32>(bytes.data() + 8) != static_cast<quint64>(payload.size()))
        return std::nullopt;
    if (qFromLittleEndian<quint32>(bytes.data() + 12) != RecoveryChecksum(payload))
        return std::nullopt;

    TReader reader(payload);
    TRecoveryState state;
    state.RaceStart = reader.F64();
    state.CircuitLength = reader.I32();
    state.FileName = reader.String();
    state.PassingText = reader.String();
    if (!ReadTimeList(reader, state.TimeList))
        return std::nullopt;
    if (version == kVersionWithEntryList)
        state.EntryList = reader.Bytes();
    if (reader.Failed() || !reader.AtEnd())
        return std::nullopt;
    return state;
}

QString RestorePrompt(const TRecoveryCandidate& candidate, const QLocale& locale) {
    QLocale digits = locale;
    digits.setNumberOptions(QLocale::OmitGroupSeparator);
    return QStringLiteral("Er is een wedstrijd gevonden die niet is bewaard (%1 doorkomsten, laatste wijziging %2). "
                          "Herstellen?")
        .arg(digits.toString(static_cast<qlonglong>(candidate.PassingCount)),
             locale.toString(candidate.LastModified, u"dd-MM-yyyy HH:mm"));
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
    // A folder or lock file removed while the program runs (a clean-up, a user): claim a slot afresh, which makes
    // the folder again, and never write on in a slot another run may hold by now.
    if (lock_ && !StillHoldsSlot())
        LetGoOfLostSlot();
    if (!lock_)
        if (const TFileWrite claimed = ClaimSlot(); !claimed)
            return claimed;
    const QByteArray bytes = EncodeRecoveryState(state);
    if (bytes.isEmpty())
        return {false, 0, QStringLiteral("wedstrijd te groot voor het herstelbestand")};
    return WriteFileDurably(path_, bytes);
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

std::vector<TRecoveryCandidate> TRecoveryJournal::FindOrphans(const QString& folder, TDateTime now) {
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
        std::optional<TRecoveryState> state = DecodeRecoveryState(*bytes);
        if (!state) {
            SetAside(path, QStringLiteral("recovery-beschadigd"), now);
            continue;
        }
        TRecoveryCandidate candidate;
        candidate.Path = path;
        candidate.PassingCount = CountPassings(state->PassingText);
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

bool TRecoveryJournal::DiscardCandidate(TRecoveryCandidate& candidate) {
    if (!QFile::remove(candidate.Path) && QFileInfo::exists(candidate.Path))
        return false;
    SyncFolder(QFileInfo(candidate.Path).absolutePath());
    candidate.Lock.reset();
    return true;
}
