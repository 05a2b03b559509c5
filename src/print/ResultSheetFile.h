#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <optional>

class TRace;
struct TResultSheet;
struct TSettingsRec;

// The forms a result sheet is published in.
enum class TSheetFormat { Html, Csv, Pdf };

// "html", "csv" or "pdf", any letter case.
std::optional<TSheetFormat> SheetFormatFromName(const QString& name);
// The format a file name's extension asks for, if it names one.
std::optional<TSheetFormat> SheetFormatFromPath(const QString& path);
// ".html", ".csv" or ".pdf".
QString SheetFormatExtension(TSheetFormat format);

// The sheet's bytes in `format`. Empty only when the PDF could not be made (it needs a QGuiApplication).
QByteArray ResultSheetBytes(const TResultSheet& sheet, TSheetFormat format, const QLocale& locale);

// The race's result sheet as it is published, by the window and by kalvitor-export alike: its bytes (empty when the
// PDF could not be made) and how many warnings of the check are still open.
struct TSheetToPublish {
    QByteArray Bytes;
    int OpenWarnings = 0;
};
TSheetToPublish SheetToPublish(const TRace& race, const TSettingsRec& settings, TSheetFormat format,
                               const QLocale& locale);

// "1 melding van de controle staat nog open" or "3 meldingen van de controle staan nog open".
QString OpenWarningsText(int count);
