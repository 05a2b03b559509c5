#pragma once

#include <QByteArray>
#include <QLocale>

struct TResultSheet;

// The result sheet as a PDF on A4 (landscape when it has the time columns): its HTML laid out by Qt's text
// engine, with page numbers. Needs a QGuiApplication (the offscreen platform will do). Empty when the PDF could
// not be made.
QByteArray ResultSheetPdf(const TResultSheet& sheet, const QLocale& locale);
