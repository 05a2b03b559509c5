/*
 * Sends each message box either to Qt's standard dialogs or, while test mode is on, to a queue of
 * scripted answers, and records each text shown in test mode. Inform and Ask share the queue and
 * the record, taking answers in call order.
 */
#include "MessageBoxes.h"

#include <QQueue>

namespace {
bool testMode = false;
QQueue<QMessageBox::StandardButton> answers;
QStringList shown;

QMessageBox::StandardButton TestAnswer(const QString& text, QMessageBox::StandardButtons buttons) {
    shown << text;
    if (!answers.isEmpty())
        return answers.dequeue();
    // Unanswered in a test: the safe way out.
    for (auto b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok})
        if (buttons & b)
            return b;
    return QMessageBox::NoButton;
}
} // namespace

namespace MessageBoxes {
void Inform(QWidget* parent, const QString& text) {
    if (testMode) {
        shown << text;
        // An Inform box also takes its turn in the queue, so later answers stay matched to later
        // boxes.
        if (!answers.isEmpty())
            answers.dequeue();
        return;
    }
    QMessageBox::information(parent, kCaption, text, QMessageBox::Ok);
}

QMessageBox::StandardButton Ask(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                                const QString& caption) {
    if (testMode)
        return TestAnswer(text, buttons);
    return QMessageBox::question(parent, caption, text, buttons);
}

void SetTestMode(bool on) {
    testMode = on;
}
void SetNextAnswer(QMessageBox::StandardButton answer) {
    answers.enqueue(answer);
}
QStringList Shown() {
    return shown;
}
void ClearShown() {
    shown.clear();
}
} // namespace MessageBoxes
