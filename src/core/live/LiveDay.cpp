/*
 * Turns a day's published sheet into JSON kept twice in TLiveDay: Shown with every column, and
 * Hidden with the name and club columns left out. When the day cannot be read or computed, an
 * error-only result is built instead. ReadLiveDay reads the day file, computes its classes and
 * publishes the sheet. Error texts pass through WithoutDayFolder, so no page shows this machine's
 * folders.
 */
#include "live/LiveDay.h"

#include "day/DayFile.h"
#include "day/DayRaces.h"
#include "day/DaySheet.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>

namespace {

// The columns that carry a rider's name or club; with names hidden they are left out altogether.
bool IsNameColumn(const QString& title) {
    // Compared without case, so "NAAM" or "club" count too.
    return title.compare(QStringLiteral("Naam"), Qt::CaseInsensitive) == 0 ||
           title.compare(QStringLiteral("Club"), Qt::CaseInsensitive) == 0;
}

QJsonObject TableJson(const TDaySheetTable& table, bool hideNames) {
    const std::vector<bool> numeric = NumberColumns(table);
    // kept holds the indexes of the columns that stay, so headers, number flags and cells are all
    // taken by the same original index.
    std::vector<qsizetype> kept;
    for (qsizetype c = 0; c < table.Columns.size(); ++c)
        if (!hideNames || !IsNameColumn(table.Columns[c]))
            kept.push_back(c);
    QJsonArray columns;
    QJsonArray numbers;
    for (qsizetype c : kept) {
        columns.append(table.Columns[c]);
        numbers.append(bool(numeric[static_cast<size_t>(c)]));
    }
    QJsonArray rows;
    for (const QStringList& row : table.Rows) {
        QJsonArray cells;
        // row.value gives an empty cell for a row shorter than the header.
        for (qsizetype c : kept)
            cells.append(row.value(c));
        rows.append(cells);
    }
    return QJsonObject{{QStringLiteral("title"), table.Title},
                       {QStringLiteral("columns"), columns},
                       {QStringLiteral("numeric"), numbers},
                       {QStringLiteral("rows"), rows}};
}

QJsonObject SheetJson(const TDaySheet& sheet, bool hideNames) {
    QJsonArray tables;
    for (const TDaySheetTable& table : sheet.Tables)
        tables.append(TableJson(table, hideNames));
    return QJsonObject{{QStringLiteral("title"), sheet.Title},
                       {QStringLiteral("subtitle"), QJsonArray::fromStringList(sheet.Subtitle)},
                       {QStringLiteral("tables"), tables}};
}

// "/home/wedstrijd/dag.kvd:4: kan /home/wedstrijd/mx2/m1.txt niet lezen" becomes "dag.kvd:4: kan mx2/m1.txt niet
// lezen"; a file outside the day's folder ("../elders/m1.tim", "/media/stick/m1.txt") is shown by its name alone. No
// page names a folder of this machine.
QString WithoutDayFolder(const QString& error, const QString& dayPath, QStringList files = {}) {
    QString text = error;
    const QDir dayFolder = QFileInfo(dayPath).absoluteDir();
    // The day file itself joins the list, and it is always shown by its name alone.
    files << dayPath;
    // The longest first, so a path is never cut by a shorter one it begins with.
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& file : files) {
        if (file.isEmpty())
            continue;
        const QString relative = dayFolder.relativeFilePath(QFileInfo(dayFolder, file).absoluteFilePath());
        // A relative path that starts with ".." or is still absolute lies outside the folder.
        const bool inside =
            file != dayPath && !relative.startsWith(QStringLiteral("..")) && !QDir::isAbsolutePath(relative);
        text.replace(file, inside ? relative : QFileInfo(file).fileName());
    }
    // Any path of the day's folder still left in the text, not among the listed files, loses its
    // folder prefix too.
    text.replace(QDir::cleanPath(dayFolder.absolutePath()) + u'/', QString());
    return text;
}

} // namespace

TLiveDayPtr MakeLiveDay(const TDaySheet& sheet) {
    auto day = std::make_shared<TLiveDay>();
    day->Shown = SheetJson(sheet, false);
    // Hidden drops the name and club columns from each table; the rest matches Shown.
    day->Hidden = SheetJson(sheet, true);
    return day;
}

TLiveDayPtr LiveDayError(const QString& error) {
    auto day = std::make_shared<TLiveDay>();
    day->Error = error;
    return day;
}

TLiveDayPtr ReadLiveDay(const QString& dayPath, const TSettingsRec& settings, const QLocale& locale) {
    if (dayPath.isEmpty())
        return nullptr;
    const TDayRead read = ReadDayFile(dayPath);
    if (!read.Day)
        return LiveDayError(WithoutDayFolder(read.Error, dayPath));
    const TDayComputed computed = ComputeDay(*read.Day, dayPath, settings);
    if (!computed.Error.isEmpty())
        return LiveDayError(WithoutDayFolder(computed.Error, dayPath, computed.ErrorFiles));
    return MakeLiveDay(PublishedDaySheet(*read.Day, computed.Classes, locale));
}
