// A whole race read from disk: the passing-list file with its ".tmn" and ".tim" companions, each present or not,
// must read as the byte decoders read them, and a race written from what was read must read back the same.
//
// Input: a flags byte (bit 0 ".txt", bit 1 ".tmn", bit 2 ".tim" present), the ".txt" and ".tmn" lengths as
// little-endian 16-bit numbers, then the three files' bytes one after the other.
#include "FuzzSupport.h"

#include "files/RaceFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <memory>

namespace {
bool SameBits(double a, double b) {
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
}

// A folder in memory where there is one: each run writes and syncs several files.
const QTemporaryDir& Folder() {
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        const QString shm = QStringLiteral("/dev/shm");
        if (QFileInfo(shm).isDir() && QFileInfo(shm).isWritable())
            return std::make_unique<QTemporaryDir>(shm + QStringLiteral("/kalvitor-fuzz-XXXXXX"));
        return std::make_unique<QTemporaryDir>();
    }();
    FUZZ_REQUIRE(folder->isValid());
    return *folder;
}

void Put(const QString& path, const std::optional<QByteArray>& bytes) {
    QFile::remove(path);
    if (!bytes)
        return;
    QFile file(path);
    FUZZ_REQUIRE(file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size());
}

void RequireReadAsDecoded(const TRaceRead& race, const std::optional<QByteArray>& txt,
                          const std::optional<QByteArray>& tmn, const std::optional<QByteArray>& tim) {
    FUZZ_REQUIRE(race.PassingFile.Ok() == txt.has_value());
    FUZZ_REQUIRE(race.TimeNamesFile.Ok() && race.Ok() == txt.has_value());
    if (!txt) {
        FUZZ_REQUIRE(race.PassingFile.Fault == TFileFault::Open && race.PassingText.isEmpty());
        FUZZ_REQUIRE(!race.HasTimeNames && race.TimeList.empty() && !race.RaceStart && !race.CircuitLength);
        return;
    }
    FUZZ_REQUIRE(race.PassingText == DecodePassingText(*txt));
    FUZZ_REQUIRE(race.HasTimeNames == tmn.has_value());
    TTimeList expected = tmn ? DecodeTimeNames(*tmn) : TTimeList();
    // The ".tim" counts only beside a ".tmn" with entries; a head cut short is reported and gives nothing.
    const bool timRead = tim && !expected.empty();
    const std::optional<TTimeFileData> records =
        timRead ? DecodeTimeRecords(*tim, qsizetype(expected.size())) : std::nullopt;
    FUZZ_REQUIRE(race.TimeRecordsFile.Ok() == (!timRead || records.has_value()));
    if (timRead && !records)
        FUZZ_REQUIRE(race.TimeRecordsFile.Fault == TFileFault::CutShort);
    if (records)
        AttachTimeRecords(expected, records->Records);
    FUZZ_REQUIRE(SameList(race.TimeList, expected));
    FUZZ_REQUIRE(race.RaceStart.has_value() == records.has_value());
    FUZZ_REQUIRE(race.CircuitLength.has_value() == records.has_value());
    if (records)
        FUZZ_REQUIRE(SameBits(*race.RaceStart, records->RaceStart) && *race.CircuitLength == records->CircuitLength);
}

// Written again and read back: the same race, as far as the files can hold it.
void RequireRoundTrip(const TRaceRead& race, const QString& path) {
    const TDateTime start = race.RaceStart.value_or(0);
    const qint32 length = race.CircuitLength.value_or(1100);
    const TRaceWrite written = WriteRaceFile(path, race.PassingText, race.TimeList, start, length);
    FUZZ_REQUIRE(written.Ok() && written.TimeRecordsFile.Ok());
    const TRaceRead again = ReadRaceFile(path);
    FUZZ_REQUIRE(again.Ok() && again.PassingText == race.PassingText);
    FUZZ_REQUIRE(again.HasTimeNames == !race.TimeList.empty());
    FUZZ_REQUIRE(again.TimeList.size() == race.TimeList.size());
    if (race.TimeList.empty())
        return;
    // An entry without record is written as zeros and so comes back with a record of zeros.
    FUZZ_REQUIRE(again.RaceStart && SameBits(*again.RaceStart, start) && again.CircuitLength == length);
    for (size_t i = 0; i < race.TimeList.size(); ++i) {
        const TTimeEntry& was = race.TimeList[i];
        const TTimeEntry& is = again.TimeList[i];
        FUZZ_REQUIRE(is.Text == was.Text && is.Record.has_value());
        FUZZ_REQUIRE(SameRecord(*is.Record, was.Record.value_or(TDataRec{})));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5)
        return 0;
    const QByteArray bytes = FuzzBytes(data, size);
    const quint8 present = data[0];
    const qsizetype txtLength = std::min<qsizetype>(qFromLittleEndian<quint16>(data + 1), bytes.size() - 5);
    const qsizetype tmnLength = std::min<qsizetype>(qFromLittleEndian<quint16>(data + 3), bytes.size() - 5 - txtLength);
    auto part = [&](int bit, qsizetype from, qsizetype length) {
        return (present & (1 << bit)) != 0 ? std::optional<QByteArray>(bytes.mid(from, length)) : std::nullopt;
    };
    const std::optional<QByteArray> txt = part(0, 5, txtLength);
    const std::optional<QByteArray> tmn = part(1, 5 + txtLength, tmnLength);
    const std::optional<QByteArray> tim = part(2, 5 + txtLength + tmnLength, -1);

    const QDir dir(Folder().path());
    const QString path = dir.filePath(QStringLiteral("race.txt"));
    Put(path, txt);
    Put(dir.filePath(QStringLiteral("race.tmn")), tmn);
    Put(dir.filePath(QStringLiteral("race.tim")), tim);
    const TRaceRead race = ReadRaceFile(path);
    RequireReadAsDecoded(race, txt, tmn, tim);
    if (race.Ok())
        RequireRoundTrip(race, dir.filePath(QStringLiteral("again.txt")));
    return 0;
}
