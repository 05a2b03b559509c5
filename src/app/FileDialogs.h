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
// A published sheet: HTML, CSV or PDF, starting at HTML. A name without one of the three extensions gets the one of
// the filter it was chosen under.
QString GetSheetFileName(QWidget* parent, const QString& preset);

// For tests: the next dialog answers this instead of showing itself.
void SetNextFileName(const QString& path);
// For tests: forgets the answers set and not asked for, so they cannot answer the next test's dialogs.
void ClearNextFileNames();
} // namespace FileDialogs
