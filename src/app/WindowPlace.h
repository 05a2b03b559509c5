#pragma once

class QWidget;

// The main window opens where and as large as it was last closed; the first time, at its designed size in the
// middle of the screen. Kept in the preferences.
void RestoreWindowPlace(QWidget& window);
void KeepWindowPlace(const QWidget& window);
// No larger than the screen's free area and inside it, wherever a stored or grown size had put it.
void ClampToScreen(QWidget& window);
