#include "QrCode.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace {
// The white border a reader needs to find the code, in modules.
constexpr int kQuietZone = 4;

struct TQrFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};
} // namespace

QImage QrCodeImage(const QString& text, int moduleSize) {
    const QByteArray bytes = text.toUtf8();
    // Medium error correction: a phone held at an angle to a laptop screen still reads it.
    std::unique_ptr<QRcode, TQrFree> code(QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M));
    if (!code || moduleSize < 1)
        return {};
    const int modules = code->width + 2 * kQuietZone;
    QImage image(modules * moduleSize, modules * moduleSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            if (code->data[y * code->width + x] & 1)
                painter.fillRect((x + kQuietZone) * moduleSize, (y + kQuietZone) * moduleSize, moduleSize, moduleSize,
                                 Qt::black);
        }
    }
    return image;
}
