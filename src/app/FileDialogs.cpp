/*
 * Sends every open and save dialog through a queue of preset answers. While the queue holds a
 * name, each call takes the oldest one instead of showing a window, in the order SetNextFileName
 * added them. GetSheetFileName builds on the save dialog: it offers HTML, CSV and PDF filters and
 * adds the chosen filter's extension when the name lacks one.
 */
#include "FileDialogs.h"

#include "ResultSheetFile.h"

#include <QFileDialog>
#include <QQueue>

namespace {
QQueue<QString> nextNames;

const QString kHtmlFilter = QStringLiteral("HTML (*.html)");
const QString kCsvFilter = QStringLiteral("CSV (*.csv)");
const QString kPdfFilter = QStringLiteral("PDF (*.pdf)");

// Any filter other than CSV or PDF, an empty one included, counts as HTML.
TSheetFormat SheetFormatFromFilter(const QString& filter) {
    if (filter == kCsvFilter)
        return TSheetFormat::Csv;
    return filter == kPdfFilter ? TSheetFormat::Pdf : TSheetFormat::Html;
}
} // namespace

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

QString GetSheetFileName(QWidget* parent, const QString& preset) {
    QString filter = kHtmlFilter;
    QString path =
        GetSaveFileName(parent, preset, QStringList{kHtmlFilter, kCsvFilter, kPdfFilter}.join(";;"), &filter);
    // For example, "uitslag" chosen under the CSV filter gets the CSV extension. A queued answer
    // never sets the filter, so it stays at HTML and gets HTML's extension.
    if (!path.isEmpty() && !SheetFormatFromPath(path))
        path += SheetFormatExtension(SheetFormatFromFilter(filter));
    return path;
}

void SetNextFileName(const QString& path) {
    nextNames.enqueue(path);
}

void ClearNextFileNames() {
    nextNames.clear();
}
} // namespace FileDialogs
