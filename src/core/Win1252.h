#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, both ways. Every byte round-trips: the five bytes the code page leaves undefined map to
// the C1 control characters of the same value. Characters without a byte are written as "?".
QString DecodeWin1252(const QByteArray& bytes);
QByteArray EncodeWin1252(const QString& text);
