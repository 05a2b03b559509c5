#pragma once

#include <QByteArray>
#include <QString>

// How much of a file is looked at before it is opened as a race: enough for thousands of passings.
inline constexpr qsizetype kPassingFileLookBytes = 64 * 1024;
// Far more characters than any start number has.
inline constexpr qsizetype kLongestPassingLine = 200;

// Whether the start of a file reads like a passing list: text without control bytes other than tab and line breaks,
// and no line far longer than a start number. A picture, a program or a text of sentences does not, and is opened
// only when the operator says so.
bool LooksLikePassingList(const QByteArray& head);

// The same for the file at `path`; a file that cannot be read is left to the open to report.
bool FileLooksLikePassingList(const QString& path);

// Far more characters than any start number has, and fewer than the lines of a system or configuration file.
inline constexpr qsizetype kLongestStartNumberLine = 24;

// Stricter, for a file that is named rather than chosen (a race of a day file): it reads like a passing list and no
// line is longer than a start number can be. Any readable file could otherwise be shown, line by line, as riders.
bool LooksLikeStartNumbers(const QByteArray& head);
// The same for the file at `path`; a file that cannot be read is left to the open to report.
bool FileLooksLikeStartNumbers(const QString& path);
