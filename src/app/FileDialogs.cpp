#include "FileDialogs.h"

#include <QFileDialog>
#include <QQueue>

namespace {
QQueue<QString> nextNames;
}

namespace FileDialogs {
QString GetOpenFileName(QWidget* parent, const QString& filter) {
    if (!nextNames.isEmpty())
        return nextNames.dequeue();
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

QString GetSaveFileName(QWidget* parent, const QString& preset, const QString& filter, QString* selectedFilter) {
    if (!nextNames.isEmpty())
        return nextNames.dequeue();
    // Qt's own dialog asks before overwriting; the folder must exist to be chosen at all.
    return QFileDialog::getSaveFileName(parent, QString(), preset, filter, selectedFilter);
}

void SetNextFileName(const QString& path) {
    nextNames.enqueue(path);
}
} // namespace FileDialogs
