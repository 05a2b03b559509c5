/*
 * Reads the circuit length from typed text by hand: an optional leading sign, then ASCII digits
 * only, built up in 64 bits so that a value too large is caught at the digit where it overflows.
 */
#include "timing/CircuitLength.h"

#include <limits>

std::optional<qint32> ParseCircuitLength(const QString& text) {
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == u'-';
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+'))
        i = 1;
    // Empty text or a lone sign has no digits, so it is no length.
    if (i == text.size())
        return std::nullopt;
    // Accumulated as a magnitude that may reach 2^31, so the most negative value still fits.
    constexpr qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > limit)
            return std::nullopt;
    }
    const qint64 value = negative ? -magnitude : magnitude;
    // Only a positive 2^31 can pass the loop and still be too large; "-2147483648" is accepted,
    // "2147483648" is not.
    if (value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(value);
}
