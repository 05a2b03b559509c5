#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

// Every message box of the program goes through here, so tests can answer them without a window.
namespace MessageBoxes {
inline const QString kCaption = QStringLiteral("Kalvitor");

// An OK box with the program's caption.
void Inform(QWidget* parent, const QString& text);
// A question; the answer is one of `buttons`.
QMessageBox::StandardButton Ask(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                                const QString& caption = kCaption);

// For tests: while on, no box is shown; each call takes the next queued answer (Ok for Inform) and
// records its text.
void SetTestMode(bool on);
void SetNextAnswer(QMessageBox::StandardButton answer);
QStringList Shown();
void ClearShown();
} // namespace MessageBoxes
