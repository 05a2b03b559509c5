#pragma once

#include <QString>

class QWidget;

// The help document: an HTML file with one anchor per context number, shown in a help window at that
// topic. Without the file nothing is shown.
void SetHelpFile(const QString& path);
QString HelpFile();
void ShowHelpTopic(int context);
// F1: the context of the widget or of the nearest parent that has one.
void ShowHelpFor(const QWidget* widget);
