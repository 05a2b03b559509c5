#pragma once

#include <QString>

class QWidget;

// Every file dialog goes through here, so tests can choose a file without a window. An empty answer means
// the operator cancelled.
namespace FileDialogs {
QString GetOpenFileName(QWidget* parent, const QString& filter);
QString GetSaveFileName(QWidget* parent, const QString& preset, const QString& filter);

// For tests: the next dialog answers this instead of showing itself.
void SetNextFileName(const QString& path);
} // namespace FileDialogs
