#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;
class TPassingListEdit;

// Keeps the passing list the place where start numbers go, so no keystroke of a race is lost: a letter or digit
// typed while another control of the main window has the keyboard (the chart after a click, a button, the timing
// strip) is typed at the end of the list, and when a dialog of the window closes the list takes the keyboard back
// with the caret at its end. The dialogs an official opens during a race stay modal, but hand a start number on to
// the list too while the keyboard is on a control that takes no text of its own (a list, a button, a check box),
// and with it the Enter that confirms it and a Backspace that corrects it; a field of the dialog keeps what is typed
// into it. F12 reaches the list from every dialog (see TPassingListEdit).
class TTypingHome : public QObject {
    Q_OBJECT
public:
    TTypingHome(QWidget& window, TPassingListEdit& list);
    ~TTypingHome() override;

    // The keyboard to the list, the caret at its end: after a command the operator goes on typing passings.
    void SendKeyboardHome();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Redirects(const QWidget& focus) const;
    // A dialog of the window whose control `focus` takes no text: start numbers go on to the list.
    bool PassesOn(const QWidget& focus) const;
    void SendOn(const QKeyEvent& key);
    bool BelongsToWindow(const QWidget& widget) const;

    QWidget& window_;
    QPointer<TPassingListEdit> list_;
    // The dialog a start number was last handed on from, while the number waits for its Enter.
    QPointer<QWidget> numberFrom_;
    // An Enter was handed on: its release confirms the line in the list.
    bool enterSentOn_ = false;
};
