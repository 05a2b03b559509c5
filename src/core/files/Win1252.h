#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Windows-1252, both ways. Every byte round-trips: the five bytes the code page leaves undefined map to
// the C1 control characters of the same value. Characters without a byte are written as "?".
QString DecodeWin1252(QByteArrayView bytes);
QByteArray EncodeWin1252(const QString& text);

// One byte, one character: for codecs that do more in the same pass over the text.
char16_t DecodeWin1252Byte(unsigned char byte);
// A character without a byte (surrogates included) gives '?'.
char EncodeWin1252Char(char16_t unit);
