#pragma once

#include "model/TimeList.h"

#include <QByteArray>
#include <QString>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// A broken invariant stops the run at once: libFuzzer keeps the input that did it.
#define FUZZ_REQUIRE(condition)                                                                                        \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "invariant broken at %s:%d: %s\n", __FILE__, __LINE__, #condition);                   \
            __builtin_trap();                                                                                          \
        }                                                                                                              \
    } while (false)

inline QByteArray FuzzBytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Line breaks as the readers take them: CR LF, LF and CR each become one CR LF. Worked out on the bytes
// themselves, so the check does not lean on the decoder it checks.
inline QByteArray CrLfBreaks(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// Records equal to the bit, so a NaN time read back counts as the same time.
inline bool SameRecord(const TDataRec& a, const TDataRec& b) {
    return std::bit_cast<quint64>(a.PassTime) == std::bit_cast<quint64>(b.PassTime) && a.Reserved == b.Reserved &&
           a.LineIndex == b.LineIndex && a.LapNo == b.LapNo;
}

inline bool SameList(const TTimeList& a, const TTimeList& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].Text != b[i].Text || a[i].Record.has_value() != b[i].Record.has_value())
            return false;
        if (a[i].Record && !SameRecord(*a[i].Record, *b[i].Record))
            return false;
    }
    return true;
}
