#pragma once

#include "ChartView.h"
#include "MainRonde.h"
#include "MessageBoxes.h"
#include "Panels.h"
#include "PassingListEdit.h"
#include "Preferences.h"
#include "TimingStrip.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

// A shown main window on an exact clock, with message boxes answered without a window.
struct TWindowFixture {
    TFixedClock clock{45000.5};
    QTemporaryDir folder;
    std::unique_ptr<TForm1> form;

    // `prepare` runs before the window is shown, so before the first paint loads the settings file.
    explicit TWindowFixture(std::function<void(TWindowFixture&)> prepare = {}) {
        MessageBoxes::SetTestMode(true);
        MessageBoxes::ClearShown();
        // The races opened last and the window's place go to this run's folder, never to the user's.
        Preferences::SetFile(folder.filePath("kalvitor.conf"));
        form = std::make_unique<TForm1>(clock, QLocale(QLocale::Dutch, QLocale::Netherlands));
        form->SetSettingsPath(folder.filePath("kalvitor.kvs"));
        form->SetRecoveryFolder(folder.filePath("herstel"));
        if (prepare)
            prepare(*this);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->FormPaint();
    }

    // Triggers a command by its object name; a disabled command is a test failure.
    bool Trigger(const char* name) {
        auto* action = form->findChild<QAction*>(QString::fromLatin1(name));
        if (!action || !action->isEnabled())
            return false;
        action->trigger();
        return true;
    }

    // Types one line into the passing list and confirms it with Enter.
    void TypeLine(const QString& text) {
        Memo1()->setFocus();
        QTest::keyClicks(Memo1(), text);
        QTest::keyClick(Memo1(), Qt::Key_Return);
    }

    TRace& Race() { return form->Race(); }
    QString Cell(int col, int row) { return Race().Grid().Cell(col, row); }

    // The window's controls, found by the names the program gives them.
    TPanel* Panel1() { return form->findChild<TPanel*>("Panel1"); }
    TPassingListEdit* Memo1() { return Panel1()->findChild<TPassingListEdit*>("Memo1"); }
    QLabel* Label1() { return Panel1()->findChild<QLabel*>("Label1"); }
    QPushButton* Button1() { return Panel1()->findChild<QPushButton*>("Button1"); }
    QToolButton* LiveButton1() { return Panel1()->findChild<QToolButton*>("LiveButton1"); }
    TChartView* StringGrid1() { return form->findChild<TChartView*>("StringGrid1"); }
    TTimingStrip* Panel2() { return form->findChild<TTimingStrip*>("Panel2"); }
    QToolButton* SpeedButton1() { return Panel2()->findChild<QToolButton*>("SpeedButton1"); }
    QTimer* Timer1() { return form->findChild<QTimer*>("Timer1"); }
    QMenu* PopupMenu1() { return form->findChild<QMenu*>("PopupMenu1"); }
};

// A file's bytes, or "<unreadable>" so a comparison names the missing file's case.
inline QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Writes `bytes` as the whole of the file at `path`; the test fails where it cannot.
inline void PutTestFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Runs `answer` on the next modal dialog that opens.
inline void AnswerNextDialog(std::function<void(QWidget*)> answer) {
    QTimer::singleShot(0, [answer] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog)
            answer(dialog);
        else
            AnswerNextDialog(answer);
    });
}

// Runs every call posted so far: one posted after them runs after them, as posted calls keep their order.
inline void RunPostedCalls() {
    bool reached = false;
    QMetaObject::invokeMethod(
        qApp, [&reached] { reached = true; }, Qt::QueuedConnection);
    QVERIFY(QTest::qWaitFor([&reached] { return reached; }));
}
