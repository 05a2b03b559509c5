// Text from outside (a typed start number, a file's contents) never widens the window beyond the screen, and a file
// that is no passing list is opened only when the operator says so.
#include "AppTestSupport.h"

#include "ElidedLabel.h"
#include "FileDialogs.h"
#include "WindowPlace.h"

#include <QFile>
#include <QScreen>

namespace {
QString WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}
} // namespace

class OutsideTextWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TWindowFixture> fx;

    // A line too long to type key by key, put at the end and confirmed with a real Enter.
    void ConfirmLongLine(const QString& text) {
        TPassingListEdit* list = fx->Memo1();
        list->Append(text);
        list->setFocus();
        list->moveCursor(QTextCursor::End);
        QTest::keyClick(list, Qt::Key_Return);
    }

private slots:
    void init() { fx = std::make_unique<TWindowFixture>(); }
    void cleanup() {
        if (fx && fx->form)
            fx->Memo1()->SetModified(false);
        fx.reset();
    }

    void aHugeStartNumberIsCutInTheStatusLine() {
        fx->form->SetEntryFilter(EntryFilterFromNumbers({"1", "2"}));
        const QSize before = fx->form->size();
        const QSize least = fx->form->minimumSizeHint();
        const QString number(100000, u'9');
        ConfirmLongLine(number);
        auto* status = qobject_cast<TElidedLabel*>(fx->form->findChild<QLabel*>("CheckWarning"));
        QVERIFY(status);
        QVERIFY(status->isVisible());
        QCOMPARE(status->text(), "Onbekend startnummer: " + number);
        QCoreApplication::processEvents();
        QVERIFY(status->ShownText().startsWith("Onbekend startnummer: 99"));
        QVERIFY(status->ShownText().endsWith(u'…'));
        QVERIFY(status->width() <= fx->form->width());
        // The status line's row is new; the width is what it was.
        QCOMPARE(fx->form->size(), before);
        QCOMPARE(fx->form->minimumSizeHint().width(), least.width());
    }

    void aHugeFastestRiderIsCutInTheTimingStrip() {
        const QSize before = fx->form->size();
        const QSize least = fx->form->minimumSizeHint();
        fx->SpeedButton1()->click();
        const QString number(100000, u'8');
        ConfirmLongLine(number);
        fx->clock.Advance(60.0 / 86400);
        ConfirmLongLine(number);
        auto* rider = qobject_cast<TElidedLabel*>(fx->Panel2()->findChild<QLabel*>("Label8"));
        QVERIFY(rider);
        QCOMPARE(rider->text(), number);
        QVERIFY(rider->ShownText().endsWith(u'…'));
        QCOMPARE(fx->form->size(), before);
        QCOMPARE(fx->form->minimumSizeHint(), least);
        fx->SpeedButton1()->click();
    }

    void aFileThatIsNoPassingListIsOpenedOnlyWhenAskedFor() {
        fx->TypeLine("12");
        fx->Memo1()->SetModified(false);
        const QSize before = fx->form->size();
        const QString picture =
            WriteFile(fx->folder.filePath("foto.png"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
        MessageBoxes::ClearShown();
        MessageBoxes::SetNextAnswer(QMessageBox::No);
        FileDialogs::SetNextFileName(picture);
        QVERIFY(fx->Trigger("Openen1"));
        QCOMPARE(MessageBoxes::Shown(), QStringList{"Dit lijkt geen doorkomstenlijst: toch openen?"});
        QCOMPARE(fx->Memo1()->toPlainText(), QString("12\n"));
        QCOMPARE(fx->Race().FileName(), QString());
        // Said yes to: opened as any other file.
        MessageBoxes::SetNextAnswer(QMessageBox::Yes);
        FileDialogs::SetNextFileName(picture);
        QVERIFY(fx->Trigger("Openen1"));
        QCOMPARE(fx->Race().FileName(), picture);
        QCOMPARE(fx->form->size(), before);
        // A passing list is opened without a question.
        MessageBoxes::ClearShown();
        const QString race = WriteFile(fx->folder.filePath("heat.txt"), "1\r\n2\r\n1\r\n2\r\n");
        FileDialogs::SetNextFileName(race);
        QVERIFY(fx->Trigger("Openen1"));
        QVERIFY(!MessageBoxes::Shown().contains("Dit lijkt geen doorkomstenlijst: toch openen?"));
        QCOMPARE(fx->Race().FileName(), race);
    }

    void aRestoredPlaceIsKeptOnTheScreen() {
        const QString preferences = fx->folder.filePath("kalvitor.conf");
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        fx->form->setGeometry(room.left() + 40, room.top() + 30, room.width() * 12, room.height() + 300);
        KeepWindowPlace(*fx->form);
        TWindowFixture next([&](TWindowFixture& f) {
            Preferences::SetFile(preferences);
            RestoreWindowPlace(*f.form);
        });
        // As large as the screen allows, or the least the window's fonts need where that is more.
        const QSize least = next.form->minimumSizeHint();
        QCOMPARE(next.form->width(), std::max(room.width(), least.width()));
        QCOMPARE(next.form->height(), std::max(room.height(), least.height()));
        if (least.width() <= room.width() && least.height() <= room.height())
            QVERIFY(room.contains(next.form->frameGeometry()));
    }
};

QTEST_MAIN(OutsideTextWindowTest)
#include "test_outsidetextwindow.moc"
