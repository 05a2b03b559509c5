// The day's results from the window: a day made, the saved races added to it as its motos, the points and the day
// order read off the dialog, the day published, what a race that cannot be read does to it, and the races of the
// day taken out again and reordered.
#include "AppTestSupport.h"
#include "LayoutCheck.h"

#include "DagUitslag.h"
#include "ElidedLabel.h"
#include "FileDialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <sys/stat.h>

namespace {
bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The classes of a day file and their races: everything from its first class on.
QByteArray DaySections(const QString& path) {
    const QByteArray bytes = FileBytes(path);
    const qsizetype first = bytes.indexOf("\n[");
    return first < 0 ? QByteArray() : bytes.mid(first + 1);
}

QStringList TabTitles(TDagUitslag* dialog) {
    QStringList titles;
    for (int tab = 0; tab < dialog->Results->count(); ++tab)
        titles << dialog->Results->tabText(tab);
    return titles;
}

// The row of the day's list for race `title` ("training", "manche 2") of class `className`, or the class's own row
// when `title` is empty.
QTreeWidgetItem* RaceRow(TDagUitslag* dialog, const QString& className, const QString& title) {
    for (int top = 0; top < dialog->Races->topLevelItemCount(); ++top) {
        QTreeWidgetItem* dayClass = dialog->Races->topLevelItem(top);
        if (dayClass->text(0) != className)
            continue;
        if (title.isEmpty())
            return dayClass;
        for (int child = 0; child < dayClass->childCount(); ++child)
            if (dayClass->child(child)->text(0) == title)
                return dayClass->child(child);
    }
    return nullptr;
}

// Clicks that row of the day's list as the operator would.
bool ClickRace(TDagUitslag* dialog, const QString& className, const QString& title) {
    QTreeWidgetItem* row = RaceRow(dialog, className, title);
    if (!row)
        return false;
    dialog->Races->scrollToItem(row);
    QTest::mouseClick(dialog->Races->viewport(), Qt::LeftButton, {}, dialog->Races->visualItemRect(row).center());
    return dialog->Races->currentItem() == row && row->isSelected();
}

// The races of class MX2 (a practice and two motos whose day ends on a tie the last moto breaks; the second moto's
// order after lap 1 is the first one's) and class MX1 (one moto), with their day file "dag.kvd", in `folder`.
QString WriteTwoClassDay(const QDir& folder) {
    const std::pair<const char*, QByteArray> files[] = {
        {"t.txt", "9\r\n7\r\n12\r\n9\r\n7\r\n12\r\n"},
        {"m1.txt", "7\r\n12\r\n9\r\n7\r\n12\r\n9\r\n"},
        {"m2.txt", "7\r\n12\r\n9\r\n12\r\n7\r\n9\r\n"},
        {"q.txt", "5\r\n6\r\n5\r\n6\r\n"},
        {"dag.kvd", "evenement = Najaarscross\n\n[MX2]\ntraining = t.txt\nmanche 1 = m1.txt\nmanche 2 = m2.txt\n\n"
                    "[MX1]\nmanche 1 = q.txt\n"}};
    for (const auto& [name, bytes] : files)
        if (!WriteBytes(folder.filePath(QString::fromLatin1(name)), bytes))
            return {};
    return folder.filePath(QStringLiteral("dag.kvd"));
}

// The rows of the dialog's table on tab `tab`, cells joined by "|".
QStringList TableRows(TDagUitslag* dialog, int tab) {
    QStringList rows;
    auto* table = qobject_cast<QTableWidget*>(dialog->Results->widget(tab));
    if (!table)
        return {QStringLiteral("<no table %1>").arg(tab)};
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
        rows << cells.join(u'|');
    }
    return rows;
}
} // namespace

class DayWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TWindowFixture> fx;

    // A new race typed in live mode and saved as `name` in the test's folder.
    QString SaveRace(const QStringList& lines, const QString& name) {
        fx->Memo1()->SetModified(false);
        if (!fx->Trigger("Nieuw1"))
            return {};
        for (const QString& line : lines)
            fx->TypeLine(line);
        const QString path = fx->folder.filePath(name);
        FileDialogs::SetNextFileName(path);
        fx->Trigger("Bewaren1");
        return path;
    }

    // Opens "Daguitslag ..." and hands the dialog to `drive`, which closes it.
    bool RunDialog(std::function<void(TDagUitslag*)> drive) {
        bool ran = false;
        AnswerNextDialog([&](QWidget* widget) {
            auto* dialog = qobject_cast<TDagUitslag*>(widget);
            if (dialog) {
                ran = true;
                drive(dialog);
            }
            if (QApplication::activeModalWidget() == widget)
                widget->close();
        });
        return fx->Trigger("Daguitslag1") && ran;
    }

private slots:
    void init() { fx = std::make_unique<TWindowFixture>(); }
    void cleanup() {
        FileDialogs::ClearNextFileNames();
        if (fx && fx->form)
            fx->Memo1()->SetModified(false);
        fx.reset();
    }

    void aDayIsMadeFromTwoSavedMotosAndPublished() {
        const QString moto1 = SaveRace({"7", "12", "9", "7", "12", "9"}, "m1.txt");
        QVERIFY(QFile::exists(moto1));
        const QString dayPath = fx->folder.filePath("dag.kvd");
        QVERIFY(RunDialog([&](TDagUitslag* dialog) {
            QVERIFY(!dialog->AddButton->isEnabled());
            FileDialogs::SetNextFileName(dayPath);
            QTest::mouseClick(dialog->NewButton, Qt::LeftButton);
            QVERIFY(dialog->AddButton->isEnabled());
            QTest::mouseClick(dialog->EventName, Qt::LeftButton);
            QTest::keyClicks(dialog->EventName, "Voorjaarscross");
            QTest::keyClick(dialog->EventName, Qt::Key_Tab);
            QTest::keyClicks(dialog->ClassName->lineEdit(), "MX2");
            QTest::mouseClick(dialog->AddButton, Qt::LeftButton);
            QCOMPARE(dialog->Results->tabText(0), QString("MX2"));
            QCOMPARE(TableRows(dialog, 0), QStringList({"1|7||1 (25)|25|", "2|12||2 (22)|22|", "3|9||3 (20)|20|"}));
            // Moto 2 starts in moto 1's order: the start marshal's list comes with the result.
            const QPoint box(4, dialog->Moto2Order->height() / 2);
            QTest::mouseClick(dialog->Moto2Order, Qt::LeftButton, {}, box);
            QCOMPARE(dialog->Results->count(), 2);
            QCOMPARE(dialog->Results->tabText(1), QString("MX2: Startvolgorde manche 2"));
            QCOMPARE(TableRows(dialog, 1), QStringList({"1|7|", "2|12|", "3|9|"}));
            QVERIFY(FileBytes(dayPath).contains("\nstartvolgorde manche 2 = manche 1\n"));
            QTest::mouseClick(dialog->Moto2Order, Qt::LeftButton, {}, box);
            QCOMPARE(dialog->Results->count(), 1);
            QVERIFY(!FileBytes(dayPath).contains("startvolgorde"));
            QTest::mouseClick(dialog->CloseButton, Qt::LeftButton);
        }));
        const QByteArray written = FileBytes(dayPath);
        QVERIFY2(written.contains("evenement = Voorjaarscross\n"), written.constData());
        QVERIFY2(written.contains("\n[MX2]\nmanche 1 = m1.txt\n"), written.constData());

        // Moto 2: 7 and 12 end on equal points, the last moto puts 12 first.
        SaveRace({"12", "7", "9", "12", "7", "9"}, "m2.txt");
        QVERIFY(RunDialog([&](TDagUitslag* dialog) {
            QCOMPARE(dialog->DayPath(), dayPath);
            QCOMPARE(dialog->ClassName->currentText(), QString("MX2"));
            QCOMPARE(dialog->RaceKind->currentText(), QString("volgende manche"));
            QTest::mouseClick(dialog->AddButton, Qt::LeftButton);
            QCOMPARE(TableRows(dialog, 0),
                     QStringList({"1|12||2 (22)|1 (25)|47|gelijk: laatste manche beslist",
                                  "2|7||1 (25)|2 (22)|47|gelijk: laatste manche beslist", "3|9||3 (20)|3 (20)|40|"}));
            // The same day by the sum of positions, chosen with the keyboard.
            dialog->Rules->setFocus();
            QTest::keyClick(dialog->Rules, Qt::Key_Down);
            QTest::keyClick(dialog->Rules, Qt::Key_Down);
            QCOMPARE(dialog->Rules->currentText(), QString("Laagste som van de posities"));
            QCOMPARE(TableRows(dialog, 0), QStringList({"1|12||2|1|3|gelijk: laatste manche beslist",
                                                        "2|7||1|2|3|gelijk: laatste manche beslist", "3|9||3|3|6|"}));
            // Untick the last moto as tie-break: the two share the first place.
            QListWidget* tieBreaks = dialog->TieBreaks;
            QCOMPARE(tieBreaks->item(0)->text(), QString("laatste manche"));
            QCOMPARE(tieBreaks->item(0)->checkState(), Qt::Checked);
            tieBreaks->setFocus();
            tieBreaks->setCurrentRow(0);
            QTest::keyClick(tieBreaks, Qt::Key_Space);
            QTRY_COMPARE(dialog->Rules->currentText(), QString("Eigen regels"));
            QCOMPARE(tieBreaks->item(0)->checkState(), Qt::Unchecked);
            QCOMPARE(TableRows(dialog, 0).mid(0, 2), QStringList({"1|7||1|2|3|gelijk", "1|12||2|1|3|gelijk"}));
            // Back to the international table and publish.
            QTest::keyClick(dialog->Rules, Qt::Key_Home);
            QCOMPARE(dialog->Rules->currentIndex(), 0);
            QCOMPARE(TableRows(dialog, 0).value(0), QString("1|12||2 (22)|1 (25)|47|gelijk: laatste manche beslist"));
            FileDialogs::SetNextFileName(fx->folder.filePath("dag.html"));
            QTest::mouseClick(dialog->PublishButton, Qt::LeftButton);
            FileDialogs::SetNextFileName(fx->folder.filePath("dag-uitslag"));
            QTest::mouseClick(dialog->PublishButton, Qt::LeftButton);
            VERIFY_TEXTS_WHOLE(dialog);
            QTest::mouseClick(dialog->CloseButton, Qt::LeftButton);
        }));
        QVERIFY2(FileBytes(dayPath).contains("\nmanche 1 = m1.txt\nmanche 2 = m2.txt\n"), FileBytes(dayPath).data());
        QVERIFY2(FileBytes(dayPath).contains("\nregels = internationaal\n"), FileBytes(dayPath).data());
        const QByteArray page = FileBytes(fx->folder.filePath("dag.html"));
        QVERIFY2(page.contains("<h1>Daguitslag Voorjaarscross</h1>"), page.constData());
        QVERIFY(
            page.contains("<tr><td data-label=\"Pos\" class=\"n h\">1</td><td data-label=\"Nr\" class=\"n h\">12</td>"
                          "<td data-label=\"Naam\" class=\"h\"></td><td data-label=\"Manche 1\">2 (22)</td>"
                          "<td data-label=\"Manche 2\">1 (25)</td><td data-label=\"Totaal\" class=\"n\">47</td>"
                          "<td data-label=\"Beslissing\">gelijk: laatste manche beslist</td></tr>"));
        // A name without an extension is published as HTML, the first of the formats offered.
        QVERIFY(FileBytes(fx->folder.filePath("dag-uitslag.html")) == page);
        QCOMPARE(MessageBoxes::Shown(), QStringList());
    }

    void aRaceIsAddedOnlyOnceSavedAndAnUnreadableOneIsNamed() {
        const QString dayPath = fx->folder.filePath("dag.kvd");
        QFile day(dayPath);
        QVERIFY(day.open(QIODevice::WriteOnly));
        day.write("evenement = Najaarscross\n\n[MX1]\nmanche 1 = m1.txt\n");
        day.close();
        fx->TypeLine("3");
        QVERIFY(RunDialog([&](TDagUitslag* dialog) {
            // No day was used before; the one opened names a race that is not there.
            QCOMPARE(dialog->DayPath(), QString());
            FileDialogs::SetNextFileName(dayPath);
            QTest::mouseClick(dialog->OpenButton, Qt::LeftButton);
            QCOMPARE(dialog->EventName->text(), QString("Najaarscross"));
            QCOMPARE(dialog->Message->text(), "Fout: " + dayPath + ":4: wedstrijdbestand m1.txt bestaat niet");
            QTest::keyClicks(dialog->ClassName->lineEdit(), "MX1");
            QTest::mouseClick(dialog->AddButton, Qt::LeftButton);
            QCOMPARE(MessageBoxes::Shown().size(), 1);
            QVERIFY(MessageBoxes::Shown().value(0).startsWith("Bewaar de wedstrijd eerst"));
            QTest::mouseClick(dialog->CloseButton, Qt::LeftButton);
        }));
        QCOMPARE(FileBytes(dayPath), QByteArray("evenement = Najaarscross\n\n[MX1]\nmanche 1 = m1.txt\n"));

        // A saved race whose entry list has no class Quad is not taken into that class.
        QFile race(fx->folder.filePath("q1.txt"));
        QVERIFY(race.open(QIODevice::WriteOnly));
        race.write("5\r\n6\r\n5\r\n6\r\n");
        race.close();
        QFile entries(fx->folder.filePath("q1.deelnemers.csv"));
        QVERIFY(entries.open(QIODevice::WriteOnly));
        entries.write("Nr;Naam;Klasse\r\n5;Jan;MX1\r\n6;Piet;MX1\r\n");
        entries.close();
        fx->Memo1()->SetModified(false);
        FileDialogs::SetNextFileName(race.fileName());
        QVERIFY(fx->Trigger("Openen1"));
        MessageBoxes::ClearShown();
        QVERIFY(RunDialog([&](TDagUitslag* dialog) {
            QCOMPARE(dialog->DayPath(), dayPath);
            QCOMPARE(dialog->ClassName->itemText(0), QString("MX1"));
            dialog->ClassName->lineEdit()->clear();
            QTest::keyClicks(dialog->ClassName->lineEdit(), "Quad");
            QTest::mouseClick(dialog->AddButton, Qt::LeftButton);
            QCOMPARE(MessageBoxes::Shown().size(), 1);
            QCOMPARE(MessageBoxes::Shown().value(0),
                     QString("q1.txt is niet toegevoegd.\nklasse Quad staat niet in de deelnemerslijst van q1.txt"));
            QTest::mouseClick(dialog->CloseButton, Qt::LeftButton);
        }));
        QVERIFY(!FileBytes(dayPath).contains("Quad"));

        // m1.txt now there, but it is a pipe nobody writes to: no race can be read from it.
        QVERIFY(::mkfifo(QFile::encodeName(fx->folder.filePath("m1.txt")).constData(), 0644) == 0);
        MessageBoxes::ClearShown();
        const QString published = fx->folder.filePath("dag.html");
        QVERIFY(RunDialog([&](TDagUitslag* dialog) {
            QCOMPARE(dialog->DayPath(), dayPath);
            const QString message = dialog->Message->text();
            QVERIFY2(message.startsWith("Fout: " + dayPath + ":4: kan ") && message.contains("m1.txt niet lezen: "),
                     qPrintable(message));
            QCOMPARE(dialog->Results->count(), 0);
            FileDialogs::SetNextFileName(published);
            QTest::mouseClick(dialog->PublishButton, Qt::LeftButton);
            QCOMPARE(MessageBoxes::Shown().size(), 1);
            QVERIFY2(MessageBoxes::Shown().value(0).contains(dayPath + ":4: kan "),
                     qPrintable(MessageBoxes::Shown().value(0)));
            QTest::mouseClick(dialog->CloseButton, Qt::LeftButton);
        }));
        QVERIFY(!QFile::exists(published));

        // m1.txt a race now, but its entry list a pipe: the day is not ranked without it, as the race's own sheet
        // would not be.
        QVERIFY(QFile::remove(fx->folder.filePath("m1.txt")));
        PutTestFile(fx->folder.filePath("m1.txt"), "5\r\n6\r\n5\r\n6\r\n");
        const QString entryList = fx->folder.filePath("m1.deelnemers.csv");
        QVERIFY(::mkfifo(QFile::encodeName(entryList).constData(), 0644) == 0);
        QVERIFY(RunDialog([&](TDagUitslag* dialog) {
            const QString message = dialog->Message->text();
            QVERIFY2(message.startsWith("Fout: " + dayPath + ":4: deelnemerslijst " + entryList + " niet te gebruiken"),
                     qPrintable(message));
            QCOMPARE(dialog->Results->count(), 0);
            QTest::mouseClick(dialog->CloseButton, Qt::LeftButton);
        }));
        FileDialogs::SetNextFileName({});
    }

    void aRaceIsTakenOutOfTheDay_data() {
        QTest::addColumn<QString>("gone"); // a race file taken away before the day is opened
        QTest::addColumn<QString>("race"); // "CLASS: RACE"
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QByteArray>("sections");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QString>("mx2First");
        const QString none;
        const QByteArray mx2 = "[MX2]\ntraining = t.txt\nmanche 1 = m1.txt\nmanche 2 = m2.txt\n";
        const QByteArray mx1 = "\n[MX1]\nmanche 1 = q.txt\n";
        const QStringList allTabs{"MX2", "MX1", "MX2: Snelste ronde", "MX2: Startvolgorde manche 1"};
        const QStringList mx2Tabs{"MX2", "MX2: Snelste ronde", "MX2: Startvolgorde manche 1"};
        const QString tie = "1|12||2 (22)|1 (25)|47|gelijk: laatste manche beslist";
        QTest::newRow("answered no") << none << "MX2: manche 1" << false << mx2 + mx1 << allTabs << tie;
        QTest::newRow("first moto, the second renumbered")
            << none << "MX2: manche 1" << true << "[MX2]\ntraining = t.txt\nmanche 1 = m2.txt\n" + mx1 << allTabs
            << QString("1|12||1 (25)|25|");
        QTest::newRow("last moto") << none << "MX2: manche 2" << true
                                   << "[MX2]\ntraining = t.txt\nmanche 1 = m1.txt\n" + mx1 << allTabs
                                   << QString("1|7||1 (25)|25|");
        QTest::newRow("practice") << none << "MX2: training" << true
                                  << "[MX2]\nmanche 1 = m1.txt\nmanche 2 = m2.txt\n" + mx1 << QStringList{"MX2", "MX1"}
                                  << tie;
        QTest::newRow("the only race of a class") << none << "MX1: manche 1" << true << mx2 << mx2Tabs << tie;
        // A day whose race file went missing is mended in the dialog, not by hand.
        QTest::newRow("a race whose file is gone")
            << QString("q.txt") << "MX1: manche 1" << true << mx2 << mx2Tabs << tie;
    }

    // The race leaves the day file after a question, its own file stays, and the day result follows.
    void aRaceIsTakenOutOfTheDay() {
        QFETCH(QString, gone);
        QFETCH(QString, race);
        const QString className = race.section(": ", 0, 0);
        race = race.section(": ", 1);
        QFETCH(bool, yes);
        QFETCH(QByteArray, sections);
        QFETCH(QStringList, tabs);
        QFETCH(QString, mx2First);
        const QString dayPath = WriteTwoClassDay(QDir(fx->folder.path()));
        QVERIFY(!dayPath.isEmpty());
        QVERIFY(gone.isEmpty() || QFile::remove(fx->folder.filePath(gone)));
        QVERIFY(RunDialog([&](TDagUitslag* dialog) {
            QVERIFY(!dialog->RemoveButton->isEnabled());
            FileDialogs::SetNextFileName(dayPath);
            QTest::mouseClick(dialog->OpenButton, Qt::LeftButton);
            if (gone.isEmpty())
                QCOMPARE(TabTitles(dialog),
                         QStringList({"MX2", "MX1", "MX2: Snelste ronde", "MX2: Startvolgorde manche 1"}));
            else
                QCOMPARE(dialog->Message->text(),
                         "Fout: " + dayPath + ":9: wedstrijdbestand " + gone + " bestaat niet");
            QVERIFY(ClickRace(dialog, className, race));
            const QString raceFile = dialog->Races->currentItem()->text(1);
            const QByteArray raceBytes = FileBytes(fx->folder.filePath(raceFile));
            QVERIFY(dialog->RemoveButton->isEnabled());
            MessageBoxes::SetNextAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
            QTest::mouseClick(dialog->RemoveButton, Qt::LeftButton);
            QCOMPARE(MessageBoxes::Shown().size(), 1);
            QVERIFY2(MessageBoxes::Shown().value(0).contains("(" + raceFile + ") uit klasse " + className),
                     qPrintable(MessageBoxes::Shown().value(0)));
            QCOMPARE(DaySections(dayPath), sections);
            QCOMPARE(FileBytes(fx->folder.filePath(raceFile)), raceBytes);
            if (yes)
                QCOMPARE(dialog->Message->text(),
                         raceFile + " is uit klasse " + className + " van de dag gehaald; het bestand blijft bestaan.");
            QCOMPARE(TabTitles(dialog), tabs);
            QCOMPARE(TableRows(dialog, 0).value(0), mx2First);
            // The list shows the day as its file has it.
            QStringList listed;
            for (QTreeWidgetItemIterator it(dialog->Races); *it; ++it)
                listed << ((*it)->parent() ? (*it)->text(0) + " = " + (*it)->text(1) : "[" + (*it)->text(0) + "]");
            QByteArray shown = listed.join(u'\n').toUtf8() + '\n';
            shown.replace("\n[", "\n\n[");
            QCOMPARE(shown, sections);
            QTest::mouseClick(dialog->CloseButton, Qt::LeftButton);
        }));
    }

    // Moto 2 moved above moto 1 with the mouse and back with its access key: the day file numbers the motos again
    // and the tie the last moto breaks goes the other way.
    void aMotoIsMovedAndTheMotosNumberedAgain() {
        const QString dayPath = WriteTwoClassDay(QDir(fx->folder.path()));
        QVERIFY(!dayPath.isEmpty());
        QVERIFY(RunDialog([&](TDagUitslag* dialog) {
            FileDialogs::SetNextFileName(dayPath);
            QTest::mouseClick(dialog->OpenButton, Qt::LeftButton);
            // Enter takes what was typed and does nothing else: were it to press "Nieuwe dag ...", this would be
            // its day.
            const QString notAsked = fx->folder.filePath("nieuw.kvd");
            FileDialogs::SetNextFileName(notAsked);
            QTest::mouseClick(dialog->Place, Qt::LeftButton);
            QTest::keyClicks(dialog->Place, "Lierop");
            QTest::keyClick(dialog->Place, Qt::Key_Return);
            QVERIFY(FileBytes(dayPath).contains("\nplaats = Lierop\n"));
            QVERIFY(!QFile::exists(notAsked));
            QCOMPARE(dialog->DayPath(), dayPath);
            // Which buttons can act on which row: a class itself is not a race, the practice has no place among
            // the motos and is ranked by its best laps, the first moto cannot go up nor the last one down.
            // The result of the chosen race's class comes into view, the practice ranking for a practice.
            const struct {
                const char* className;
                const char* race;
                bool remove, up, down, redFlag;
                const char* tab;
            } rows[] = {{"MX1", "manche 1", true, false, false, true, "MX1"},
                        {"MX2", "", false, false, false, false, "MX2"},
                        {"MX2", "training", true, false, false, false, "MX2: Snelste ronde"},
                        {"MX2", "manche 1", true, false, true, true, "MX2"},
                        {"MX2", "manche 2", true, true, false, true, "MX2"},
                        {"MX1", "manche 1", true, false, false, true, "MX1"}};
            for (const auto& row : rows) {
                QVERIFY(ClickRace(dialog, row.className, row.race));
                const QString where = QStringLiteral("%1 %2").arg(row.className, row.race);
                QCOMPARE(dialog->Results->tabText(dialog->Results->currentIndex()), QString(row.tab));
                QVERIFY2(dialog->RemoveButton->isEnabled() == row.remove, qPrintable(where));
                QVERIFY2(dialog->MotoUp->isEnabled() == row.up, qPrintable(where));
                QVERIFY2(dialog->MotoDown->isEnabled() == row.down, qPrintable(where));
                QVERIFY2(dialog->RedFlag->isEnabled() == row.redFlag, qPrintable(where));
            }
            QVERIFY(ClickRace(dialog, "MX2", "manche 2"));
            QTest::mouseClick(dialog->MotoUp, Qt::LeftButton);
            QCOMPARE(DaySections(dayPath),
                     QByteArray(
                         "[MX2]\ntraining = t.txt\nmanche 1 = m2.txt\nmanche 2 = m1.txt\n\n[MX1]\nmanche 1 = q.txt\n"));
            QCOMPARE(TableRows(dialog, 0).mid(0, 2),
                     QStringList({"1|7||2 (22)|1 (25)|47|gelijk: laatste manche beslist",
                                  "2|12||1 (25)|2 (22)|47|gelijk: laatste manche beslist"}));
            // The moved moto stays chosen, now first; the button that cannot act again gives the keyboard to the list.
            QCOMPARE(dialog->Races->currentItem()->text(0), QString("manche 1"));
            QCOMPARE(dialog->Races->currentItem()->text(1), QString("m2.txt"));
            QVERIFY(!dialog->MotoUp->isEnabled());
            QCOMPARE(dialog->focusWidget(), dialog->Races);
            QVERIFY(dialog->MotoDown->isEnabled());
            QCOMPARE(dialog->Message->text(), QString("m2.txt is nu manche 1 van klasse MX2."));
            // Access keys reach a window that has the keyboard.
            dialog->activateWindow();
            QVERIFY(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
            // A button's access key clicks it the way the mouse does, pressed for a moment first.
            QTest::keyClick(dialog, Qt::Key_M, Qt::AltModifier);
            QTRY_COMPARE(
                DaySections(dayPath),
                QByteArray(
                    "[MX2]\ntraining = t.txt\nmanche 1 = m1.txt\nmanche 2 = m2.txt\n\n[MX1]\nmanche 1 = q.txt\n"));
            QCOMPARE(TableRows(dialog, 0).value(0), QString("1|12||2 (22)|1 (25)|47|gelijk: laatste manche beslist"));
            QCOMPARE(dialog->Races->currentItem()->text(0), QString("manche 2"));
            QCOMPARE(dialog->Races->currentItem()->text(1), QString("m2.txt"));
            VERIFY_TEXTS_WHOLE(dialog);
            QTest::mouseClick(dialog->CloseButton, Qt::LeftButton);
        }));
        QCOMPARE(MessageBoxes::Shown(), QStringList());
    }

    // Moto 2 stopped by a red flag after lap 1, set with the arrow keys: the day file keeps the lap, the moto counts
    // as it stood then and the tie is gone; the lap goes along when the moto moves, a lap the chart does not have is
    // refused, and "geen" takes the flag away again.
    void aRedFlagLapIsSetForAMoto() {
        const QString dayPath = WriteTwoClassDay(QDir(fx->folder.path()));
        QVERIFY(!dayPath.isEmpty());
        const QByteArray mx1 = "\n[MX1]\nmanche 1 = q.txt\n";
        QVERIFY(RunDialog([&](TDagUitslag* dialog) {
            FileDialogs::SetNextFileName(dayPath);
            QTest::mouseClick(dialog->OpenButton, Qt::LeftButton);
            QVERIFY(ClickRace(dialog, "MX2", "manche 2"));
            QCOMPARE(dialog->RedFlag->text(), QString("geen"));
            QTest::mouseClick(dialog->RedFlag, Qt::LeftButton);
            QTest::keyClick(dialog->RedFlag, Qt::Key_Up);
            QCOMPARE(DaySections(dayPath),
                     "[MX2]\ntraining = t.txt\nmanche 1 = m1.txt\nmanche 2 = m2.txt\nrode vlag manche 2 = 1\n" + mx1);
            QCOMPARE(TableRows(dialog, 0).mid(0, 2),
                     QStringList({"1|7||1 (25)|1 (25)|50|", "2|12||2 (22)|2 (22)|44|"}));
            QCOMPARE(RaceRow(dialog, "MX2", "manche 2")->text(2), QString("na ronde 1"));
            QCOMPARE(dialog->Races->currentItem(), RaceRow(dialog, "MX2", "manche 2"));

            QVERIFY(ClickRace(dialog, "MX2", "manche 2"));
            QTest::mouseClick(dialog->MotoUp, Qt::LeftButton);
            QCOMPARE(DaySections(dayPath),
                     "[MX2]\ntraining = t.txt\nmanche 1 = m2.txt\nrode vlag manche 1 = 1\nmanche 2 = m1.txt\n" + mx1);
            QCOMPARE(dialog->RedFlag->value(), 1);

            // The leader rode 2 laps: lap 5 stays out of the day file.
            const QByteArray before = FileBytes(dayPath);
            dialog->RedFlag->setFocus();
            QTest::keyClick(dialog->RedFlag, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(dialog->RedFlag, "5");
            // Enter takes the lap and does nothing else: were it to press "Nieuwe dag ...", this would be its day.
            const QString notAsked = fx->folder.filePath("nieuw.kvd");
            FileDialogs::SetNextFileName(notAsked);
            QTest::keyClick(dialog->RedFlag, Qt::Key_Return);
            QVERIFY(!QFile::exists(notAsked));
            QCOMPARE(dialog->DayPath(), dayPath);
            QCOMPARE(MessageBoxes::Shown(), QStringList({"Manche 1 van klasse MX2 krijgt geen rode vlag na ronde 5.\n"
                                                         "rode vlag na ronde 5: m2.txt heeft geen ronde 5 (de leider "
                                                         "reed 2 ronden)"}));
            QCOMPARE(FileBytes(dayPath), before);
            QCOMPARE(dialog->RedFlag->value(), 1);
            QCOMPARE(TableRows(dialog, 0).value(0), QString("1|7||1 (25)|1 (25)|50|"));

            QTest::keyClick(dialog->RedFlag, Qt::Key_Down);
            QCOMPARE(dialog->RedFlag->text(), QString("geen"));
            QCOMPARE(DaySections(dayPath), "[MX2]\ntraining = t.txt\nmanche 1 = m2.txt\nmanche 2 = m1.txt\n" + mx1);
            QCOMPARE(TableRows(dialog, 0).value(0), QString("1|7||2 (22)|1 (25)|47|gelijk: laatste manche beslist"));
            QVERIFY(RaceRow(dialog, "MX2", "manche 1")->text(2).isEmpty());
            QTest::mouseClick(dialog->CloseButton, Qt::LeftButton);
        }));
    }

    void aDayFileThatNamesNoRulesSaysWhichItGets() {
        const QString race = SaveRace({"1", "2", "1", "2"}, "m1.txt");
        QVERIFY(!race.isEmpty());
        const QString dayPath = fx->folder.filePath("eigen.kvd");
        PutTestFile(dayPath, "evenement = Najaarscross\n[MX1]\nmanche 1 = m1.txt\n");
        QVERIFY(RunDialog([&](TDagUitslag* dialog) {
            FileDialogs::SetNextFileName(dayPath);
            QTest::mouseClick(dialog->OpenButton, Qt::LeftButton);
            QCOMPARE(dialog->Message->text(),
                     "Let op: " + dayPath + ": geen regels of punten genoemd: regels = internationaal genomen");
            QTest::mouseClick(dialog->CloseButton, Qt::LeftButton);
        }));
    }
};

QTEST_MAIN(DayWindowTest)
#include "test_daywindow.moc"
