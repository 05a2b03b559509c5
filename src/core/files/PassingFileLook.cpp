#include "files/PassingFileLook.h"

#include <QFile>

bool LooksLikePassingList(const QByteArray& head) {
    qsizetype lineLength = 0;
    for (const char c : head) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\r' || byte == '\n') {
            lineLength = 0;
            continue;
        }
        if (byte < 0x20 && byte != '\t')
            return false;
        if (++lineLength > kLongestPassingLine)
            return false;
    }
    return true;
}

bool FileLooksLikePassingList(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    return LooksLikePassingList(file.read(kPassingFileLookBytes));
}
