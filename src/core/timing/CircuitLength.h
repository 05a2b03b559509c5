#pragma once

#include <QString>

#include <optional>

// The circuit length as typed: an optional sign and decimal digits, nothing else (no spaces, no other base),
// within the 32-bit range. Negative lengths are accepted as typed. Anything else is no length.
std::optional<qint32> ParseCircuitLength(const QString& text);
