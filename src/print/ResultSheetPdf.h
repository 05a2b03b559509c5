#pragma once

#include <QByteArray>
#include <QLocale>

struct TResultSheet;

// The result sheet as a PDF on A4 (landscape when it has the time columns): its HTML laid out by Qt's text
// engine, every page headed by its number and, after the first, by the title and date. No heading stands alone at
// a page foot: neither a class's nor that of the riders without a place or of those who did not start. Needs a
// QGuiApplication (the offscreen platform will do). Empty when the PDF could not be made.
QByteArray ResultSheetPdf(const TResultSheet& sheet, const QLocale& locale);
