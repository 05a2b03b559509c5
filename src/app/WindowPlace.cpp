#include "WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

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
    // A size stored by a run whose window a long text had widened is not taken over: the window fits the screen.
    ClampToScreen(window);
}

void ClampToScreen(QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen || window.isMaximized() || window.isFullScreen())
        return;
    const QRect room = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    const QSize frameExtra = frame.size() - window.size();
    const QSize size = window.size()
                           .boundedTo(room.size() - frameExtra)
                           .expandedTo(window.minimumSize())
                           .expandedTo(window.minimumSizeHint());
    if (size != window.size())
        window.resize(size);
    const QRect placed(frame.topLeft(), size + frameExtra);
    // A window whose fonts need more than the screen has stays where it was put.
    if (placed.width() > room.width() || placed.height() > room.height())
        return;
    const int x = std::clamp(placed.left(), room.left(), std::max(room.left(), room.right() + 1 - placed.width()));
    const int y = std::clamp(placed.top(), room.top(), std::max(room.top(), room.bottom() + 1 - placed.height()));
    if (QPoint(x, y) != frame.topLeft())
        window.move(x, y);
}

void KeepWindowPlace(const QWidget& window) {
    Preferences::Open()->setValue(kGeometryKey, window.saveGeometry());
}
