#include "WindowPlace.h"

#include <QWidget>

#include "Preferences.h"

namespace {
const QString kGeometryKey = QStringLiteral("MainWindow/Geometry");
} // namespace

void RestoreWindowPlace(QWidget& window) {
    const QByteArray stored = Preferences::Open()->value(kGeometryKey).toByteArray();
    // Qt checks what it reads, and brings a window back onto a screen that has since gone or shrunk. Anything it
    // cannot use leaves the window as it is.
    if (!stored.isEmpty())
        window.restoreGeometry(stored);
}

void KeepWindowPlace(const QWidget& window) {
    Preferences::Open()->setValue(kGeometryKey, window.saveGeometry());
}
