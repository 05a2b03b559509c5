/*
 * Reads and writes the officials' decisions as semicolon-separated UTF-8 text beside a race.
 * EncodeRaceStatus writes the header and then one row per rider, leaving a field empty when its
 * value is zero or the rider is not disqualified. DecodeRaceStatus reverses this: it splits each
 * row with quote handling, checks every penalty against the model's limits, and refuses the whole
 * file at the first bad line with a Dutch message naming that line. ReadRaceStatusFile treats a
 * missing file as no decisions and reads any other file through ReadRegularFile under the size cap
 * before decoding it.
 */
#include "files/RaceStatusFile.h"

#include "files/FileRead.h"
#include "files/RaceFiles.h"

#include <QFileInfo>
#include <QStringConverter>
#include <QStringList>

#include <cmath>

namespace {

const QString kHeader = QStringLiteral("Nr;Status;Plaatsen;Ronden;Seconden");
const QString kDisqualified = QStringLiteral("DSQ");
// A status file holds a few lines per rider; anything far larger is no status file.
constexpr qint64 kMaxBytes = 1 << 20;

// A start number may hold anything the passing list does; a separator or a quote mark is quoted.
QString Field(const QString& text) {
    // A field is quoted only when it holds ';' or '"', and each '"' is doubled: a;b"c is written
    // as "a;b""c".
    if (!text.contains(u';') && !text.contains(u'"'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Reverses Field. Inside quotes, a doubled '"' gives one quote and ';' stays text. A quote may
// open anywhere in a field, not only at its start.
QStringList SplitFields(const QString& line) {
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u';') {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field is always added, so "x;" gives two fields and an empty line gives one empty
    // field.
    fields << field;
    return fields;
}

// A blank field counts as 0. Otherwise only a whole number from 0 to max is accepted: " 3 " gives
// 3, while "-1" and "3.5" give nothing.
std::optional<int> Count(const QString& field, int max) {
    const QString text = field.trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0 || value > max)
        return std::nullopt;
    return value;
}

std::optional<int> Milliseconds(const QString& field) {
    QString text = field.trimmed();
    if (text.isEmpty())
        return 0;
    // A decimal comma is accepted, so "2,5" is read as 2.5 s and rounded to 2500 ms. NaN,
    // infinity, negative values and values above kMaxPenaltyMs are refused.
    text.replace(u',', u'.');
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds * 1000.0 > kMaxPenaltyMs)
        return std::nullopt;
    return static_cast<int>(std::lround(seconds * 1000.0));
}

TRaceStatusRead Refused(int line, const QString& what) {
    return {std::nullopt, QStringLiteral("Regel %1: %2").arg(line).arg(what)};
}

} // namespace

QString RaceStatusFileName(const QString& racePath) {
    return CompanionFileName(racePath, QStringLiteral(".status.csv"));
}

QByteArray EncodeRaceStatus(const TRaceStatus& status) {
    QString text = kHeader + QStringLiteral("\r\n");
    for (const TRiderDecision& r : status.Riders()) {
        const QStringList fields = {Field(r.StartNumber), r.Disqualified ? kDisqualified : QString(),
                                    r.PenaltyPlaces > 0 ? QString::number(r.PenaltyPlaces) : QString(),
                                    r.PenaltyLaps > 0 ? QString::number(r.PenaltyLaps) : QString(),
                                    r.PenaltyMs > 0 ? PenaltySecondsText(r.PenaltyMs) : QString()};
        text += fields.join(u';') + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

TRaceStatusRead DecodeRaceStatus(const QByteArray& bytes) {
    if (bytes.size() > kMaxBytes)
        return {std::nullopt, QStringLiteral("Het bestand is te groot voor een statuslijst.")};
    // The decoder is stateless, so hasError covers exactly this buffer. A leading BOM is dropped
    // before decoding.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    if (utf8.hasError())
        return {std::nullopt, QStringLiteral("Het bestand is geen UTF-8-tekst.")};
    // CR LF is replaced first, so that the lone-CR pass does not turn it into two line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    const QStringList lines = text.split(u'\n');
    if (lines.isEmpty() || !SplitFields(lines[0]).value(0).trimmed().startsWith(u"Nr", Qt::CaseInsensitive))
        return Refused(1, QStringLiteral("de kopregel \"%1\" ontbreekt.").arg(kHeader));
    TRaceStatus status;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Line numbers in messages count from 1 and include the header.
        const int line = static_cast<int>(i + 1);
        // Blank lines are skipped, including the empty one left after a final CR LF.
        if (lines[i].trimmed().isEmpty())
            continue;
        const QStringList fields = SplitFields(lines[i]);
        TRiderDecision rider;
        rider.StartNumber = fields.value(0);
        // The start number is kept untrimmed, exactly as written.
        if (rider.StartNumber.isEmpty())
            return Refused(line, QStringLiteral("geen startnummer."));
        const QString mark = fields.value(1).trimmed();
        if (!mark.isEmpty() && mark.compare(kDisqualified, Qt::CaseInsensitive) != 0)
            return Refused(line, QStringLiteral("status \"%1\" is geen DSQ.").arg(mark));
        // Any mark that passed the check above is DSQ, in any letter case.
        rider.Disqualified = !mark.isEmpty();
        const auto places = Count(fields.value(2), kMaxPenaltyPlaces);
        const auto laps = Count(fields.value(3), kMaxPenaltyLaps);
        const auto ms = Milliseconds(fields.value(4));
        if (!places || !laps || !ms)
            return Refused(line, QStringLiteral("een straf is geen getal of te groot."));
        rider.PenaltyPlaces = *places;
        rider.PenaltyLaps = *laps;
        rider.PenaltyMs = *ms;
        status.Set(std::move(rider));
    }
    return {std::move(status), {}};
}

TRaceStatusRead ReadRaceStatusFile(const QString& path) {
    // A missing file reads as an empty status with no error.
    if (!QFileInfo::exists(path))
        return {TRaceStatus(), {}};
    // Read like every other file beside a race: a FIFO or device planted under this name is refused, never waited on.
    const TFileRead read = ReadRegularFile(path, kMaxBytes, true);
    // Size refusals get this message instead of the reader's own reason.
    if (read.Fault == TReadFault::TooLarge)
        return {std::nullopt, QStringLiteral("Het bestand is te groot voor een statuslijst.")};
    if (!read.Ok())
        return {std::nullopt, read.Reason};
    return DecodeRaceStatus(read.Bytes);
}
