/*
 * Turns date-time durations, counted in days, into parts and text. DecodeDuration drops the whole
 * days and splits the fraction, rounded to the millisecond, into hour, minute, second and
 * millisecond; the lap-time, time-of-day and speed formatters all build on it. The locale's
 * hour-minute separator is found by splitting its short time pattern into field tokens and literal
 * pieces and taking the single literal between the first hour token and a minute token.
 * TimeSeparator keeps that answer per thread for the last pattern it saw.
 */
#include "timing/TimeFormat.h"

#include <cmath>
#include <vector>

namespace {
constexpr qint64 kMsPerDay = 86400000;

// A piece of a Qt time pattern: a field token ("HH", "mm", "AP", "t") or literal text.
struct TPatternPiece {
    QString Text;
    bool Literal = false;
};

// Zero-padded decimal, e.g. 7 at width 3 gives "007".
QString Padded(int value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// The longest run of one letter read as a single field; a longer run starts a new token, so "HHH"
// is "HH" then "H". A 0 marks a letter that is no field here and is kept as literal text.
int MaxTokenLength(QChar c) {
    switch (c.unicode()) {
    case u'h':
    case u'H':
    case u'm':
    case u's':
        return 2;
    case u'z':
        return 3;
    case u't':
        return 4;
    default:
        return 0;
    }
}

bool IsAmPmStart(QChar c) {
    return c == u'A' || c == u'a';
}

// Collects the text up to the closing quote, where a doubled quote stands for one quote
// ("'o''clock'" gives "o'clock"); without a closing quote it runs to the end. Answers the position
// after the closing quote.
qsizetype ReadQuoted(const QString& pattern, qsizetype i, std::vector<TPatternPiece>& pieces) {
    QString text;
    ++i; // opening quote
    while (i < pattern.size()) {
        if (pattern[i] == u'\'') {
            if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
                text += u'\'';
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        text += pattern[i++];
    }
    pieces.push_back({text, true});
    return i;
}

qsizetype ReadToken(const QString& pattern, qsizetype i, std::vector<TPatternPiece>& pieces) {
    const QChar c = pattern[i];
    if (IsAmPmStart(c)) {
        // "AP" or "ap" is one token; an "A" without a following P is a token of its own.
        const bool pair = i + 1 < pattern.size() && (pattern[i + 1] == u'P' || pattern[i + 1] == u'p');
        pieces.push_back({pattern.mid(i, pair ? 2 : 1), false});
        return i + (pair ? 2 : 1);
    }
    const int max = MaxTokenLength(c);
    qsizetype len = 1;
    while (len < max && i + len < pattern.size() && pattern[i + len] == c)
        ++len;
    // "zz" is no field of its own: a single z, the second starts the next token
    if (c == u'z' && len == 2)
        len = 1;
    // A letter with no field length stays one character long and is stored as literal.
    pieces.push_back({pattern.mid(i, len), max == 0});
    return i + len;
}

std::vector<TPatternPiece> ParsePattern(const QString& pattern) {
    std::vector<TPatternPiece> pieces;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        // A doubled quote outside quoted text is one literal quote.
        if (c == u'\'' && i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
            pieces.push_back({QStringLiteral("'"), true});
            i += 2;
        } else if (c == u'\'') {
            i = ReadQuoted(pattern, i, pieces);
        } else if (c.isLetter() && c.unicode() < 0x80) {
            i = ReadToken(pattern, i, pieces);
        } else {
            pieces.push_back({QString(c), true});
            ++i;
        }
    }
    return pieces;
}

bool IsToken(const TPatternPiece& piece, QChar letter) {
    return !piece.Literal && piece.Text.startsWith(letter);
}

// The separator between hours and minutes in a time pattern; ":" when there is no single-character one.
QString SeparatorOf(const QString& format) {
    const auto pieces = ParsePattern(format);
    // Each match needs three pieces: hour, separator, minute. Only the first hour token is tried,
    // because the loop breaks after it whatever it finds. "HH.mm" gives "."; "H mm" gives ":",
    // because a space is not usable.
    for (size_t i = 0; i + 2 < pieces.size(); ++i) {
        if (!(IsToken(pieces[i], u'h') || IsToken(pieces[i], u'H')))
            continue;
        const TPatternPiece& sep = pieces[i + 1];
        const bool usable =
            sep.Literal && sep.Text.size() == 1 && !sep.Text[0].isLetterOrNumber() && !sep.Text[0].isSpace();
        if (usable && IsToken(pieces[i + 2], u'm'))
            return sep.Text;
        break;
    }
    return QStringLiteral(":");
}
} // namespace

bool IsShowableDuration(TDateTime duration) {
    return std::isfinite(duration) && duration >= 0 && duration <= kLastDateTimeDay;
}

std::optional<qint64> DurationMs(TDateTime duration) {
    if (!IsShowableDuration(duration))
        return std::nullopt;
    // Days are included here, unlike in DecodeDuration.
    return std::llround(duration * static_cast<double>(kMsPerDay));
}

std::optional<TTimeParts> DecodeDuration(TDateTime duration) {
    if (!IsShowableDuration(duration))
        return std::nullopt;
    const double whole = std::floor(duration);
    qint64 ms = std::llround((duration - whole) * static_cast<double>(kMsPerDay));
    // Rounding can reach a whole day: 23:59:59.9996 rounds to 86400000 ms, which wraps to
    // 0:00:00.000, so Hour stays below 24.
    if (ms >= kMsPerDay)
        ms -= kMsPerDay;
    TTimeParts parts;
    parts.Hour = static_cast<int>(ms / 3600000);
    parts.Minute = static_cast<int>(ms / 60000 % 60);
    parts.Second = static_cast<int>(ms / 1000 % 60);
    parts.Msec = static_cast<int>(ms % 1000);
    return parts;
}

QString TimeSeparator(const QLocale& locale) {
    // Lap-time lists format a time per lap, all in one locale: the pattern is read once.
    thread_local QString lastFormat;
    thread_local QString lastSeparator;
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    // Both cached strings start out null, so on a first call with a null pattern the formats would
    // compare equal and the empty separator would be answered; the null test makes sure the
    // pattern is read.
    if (format.isNull() || format != lastFormat) {
        lastSeparator = SeparatorOf(format);
        lastFormat = format;
    }
    return lastSeparator;
}

QString FormatLapTime(TDateTime duration, const QLocale& locale) {
    const auto parts = DecodeDuration(duration);
    if (!parts)
        return {};
    // Hours are dropped: 1 h 2 min 3.004 s gives "2:03.004".
    return QString::number(parts->Minute) + TimeSeparator(locale) + Padded(parts->Second, 2) + QLatin1Char('.') +
           Padded(parts->Msec, 3);
}

QString FormatTimeOfDay(TDateTime value, const QLocale& locale) {
    const auto parts = DecodeDuration(value);
    if (!parts)
        return {};
    const QString separator = TimeSeparator(locale);
    return QString::number(parts->Hour) + separator + Padded(parts->Minute, 2) + separator + Padded(parts->Second, 2);
}

QString SpeedText(qint64 distance, TDateTime duration, const QLocale& locale) {
    const auto parts = DecodeDuration(duration);
    if (!parts)
        return {};
    // Whole days are not part of these seconds, since DecodeDuration drops them.
    const double seconds = parts->Hour * 3600.0 + parts->Minute * 60.0 + parts->Second + parts->Msec / 1000.0;
    const QString value = SpeedValueText(distance, seconds, locale);
    return value.isEmpty() ? value : value + QStringLiteral(" km/u");
}

QString SpeedValueText(qint64 distance, double seconds, const QLocale& locale, TSpeedDecimals decimals) {
    // The negated test also rejects NaN, which fails every comparison.
    if (distance <= 1 || !(seconds > 1.0) || !std::isfinite(seconds))
        return {};
    // 1000 m in 60 s gives "60.00"; trimmed, this becomes "60." and then "60", while Fixed keeps
    // "60.00".
    QString text = QString::number(static_cast<double>(distance) / seconds * 3.6, 'f', 2);
    while (decimals == TSpeedDecimals::Trimmed && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    return text;
}
