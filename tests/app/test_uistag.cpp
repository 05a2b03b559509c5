/*
 * Tests the result settings dialog TUitslagInstel and its TSpinEdit fields. It covers the fixed
 * layout and captions, and how Execute loads the flags, the two numbers and the flag line into the
 * controls. It also covers how Ok rebuilds ResultFlags from the boxes alone, how deleting the flag
 * emits removeFlagRequested while the dialog is open, and how Execute's answer depends on the
 * chart's size. Execute runs modally, so every case first queues its answer with WhenShown and
 * only then calls Execute. A dialog left open is rejected, so Execute always returns.
 */
#include "Uistag.h"

#include "LayoutCheck.h"

#include <climits>
#include <functional>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "SpinEdit.h"
#include "files/Settings.h"
#include "model/StringGrid.h"

namespace {
// Runs `answer` once Execute shows `dialog` modally. A dialog the answer left open is cancelled, so a failed
// check inside cannot hang the run.
void WhenShown(TUitslagInstel& dialog, std::function<void()> answer) {
    // The dialog is the timer's context, so the call is dropped if the dialog is deleted first.
    // Until Execute has made the dialog the active modal widget, the call queues itself again for
    // the next turn of the event loop.
    QTimer::singleShot(0, &dialog, [&dialog, answer] {
        if (QApplication::activeModalWidget() != &dialog) {
            WhenShown(dialog, answer);
            return;
        }
        // Focus, and so leaving a spin edit, only moves in the active window; the offscreen platform does not
        // activate a dialog by itself.
        [&] {
            dialog.activateWindow();
            QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));
            answer();
        }();
        if (dialog.isVisible())
            dialog.reject();
    });
}

// Clicks near the left edge: on a check box that is its box, on a spin edit its text.
void Click(QWidget* widget) {
    // The click lands eight pixels from the left edge at half the widget's height.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(8, widget->height() / 2));
}

// The click gives the edit focus, Ctrl+A selects its whole text and Backspace clears it, so the
// typed text replaces the old text. Empty text leaves the edit empty.
void TypeInto(TSpinEdit* spin, const QString& text) {
    Click(spin);
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(spin, Qt::Key_Backspace);
    QTest::keyClicks(spin, text);
}

// The defaults, 37 % and -3 laps, differ from the design values 50 and 1, so a load that skipped
// the record would show.
TSettingsRec SettingsWith(qint32 flags, qint32 minLapPercent = 37, qint32 extraLaps = -3) {
    TSettingsRec settings;
    settings.ResultFlags = flags;
    settings.MinLapPercent = minLapPercent;
    settings.ExtraLaps = extraLaps;
    return settings;
}

// Which way the operator confirms: Enter leaves the focus in the spin edit, a mouse click on Ok takes it away.
enum class Confirm { EnterKey, ClickOk };
} // namespace

// Registers Confirm so that it can be a data column and be read with QFETCH.
Q_DECLARE_METATYPE(Confirm)

class UistagTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> owner;
    // The owner widget is the dialog's parent and deletes it when cleanup resets the owner.
    TUitslagInstel* dialog = nullptr;
    // Four columns and five rows: enough columns and rider rows for Ok to make Execute answer true
    // (see okAnswersWhetherTheChartHasRows).
    const TStringGrid chart{4, 5};

    template <typename T> T* Child(const char* name) { return dialog->findChild<T*>(QString::fromLatin1(name)); }

private slots:
    void init() {
        owner = std::make_unique<QWidget>();
        // Inside the screen, which at 144 dpi is only 533 pixels square: a dialog is never placed off the screen,
        // so only there is it centred on its owner.
        owner->setGeometry(20, 40, 480, 400);
        owner->show();
        QVERIFY(QTest::qWaitForWindowActive(owner.get()));
        dialog = new TUitslagInstel(owner.get());
    }
    void cleanup() { owner.reset(); }

    void isLaidOutAsDesigned() {
        QCOMPARE(dialog->windowTitle(), QString("Uitslag bepalen"));
        // A fixed size: the design's, or larger where the fonts need it (see laidOutAsDesignedWhereTheFontFits).
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QVERIFY(dialog->width() >= 320 && dialog->height() >= 199);
        QCOMPARE(dialog->font().family(), QString("MS Sans Serif"));
        QCOMPARE(dialog->font().pixelSize(), 11);
        QCOMPARE(dialog->property("helpContext").toInt(), 20);
        const QList<std::pair<QAbstractButton*, QString>> captions = {
            {dialog->CheckBox1, "&Rijder moet zijn gefinisht"},
            {dialog->CheckBox2, "&Bepaal uitslag"},
            {dialog->CheckBox3, "&Toon verreden ronden"},
            {dialog->CheckBox4, "&Geef aan als gefinisht"},
            {dialog->CheckBox5, "Winnaar is eerste afgevlagd"},
            {dialog->Button1, "&Ok"},
            {dialog->Button2, "&Annuleren"}};
        for (const auto& [button, caption] : captions)
            QCOMPARE(button->text(), caption);
        QCOMPARE(Child<QLabel>("Label2")->text(), QString("% van verreden ronden +"));
        QCOMPARE(Child<QLabel>("Label3")->text(), QString("ronde(n)"));
        QVERIFY(dialog->Label1->wordWrap());
        QVERIFY(dialog->Label1->text().startsWith("Een rijder moet minimaal"));
        QCOMPARE(dialog->Label4->palette().color(QPalette::WindowText), QColor(Qt::red));
        QVERIFY(dialog->Label4->isHidden());
        QVERIFY(dialog->SpeedButton1->isHidden());
        QCOMPARE(dialog->SpeedButton1->toolTip(), QString("Vlag verwijderen"));
        QVERIFY(!dialog->SpeedButton1->icon().isNull());
        // Design states: everything ticked except "mark finished", which is off and disabled.
        for (QCheckBox* box : {dialog->CheckBox1, dialog->CheckBox2, dialog->CheckBox3, dialog->CheckBox5})
            QVERIFY(box->isChecked());
        QVERIFY(!dialog->CheckBox4->isChecked());
        QVERIFY(!dialog->CheckBox4->isEnabled());
        QCOMPARE(dialog->SpinEdit1->Value(), 50);
        QCOMPARE(dialog->SpinEdit2->Value(), 1);
        // Percent runs from 0 to 100 and laps from -9 to 9. Their texts are limited to three
        // characters and one character.
        QCOMPARE(std::pair(dialog->SpinEdit1->MinValue(), dialog->SpinEdit1->MaxValue()), std::pair(0, 100));
        QCOMPARE(std::pair(dialog->SpinEdit2->MinValue(), dialog->SpinEdit2->MaxValue()), std::pair(-9, 9));
        QCOMPARE(dialog->SpinEdit1->MaxLength(), 3);
        QCOMPARE(dialog->SpinEdit2->MaxLength(), 1);
        // Every control lies wholly inside its group, and every group inside the client area.
        for (QWidget* child : dialog->findChildren<QWidget*>(QRegularExpression("^(?!qt_)")))
            QVERIFY2(child->parentWidget()->rect().contains(child->geometry()), qPrintable(child->objectName()));
    }

    // With a font in which every text fits, every control stands where it was designed.
    void laidOutAsDesignedWhereTheFontFits() {
        QFont narrow(QStringLiteral("DejaVu Sans"));
        narrow.setPixelSize(8);
        dialog->setFont(narrow);
        // In an 8-pixel font every caption fits, so the dialog keeps the design size of 320 by
        // 199.
        QCOMPARE(dialog->size(), QSize(320, 199));
        const QList<std::pair<const char*, QRect>> design = {
            {"GroupBox1", {4, 4, 312, 84}},   {"CheckBox2", {6, 8, 164, 20}},      {"CheckBox3", {172, 8, 136, 20}},
            {"CheckBox1", {6, 32, 164, 20}},  {"CheckBox4", {172, 32, 136, 20}},   {"CheckBox5", {6, 56, 164, 20}},
            {"Label4", {172, 56, 106, 20}},   {"SpeedButton1", {282, 55, 22, 22}}, {"GroupBox2", {4, 92, 312, 70}},
            {"Label1", {6, 6, 300, 28}},      {"SpinEdit1", {6, 40, 48, 22}},      {"Label2", {58, 40, 128, 22}},
            {"SpinEdit2", {188, 40, 40, 22}}, {"Label3", {232, 40, 60, 22}},       {"Button1", {78, 168, 75, 25}},
            {"Button2", {167, 168, 75, 25}}};
        for (const auto& [name, rect] : design)
            QCOMPARE(Child<QWidget>(name)->geometry(), rect);
    }

    // The flag line's label in the font the machine has: a line number in the hundreds stays clear of the
    // delete button, and so does the longest line number the dialog is laid out for.
    void theFlagLabelStaysClearOfItsButton_data() {
        // The data holds the zero-based index that Execute takes. The label shows it plus one, so
        // 147 reads "Regel 148".
        QTest::addColumn<int>("flagLine");
        QTest::newRow("line 148") << 147;
        QTest::newRow("line 8888") << 8887;
        QTest::newRow("line 123456") << 123455;
    }
    void theFlagLabelStaysClearOfItsButton() {
        QFETCH(int, flagLine);
        TSettingsRec settings = SettingsWith(3);
        WhenShown(*dialog, [&] {
            QCOMPARE(dialog->Label4->text(), QStringLiteral("Vlag gezet! Regel %1").arg(flagLine + 1));
            VERIFY_TEXTS_WHOLE(dialog);
            // The label's right edge must lie strictly left of the delete button.
            QVERIFY(dialog->Label4->geometry().right() < dialog->SpeedButton1->x());
        });
        dialog->Execute(flagLine, settings, chart);
    }

    void showsTheFlagLine_data() {
        QTest::addColumn<int>("flagLine");
        QTest::addColumn<QString>("label");
        QTest::newRow("no flag line") << -1 << QString();
        QTest::newRow("flag at index 41") << 41 << "Vlag gezet! Regel 42";
        QTest::newRow("flag on the first line") << 0 << "Vlag gezet! Regel 1";
    }
    void showsTheFlagLine() {
        QFETCH(int, flagLine);
        QFETCH(QString, label);
        // A negative flag line means no flag is set. Then the label and its button stay hidden,
        // and CheckBox5 is enabled.
        const bool flagged = flagLine >= 0;
        TSettingsRec settings = SettingsWith(3);
        WhenShown(*dialog, [&] {
            QCOMPARE(dialog->FlagLine, flagLine);
            QCOMPARE(dialog->Label4->isVisible(), flagged);
            QCOMPARE(dialog->SpeedButton1->isVisible(), flagged);
            QCOMPARE(dialog->CheckBox5->isEnabled(), !flagged);
            if (flagged)
                QCOMPARE(dialog->Label4->text(), label);
            // Frame centres of dialog and owner may differ by at most one pixel in each direction.
            const QPoint offCentre = dialog->frameGeometry().center() - owner->frameGeometry().center();
            QVERIFY2(qAbs(offCentre.x()) <= 1 && qAbs(offCentre.y()) <= 1, "centred to the pixel");
            VERIFY_TEXTS_WHOLE(dialog);
            Click(dialog->Button2);
        });
        // Cancel makes Execute return false.
        QVERIFY(!dialog->Execute(flagLine, settings, chart));
    }

    void loadsTheBoxes_data() {
        QTest::addColumn<qint32>("flags");
        QTest::addColumn<int>("minLapPercent");
        QTest::addColumn<int>("extraLaps");
        QTest::addColumn<QString>("checked"); // CheckBox1..5 as 1 (ticked) or 0
        QTest::addColumn<bool>("markEnabled");
        QTest::addColumn<QString>("spinTexts");
        // The box string lists CheckBox1 to CheckBox5 in order. Flags 3 tick CheckBox1 (bit 1) and
        // CheckBox2 (bit 2). CheckBox5 is ticked because bit 16 is clear. CheckBox4 stays disabled
        // because CheckBox1 is ticked.
        QTest::newRow("defaults") << 3 << 50 << 1 << "11001" << false << "50 1";
        // Flags 14 leave CheckBox1 unticked, so CheckBox4 is enabled and shows bit 8. Bit 4 ticks
        // CheckBox3.
        QTest::newRow("mark finished") << 2 + 4 + 8 << 37 << -3 << "01111" << true << "37 -3";
        QTest::newRow("nothing") << 0 << 0 << -9 << "00001" << true << "0 -9";
        QTest::newRow("winner not first") << 1 + 16 << 100 << 9 << "10000" << false << "100 9";
        // A settings file may carry both bits; the box then shows its bit but stays disabled.
        QTest::newRow("1 and 8 from a file") << 1 + 8 << 50 << 1 << "10011" << false << "50 1";
        // Out-of-range numbers are clamped on load, 150 to 100 and -12 to -9, while the boxes
        // follow the flags as usual.
        QTest::newRow("out of range from a file") << 3 << 150 << -12 << "11001" << false << "100 -9";
    }
    void loadsTheBoxes() {
        QFETCH(qint32, flags);
        QFETCH(int, minLapPercent);
        QFETCH(int, extraLaps);
        QFETCH(QString, checked);
        QFETCH(bool, markEnabled);
        QFETCH(QString, spinTexts);
        TSettingsRec settings = SettingsWith(flags, minLapPercent, extraLaps);
        QString seen;
        bool seenEnabled = false;
        QString seenTexts;
        WhenShown(*dialog, [&] {
            for (QCheckBox* box :
                 {dialog->CheckBox1, dialog->CheckBox2, dialog->CheckBox3, dialog->CheckBox4, dialog->CheckBox5})
                seen += box->isChecked() ? u'1' : u'0';
            seenEnabled = dialog->CheckBox4->isEnabled();
            seenTexts = dialog->SpinEdit1->text() + u' ' + dialog->SpinEdit2->text();
            Click(dialog->Button2);
        });
        QVERIFY(!dialog->Execute(-1, settings, chart));
        QCOMPARE(seen, checked);
        QCOMPARE(seenEnabled, markEnabled);
        QCOMPARE(seenTexts, spinTexts);
    }

    void okBuildsTheFlagsAfresh_data() {
        QTest::addColumn<qint32>("flags");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<qint32>("stored");
        QTest::newRow("unchanged") << 3 << QStringList{} << 3;
        // Unticking CheckBox1 enables and ticks CheckBox4. Ok then stores bit 2 plus bit 8, which
        // is 10.
        QTest::newRow("untick finished ticks mark") << 3 << QStringList{"CheckBox1"} << 2 + 8;
        QTest::newRow("tick finished again") << 3 << QStringList{"CheckBox1", "CheckBox1"} << 3;
        // From 14, ticking CheckBox1 drops the mark bit 8 and adds bit 1. Bits 2 and 4 stay,
        // giving 7.
        QTest::newRow("finished clears mark") << 2 + 4 + 8 << QStringList{"CheckBox1"} << 1 + 2 + 4;
        // Bit 8 from a file is dropped on Ok because its box is disabled while CheckBox1 is
        // ticked.
        QTest::newRow("1 and 8 from a file") << 1 + 8 << QStringList{} << 1;
        QTest::newRow("winner not first") << 3 << QStringList{"CheckBox5"} << 3 + 16;
        QTest::newRow("all off") << 3 << QStringList{"CheckBox1", "CheckBox2", "CheckBox4", "CheckBox5"} << 16;
        // Bits no box stands for are dropped: only the boxes count. From 3, ticking CheckBox3
        // gives 7.
        QTest::newRow("high bits cleared") << (3 | 32 | 0x4000 | INT_MIN) << QStringList{"CheckBox3"} << 3 + 4;
    }
    void okBuildsTheFlagsAfresh() {
        QFETCH(qint32, flags);
        QFETCH(QStringList, clicks);
        QFETCH(qint32, stored);
        TSettingsRec settings = SettingsWith(flags);
        WhenShown(*dialog, [&] {
            for (const QString& name : clicks)
                Click(dialog->findChild<QCheckBox*>(name));
            Click(dialog->Button1);
        });
        QVERIFY(dialog->Execute(-1, settings, chart));
        QCOMPARE(settings.ResultFlags, stored);
        // The flags Ok stores never hold both "must have finished" and "mark finished".
        QVERIFY(!((settings.ResultFlags & rfMustHaveFinished) && (settings.ResultFlags & rfMarkFinished)));
    }

    // Unticking CheckBox1 enables CheckBox4 and ticks it. Ticking CheckBox1 again disables and
    // unticks it, whatever the operator chose there in between.
    void checkBox1SetsCheckBox4() {
        TSettingsRec settings = SettingsWith(3);
        WhenShown(*dialog, [&] {
            Click(dialog->CheckBox1);
            QVERIFY(dialog->CheckBox4->isEnabled());
            QVERIFY(dialog->CheckBox4->isChecked());
            Click(dialog->CheckBox4);
            QVERIFY(!dialog->CheckBox4->isChecked());
            Click(dialog->CheckBox1);
            QVERIFY(!dialog->CheckBox4->isEnabled());
            QVERIFY(!dialog->CheckBox4->isChecked());
            Click(dialog->CheckBox4); // disabled: no effect
            QVERIFY(!dialog->CheckBox4->isChecked());
            Click(dialog->Button2);
        });
        QVERIFY(!dialog->Execute(-1, settings, chart));
    }

    void spinTextOnOk_data() {
        QTest::addColumn<QString>("spin");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Confirm>("confirm");
        QTest::addColumn<int>("minLapPercent");
        QTest::addColumn<int>("extraLaps");
        // Stored before: 37 % and -3 laps.
        QTest::newRow("percent 75") << "SpinEdit1"
                                    << "75" << Confirm::EnterKey << 75 << -3;
        // Pressing Enter keeps the focus in the edit. Out-of-range text is not clamped, and the
        // stored value stays 37.
        QTest::newRow("percent 150 keeps the old value") << "SpinEdit1"
                                                         << "150" << Confirm::EnterKey << 37 << -3;
        // Clicking Ok takes the focus from the edit, which clamps 150 to 100 before the value is
        // stored.
        QTest::newRow("percent 150 clamped on leaving") << "SpinEdit1"
                                                        << "150" << Confirm::ClickOk << 100 << -3;
        QTest::newRow("percent -5 keeps the old value") << "SpinEdit1"
                                                        << "-5" << Confirm::EnterKey << 37 << -3;
        QTest::newRow("percent -5 clamped on leaving") << "SpinEdit1"
                                                       << "-5" << Confirm::ClickOk << 0 << -3;
        // The fourth digit is refused, leaving "123". That is above 100 and is not clamped under
        // Enter, so 37 stays.
        QTest::newRow("percent fourth digit refused") << "SpinEdit1"
                                                      << "1234" << Confirm::EnterKey << 37 << -3;
        // The letter is refused, leaving "7", which is stored.
        QTest::newRow("percent letter refused") << "SpinEdit1"
                                                << "7x" << Confirm::EnterKey << 7 << -3;
        // Empty text reads as the minimum, 0.
        QTest::newRow("percent empty is the minimum") << "SpinEdit1"
                                                      << "" << Confirm::EnterKey << 0 << -3;
        QTest::newRow("percent sign is the minimum") << "SpinEdit1"
                                                     << "+" << Confirm::ClickOk << 0 << -3;
        QTest::newRow("laps -9") << "SpinEdit2"
                                 << "-9" << Confirm::EnterKey << 37 << -9;
        QTest::newRow("laps 9") << "SpinEdit2"
                                << "9" << Confirm::ClickOk << 37 << 9;
        // The edit takes a sign and one digit, so "-10" becomes "-1", which is stored as -1.
        QTest::newRow("laps second digit refused") << "SpinEdit2"
                                                   << "-10" << Confirm::EnterKey << 37 << -1;
        QTest::newRow("laps empty is the minimum") << "SpinEdit2"
                                                   << "" << Confirm::ClickOk << 37 << -9;
        // A sign alone reads as the laps minimum, -9.
        QTest::newRow("laps sign is the minimum") << "SpinEdit2"
                                                  << "-" << Confirm::EnterKey << 37 << -9;
    }
    void spinTextOnOk() {
        QFETCH(QString, spin);
        QFETCH(QString, typed);
        QFETCH(Confirm, confirm);
        QFETCH(int, minLapPercent);
        QFETCH(int, extraLaps);
        TSettingsRec settings = SettingsWith(3, 37, -3);
        WhenShown(*dialog, [&] {
            auto* edit = dialog->findChild<TSpinEdit*>(spin);
            TypeInto(edit, typed);
            if (confirm == Confirm::EnterKey)
                QTest::keyClick(edit, Qt::Key_Return);
            else
                Click(dialog->Button1);
        });
        QVERIFY(dialog->Execute(-1, settings, chart));
        QCOMPARE(settings.MinLapPercent, minLapPercent);
        QCOMPARE(settings.ExtraLaps, extraLaps);
    }

    void deleteFlagThenCancel() {
        TSettingsRec settings = SettingsWith(2 + 4 + 8, 60, 2);
        const TSettingsRec before = settings;
        QSignalSpy spy(dialog, &TUitslagInstel::removeFlagRequested);
        // Connected the way the main window connects it: the request arrives while the dialog is still open.
        bool arrivedWhileOpen = false;
        // The connection is queued, as the main window's is. The test records whether the request
        // was delivered while the dialog was still visible.
        connect(
            dialog, &TUitslagInstel::removeFlagRequested, dialog,
            [&](int, int) { arrivedWhileOpen = dialog->isVisible(); }, Qt::QueuedConnection);
        WhenShown(*dialog, [&] {
            QVERIFY(!dialog->CheckBox5->isEnabled());
            // Deleting the flag emits the request at once, hides the flag label and its button,
            // and enables CheckBox5.
            Click(dialog->SpeedButton1);
            QCOMPARE(spy.count(), 1);
            QVERIFY(!dialog->Label4->isVisible());
            QVERIFY(!dialog->SpeedButton1->isVisible());
            QVERIFY(dialog->CheckBox5->isEnabled());
            QTRY_VERIFY(arrivedWhileOpen);
            Click(dialog->CheckBox5);
            TypeInto(dialog->SpinEdit1, "80");
            Click(dialog->Button2);
        });
        QVERIFY(!dialog->Execute(41, settings, chart));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 1);
        QCOMPARE(spy.at(0).at(1).toInt(), 41);
        QCOMPARE(dialog->FlagLine, 41);
        QVERIFY(settings == before);
    }

    void deleteFlagThenOk() {
        TSettingsRec settings = SettingsWith(3);
        QSignalSpy spy(dialog, &TUitslagInstel::removeFlagRequested);
        WhenShown(*dialog, [&] {
            Click(dialog->SpeedButton1);
            Click(dialog->CheckBox5); // free again once the flag is gone
            Click(dialog->Button1);
        });
        QVERIFY(dialog->Execute(7, settings, chart));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(1).toInt(), 7);
        // With the flag gone, CheckBox5 can be unticked, which adds the "winner not first flagged"
        // bit to the 3.
        QCOMPARE(settings.ResultFlags, 3 + rfWinnerNotFirstFlagged);
    }

    void okAnswersWhetherTheChartHasRows_data() {
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("result");
        // Execute answers true only when the chart has at least two columns and three rows: two
        // rider rows besides the header row, and a column besides the positions.
        QTest::newRow("one rider row") << 2 << 2 << false;
        QTest::newRow("two rider rows") << 2 << 3 << true;
        QTest::newRow("positions only") << 1 << 3 << false;
        QTest::newRow("a race") << 12 << 20 << true;
    }
    void okAnswersWhetherTheChartHasRows() {
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(bool, result);
        const TStringGrid grid(cols, rows);
        TSettingsRec settings = SettingsWith(3, 37, -3);
        WhenShown(*dialog, [&] {
            Click(dialog->CheckBox3);
            TypeInto(dialog->SpinEdit2, "4");
            Click(dialog->Button1);
        });
        // The answer depends only on the chart, not on the choices made.
        QCOMPARE(dialog->Execute(-1, settings, grid), result);
        // Stored either way.
        QCOMPARE(settings.ResultFlags, 3 + rfShowLaps);
        QCOMPARE(settings.ExtraLaps, 4);
    }

    void keepsItsStatesBetweenShowings() {
        TSettingsRec settings = SettingsWith(2);
        WhenShown(*dialog, [&] { Click(dialog->Button1); });
        // The first showing, with flags 2 and a flag line, enables CheckBox4 and shows the flag
        // label.
        QVERIFY(dialog->Execute(41, settings, chart));
        // The same flags again: CheckBox1 does not change, so CheckBox4 keeps the enabling it had.
        bool markEnabled = false;
        bool flagShown = true;
        WhenShown(*dialog, [&] {
            markEnabled = dialog->CheckBox4->isEnabled();
            flagShown = dialog->Label4->isVisible() || dialog->SpeedButton1->isVisible();
            Click(dialog->Button2);
        });
        QVERIFY(!dialog->Execute(-1, settings, chart));
        QVERIFY(markEnabled);
        QVERIFY(!flagShown);
    }

    // The spin edit on its own, as the print dialog will use it too.
    void spinEditKeepsItsBounds_data() {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("start");
        // The steps are separated by '|'. "type:" replaces the text, and "leave:" types and then
        // clicks the other field.
        QTest::addColumn<QString>("action"); // "", "up", "down", "pageup", "type:TEXT", "leave:TEXT"
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("set above") << 0 << 100 << 150 << "" << 100 << "100";
        QTest::newRow("set below") << -9 << 9 << -20 << "" << -9 << "-9";
        // A range of 0 to 0 means no bounds, so any value is kept.
        QTest::newRow("no bounds when both 0") << 0 << 0 << 12345 << "" << 12345 << "12345";
        QTest::newRow("up at the top") << 0 << 100 << 100 << "up" << 100 << "100";
        QTest::newRow("up") << 0 << 100 << 41 << "up" << 42 << "42";
        QTest::newRow("down through zero") << -9 << 9 << 0 << "down" << -1 << "-1";
        QTest::newRow("page up stops at the top") << 0 << 100 << 95 << "pageup" << 100 << "100";
        // Typed text above the maximum stands until the focus leaves the edit.
        QTest::newRow("typed above stays until left") << 0 << 100 << 5 << "type:150" << 150 << "150";
        QTest::newRow("leaving clamps") << 0 << 100 << 5 << "leave:150" << 100 << "100";
        // On leaving, a text that is no number is kept as typed, while the value reads as the
        // minimum.
        QTest::newRow("leaving keeps a non-number") << 5 << 10 << 7 << "leave:-" << 5 << "-";
        QTest::newRow("not a number reads the minimum") << 5 << 10 << 7 << "type:" << 5 << "";
        // "+" reads as the minimum -9, and Up steps from there to -8.
        QTest::newRow("up from a non-number") << -9 << 9 << 7 << "type:+|up" << -8 << "-8";
    }
    void spinEditKeepsItsBounds() {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, start);
        QFETCH(QString, action);
        QFETCH(int, value);
        QFETCH(QString, text);
        QWidget window;
        auto* spin = new TSpinEdit(&window);
        spin->SetRange(minimum, maximum);
        // Five characters, so a start value such as 12345 fits the text.
        spin->SetMaxLength(5);
        spin->setGeometry(0, 0, 80, 22);
        // A second field so that a click can take the focus from the spin edit.
        auto* other = new QLineEdit(&window);
        other->setGeometry(0, 30, 80, 22);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        spin->SetValue(start);
        for (const QString& step : action.split(u'|', Qt::SkipEmptyParts)) {
            if (step == "up")
                QTest::keyClick(spin, Qt::Key_Up);
            else if (step == "down")
                QTest::keyClick(spin, Qt::Key_Down);
            else if (step == "pageup")
                QTest::keyClick(spin, Qt::Key_PageUp);
            else
                TypeInto(spin, step.section(u':', 1));
            // A "leave:" step clicks the other field after typing, which moves the focus and
            // clamps the value.
            if (step.startsWith("leave:"))
                Click(other);
        }
        QCOMPARE(spin->Value(), value);
        QCOMPARE(spin->text(), text);
    }
};

QTEST_MAIN(UistagTest)
#include "test_uistag.moc"
