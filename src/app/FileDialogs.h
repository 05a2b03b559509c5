#pragma once

#include <QString>

class QWidget;

// Every file dialog goes through here, so tests can choose a file without a window. An empty answer means
// the operator cancelled.
namespace FileDialogs {
QString GetOpenFileName(QWidget* parent, const QString& filter);
// `selectedFilter`, when given, starts the dialog at that filter and comes back as the one the operator chose.
QString GetSaveFileName(QWidget* parent, const QString& preset, const QString& filter,
                        QString* selectedFilter = nullptr);

// For tests: the next dialog answers this instead of showing itself.
void SetNextFileName(const QString& path);
} // namespace FileDialogs
