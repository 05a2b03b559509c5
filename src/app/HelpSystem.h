#pragma once

#include <QString>

class QWidget;

// The help document: an HTML file with one anchor per context number, shown in a help window at that
// topic. Without the file nothing is shown.
void SetHelpFile(const QString& path);
QString HelpFile();
// The file that is shown: the one set with SetHelpFile when it exists, else the one installed with the
// program (<prefix>/share/kalvitor/kalvitor.html, then the user's and the system's data folders). Empty when
// there is none.
QString LocateHelpFile();
void ShowHelpTopic(int context);
// F1: the context of the widget or of the nearest parent that has one.
void ShowHelpFor(const QWidget* widget);
// Makes F1 open the help of the control it is pressed over, in every window of the program, dialogs included.
// Once is enough; later calls change nothing.
void InstallHelpKey();
// The open help window, or null.
QWidget* HelpWindow();
