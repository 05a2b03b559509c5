#include "files/RaceFiles.h"

#include "files/DurableWrite.h"
#include "files/FileRead.h"
#include "model/SharedTexts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include "files/Win1252.h"
#include "model/LineBreaks.h"

namespace {
#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kFileNameCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kFileNameCase = Qt::CaseSensitive;
#endif

TFileOutcome Succeeded(const QString& path) {
    return {TFileFault::None, path, {}};
}

TFileOutcome Failed(TFileFault fault, const QString& path, const QString& message) {
    return {fault, path, message};
}

TFileOutcome TooLarge(const QString& path) {
    return Failed(TFileFault::TooLarge, path, QStringLiteral("Bestand is te groot"));
}

TFileOutcome CutShort(const QString& path) {
    return Failed(TFileFault::CutShort, path, QStringLiteral("Bestand is te kort"));
}

// The bytes a ".tim" file needs for `entryCount` records; no more are read.
qint64 TimeFileBytesFor(qsizetype entryCount) {
    return kTimeHeadBytes + kTimeRecordBytes * static_cast<qint64>(std::max<qsizetype>(entryCount, 0));
}

// ---- Names ----

// Index of the '.' that starts the file name's extension, or -1. Qt hands us '/' on every platform;
// only where the system itself uses '\' does that count as a folder separator too.
qsizetype ExtensionDot(const QString& path) {
    const qsizetype nameStart = QDir::fromNativeSeparators(path).lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > nameStart ? dot : -1;
}

bool IsOwnCompanion(const QString& path) {
    for (const QString& extension : {kTimeNamesExtension, kTimeRecordsExtension})
        if (QString::compare(path, CompanionFileName(path, extension), kFileNameCase) == 0)
            return true;
    return false;
}

// ---- Little-endian fields ----

double LoadDouble(const char* p) {
    return std::bit_cast<double>(qFromLittleEndian<quint64>(p));
}

qint32 LoadInt32(const char* p) {
    return qFromLittleEndian<qint32>(p);
}

void StoreDouble(double value, char* p) {
    qToLittleEndian<quint64>(std::bit_cast<quint64>(value), p);
}

void StoreInt32(qint32 value, char* p) {
    qToLittleEndian<qint32>(value, p);
}

TDataRec LoadRecord(const char* p) {
    return {LoadDouble(p), LoadInt32(p + 8), LoadInt32(p + 12), LoadInt32(p + 16)};
}

// A record from whatever bytes are left of it; the missing ones read as zero.
TDataRec DecodeRecord(const QByteArray& bytes, qsizetype offset) {
    if (offset + kTimeRecordBytes <= bytes.size())
        return LoadRecord(bytes.constData() + offset);
    std::array<char, kTimeRecordBytes> buffer{};
    const qsizetype present = std::clamp<qsizetype>(bytes.size() - offset, 0, kTimeRecordBytes);
    if (present > 0)
        std::memcpy(buffer.data(), bytes.constData() + offset, static_cast<size_t>(present));
    return LoadRecord(buffer.data());
}

void EncodeRecord(const TDataRec& record, char* p) {
    StoreDouble(record.PassTime, p);
    StoreInt32(record.Reserved, p + 8);
    StoreInt32(record.LineIndex, p + 12);
    StoreInt32(record.LapNo, p + 16);
}

// Records the bytes give: at least one, since even a file that ends right after its head gives entry 0
// a record, and a record cut off by the end still counts.
qsizetype RecordsPresent(qsizetype byteCount) {
    const qsizetype body = byteCount - kTimeHeadBytes;
    return std::max<qsizetype>(1, (body + kTimeRecordBytes - 1) / kTimeRecordBytes);
}

// Where the line ending at byte `at` (a CR or LF) is over: a CR LF pair is one break, as LineBreakAt has it.
qsizetype AfterLineBreak(const QByteArray& text, qsizetype at) {
    return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
}

bool IsLineBreakByte(char byte) {
    return byte == '\r' || byte == '\n';
}

// ---- Files ----

struct TBytesRead {
    QByteArray Bytes;
    TFileOutcome Outcome;
};

// At most `limit` bytes; with `refuseMore` a longer file is a fault instead of being cut. Only a regular file is read,
// so a FIFO planted beside a race cannot hang the open.
TBytesRead ReadBytes(const QString& path, qint64 limit, bool refuseMore) {
    TFileRead read = ReadRegularFile(path, limit, refuseMore);
    switch (read.Fault) {
    case TReadFault::None:
        return {std::move(read.Bytes), Succeeded(path)};
    case TReadFault::TooLarge:
        return {{}, TooLarge(path)};
    case TReadFault::Read:
        return {{}, Failed(TFileFault::Read, path, read.Reason)};
    case TReadFault::Open:
    case TReadFault::NotRegular:
        break;
    }
    return {{}, Failed(TFileFault::Open, path, read.Reason)};
}

TBytesRead ReadTextBytes(const QString& path) {
    return ReadBytes(path, kMaxRaceTextBytes, true);
}

TFileOutcome WriteBytes(const QString& path, const QByteArray& bytes, TFollowLinks follow = TFollowLinks::Trusted) {
    const TFileWrite written = WriteFileDurably(path, bytes, follow);
    return written ? Succeeded(path) : Failed(TFileFault::Write, path, written.Reason);
}

TFileOutcome RemoveStaleFile(const QString& path) {
    if (!QFileInfo::exists(path))
        return Succeeded(path);
    QFile file(path);
    if (!file.remove())
        return Failed(TFileFault::Remove, path, file.errorString());
    return Succeeded(path);
}

// ---- A whole race ----

// As ReadTimeFile and AttachTimeRecords, but each record goes straight into its entry: a race of a million passings
// needs no second list of records on the way.
void ReadTimeRecordsOfRace(const QString& path, TRaceRead& race) {
    const QString timePath = CompanionFileName(path, kTimeRecordsExtension);
    if (race.TimeList.empty() || !QFileInfo::exists(timePath))
        return;
    const auto entries = static_cast<qsizetype>(race.TimeList.size());
    const TBytesRead read = ReadBytes(timePath, TimeFileBytesFor(entries), false);
    race.TimeRecordsFile = read.Outcome;
    if (!read.Outcome.Ok())
        return;
    race.TimeRecordsPrint = TFilePrint::Of(read.Bytes);
    if (read.Bytes.size() < kTimeHeadBytes) {
        race.TimeRecordsFile = CutShort(timePath);
        return;
    }
    race.RaceStart = LoadDouble(read.Bytes.constData());
    race.CircuitLength = LoadInt32(read.Bytes.constData() + 8);
    const qsizetype count = std::min(entries, RecordsPresent(read.Bytes.size()));
    for (qsizetype i = 0; i < count; ++i)
        race.TimeList[static_cast<size_t>(i)].Record = DecodeRecord(read.Bytes, kTimeHeadBytes + kTimeRecordBytes * i);
}

void ReadTimesOfRace(const QString& path, TRaceRead& race) {
    const QString namesPath = CompanionFileName(path, kTimeNamesExtension);
    if (!QFileInfo::exists(namesPath))
        return;
    const TBytesRead names = ReadTextBytes(namesPath);
    race.TimeNamesFile = names.Outcome;
    if (!names.Outcome.Ok())
        return;
    race.TimeNamesPrint = TFilePrint::Of(names.Bytes);
    race.HasTimeNames = true;
    race.TimeList = DecodeTimeNames(names.Bytes);
    ReadTimeRecordsOfRace(path, race);
}

bool SamePath(const QString& a, const QString& b) {
    return QString::compare(QFileInfo(a).absoluteFilePath(), QFileInfo(b).absoluteFilePath(), kFileNameCase) == 0;
}

bool IsListed(const QString& path, const QStringList& paths) {
    return std::any_of(paths.cbegin(), paths.cend(), [&path](const QString& p) { return SamePath(p, path); });
}

// "race.tim" becomes "race-onleesbaar.tim", or "race-onleesbaar-2.tim" and so on when that name is taken; never
// over an existing file.
TFileOutcome SetAsideCompanion(const QString& path, TRaceWrite& result) {
    const qsizetype dot = ExtensionDot(path);
    const QString stem = (dot < 0 ? path : path.left(dot)) + QStringLiteral("-onleesbaar");
    const QString extension = dot < 0 ? QString() : path.mid(dot);
    for (int k = 1; k <= 100; ++k) {
        const QString target = stem + (k == 1 ? QString() : u'-' + QString::number(k)) + extension;
        if (QFileInfo::exists(target))
            continue;
        QFile file(path);
        if (!file.rename(target))
            return Failed(TFileFault::SetAside, path, file.errorString());
        SyncFolder(QFileInfo(target).absolutePath());
        result.SetAside.push_back({path, target});
        return Succeeded(path);
    }
    return Failed(TFileFault::SetAside, path, QStringLiteral("geen vrije naam om het bestand opzij te zetten"));
}

// Makes room for a new companion at `path`: an unreadable one is set aside, any other is simply replaced.
TFileOutcome ClearCompanion(const QString& path, const QStringList& unread, TRaceWrite& result) {
    if (IsListed(path, unread) && QFileInfo::exists(path))
        return SetAsideCompanion(path, result);
    return Succeeded(path);
}

TFileOutcome RemoveStaleCompanion(const QString& path, const QStringList& unread, TRaceWrite& result) {
    if (IsListed(path, unread) && QFileInfo::exists(path))
        return SetAsideCompanion(path, result);
    return RemoveStaleFile(path);
}

void RemoveStaleCompanions(const QString& path, const QStringList& unread, TRaceWrite& result) {
    // Both are tried: without the ".tmn" a left-over ".tim" is never read, and the other way round the
    // old entries at least load without times.
    result.TimeNamesFile = RemoveStaleCompanion(CompanionFileName(path, kTimeNamesExtension), unread, result);
    result.TimeRecordsFile = RemoveStaleCompanion(CompanionFileName(path, kTimeRecordsExtension), unread, result);
}

TFileOutcome WriteCompanion(const QString& path, const QStringList& unread, TRaceWrite& result,
                            const std::function<TFileOutcome()>& write) {
    const TFileOutcome cleared = ClearCompanion(path, unread, result);
    return cleared.Ok() ? write() : cleared;
}
} // namespace

QString CompanionFileName(const QString& path, const QString& extension) {
    const qsizetype dot = ExtensionDot(path);
    return (dot < 0 ? path : path.left(dot)) + extension;
}

QString AddDefaultExtension(const QString& path) {
    return ExtensionDot(path) < 0 ? path + kDefaultRaceExtension : path;
}

// Both directions are one pass over the text: a race of a million passings is written and read in time linear in
// its size.
QByteArray EncodePassingText(const QString& memoText) {
    const qsizetype size = memoText.size();
    // Each character gives at most two bytes (a line break gives CR LF).
    QByteArray bytes(2 * size, Qt::Uninitialized);
    char* out = bytes.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < size;) {
        const QChar c = memoText[i];
        if (const qsizetype lineBreak = LineBreakAt(memoText, i)) {
            out[n++] = '\r';
            out[n++] = '\n';
            i += lineBreak;
            continue;
        }
        // A surrogate pair is one character without a byte: one "?".
        const bool pair = c.isHighSurrogate() && i + 1 < size && memoText[i + 1].isLowSurrogate();
        out[n++] = EncodeWin1252Char(c.unicode());
        i += pair ? 2 : 1;
    }
    bytes.truncate(n);
    return bytes;
}

QString DecodePassingText(const QByteArray& bytes) {
    const qsizetype size = bytes.size();
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < size;) {
        if (IsLineBreakByte(bytes[i])) {
            out[n++] = u'\n';
            i = AfterLineBreak(bytes, i);
            continue;
        }
        out[n++] = QChar(DecodeWin1252Byte(static_cast<unsigned char>(bytes[i])));
        ++i;
    }
    text.truncate(n);
    return text;
}

QByteArray EncodeTimeNames(const TTimeList& list) {
    QByteArray bytes;
    for (const TTimeEntry& entry : list)
        bytes += EncodeWin1252(entry.Text) + "\r\n";
    return bytes;
}

TTimeList DecodeTimeNames(const QByteArray& bytes) {
    TTimeList list;
    const qsizetype size = bytes.size();
    list.reserve(static_cast<size_t>(std::count(bytes.cbegin(), bytes.cend(), '\n') + 1));
    TSharedTexts<QByteArrayView> shared([](QByteArrayView line) { return DecodeWin1252(line); });
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (!IsLineBreakByte(bytes[i]))
            continue;
        list.push_back({shared.Take(QByteArrayView(bytes).sliced(start, i - start)), std::nullopt});
        i = AfterLineBreak(bytes, i) - 1;
        start = i + 1;
    }
    if (start < size)
        list.push_back({shared.Take(QByteArrayView(bytes).sliced(start)), std::nullopt});
    return list;
}

QByteArray EncodeTimeRecords(TDateTime raceStart, qint32 circuitLength, const TTimeList& list) {
    const auto count = static_cast<qsizetype>(list.size());
    QByteArray bytes(kTimeHeadBytes + kTimeRecordBytes * count, '\0');
    StoreDouble(raceStart, bytes.data());
    StoreInt32(circuitLength, bytes.data() + 8);
    for (qsizetype i = 0; i < count; ++i)
        if (const auto& record = list[static_cast<size_t>(i)].Record)
            EncodeRecord(*record, bytes.data() + kTimeHeadBytes + kTimeRecordBytes * i);
    return bytes;
}

std::optional<TTimeFileData> DecodeTimeRecords(const QByteArray& bytes, qsizetype entryCount) {
    if (bytes.size() < kTimeHeadBytes)
        return std::nullopt;
    TTimeFileData data;
    data.RaceStart = LoadDouble(bytes.constData());
    data.CircuitLength = LoadInt32(bytes.constData() + 8);
    const qsizetype count = std::clamp<qsizetype>(entryCount, 0, RecordsPresent(bytes.size()));
    data.Records.reserve(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        data.Records.push_back(DecodeRecord(bytes, kTimeHeadBytes + kTimeRecordBytes * i));
    return data;
}

void AttachTimeRecords(TTimeList& list, const std::vector<TDataRec>& records) {
    const size_t count = std::min(list.size(), records.size());
    for (size_t i = 0; i < count; ++i)
        list[i].Record = records[i];
}

TTextFileRead ReadPassingFile(const QString& path) {
    TBytesRead read = ReadTextBytes(path);
    return {DecodePassingText(read.Bytes), read.Outcome};
}

TTimeNamesRead ReadTimeNamesFile(const QString& path) {
    TBytesRead read = ReadTextBytes(path);
    return {DecodeTimeNames(read.Bytes), read.Outcome};
}

TTimeRecordsRead ReadTimeFile(const QString& path, qsizetype entryCount) {
    TBytesRead read = ReadBytes(path, TimeFileBytesFor(entryCount), false);
    if (!read.Outcome.Ok())
        return {std::nullopt, read.Outcome};
    std::optional<TTimeFileData> data = DecodeTimeRecords(read.Bytes, entryCount);
    if (!data)
        return {std::nullopt, CutShort(path)};
    return {std::move(data), read.Outcome};
}

TFileOutcome WritePassingFile(const QString& path, const QString& memoText) {
    return WriteBytes(path, EncodePassingText(memoText));
}

TFileOutcome WriteTimeNamesFile(const QString& path, const TTimeList& list) {
    return WriteBytes(path, EncodeTimeNames(list), TFollowLinks::Never);
}

TFileOutcome WriteTimeFile(const QString& path, TDateTime raceStart, qint32 circuitLength, const TTimeList& list) {
    return WriteBytes(path, EncodeTimeRecords(raceStart, circuitLength, list), TFollowLinks::Never);
}

TRaceRead ReadRaceFile(const QString& path) {
    TRaceRead race;
    const TBytesRead passing = ReadTextBytes(path);
    race.PassingFile = passing.Outcome;
    if (!race.PassingFile.Ok())
        return race;
    race.PassingPrint = TFilePrint::Of(passing.Bytes);
    race.PassingText = DecodePassingText(passing.Bytes);
    ReadTimesOfRace(path, race);
    return race;
}

QStringList UnreadCompanions(const TRaceRead& race) {
    QStringList unread;
    if (!race.TimeNamesFile.Ok()) {
        unread << race.TimeNamesFile.Path;
        const QString timePath = CompanionFileName(race.PassingFile.Path, kTimeRecordsExtension);
        if (QFileInfo::exists(timePath))
            unread << timePath;
    }
    if (!race.TimeRecordsFile.Ok())
        unread << race.TimeRecordsFile.Path;
    return unread;
}

TRaceWrite WriteRaceFile(const QString& path, const QString& memoText, const TTimeList& list, TDateTime raceStart,
                         qint32 circuitLength, const QStringList& unreadCompanions) {
    TRaceWrite result;
    // Under such a name a companion would overwrite, or a stale-companion clean-up delete, the race itself.
    if (IsOwnCompanion(path)) {
        result.PassingFile = Failed(TFileFault::NameClash, path,
                                    QStringLiteral("een race kan niet als .tmn- of .tim-bestand worden bewaard"));
        return result;
    }
    result.PassingFile = WritePassingFile(path, memoText);
    if (!result.PassingFile.Ok())
        return result;
    if (list.empty()) {
        RemoveStaleCompanions(path, unreadCompanions, result);
        return result;
    }
    const QString namesPath = CompanionFileName(path, kTimeNamesExtension);
    result.TimeNamesFile =
        WriteCompanion(namesPath, unreadCompanions, result, [&] { return WriteTimeNamesFile(namesPath, list); });
    if (!result.TimeNamesFile.Ok())
        return result;
    const QString timePath = CompanionFileName(path, kTimeRecordsExtension);
    result.TimeRecordsFile = WriteCompanion(timePath, unreadCompanions, result,
                                            [&] { return WriteTimeFile(timePath, raceStart, circuitLength, list); });
    return result;
}
