#pragma once

#include <QByteArray>
#include <QLocale>

struct TResultSheet;

// The result sheet as a PDF on A4 (landscape when it has the time columns): its HTML laid out by Qt's text
// engine, every page headed by its number and, after the first, by the title and date; a class's heading never
// stands alone at a page foot. Needs a QGuiApplication (the offscreen platform will do). Empty when the PDF could
// not be made.
QByteArray ResultSheetPdf(const TResultSheet& sheet, const QLocale& locale);
