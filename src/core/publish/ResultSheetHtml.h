#pragma once

#include <QByteArray>
#include <QLocale>

struct TResultSheet;

// Who reads the HTML: a browser, or Qt's text engine laying out the PDF, which gets the print rules only.
enum class TSheetHtmlReader { Browser, QtText };

// One self-contained, well-formed HTML file: readable on a phone, printed on A4 (landscape when the time columns
// are there).
QByteArray ResultSheetHtml(const TResultSheet& sheet, const QLocale& locale,
                           TSheetHtmlReader reader = TSheetHtmlReader::Browser);
