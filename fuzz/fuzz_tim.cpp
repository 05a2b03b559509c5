// The ".tim" reader: a 12-byte head and 20-byte records, read for a time list of a fuzzed length.
// Input: a little-endian 16-bit signed entry count (taken modulo 1024), then the file's bytes.
#include "FuzzSupport.h"

#include "files/RaceFiles.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {
// Record i as the bytes hold it, the bytes past the end reading as zero.
TDataRec RecordInBytes(const QByteArray& file, qsizetype i) {
    char buffer[kTimeRecordBytes] = {};
    const qsizetype at = kTimeHeadBytes + kTimeRecordBytes * i;
    const qsizetype present = std::clamp<qsizetype>(file.size() - at, 0, kTimeRecordBytes);
    if (present > 0)
        std::memcpy(buffer, file.constData() + at, static_cast<size_t>(present));
    return {std::bit_cast<double>(qFromLittleEndian<quint64>(buffer)), qFromLittleEndian<qint32>(buffer + 8),
            qFromLittleEndian<qint32>(buffer + 12), qFromLittleEndian<qint32>(buffer + 16)};
}

TTimeList Entries(qsizetype count, bool withMarkers) {
    TTimeList list(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        if (withMarkers)
            list[static_cast<size_t>(i)].Record = TDataRec{-1.0, 0, static_cast<qint32>(-7 - i), -1};
    }
    return list;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    // Any count the bytes cannot serve behaves alike, so a short range keeps each run cheap.
    const qsizetype entryCount = qFromLittleEndian<qint16>(data) % 1024;
    const QByteArray file = FuzzBytes(data + 2, size - 2);

    const std::optional<TTimeFileData> read = DecodeTimeRecords(file, entryCount);
    FUZZ_REQUIRE(read.has_value() == (file.size() >= kTimeHeadBytes));
    if (!read)
        return 0;
    FUZZ_REQUIRE(std::bit_cast<quint64>(read->RaceStart) == qFromLittleEndian<quint64>(file.constData()));
    FUZZ_REQUIRE(read->CircuitLength == qFromLittleEndian<qint32>(file.constData() + 8));

    // Records the bytes reach, a cut-off one included; a file of only its head still gives entry 0 one.
    const qsizetype body = file.size() - kTimeHeadBytes;
    const qsizetype present = std::max<qsizetype>(1, (body + kTimeRecordBytes - 1) / kTimeRecordBytes);
    const qsizetype count = std::clamp<qsizetype>(entryCount, 0, present);
    FUZZ_REQUIRE(static_cast<qsizetype>(read->Records.size()) == count);
    for (qsizetype i = 0; i < count; ++i)
        FUZZ_REQUIRE(SameRecord(read->Records[static_cast<size_t>(i)], RecordInBytes(file, i)));

    // Attached to a list that already had records, the entries past the file's records keep theirs.
    const qsizetype entries = std::max<qsizetype>(entryCount, 0);
    TTimeList marked = Entries(entries, true);
    AttachTimeRecords(marked, read->Records);
    for (qsizetype i = 0; i < entries; ++i) {
        const TTimeEntry& entry = marked[static_cast<size_t>(i)];
        FUZZ_REQUIRE(entry.Record.has_value() && entry.Text.isEmpty());
        if (i < count)
            FUZZ_REQUIRE(SameRecord(*entry.Record, read->Records[static_cast<size_t>(i)]));
        else
            FUZZ_REQUIRE(entry.Record->LineIndex == -7 - i);
    }

    // Written again for a list of that length: the file's own bytes, cut or zero-padded to the list.
    TTimeList fresh = Entries(entries, false);
    AttachTimeRecords(fresh, read->Records);
    const QByteArray written = EncodeTimeRecords(read->RaceStart, read->CircuitLength, fresh);
    QByteArray expected = file.left(kTimeHeadBytes + kTimeRecordBytes * entries);
    expected.append(kTimeHeadBytes + kTimeRecordBytes * entries - expected.size(), '\0');
    FUZZ_REQUIRE(written == expected);
    const std::optional<TTimeFileData> again = DecodeTimeRecords(written, entryCount);
    FUZZ_REQUIRE(again.has_value() && again->Records.size() == static_cast<size_t>(entries));
    for (size_t i = 0; i < read->Records.size(); ++i)
        FUZZ_REQUIRE(SameRecord(again->Records[i], read->Records[i]));
    return 0;
}
