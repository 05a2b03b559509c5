// What a desktop user expects beside the specified commands: the standard shortcuts, the races opened last and a
// window that keeps its place.
#include "AppTestSupport.h"

#include "FileDialogs.h"
#include "Preferences.h"
#include "Printform.h"
#include "RecentRacesMenu.h"
#include "StandardKeys.h"
#include "WindowPlace.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTextCursor>

namespace {
// Writes the bytes as given, CRLF line ends included. Returns an empty string if the file cannot
// be opened, otherwise the path, so a caller can use the result directly as the race's path.
QString WriteRace(const QString& path, const QByteArray& passings) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(passings);
    return path;
}

// Finds the menu by object name; the result is null if the form has no such menu.
QMenu* Bestand(TWindowFixture& fx) {
    return fx.form->findChild<QMenu*>("Bestand1");
}

// The captions of the "&Bestand" menu as it shows them when opened; "-" for a separator.
QStringList OpenedBestand(TWindowFixture& fx) {
    QMenu* menu = Bestand(fx);
    // Emitting aboutToShow lets whatever is connected to it update the actions first, as happens
    // when the user opens the menu.
    emit menu->aboutToShow();
    QStringList items;
    for (QAction* action : menu->actions()) {
        // Invisible actions are skipped, so hidden entries do not appear among the captions.
        if (action->isVisible())
            items << (action->isSeparator() ? QString("-") : action->text());
    }
    return items;
}

TRecentRacesMenu* Recent(TWindowFixture& fx) {
    return fx.form->findChild<TRecentRacesMenu*>("RecentRaces");
}
} // namespace

class DesktopWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TWindowFixture> fx;

    // Gives the passing list focus and waits until the window is active, so the key event reaches
    // the list and its shortcuts. Only the first key combination of the sequence is sent.
    void PressInPassingList(const QKeySequence& keys) {
        fx->Memo1()->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(fx->form.get()));
        const QKeyCombination key = keys[0];
        QTest::keyClick(fx->Memo1(), key.key(), key.keyboardModifiers());
    }

private slots:
    // Each test gets a new window fixture.
    void init() { fx = std::make_unique<TWindowFixture>(); }
    // Clears the modified flag when the form still exists, so tearing it down does not stop at the
    // question about unsaved data.
    void cleanup() {
        if (fx->form)
            fx->Memo1()->SetModified(false);
        fx.reset();
    }

    // ---- Shortcuts ----

    void ctrlSSavesFromThePassingList() {
        fx->TypeLine("23");
        fx->TypeLine("41");
        const QString path = fx->folder.filePath("avond.txt");
        FileDialogs::SetNextFileName(path);
        PressInPassingList(Qt::CTRL | Qt::Key_S);
        // The saved file has CRLF line ends while the editor holds plain newlines.
        QCOMPARE(FileBytes(path), QByteArray("23\r\n41\r\n"));
        QCOMPARE(fx->form->windowTitle(), QString("Kalvitor - avond.txt"));
        QVERIFY(!fx->Memo1()->IsModified());
        // The key reached no text: the list is as typed.
        QCOMPARE(fx->Memo1()->toPlainText(), QString("23\n41\n"));
    }

    void ctrlNAndCtrlOAskBeforeLosingTheRace() {
        fx->TypeLine("5");
        // Answering Cancel to the save question must leave the typed race untouched, for both
        // Ctrl+N and Ctrl+O.
        for (QKeyCombination key : {Qt::CTRL | Qt::Key_N, Qt::CTRL | Qt::Key_O}) {
            MessageBoxes::ClearShown();
            MessageBoxes::SetNextAnswer(QMessageBox::Cancel);
            PressInPassingList(key);
            QCOMPARE(MessageBoxes::Shown(), QStringList{"Gegevens zijn nog niet bewaard, Bewaren ?"});
            QCOMPARE(fx->Memo1()->toPlainText(), QString("5\n"));
        }
        const QString path = WriteRace(fx->folder.filePath("oud.txt"), "7\r\n");
        // No discards the typed race without saving, and the preset file name answers the open
        // dialog.
        MessageBoxes::SetNextAnswer(QMessageBox::No);
        FileDialogs::SetNextFileName(path);
        PressInPassingList(Qt::CTRL | Qt::Key_O);
        QCOMPARE(fx->form->windowTitle(), QString("Kalvitor - oud.txt"));
        // Nothing was typed since: no question.
        PressInPassingList(Qt::CTRL | Qt::Key_N);
        QCOMPARE(fx->form->windowTitle(), QString("Kalvitor"));
    }

    void ctrlPPrintsOnlyAChartWithTwoPositions() {
        // One rider: nothing to print, and the key does nothing.
        fx->TypeLine("3");
        bool opened = false;
        // Records whether the next dialog to appear is the print form and closes it, so the test
        // does not block.
        AnswerNextDialog([&](QWidget* dialog) {
            opened = qobject_cast<Tprinten*>(dialog) != nullptr;
            dialog->close();
        });
        PressInPassingList(Qt::CTRL | Qt::Key_P);
        // Gives a dialog a short time to appear before the test checks that none did.
        QTest::qWait(20);
        QVERIFY(!opened);
        // Two riders: the print dialog opens.
        fx->TypeLine("4");
        PressInPassingList(Qt::CTRL | Qt::Key_P);
        // QTRY_VERIFY polls until the dialog has been seen or the test times out.
        QTRY_VERIFY(opened);
    }

    void ctrlQQuits() {
        fx->TypeLine("9");
        // Cancel keeps the window open; No below closes it without saving.
        MessageBoxes::SetNextAnswer(QMessageBox::Cancel);
        PressInPassingList(Qt::CTRL | Qt::Key_Q);
        QVERIFY(fx->form->isVisible());
        MessageBoxes::SetNextAnswer(QMessageBox::No);
        PressInPassingList(Qt::CTRL | Qt::Key_Q);
        QVERIFY(!fx->form->isVisible());
    }

    void noShortcutTakesAnEditingKeyOfThePassingList() {
        const QKeySequence::StandardKey editing[] = {
            QKeySequence::Copy,
            QKeySequence::Cut,
            QKeySequence::Paste,
            QKeySequence::Undo,
            QKeySequence::Redo,
            QKeySequence::SelectAll,
            QKeySequence::Delete,
            QKeySequence::Backspace,
            QKeySequence::DeleteStartOfWord,
            QKeySequence::DeleteEndOfWord,
            QKeySequence::DeleteEndOfLine,
            QKeySequence::DeleteCompleteLine,
            QKeySequence::MoveToNextWord,
            QKeySequence::MoveToPreviousWord,
            QKeySequence::MoveToStartOfDocument,
            QKeySequence::MoveToEndOfDocument,
            QKeySequence::SelectNextWord,
            QKeySequence::SelectPreviousWord,
            QKeySequence::SelectStartOfDocument,
            QKeySequence::SelectEndOfDocument,
            QKeySequence::InsertLineSeparator,
            QKeySequence::InsertParagraphSeparator,
            QKeySequence::MoveToStartOfLine,
            QKeySequence::MoveToEndOfLine,
        };
        // Collects every shortcut of every action in the form, including alternate shortcuts.
        QList<QKeySequence> taken;
        for (QAction* action : fx->form->findChildren<QAction*>())
            taken << action->shortcuts();
        QCOMPARE(taken.size(), 1 + StandardKeys().size()); // F9 and the five
        for (const QKeySequence& key : taken) {
            // No shortcut may equal any of this platform's bindings for the editing keys listed
            // above.
            for (QKeySequence::StandardKey standard : editing)
                QVERIFY2(!QKeySequence::keyBindings(standard).contains(key), qPrintable(key.toString()));
        }
        // And with real keys: select all, cut, undo and redo still edit the list.
        fx->TypeLine("12");
        fx->TypeLine("13");
        PressInPassingList(QKeySequence::SelectAll);
        // All six characters of the two typed lines, line ends included, are selected.
        QCOMPARE(fx->Memo1()->SelectedText().size(), 6);
        PressInPassingList(QKeySequence::Cut);
        QCOMPARE(fx->Memo1()->toPlainText(), QString());
        PressInPassingList(QKeySequence::Undo);
        QCOMPARE(fx->Memo1()->toPlainText(), QString("12\n13\n"));
        PressInPassingList(QKeySequence::Redo);
        QCOMPARE(fx->Memo1()->toPlainText(), QString());
        // None of the editing keys caused a message box.
        QVERIFY(MessageBoxes::Shown().isEmpty());
    }

    void menusShowTheShortcutsBesideTheAccessKeys() {
        // Pairs of action object name and expected shortcut. PortableText gives the same "Ctrl+"
        // spelling on every platform.
        const QStringList expected = {"Nieuw1", "Ctrl+N",   "Openen1", "Ctrl+O",     "Bewaren1",
                                      "Ctrl+S", "Printen1", "Ctrl+P",  "Afsluiten1", "Ctrl+Q"};
        for (qsizetype i = 0; i < expected.size(); i += 2) {
            auto* action = fx->form->findChild<QAction*>(expected[i]);
            QCOMPARE(action->shortcut().toString(QKeySequence::PortableText), expected[i + 1]);
            QVERIFY(action->text().contains('&')); // the access key stays
        }
    }

    // ---- Races opened last ----

    void racesOpenedAndSavedAreListedNewestFirst() {
        // With no recent races there are only two separators, and nothing sits between the second
        // one and Afsluiten.
        QCOMPARE(OpenedBestand(*fx),
                 QStringList({"&Nieuw ...", "&Openen ...", "O&pslaan ...", "&Vergelijken met ...", "-",
                              "&Deelnemers ...", "&Uitslag publiceren ...", "Uitslag rode v&lag ...", "&Evenement ...",
                              "Da&guitslag ...", "P&rinten ...", "-", "&Afsluiten"}));
        QStringList paths;
        // Opens six races in turn. The list keeps five, and saving adds a sixth entry, so heat1
        // and heat2 drop off.
        for (int i = 1; i <= 6; ++i) {
            paths << WriteRace(fx->folder.filePath(QString("heat%1.txt").arg(i)), "1\r\n");
            FileDialogs::SetNextFileName(paths.last());
            QVERIFY(fx->Trigger("Openen1"));
        }
        fx->TypeLine("2");
        const QString saved = fx->folder.filePath("opgeslagen.txt");
        FileDialogs::SetNextFileName(saved);
        QVERIFY(fx->Trigger("Bewaren1"));
        // A menu entry is an access-key number and the native path, with any ampersand doubled so
        // it shows as a literal character, not as an access key.
        const auto item = [](int n, const QString& path) {
            return QString("&%1 %2").arg(n).arg(QDir::toNativeSeparators(path).replace('&', "&&"));
        };
        QStringList expected = {"&Nieuw ...",
                                "&Openen ...",
                                "O&pslaan ...",
                                "&Vergelijken met ...",
                                "-",
                                "&Deelnemers ...",
                                "&Uitslag publiceren ...",
                                "Uitslag rode v&lag ...",
                                "&Evenement ...",
                                "Da&guitslag ...",
                                "P&rinten ...",
                                "-"};
        expected << item(1, saved) << item(2, paths[5]) << item(3, paths[4]) << item(4, paths[3]) << item(5, paths[2])
                 << "-"
                 << "&Afsluiten";
        const QStringList shown = OpenedBestand(*fx);
        // The exact captions are compared only for a short folder path, because the menu shortens
        // long ones.
        if (fx->folder.path().size() < 40) // a long temporary folder is shortened in the menu
            QCOMPARE(shown, expected);
        // The list itself keeps full paths, newest first, whatever the menu shows.
        QCOMPARE(Recent(*fx)->Races(), (QStringList{saved, paths[5], paths[4], paths[3], paths[2]}));
        // Kept with the preferences, not in the settings record: a new window has them.
        fx->Memo1()->SetModified(false);
        fx->form->close();
        // The new window reads its preferences from the file in the first fixture's folder, so it
        // sees the same recent list.
        TWindowFixture next([&](TWindowFixture&) { Preferences::SetFile(fx->folder.filePath("kalvitor.conf")); });
        QCOMPARE(Recent(next)->Races().first(), saved);
        // The recent list must not have created the window's settings record.
        QVERIFY(!QFile::exists(next.form->SettingsPath()));
    }

    void chosenRaceOpensAsOpenenWould() {
        const QString path = WriteRace(fx->folder.filePath("zaterdag.txt"), "5\r\n6\r\n5\r\n");
        Recent(*fx)->Add(path);
        // Opening the menu builds the Recent1 entry that is triggered below.
        OpenedBestand(*fx);
        fx->TypeLine("8");
        MessageBoxes::SetNextAnswer(QMessageBox::Cancel);
        // With a typed race, the chosen entry first asks to save; Cancel opens nothing.
        QVERIFY(fx->Trigger("Recent1"));
        QCOMPARE(fx->Memo1()->toPlainText(), QString("8\n"));
        MessageBoxes::SetNextAnswer(QMessageBox::No);
        QVERIFY(fx->Trigger("Recent1"));
        QCOMPARE(fx->form->windowTitle(), QString("Kalvitor - zaterdag.txt"));
        // Opening reports the three passings in the file, and reopening a race already listed does
        // not duplicate it.
        QCOMPARE(MessageBoxes::Shown().last(), QString("Totaal 3 doorkomsten geteld."));
        QCOMPARE(Recent(*fx)->Races(), QStringList{path});
    }

    void vanishedRaceIsTakenOffTheListWithAMessage() {
        const QString kept = WriteRace(fx->folder.filePath("blijft.txt"), "1\r\n");
        const QString gone = WriteRace(fx->folder.filePath("weg.txt"), "1\r\n");
        Recent(*fx)->Add(kept);
        Recent(*fx)->Add(gone);
        QVERIFY(QFile::remove(gone));
        fx->TypeLine("3");
        OpenedBestand(*fx);
        // Gone was added last, so it is the first entry and the one triggered here.
        QVERIFY(fx->Trigger("Recent1"));
        QCOMPARE(MessageBoxes::Shown(),
                 QStringList{QString("Het bestand %1 bestaat niet meer en is uit de lijst gehaald.")
                                 .arg(QDir::toNativeSeparators(gone))});
        QCOMPARE(Recent(*fx)->Races(), QStringList{kept});
        // Nothing was asked and the race in the window stays.
        QCOMPARE(fx->Memo1()->toPlainText(), QString("3\n"));
        // The third separator shows the recent group is still there, now holding only kept.
        QCOMPARE(OpenedBestand(*fx).count("-"), 3);
    }

    void preferencesGoIntoAFolderMadeForThem() {
        // The first run on a machine: ~/.config/Kalvitor may not exist yet.
        const QString file = fx->folder.filePath("config/Kalvitor/kalvitor.conf");
        Preferences::SetFile(file);
        const QString race = WriteRace(fx->folder.filePath("eerste.txt"), "1\r\n2\r\n");
        FileDialogs::SetNextFileName(race);
        QVERIFY(fx->Trigger("Openen1"));
        // sync forces the recent list, recorded on opening, out to the file before its existence
        // is checked.
        Preferences::Open()->sync();
        QVERIFY(QFile::exists(file));
        QCOMPARE(Recent(*fx)->Races(), QStringList{race});
    }

    // ---- The window's place ----

    void windowOpensWhereItWasClosed() {
        // First run: the designed size, or what the fonts need beyond it.
        QCOMPARE(fx->form->size(), QSize(712, 491).expandedTo(fx->form->minimumSizeHint()));
        const QString preferences = fx->folder.filePath("kalvitor.conf");
        // The geometry is read back after setting it, because the platform may adjust the
        // requested one; the restored window is compared with what was actually placed.
        fx->form->setGeometry(40, 30, 600, 420);
        const QRect placed = fx->form->geometry();
        KeepWindowPlace(*fx->form);
        TWindowFixture next([&](TWindowFixture& f) {
            Preferences::SetFile(preferences);
            RestoreWindowPlace(*f.form);
        });
        QCOMPARE(next.form->geometry(), placed);
    }

    void unusablePlaceLeavesTheDesignedSize() {
        const QString preferences = fx->folder.filePath("kalvitor.conf");
        // Bytes that are not a stored geometry: restoring must ignore them and keep the designed
        // size.
        Preferences::Open()->setValue("MainWindow/Geometry", QByteArray("rommel"));
        TWindowFixture next([&](TWindowFixture& f) {
            Preferences::SetFile(preferences);
            RestoreWindowPlace(*f.form);
        });
        QCOMPARE(next.form->size(), QSize(712, 491).expandedTo(next.form->minimumSizeHint()));
    }
};

QTEST_MAIN(DesktopWindowTest)
#include "test_desktopwindow.moc"
