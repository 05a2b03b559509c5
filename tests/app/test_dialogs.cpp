/*
 * Drives the copy dialog (TCopyData), the circuit length dialog (TInstel) and the clipboard
 * helpers through Qt Test, checking their texts, fonts, geometry and the choices they return. A
 * modal dialog is answered by queuing a callback with AnswerNextDialog before the blocking call
 * (Execute or AskCircuitLength), so the answer must always be queued first or the test would wait
 * forever. The clipboard tests fill a TStringGrid, turn it into text with ChartAsTabText or
 * ResultAsText, pass that to CopyTextToClipboard and read the system clipboard back.
 */
#include "Clipboard.h"
#include "CopyVraag.h"
#include "Instellen.h"
#include "LayoutCheck.h"
#include "chart/ChartText.h"
#include "model/StringGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {
// Runs `answer` on the next modal dialog once it is open.
void AnswerNextDialog(std::function<void(QWidget*)> answer) {
    // A zero-delay timer fires only once control is back in an event loop, which is the dialog's
    // own modal loop; if no modal widget is up yet, the callback queues itself again and so checks
    // once per event-loop pass.
    QTimer::singleShot(0, [answer] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            answer(dialog);
        else
            AnswerNextDialog(answer);
    });
}

void Click(QWidget* dialog, const char* name) {
    auto* button = dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
    // In a void helper a failed QVERIFY2 records the failure, named after the button, and returns
    // from Click without clicking.
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Types `text` into the circuit length field over what it shows, then confirms with the "Ok" button.
void TypeLengthAndConfirm(const QString& text) {
    AnswerNextDialog([text](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>("Edit1");
        // Ctrl+A selects the shown length so Delete clears it; without this the typed text would
        // be added to the old value.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        Click(dialog, "Button1");
    });
}

void SetClipboard(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

QString ClipboardText() {
    return QGuiApplication::clipboard()->text();
}
} // namespace

class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void copyDialogLayout() {
        TCopyData dialog;
        QCOMPARE(dialog.windowTitle(), QString("Kopieer gegevens"));
        // The size must be at least the designed 194 by 128, and equal minimum and maximum sizes
        // mean the dialog cannot be resized.
        QVERIFY(dialog.width() >= 194 && dialog.height() >= 128);
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QCOMPARE(dialog.property("helpContext").toInt(), 40);
        QCOMPARE(dialog.font().family(), QString("MS Sans Serif"));
        QCOMPARE(dialog.font().pixelSize(), 11);
        QCOMPARE(dialog.Label1->text(), QString("Kopieer gegevens naar het klembord:"));
        QCOMPARE(dialog.Item(0)->text(), QString("Uitslag"));
        QCOMPARE(dialog.Item(1)->text(), QString("Alle gegevens"));
        QVERIFY(dialog.Item(0)->isChecked());
        QCOMPARE(dialog.ItemIndex(), 0);
        QCOMPARE(dialog.Button1->text(), QString("&Ok"));
        QCOMPARE(dialog.Button2->text(), QString("Annuleren"));
        // The texts fit their boxes in the dialog's font.
        QVERIFY(dialog.Label1->sizeHint().width() <= dialog.Label1->width());
        for (int i = 0; i < 2; ++i)
            QVERIFY(dialog.Item(i)->sizeHint().width() <= dialog.Item(i)->width());
        // Every control inside the client area.
        for (QWidget* w : {static_cast<QWidget*>(dialog.Label1), static_cast<QWidget*>(dialog.RadioGroup1),
                           static_cast<QWidget*>(dialog.Button1), static_cast<QWidget*>(dialog.Button2)})
            QVERIFY2(dialog.rect().contains(w->geometry()), qPrintable(w->objectName()));
        VERIFY_TEXTS_WHOLE(&dialog);
        // The choices and the buttons stay in the middle as the dialog grows.
        const auto offCentre = [&dialog](const QWidget* first, const QWidget* last) {
            // Compares the left margin of `first` with the right margin of `last`;
            // geometry().right() is x + width - 1. With width 194, Button1 at x 17 and Button2
            // ending at 102 + 75 - 1 = 176, the right margin is 194 - 176 - 1 = 17, so the
            // difference is 0.
            return qAbs(first->x() - (dialog.width() - last->geometry().right() - 1));
        };
        QVERIFY(offCentre(dialog.RadioGroup1, dialog.RadioGroup1) <= 1);
        QVERIFY(offCentre(dialog.Button1, dialog.Button2) <= 1);
    }

    // With a font in which every text fits, the dialogs are exactly as designed.
    void dialogsAreAsDesignedWhereTheFontFits() {
        // An 8-pixel font is small enough that no control has to grow, so the exact designed
        // geometry can be compared.
        QFont narrow(QStringLiteral("DejaVu Sans"));
        narrow.setPixelSize(8);
        TCopyData copy;
        copy.setFont(narrow);
        QCOMPARE(copy.size(), QSize(194, 128));
        QCOMPARE(copy.Label1->geometry(), QRect(6, 8, 184, 13));
        QCOMPARE(copy.RadioGroup1->geometry(), QRect(8, 26, 178, 62));
        // The radio items' geometry is relative to RadioGroup1, not to the dialog.
        QCOMPARE(copy.Item(0)->geometry(), QRect(10, 10, 160, 18));
        QCOMPARE(copy.Item(1)->geometry(), QRect(10, 32, 160, 18));
        QCOMPARE(copy.Button1->geometry(), QRect(17, 96, 75, 25));
        QCOMPARE(copy.Button2->geometry(), QRect(102, 96, 75, 25));

        TInstel length;
        length.setFont(narrow);
        QCOMPARE(length.size(), QSize(263, 78));
        QCOMPARE(length.Label1->pos(), QPoint(28, 16));
        QCOMPARE(length.Edit1->geometry(), QRect(140, 12, 69, 21));
        QCOMPARE(length.Label2->pos(), QPoint(216, 16));
        QCOMPARE(length.Button1->geometry(), QRect(54, 44, 75, 25));
        QCOMPARE(length.Button2->geometry(), QRect(134, 44, 75, 25));
    }

    void copyDialogCancelAndCloseGiveMinusOne() {
        {
            TCopyData dialog;
            AnswerNextDialog([](QWidget* d) {
                // A choice made before cancelling does not count.
                Click(d, "RadioGroup1Item1");
                Click(d, "Button2");
            });
            // Passing true leaves the "Uitslag" choice enabled; cancelling gives -1 even though
            // the second choice was clicked first.
            QCOMPARE(dialog.Execute(true), -1);
        }
        {
            TCopyData dialog;
            AnswerNextDialog([](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
            QCOMPARE(dialog.Execute(true), -1);
        }
        {
            TCopyData dialog;
            AnswerNextDialog([](QWidget* d) { d->close(); });
            QCOMPARE(dialog.Execute(true), -1);
        }
    }

    void copyDialogOkWithTheResult() {
        TCopyData dialog;
        AnswerNextDialog([](QWidget* d) {
            QVERIFY(d->findChild<QRadioButton*>("RadioGroup1Item0")->isEnabled());
            Click(d, "Button1");
        });
        // 0 is the index of "Uitslag", the choice checked by default.
        QCOMPARE(dialog.Execute(true), 0);
    }

    void copyDialogChoosingAllData() {
        TCopyData dialog;
        AnswerNextDialog([](QWidget* d) {
            Click(d, "RadioGroup1Item1");
            Click(d, "Button1");
        });
        // 1 is the index of "Alle gegevens".
        QCOMPARE(dialog.Execute(true), 1);
    }

    void copyDialogWithoutResultColumnOffersOnlyAllData() {
        TCopyData dialog;
        bool checked = false;
        AnswerNextDialog([&checked](QWidget* d) {
            auto* result = d->findChild<QRadioButton*>("RadioGroup1Item0");
            auto* all = d->findChild<QRadioButton*>("RadioGroup1Item1");
            QVERIFY(!result->isEnabled());
            QVERIFY(all->isChecked());
            // Neither a click nor the arrow keys reach the disabled item.
            QTest::mouseClick(result, Qt::LeftButton);
            all->setFocus();
            // If the disabled first item could be reached, Up would move the check to it;
            // `checked` is read before Return closes the dialog.
            QTest::keyClick(all, Qt::Key_Up);
            checked = all->isChecked();
            // Return activates the default button, so the dialog is accepted with the only
            // available choice, 1.
            QTest::keyClick(d, Qt::Key_Return);
        });
        QCOMPARE(dialog.Execute(false), 1);
        QVERIFY(checked);
    }

    void clipboardGetsTheChartAsPlainText() {
        TStringGrid grid(4, 3);
        // The grid is 4 columns by 3 rows and SetCell takes the column first, so rows[r][c] goes
        // to column c of row r.
        const QStringList rows[] = {{"PL", "1", "2", "Uitslag"}, {"1", "7", "a12", "7"}, {"2", "a12", "", ""}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                grid.SetCell(c, r, rows[r][c]);
        // Setting a known value first shows that the copy replaced it.
        SetClipboard("before");
        CopyTextToClipboard(ChartAsTabText(grid));
        // Cells are joined with tabs and every row ends in CRLF; empty cells still keep their tab,
        // as in "2\ta12\t\t\r\n".
        QCOMPARE(ClipboardText(), QString("PL\t1\t2\tUitslag\r\n1\t7\ta12\t7\r\n2\ta12\t\t\r\n"));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data->hasText());
        QVERIFY(!data->hasHtml());
        CopyTextToClipboard(ResultAsText(grid));
        // From the "Uitslag" column, holding "7" and an empty cell below its header, only "7\r\n"
        // comes back.
        QCOMPARE(ClipboardText(), QString("7\r\n"));
    }

    void emptyTextLeavesTheClipboardAsItWas() {
        SetClipboard("before");
        CopyTextToClipboard(QString());
        QCOMPARE(ClipboardText(), QString("before"));
        // A result column without riders gives no text at all.
        TStringGrid grid(3, 3);
        // Only the header is set, so the result column has no rider values under it.
        grid.SetCell(2, 0, "Uitslag");
        CopyTextToClipboard(ResultAsText(grid));
        QCOMPARE(ClipboardText(), QString("before"));
    }

    void circuitLengthDialogLayout() {
        TInstel dialog;
        QCOMPARE(dialog.windowTitle(), QString("Kalvitor instellingen"));
        QCOMPARE(dialog.font().family(), QString("MS Sans Serif"));
        QCOMPARE(dialog.font().pixelSize(), 11);
        QCOMPARE(dialog.Label1->text(), QString("Lengte van het circuit:"));
        QCOMPARE(dialog.Label1->pos(), QPoint(28, 16));
        QCOMPARE(dialog.Edit1->y(), 12);
        QCOMPARE(dialog.Edit1->size(), QSize(69, 21));
        QCOMPARE(dialog.Edit1->maxLength(), 5);
        QCOMPARE(dialog.Label2->text(), QString("meter"));
        QCOMPARE(dialog.Button1->text(), QString("Ok"));
        QCOMPARE(dialog.Button1->size(), QSize(75, 25));
        QCOMPARE(dialog.Button2->text(), QString("Annuleren"));
        QCOMPARE(dialog.Button2->size(), QSize(75, 25));
        // The label ends before the field starts, "meter" follows the field, and the window holds them all.
        QVERIFY(dialog.Label1->geometry().right() < dialog.Edit1->x());
        QVERIFY(dialog.Edit1->geometry().right() < dialog.Label2->x());
        QVERIFY(dialog.width() >= 263 && dialog.height() >= 78);
        // The window may not shrink below the size it opens with.
        QCOMPARE(dialog.minimumSize(), dialog.size());
        VERIFY_TEXTS_WHOLE(&dialog);
    }

    void circuitLengthOkStoresWholeNumbers() {
        TInstel dialog;
        struct Case {
            QString typed;
            qint32 expected;
        } cases[] = {{"1250", 1250}, {"-5", -5}, {"0", 0}, {"abc", 1100}, {"", 1100}, {"12 3", 1100}, {"1.5", 1100}};
        for (const auto& c : cases) {
            // Reset on every case because AskCircuitLength writes into `length` through the
            // reference.
            qint32 length = 1100;
            // Queued before AskCircuitLength, which blocks until the dialog closes.
            TypeLengthAndConfirm(c.typed);
            AskCircuitLength(dialog, length);
            QVERIFY2(length == c.expected, qPrintable(c.typed));
        }
    }

    void circuitLengthShowsTheLengthAndTypingReplacesIt() {
        TInstel dialog;
        qint32 length = 1100;
        QString shown;
        AnswerNextDialog([&shown](QWidget* d) {
            auto* edit = d->findChild<QLineEdit*>("Edit1");
            shown = edit->text();
            // The shown length is selected, so typing replaces it; Enter confirms.
            QTest::keyClicks(edit, "800");
            QTest::keyClick(edit, Qt::Key_Return);
        });
        AskCircuitLength(dialog, length);
        // The field opened with the current length, and typing "800" replaced it because it was
        // selected.
        QCOMPARE(shown, QString("1100"));
        QCOMPARE(length, 800);
    }

    void circuitLengthFieldTakesFiveCharacters() {
        TInstel dialog;
        qint32 length = 1100;
        TypeLengthAndConfirm("1234567");
        AskCircuitLength(dialog, length);
        // maxLength 5 cuts "1234567" to "12345".
        QCOMPARE(length, 12345);
    }

    void circuitLengthLongerThanTheFieldIsKeptOnOk() {
        TInstel dialog;
        // This value has 11 characters, more than the 5 the field takes, yet it is shown whole and
        // Ok keeps it.
        qint32 length = -2000000000;
        QString shown;
        AnswerNextDialog([&shown](QWidget* d) {
            shown = d->findChild<QLineEdit*>("Edit1")->text();
            Click(d, "Button1");
        });
        AskCircuitLength(dialog, length);
        QCOMPARE(shown, QString("-2000000000"));
        QCOMPARE(length, -2000000000);
        // The next showing of an ordinary length takes five characters again.
        length = 1100;
        TypeLengthAndConfirm("999999");
        AskCircuitLength(dialog, length);
        // "999999" is cut to 99999, so the field is back to 5 characters after the long value.
        QCOMPARE(length, 99999);
    }

    void circuitLengthCancelAndCloseKeepTheLength() {
        TInstel dialog;
        qint32 length = 1100;
        AnswerNextDialog([](QWidget* d) {
            QTest::keyClicks(d->findChild<QLineEdit*>("Edit1"), "1250");
            // "1250" is typed into the field, but cancelling leaves the length at 1100.
            Click(d, "Button2");
        });
        AskCircuitLength(dialog, length);
        QCOMPARE(length, 1100);
        AnswerNextDialog([](QWidget* d) {
            QTest::keyClicks(d->findChild<QLineEdit*>("Edit1"), "1250");
            d->close();
        });
        AskCircuitLength(dialog, length);
        QCOMPARE(length, 1100);
        AnswerNextDialog([](QWidget* d) {
            QTest::keyClicks(d->findChild<QLineEdit*>("Edit1"), "1250");
            QTest::keyClick(d, Qt::Key_Escape);
        });
        AskCircuitLength(dialog, length);
        QCOMPARE(length, 1100);
    }
};

// QTEST_MAIN creates the QApplication that the widgets and the clipboard need.
QTEST_MAIN(DialogsTest)
#include "test_dialogs.moc"
