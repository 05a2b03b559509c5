/*
 * Styles a checkable tool button to show its word and keeps its accessible name in step with its
 * checked state, whether the user toggles it or the program sets it quietly.
 */
#include "StateButton.h"

#include "DialogFont.h"

#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>

namespace {
void NameState(QToolButton& button, bool on) {
    button.setAccessibleName(button.text() + (on ? QStringLiteral(" aan") : QStringLiteral(" uit")));
}
} // namespace

void SetUpStateButton(QToolButton& button, const QString& word) {
    button.setText(word);
    button.setToolButtonStyle(Qt::ToolButtonTextOnly);
    button.setFont(DesignDialogFont(11, true));
    button.setAutoRaise(false);
    button.setStyleSheet(
        QStringLiteral("QToolButton { padding: 0px 3px; border: 1px solid #808080; border-radius: 2px; "
                       "color: #303030; }"
                       "QToolButton:checked { background-color: #1e7b34; color: white; "
                       "border-color: #114d20; }"));
    const QSize needed = button.sizeHint();
    button.setFixedSize(std::max(23, needed.width()), std::max(22, needed.height()));
    NameState(button, button.isChecked());
    // The button itself is the context, so the connection ends with it; the lambda holds only a
    // reference.
    QObject::connect(&button, &QToolButton::toggled, &button, [&button](bool on) { NameState(button, on); });
}

void ShowStateButton(QToolButton& button, bool on) {
    {
        // Blocking signals also silences the toggled handler that renames the button, so the name
        // is set by hand after the block.
        const QSignalBlocker quiet(button);
        button.setChecked(on);
    }
    NameState(button, on);
}
