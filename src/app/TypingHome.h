#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class TPassingListEdit;

// Keeps the passing list the place where start numbers go, so no keystroke of a race is lost: a letter or digit
// typed while another control of the main window has the keyboard (the chart after a click, a button, the timing
// strip) is typed at the end of the list, and when a dialog of the window closes the list takes the keyboard back
// with the caret at its end.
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
    bool BelongsToWindow(const QWidget& widget) const;

    QWidget& window_;
    QPointer<TPassingListEdit> list_;
};
