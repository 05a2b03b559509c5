// The day's results from the window: a day made, the saved races added to it as its motos, the points and the day
// order read off the dialog, the day published, and what a race that cannot be read does to it.
#include "AppTestSupport.h"
#include "LayoutCheck.h"

#include "DagUitslag.h"
#include "ElidedLabel.h"
#include "FileDialogs.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>

#include <sys/stat.h>

namespace {
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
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
        QVERIFY(page.contains("<tr><td class=\"n\">1</td><td class=\"n\">12</td><td></td><td>2 (22)</td><td>1 (25)</td>"
                              "<td class=\"n\">47</td>"
                              "<td>gelijk: laatste manche beslist</td></tr>"));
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
        FileDialogs::SetNextFileName({});
    }
};

QTEST_MAIN(DayWindowTest)
#include "test_daywindow.moc"
