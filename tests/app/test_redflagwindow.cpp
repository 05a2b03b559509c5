// A race stopped by a red flag, from the window: the lap chosen in its dialog with the order shown as it changes, the
// result published per class as CSV and HTML and read back, and the command unavailable without a chart.
#include "AppTestSupport.h"
#include "LayoutCheck.h"

#include "Evenement.h"
#include "FileDialogs.h"
#include "RodeVlag.h"

#include <QFile>
#include <QSpinBox>
#include <QTableWidget>

namespace {
// The preview's rows, cells joined by "|".
QStringList PreviewRows(const TRodeVlag* dialog) {
    QStringList rows;
    for (int r = 0; r < dialog->Preview->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < dialog->Preview->columnCount(); ++c)
            cells << (dialog->Preview->item(r, c) ? dialog->Preview->item(r, c)->text() : QString());
        rows << cells.join(u'|');
    }
    return rows;
}
} // namespace

class RedFlagWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TWindowFixture> fx;

    QMenu* Bestand() { return fx->form->findChild<QMenu*>("Bestand1"); }

    // Opens the Bestand menu with Alt+B, as an official would.
    bool OpenBestandWithKeys() {
        // The menu bar's keys work in the active window; a dialog just closed may not have handed activation back.
        fx->form->activateWindow();
        if (!QTest::qWaitForWindowActive(fx->form.get()))
            return false;
        QTest::keyClick(fx->form.get(), Qt::Key_B, Qt::AltModifier);
        return QTest::qWaitFor([this] { return QApplication::activePopupWidget() == Bestand(); });
    }

    // "Uitslag rode vlag ..." from the Bestand menu by its access key; `drive` gets the dialog and closes it.
    bool RunDialog(std::function<void(TRodeVlag*)> drive) {
        bool ran = false;
        AnswerNextDialog([&](QWidget* widget) {
            auto* dialog = qobject_cast<TRodeVlag*>(widget);
            if (dialog) {
                ran = true;
                drive(dialog);
            }
            if (QApplication::activeModalWidget() == widget)
                widget->close();
        });
        if (!OpenBestandWithKeys())
            return false;
        QTest::keyClick(Bestand(), Qt::Key_L);
        return ran;
    }

private slots:
    void init() { fx = std::make_unique<TWindowFixture>(); }
    void cleanup() {
        if (fx && fx->form)
            fx->Memo1()->SetModified(false);
        fx.reset();
    }

    void theRedFlagResultIsChosenByLapAndPublishedPerClass() {
        // Lap 1: 7 12 9 31; lap 2: 12 7 31 9; lap 3: 12 9, when the red flag came out.
        const QString racePath = fx->folder.filePath("moto.txt");
        PutTestFile(racePath, "7\r\n12\r\n9\r\n31\r\n12\r\n7\r\n31\r\n9\r\n12\r\n9\r\n");
        PutTestFile(fx->folder.filePath("moto.deelnemers.csv"),
                    "Nr;Naam;Klasse\r\n7;Jan;MX1\r\n12;Piet;MX1\r\n9;Kees;MX2\r\n");
        SaveSheetHeading(*Preferences::Open(), {QStringLiteral("Voorjaarscross"), QStringLiteral("Lierop")});
        FileDialogs::SetNextFileName(racePath);
        QVERIFY(fx->Trigger("Openen1"));
        QVERIFY(fx->Race().ChartHasRows());
        MessageBoxes::ClearShown();

        // The check still has two lines open (31 is on no entry list), so publishing asks first. No: not even the
        // dialog comes.
        const QString question = "2 meldingen van de controle staan nog open (Bewerken > Controle). Toch publiceren?";
        MessageBoxes::SetNextAnswer(QMessageBox::No);
        emit Bestand()->aboutToShow();
        QVERIFY(fx->Trigger("Rodevlag1"));
        QCOMPARE(MessageBoxes::Shown(), QStringList{question});
        QVERIFY(!fx->form->findChild<TRodeVlag*>());

        const QString csvPath = fx->folder.filePath("rode-vlag.csv");
        MessageBoxes::SetNextAnswer(QMessageBox::Yes);
        QVERIFY(RunDialog([&](TRodeVlag* dialog) {
            // The lap before the stop, and no lap beyond the leader's.
            QCOMPARE(dialog->Lap->value(), 2);
            QCOMPARE(dialog->Lap->minimum(), 1);
            QCOMPARE(dialog->Lap->maximum(), 3);
            QCOMPARE(PreviewRows(dialog),
                     QStringList({"MX1|1|12|Piet|2", "MX1|2|7|Jan|2", "MX2|1|9|Kees|2", "Zonder klasse|1|31||2"}));
            QTest::keyClick(dialog->Lap, Qt::Key_Up);
            QCOMPARE(dialog->Lap->value(), 3);
            QCOMPARE(PreviewRows(dialog),
                     QStringList({"MX1|1|12|Piet|3", "MX1|2|7|Jan|2", "MX2|1|9|Kees|3", "Zonder klasse|1|31||2"}));
            QTest::keyClick(dialog->Lap, Qt::Key_Up);
            QCOMPARE(dialog->Lap->value(), 3);
            QTest::keyClick(dialog->Lap, Qt::Key_Down);
            QTest::keyClick(dialog->Lap, Qt::Key_Down);
            QCOMPARE(dialog->Lap->value(), 1);
            QCOMPARE(PreviewRows(dialog),
                     QStringList({"MX1|1|7|Jan|1", "MX1|2|12|Piet|1", "MX2|1|9|Kees|1", "Zonder klasse|1|31||1"}));
            VERIFY_TEXTS_WHOLE(dialog);
            FileDialogs::SetNextFileName(csvPath);
            QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
        }));
        QCOMPARE(FileBytes(csvPath), QByteArray("\xEF\xBB\xBFTabel;Pos;Nr;Naam;Ronden\r\nMX1;1;7;Jan;1\r\n"
                                                "MX1;2;12;Piet;1\r\nTabel;Pos;Nr;Naam;Ronden\r\nMX2;1;9;Kees;1\r\n"
                                                "Tabel;Pos;Nr;Naam;Ronden\r\nZonder klasse;1;31;;1\r\n"));

        // Again at the lap offered, taken with Enter, as HTML: the event heads the sheet, the lap under it.
        const QString htmlPath = fx->folder.filePath("rode-vlag.html");
        MessageBoxes::SetNextAnswer(QMessageBox::Yes);
        QVERIFY(RunDialog([&](TRodeVlag* dialog) {
            QCOMPARE(dialog->Lap->value(), 2);
            FileDialogs::SetNextFileName(htmlPath);
            QTest::keyClick(dialog->Lap, Qt::Key_Return);
        }));
        const QByteArray page = FileBytes(htmlPath);
        QVERIFY2(page.contains("<h1>Voorjaarscross</h1>\n<p>Uitslag na ronde 2 (rode vlag)</p>\n<p>moto, Lierop</p>\n"),
                 page.constData());
        QVERIFY2(page.contains("<h2>MX1</h2>"), page.constData());
        QVERIFY(page.contains(
            "<tr><td data-label=\"Pos\" class=\"n h\">1</td><td data-label=\"Nr\" class=\"n h\">12</td>"
            "<td data-label=\"Naam\" class=\"h\">Piet</td><td data-label=\"Ronden\" class=\"n\">2</td></tr>\n"
            "<tr><td data-label=\"Pos\" class=\"n h\">2</td><td data-label=\"Nr\" class=\"n h\">7</td>"
            "<td data-label=\"Naam\" class=\"h\">Jan</td><td data-label=\"Ronden\" class=\"n\">2</td></tr>"));
        QVERIFY(page.contains("<h2>Zonder klasse</h2>"));

        // Cancelled: nothing is written.
        const QString cancelledPath = fx->folder.filePath("niet.csv");
        MessageBoxes::SetNextAnswer(QMessageBox::Yes);
        QVERIFY(RunDialog([&](TRodeVlag* dialog) {
            FileDialogs::SetNextFileName(cancelledPath);
            QTest::keyClick(dialog->Lap, Qt::Key_Escape);
        }));
        QVERIFY(!QFile::exists(cancelledPath));
        FileDialogs::SetNextFileName({});
        QCOMPARE(MessageBoxes::Shown(), QStringList(4, question));
    }

    void withoutAChartTheCommandIsOff() {
        QVERIFY(OpenBestandWithKeys());
        QAction* command = fx->form->findChild<QAction*>("Rodevlag1");
        QVERIFY(command);
        QVERIFY(!command->isEnabled());
        QTest::keyClick(Bestand(), Qt::Key_Escape);
        QTRY_VERIFY(!Bestand()->isVisible());
        for (const char* number : {"5", "8", "5", "8"})
            fx->TypeLine(QString::fromLatin1(number));
        QVERIFY(OpenBestandWithKeys());
        QVERIFY(command->isEnabled());
        QTest::keyClick(Bestand(), Qt::Key_Escape);
    }
};

QTEST_MAIN(RedFlagWindowTest)
#include "test_redflagwindow.moc"
