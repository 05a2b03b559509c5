#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <optional>

struct TResultSheet;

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
