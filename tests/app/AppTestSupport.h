#pragma once

#include "MainRonde.h"
#include "MessageBoxes.h"
#include "Preferences.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
        form->SettingsPath = folder.filePath("kalvitor.kvs");
        form->RecoveryFolder = folder.filePath("herstel");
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
        form->Memo1->setFocus();
        QTest::keyClicks(form->Memo1, text);
        QTest::keyClick(form->Memo1, Qt::Key_Return);
    }

    QString Cell(int col, int row) { return form->LapGrid().Cell(col, row); }
};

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
