#pragma once

#include <QImage>
#include <QString>

// `text` as a QR code a phone reads from the screen: black modules on white with the quiet zone around them, each
// module `moduleSize` pixels square. A null image when the text does not fit in a QR code.
QImage QrCodeImage(const QString& text, int moduleSize);
