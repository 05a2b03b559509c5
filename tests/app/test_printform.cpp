/*
 * Exercises the "Printen" print-options dialog, Tprinten, end to end against a race built from a
 * generated passing list and a PDF QPrinter that writes into a temporary folder. Each test sets
 * the member chart, settings and file name, then calls Show, which builds the dialog and runs the
 * test's clicks and checks while its modal loop is running. AnswerDialog answers the font, colour,
 * print and preview dialogs the same way, by polling for the active modal widget on zero-delay
 * timers. Message boxes run in test mode, so their answers are scripted and their texts recorded.
 * After the dialog closes, tests inspect the settings record, the dialog result and the pages that
 * PdfPages counts in the written PDF. init and cleanup rebuild the owner window, folder and
 * printer around every slot, so no state carries over between tests.
 */
#include "Printform.h"

#include "LayoutCheck.h"

#include <functional>
#include <memory>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtMath>

#include "MessageBoxes.h"
#include "PrintPreview.h"
#include "SpinEdit.h"
#include "files/Settings.h"
#include "model/PassingList.h"
#include "model/TextMeasure.h"
#include "race/Race.h"

namespace {
// The settings keep colours packed with red in the lowest byte and blue in the highest. The checks
// below bear this out: kRed shows as Qt::red, kGreen as QColor(0, 128, 0) and kBlue as the memo's
// (0, 0, 255).
constexpr quint32 kRed = 0x0000FF;
constexpr quint32 kGreen = 0x008000;
constexpr quint32 kBlue = 0xFF0000;

// A chart as the window builds it with live mode off: `riders` start numbers from 10 up crossing in the same
// order for `laps` laps, then the flag and one more passing each. Without `results` the result columns are
// taken off again.
struct TChart {
    // Start numbers run from 10 to 9 + riders, so the default 8 riders are 10 to 17.
    int riders = 0;
    int laps = 0;
    // Only LoadRace reads this: false clears the settings' ResultFlags before the rebuild.
    bool results = true;
};

TChart MakeChart(int riders, int laps, bool results = true) {
    return {riders, laps, results};
}

// The race of `chart` under the name `fileName`, on show with live mode off.
void LoadRace(TRace& race, const TChart& chart, const QString& fileName) {
    QString text;
    // Runs laps + 1 times. The last pass writes "VLAG" before its passings, so riders 2 and laps 1
    // give "10\n11\nVLAG\n10\n11\n".
    for (int lap = 0; lap <= chart.laps; ++lap) {
        if (lap == chart.laps)
            text += "VLAG\n";
        for (int r = 0; r < chart.riders; ++r)
            text += QString::number(10 + r) + "\n";
    }
    // The file name given here decides whether "Bestandsnaam" can be changed: an empty one leaves
    // CheckBox4 disabled (see fileNameNeedsARaceFile).
    race.Restore({text, {}, 0, 1100, fileName});
    // Live mode goes off before Rebuild, so the chart is built the way the struct comment
    // describes.
    race.SetLiveMode(false);
    TSettingsRec settings = StartupSettings(TFontSpec{"Arial", 10, 0, 0});
    // With no result flags the chart has no result columns, which disables "Alleen uitslagen" (see
    // resultsOnlyNeedsAResultColumn).
    if (!chart.results)
        settings.ResultFlags = 0;
    race.Rebuild(settings);
}

// Stored print settings unlike the first-use ones in every field.
TSettingsRec StoredSettings() {
    TSettingsRec rec = StartupSettings(TFontSpec{"Arial", 10, 0, 0});
    // With this marker the dialog shows the stored fields instead of its first-use defaults.
    // StoreSettings writes 1 back, which is why the round-trip test expects 1 here, not 2.
    rec.PrintSettingsMarker = 2;
    rec.PrintFontName = "DejaVu Sans";
    rec.PrintFontSize = 14;
    rec.PrintFontColor = kBlue;
    rec.PrintFontStyle = fsBold | fsItalic;
    // 1 is shown as kLandscape. The dialog stores kAutomatic as 2, as enablingRulesFollowTheBoxes
    // and the hostile-settings test expect.
    rec.PrintOrientation = 1;
    rec.ResultColor = kGreen;
    rec.ShadePercent = 40;
    rec.MarginLeft = 5;
    rec.MarginRight = 6;
    rec.MarginTop = 7;
    rec.MarginBottom = 8;
    rec.OwnText = "Clubkampioenschap";
    // pfColorResults, pfPageNumbers and pfDate are left out. CheckBox6 therefore shows unchecked
    // with Button5 disabled, and "Tijd" shows checked but disabled because the date is off.
    rec.PrintFlags = pfTime | pfFileName | pfOwnText | pfResultsOnly | pfResultsBold;
    return rec;
}

// Clicks near the left edge: on a check box or radio button that is its box, on a spin edit its text.
void Click(QWidget* widget) {
    // x = 6 lands on the indicator of a check box or radio button. On a spin edit it lands in the
    // text, which gives the edit focus for the key clicks that follow.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
}

// Replaces the whole text. The click focuses the edit, Ctrl+A selects everything, Backspace clears
// it, and then the text is typed; an empty text leaves the edit empty.
void TypeInto(TSpinEdit* spin, const QString& text) {
    Click(spin);
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(spin, Qt::Key_Backspace);
    QTest::keyClicks(spin, text);
}

// Runs `answer` on the next modal dialog of type T that opens, and closes it with `accept`.
template <typename T> void AnswerDialog(std::function<void(T*)> answer, bool accept) {
    // Armed before the click that opens the dialog. The click blocks in the dialog's exec, so the
    // timer only fires once that modal loop is running.
    QTimer::singleShot(0, [answer, accept] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        // Not open yet, or another modal widget is on top: the helper re-arms itself for the next
        // pass of the event loop and keeps polling until a T appears.
        if (!dialog) {
            AnswerDialog<T>(answer, accept);
            return;
        }
        answer(dialog);
        // Ending the dialog this way returns its exec, so the click that opened it returns to the
        // test.
        accept ? dialog->accept() : dialog->reject();
    });
}

// Counts "/Type /Page" objects not followed by a letter, so "/Pages" tree nodes are not counted.
// Returns -1 when the file cannot be opened. Latin-1 maps each byte to one character, so binary
// streams cannot spoil the decoding.
int PdfPages(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return static_cast<int>(
        QString::fromLatin1(file.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![A-Za-z])"))));
}
} // namespace

class PrintformTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> owner;
    // A fresh folder per test. PdfPath and the empty-folder checks look only inside it.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<QPrinter> printer;
    // The record the dialog is built on. Tests read it after Show to see what StoreSettings or
    // printing wrote into it.
    TSettingsRec settings;
    TChart chart;
    QString fileName;
    TFixedClock clock{45000.5};
    TTextPassingList passingList;
    const TFixedTextMeasure measure;
    std::unique_ptr<TRace> race;
    std::unique_ptr<Tprinten> dialog;
    // ShowDialog's return value, reset to -1 in init so a test can tell whether Show ran.
    int result = -1;

    QString PdfPath() const { return folder->filePath("chart.pdf"); }

    // Print settings in a face the build installs, so page counts do not depend on what stands in for Arial here.
    static TSettingsRec DejaVuSettings() {
        TSettingsRec rec = StoredSettings();
        rec.PrintFontName = "DejaVu Sans";
        rec.PrintFontSize = 10;
        rec.PrintFontStyle = 0;
        rec.PrintOrientation = 2;
        rec.ShadePercent = 10;
        rec.MarginLeft = rec.MarginRight = rec.MarginTop = rec.MarginBottom = 15;
        // Colour results, page numbers and date only: no time, file name, own text, results only
        // or bold.
        rec.PrintFlags = pfColorResults | pfPageNumbers | pfDate;
        return rec;
    }

    // Opens the preview from the shown dialog with its button, and closes it again: the pages it showed, and the
    // page count it announced.
    int PreviewPages(QString* countText = nullptr) {
        // Stays -1 if the preview never opened.
        int pages = -1;
        // Armed before the click below, because Button6 blocks in the preview's own modal loop
        // until the answer closes it.
        AnswerDialog<TPrintPreview>(
            [&](TPrintPreview* preview) {
                pages = preview->PreviewWidget->pageCount();
                if (countText)
                    *countText = preview->PageCountLabel->text();
                // The preview opens on its first page, and its label names the total that
                // pageCount reports.
                QCOMPARE(preview->PageLabel->text(), QString("Pagina 1 van %1").arg(pages));
            },
            false);
        // Button6 opens the preview. The answer above rejects it, so only the preview closes and
        // the print dialog stays up.
        QTest::mouseClick(dialog->Button6, Qt::LeftButton);
        return pages;
    }

    void MakeDialog() {
        // A new race each time. After dialog.reset(), the next Show picks up a chart or file name
        // the test has changed.
        race = std::make_unique<TRace>(passingList, clock, QLocale(QLocale::Dutch, QLocale::Netherlands), measure);
        LoadRace(*race, chart, fileName);
        // The dialog is built on the member settings and printer, which is where the tests look
        // afterwards.
        dialog = std::make_unique<Tprinten>(settings, *race, printer.get(), owner.get());
    }

    // Shows the dialog and runs `answer` while it is open; a dialog the answer left open is cancelled, so a failed
    // check inside cannot hang the run.
    void Show(std::function<void()> answer) {
        // Built lazily, so a test can change chart, settings or fileName before calling Show.
        if (!dialog)
            MakeDialog();
        Tprinten* shown = dialog.get();
        std::function<void()> poll;
        // poll captures itself by reference. This holds because every firing happens inside
        // ShowDialog below, while Show's frame still exists.
        poll = [shown, answer, &poll] {
            // Waits until the dialog's own modal loop has made it the active modal widget; before
            // that, clicks would go nowhere useful.
            if (QApplication::activeModalWidget() != shown) {
                // Using shown as the timer's context drops the retry if the dialog is destroyed
                // first.
                QTimer::singleShot(0, shown, poll);
                return;
            }
            // Wrapped in a lambda so the early return of a failing QVERIFY or QCOMPARE only leaves
            // the lambda, and the reject below still runs.
            [&] {
                shown->activateWindow();
                // Waits for activation so focus and key clicks reach the dialog.
                QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == shown; }));
                answer();
            }();
            // An answer that already closed the dialog (Annuleren, or Print) is left alone. One
            // still open is rejected so ShowDialog returns.
            if (shown->isVisible())
                shown->reject();
        };
        QTimer::singleShot(0, shown, poll);
        // Blocks until the dialog closes; poll runs inside this call.
        result = dialog->ShowDialog();
    }

private slots:
    void init() {
        // In test mode the message boxes take the answer set by SetNextAnswer and record their
        // texts for Shown(), instead of waiting for a user.
        MessageBoxes::SetTestMode(true);
        MessageBoxes::ClearShown();
        owner = std::make_unique<QWidget>();
        // Inside the screen, which at 144 dpi is only 533 pixels square.
        owner->setGeometry(20, 40, 480, 400);
        owner->show();
        // Modal dialogs opened later need an active window to take over from.
        QVERIFY(QTest::qWaitForWindowActive(owner.get()));
        folder = std::make_unique<QTemporaryDir>();
        // Page counts are taken at high resolution, on A4, written as PDF into this test's folder.
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(PdfPath());
        printer->setPageSize(QPageSize(QPageSize::A4));
        // First-use settings; tests that need stored ones replace them before Show.
        settings = StartupSettings(TFontSpec{"Arial", 10, 0, 0});
        // The default chart fits on one page: "Er is 1 pagina." in printNoWritesNothing.
        chart = MakeChart(8, 4);
        // A race file name, so "Bestandsnaam" is enabled by default.
        fileName = "/races/race12.txt";
        result = -1;
    }
    void cleanup() {
        // The dialog goes first, while the owner it was given at construction still exists.
        dialog.reset();
        owner.reset();
        // Printing must not leave a busy cursor behind, even when it fails.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // The box that shows the print font keeps all four lines of its frame, also at 144 dpi, where the screen has
    // one and a half pixels to each of the dialog's and the box's edges fall between two.
    void theFontBoxShowsItsWholeFrame() {
        Show([this] {
            auto* memo = dialog->findChild<QPlainTextEdit*>("Memo1");
            QVERIFY(memo);
            const QImage shot = dialog->grab().toImage();
            // The grab's device pixel ratio, for example 1.5 at 144 dpi.
            const qreal scale = shot.width() / qreal(dialog->width());
            const QRectF box = QRectF(QRect(memo->mapTo(dialog.get(), QPoint(0, 0)), memo->size()));
            // The memo's rectangle in grab pixels: at a scale of 1.5, a left edge at 121 becomes
            // 181.5.
            const QRectF onScreen(box.topLeft() * scale, box.size() * scale);
            const int midX = qRound(onScreen.center().x());
            const int midY = qRound(onScreen.center().y());
            // A line darker than the dialog behind and the box inside, within two screen pixels of the edge.
            const auto lineNear = [&shot](QPoint from, QPoint step) {
                // Looks one pixel outside the edge and up to two pixels inward, because step
                // points into the box.
                for (int i = -1; i < 3; ++i) {
                    const QPoint at = from + i * step;
                    // A gray below 210 counts as frame line, darker than both the dialog and the
                    // box's inside.
                    if (shot.rect().contains(at) && qGray(shot.pixel(at)) < 210)
                        return true;
                }
                return false;
            };
            // Left and top round down, right and bottom round up minus one, so each search starts
            // on the pixel that holds the fractional edge. For example, a right edge at 300.5
            // starts at pixel 300.
            QVERIFY2(lineNear(QPoint(qFloor(onScreen.left()), midY), QPoint(1, 0)), "left");
            QVERIFY2(lineNear(QPoint(qCeil(onScreen.right()) - 1, midY), QPoint(-1, 0)), "right");
            QVERIFY2(lineNear(QPoint(midX, qFloor(onScreen.top())), QPoint(0, 1)), "top");
            QVERIFY2(lineNear(QPoint(midX, qCeil(onScreen.bottom()) - 1), QPoint(0, -1)), "bottom");
        });
    }

    void isLaidOutAsDesigned() {
        MakeDialog();
        QCOMPARE(dialog->objectName(), QString("printen"));
        QCOMPARE(dialog->windowTitle(), QString("Printen"));
        // A fixed size: the design's, or larger where the fonts need it (see laidOutAsDesignedWhereTheFontFits).
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        // 330 by 359 is the design size that laidOutAsDesignedWhereTheFontFits checks exactly.
        QVERIFY(dialog->width() >= 330 && dialog->height() >= 359);
        QCOMPARE(dialog->property("helpContext").toInt(), 30);
        const QList<std::pair<QAbstractButton*, QString>> captions = {
            {dialog->RadioGroup2Item(0), "&Kalvitor + uitslagen"},
            {dialog->RadioGroup2Item(1), "Alleen &uitslagen"},
            {dialog->RadioGroup1Item(0), "&Staand"},
            {dialog->RadioGroup1Item(1), "&Liggend"},
            {dialog->RadioGroup1Item(2), "Auto&matisch"},
            {dialog->Button3, "Lettert&ype ..."},
            {dialog->Button4, "Prin&ter instellen ..."},
            {dialog->CheckBox6, "Uitslag in kleu&r"},
            {dialog->Button5, "&Instellen ..."},
            {dialog->CheckBox7, "Uitslag &vet afdrukken"},
            {dialog->CheckBox1, "Pagina&nummers"},
            {dialog->CheckBox2, "&Datum"},
            {dialog->CheckBox3, "Tijd"},
            {dialog->CheckBox4, "&Bestandsnaam"},
            {dialog->CheckBox5, "&Eigen tekst"},
            {dialog->Button1, "&Print"},
            {dialog->Button2, "&Annuleren"}};
        for (const auto& [button, caption] : captions) {
            QCOMPARE(button->text(), caption);
            // The caption fits its control in the dialog's own font.
            const int needed = qobject_cast<QPushButton*>(button)
                                   ? button->fontMetrics().horizontalAdvance(QString(caption).remove(u'&')) + 8
                                   : button->sizeHint().width();
            QVERIFY2(needed <= button->width(), qPrintable(caption));
        }
        QCOMPARE(dialog->RadioGroup2->title(), QString("Print"));
        QCOMPARE(dialog->RadioGroup1->title(), QString("Afdrukstand"));
        QCOMPARE(dialog->GroupBox1->title(), QString("Lettertype"));
        QCOMPARE(dialog->GroupBox3->title(), QString("Kantlijnen (mm)"));
        QCOMPARE(dialog->GroupBox2->title(), QString("Koptekst:"));
        QCOMPARE(dialog->Label5->text(), QString("&Grijs arcering positie/ronde vakken:  "));
        QCOMPARE(dialog->Label1->text(), QString("Links"));
        QCOMPARE(dialog->Label2->text(), QString("Rechts"));
        QCOMPARE(dialog->Label3->text(), QString("Boven"));
        QCOMPARE(dialog->Label4->text(), QString("Onder"));
        QVERIFY(dialog->Memo1->isReadOnly());
        QVERIFY(!dialog->Memo1->isEnabled());
        QCOMPARE(dialog->Memo1->document()->defaultTextOption().alignment(), Qt::AlignHCenter);
        QCOMPARE(dialog->Edit1->maxLength(), 80);
        QCOMPARE(std::pair(dialog->SpinEdit5->MinValue(), dialog->SpinEdit5->MaxValue()), std::pair(0, 100));
        QCOMPARE(dialog->SpinEdit5->MaxLength(), 3);
        for (TSpinEdit* margin : {dialog->SpinEdit1, dialog->SpinEdit2, dialog->SpinEdit3, dialog->SpinEdit4})
            QCOMPARE(std::pair(margin->MinValue(), margin->MaxValue()), std::pair(0, 0));
        // Covers every widget except Qt's internal ones, named "qt_…": each must lie wholly inside
        // its parent.
        for (QWidget* child : dialog->findChildren<QWidget*>(QRegularExpression("^(?!qt_)")))
            if (child->parentWidget() && child->isWindow() == false)
                QVERIFY2(child->parentWidget()->rect().contains(child->geometry()), qPrintable(child->objectName()));
        // "&Print" and "&Annuleren" keep the right-hand corner.
        QCOMPARE(dialog->width() - dialog->Button2->geometry().right() - 1, 8);
        // right() is inclusive, hence the -1. With the design's geometry, Button1 ends at 166 + 75
        // - 1 = 240, so the gap to Button2 at 247 is 6. Button2 ends at 321, which leaves 330 -
        // 321 - 1 = 8 to the right edge.
        QCOMPARE(dialog->Button2->x() - dialog->Button1->geometry().right() - 1, 6);
    }

    // Shown in the font the machine has, every text is whole and nothing overlaps, the font memo included.
    void showsEveryTextWhole() {
        Show([this] { VERIFY_TEXTS_WHOLE(dialog.get()); });
    }

    // With a font in which every text fits, every control stands where it was designed.
    void laidOutAsDesignedWhereTheFontFits() {
        MakeDialog();
        QFont narrow(QStringLiteral("DejaVu Sans"));
        // An 8-pixel font is small enough that no control grows past the design.
        narrow.setPixelSize(8);
        dialog->setFont(narrow);
        QCOMPARE(dialog->size(), QSize(330, 359));
        // Each rectangle is relative to the widget's parent: Memo1 and Button3 sit inside
        // GroupBox1, Label4 and SpinEdit4 inside GroupBox3, and CheckBox3 and Edit1 inside
        // GroupBox2.
        const QList<std::pair<QWidget*, QRect>> design = {{dialog->RadioGroup2, {8, 4, 314, 40}},
                                                          {dialog->RadioGroup2Item(0), {10, 16, 146, 18}},
                                                          {dialog->RadioGroup2Item(1), {160, 16, 146, 18}},
                                                          {dialog->RadioGroup1, {8, 48, 106, 86}},
                                                          {dialog->RadioGroup1Item(2), {10, 62, 90, 18}},
                                                          {dialog->GroupBox1, {120, 48, 202, 86}},
                                                          {dialog->Memo1, {8, 16, 186, 34}},
                                                          {dialog->Button3, {8, 54, 186, 25}},
                                                          {dialog->CheckBox6, {8, 140, 120, 20}},
                                                          {dialog->Button5, {132, 138, 90, 23}},
                                                          {dialog->CheckBox7, {8, 164, 200, 20}},
                                                          {dialog->Label5, {8, 190, 196, 20}},
                                                          {dialog->SpinEdit5, {206, 188, 52, 22}},
                                                          {dialog->GroupBox3, {8, 214, 120, 112}},
                                                          {dialog->Label4, {8, 87, 44, 20}},
                                                          {dialog->SpinEdit4, {54, 86, 58, 22}},
                                                          {dialog->GroupBox2, {134, 214, 188, 112}},
                                                          {dialog->CheckBox3, {92, 34, 88, 18}},
                                                          {dialog->Edit1, {8, 88, 172, 20}},
                                                          {dialog->Button4, {8, 330, 124, 25}},
                                                          {dialog->Button1, {166, 330, 75, 25}},
                                                          {dialog->Button2, {247, 330, 75, 25}}};
        for (const auto& [widget, rect] : design)
            QCOMPARE(widget->geometry(), rect);
    }

    void firstUseDefaults() {
        // Landscape is set before showing, to catch the dialog turning the paper when it shows
        // "Automatisch".
        printer->setPageOrientation(QPageLayout::Landscape);
        Show([this] {
            QCOMPARE(dialog->RadioGroup2Index(), int(Tprinten::kChartAndResults));
            QVERIFY(dialog->RadioGroup2Item(1)->isEnabled());
            QCOMPARE(dialog->RadioGroup1Index(), int(Tprinten::kAutomatic));
            // The memo shows the family and then the size.
            QCOMPARE(dialog->Memo1->toPlainText(), QString("Arial 10"));
            QCOMPARE(dialog->Memo1->font().family(), QString("Arial"));
            QCOMPARE(dialog->PrintFont().Size, 10);
            QCOMPARE(dialog->ResultColor(), kRed);
            QCOMPARE(dialog->Button5->palette().color(QPalette::ButtonText), QColor(Qt::red));
            QVERIFY(dialog->CheckBox6->isChecked());
            QVERIFY(dialog->Button5->isEnabled());
            QVERIFY(!dialog->CheckBox7->isChecked());
            QCOMPARE(dialog->SpinEdit5->Value(), 10);
            for (TSpinEdit* margin : {dialog->SpinEdit1, dialog->SpinEdit2, dialog->SpinEdit3, dialog->SpinEdit4})
                QCOMPARE(margin->Value(), 15);
            QVERIFY(dialog->CheckBox1->isChecked());
            QVERIFY(dialog->CheckBox2->isChecked());
            QVERIFY(!dialog->CheckBox3->isChecked());
            QVERIFY(dialog->CheckBox3->isEnabled());
            QVERIFY(!dialog->CheckBox4->isChecked());
            QVERIFY(dialog->CheckBox4->isEnabled());
            QVERIFY(!dialog->CheckBox5->isChecked());
            QVERIFY(dialog->Edit1->text().isEmpty());
            QVERIFY(!dialog->Edit1->isEnabled());
            // Annuleren closes the dialog from inside the answer; Show then finds it hidden and
            // does not reject it again.
            QTest::mouseClick(dialog->Button2, Qt::LeftButton);
        });
        QCOMPARE(result, int(QDialog::Rejected));
        // "&Annuleren" stores nothing, and showing the design's "&Automatisch" did not turn the paper.
        QCOMPARE(settings.PrintSettingsMarker, 0);
        QCOMPARE(settings.PrintFlags, 0);
        QCOMPARE(printer->pageLayout().orientation(), QPageLayout::Landscape);
    }

    void storedSettingsLoadAndStoreUnchanged() {
        settings = StoredSettings();
        printer->setPageOrientation(QPageLayout::Portrait);
        Show([this] {
            // The stored 1 shows as "Liggend".
            QCOMPARE(dialog->RadioGroup1Index(), int(Tprinten::kLandscape));
            // Loading "&Liggend" ran its handler: the paper is turned at once.
            QCOMPARE(printer->pageLayout().orientation(), QPageLayout::Landscape);
            QCOMPARE(dialog->RadioGroup2Index(), int(Tprinten::kResultsOnly));
            QCOMPARE(dialog->Memo1->toPlainText(), QString("DejaVu Sans 14"));
            QVERIFY(dialog->Memo1->font().bold());
            QVERIFY(dialog->Memo1->font().italic());
            // The memo is disabled, so its font colour is read from the disabled text role.
            QCOMPARE(dialog->Memo1->palette().color(QPalette::Disabled, QPalette::Text), QColor(0, 0, 255));
            QCOMPARE(dialog->Button5->palette().color(QPalette::Active, QPalette::ButtonText), QColor(0, 128, 0));
            QVERIFY(!dialog->CheckBox6->isChecked());
            QVERIFY(!dialog->Button5->isEnabled());
            QVERIFY(dialog->CheckBox7->isChecked());
            QCOMPARE(dialog->SpinEdit5->Value(), 40);
            QCOMPARE(dialog->SpinEdit1->Value(), 5);
            QCOMPARE(dialog->SpinEdit2->Value(), 6);
            QCOMPARE(dialog->SpinEdit3->Value(), 7);
            QCOMPARE(dialog->SpinEdit4->Value(), 8);
            QVERIFY(!dialog->CheckBox1->isChecked());
            QVERIFY(!dialog->CheckBox2->isChecked());
            // "Tijd" stays checked, but without the date it cannot be changed.
            QVERIFY(dialog->CheckBox3->isChecked());
            QVERIFY(!dialog->CheckBox3->isEnabled());
            QVERIFY(dialog->CheckBox4->isChecked());
            QVERIFY(dialog->CheckBox5->isChecked());
            QVERIFY(dialog->Edit1->isEnabled());
            QCOMPARE(dialog->Edit1->text(), QString("Clubkampioenschap"));
            // Stores without printing, so the record can be compared with what was loaded.
            dialog->StoreSettings();
        });
        TSettingsRec expected = StoredSettings();
        // The marker becoming 1 is the only change a load and store makes.
        expected.PrintSettingsMarker = 1;
        QVERIFY(settings == expected);
    }

    void hostileStoredSettingsAreShownWithinBounds() {
        settings = StoredSettings();
        settings.PrintFontSize = 5000;
        settings.PrintFontName = QString(40, u'X');
        settings.ShadePercent = 500;
        settings.PrintOrientation = 7;
        settings.OwnText = QString(120, u'a');
        settings.MarginLeft = -2000000000;
        Show([this] {
            // Sizes above the range are shown as 200, and shading above it as 100.
            QCOMPARE(dialog->PrintFont().Size, 200);
            QCOMPARE(dialog->SpinEdit5->Value(), 100);
            // An orientation outside the known ones shows as "Automatisch".
            QCOMPARE(dialog->RadioGroup1Index(), int(Tprinten::kAutomatic));
            // The own text is cut to Edit1's maxLength of 80.
            QCOMPARE(dialog->Edit1->text().size(), 80);
            // The margin is shown as stored, without clamping.
            QCOMPARE(dialog->SpinEdit1->Value(), -2000000000);
            dialog->StoreSettings();
        });
        // The 40-character font name is stored cut to 31 characters.
        QCOMPARE(settings.PrintFontName, QString(31, u'X'));
        QCOMPARE(settings.PrintFontSize, 200);
        QCOMPARE(settings.ShadePercent, 100);
        // Stored back as 2, the code for "Automatisch".
        QCOMPARE(settings.PrintOrientation, 2);
        QCOMPARE(settings.OwnText.size(), 80);
    }

    void resultsOnlyNeedsAResultColumn() {
        chart = MakeChart(8, 4, false);
        settings = StoredSettings();
        Show([this] {
            // The stored setting asks for results only, but the chart has no result columns, so
            // the whole chart is chosen and the item is disabled.
            QCOMPARE(dialog->RadioGroup2Index(), int(Tprinten::kChartAndResults));
            QVERIFY(!dialog->RadioGroup2Item(1)->isEnabled());
            // "No" to the pages question: nothing is printed, yet the dialog still closes as
            // Accepted and stores the options.
            MessageBoxes::SetNextAnswer(QMessageBox::No);
            QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        // Results only is dropped from what is stored.
        QCOMPARE(settings.PrintFlags & pfResultsOnly, 0);
        QCOMPARE(settings.PrintSettingsMarker, 1);

        chart = MakeChart(8, 4, true);
        // Resetting the dialog makes Show build a new race with the result columns back.
        dialog.reset();
        Show([this] { QVERIFY(dialog->RadioGroup2Item(1)->isEnabled()); });
    }

    void fileNameNeedsARaceFile() {
        settings = StoredSettings();
        // No race file: "Bestandsnaam" keeps its stored check but cannot be changed.
        fileName.clear();
        Show([this] {
            QVERIFY(dialog->CheckBox4->isChecked());
            QVERIFY(!dialog->CheckBox4->isEnabled());
            dialog->StoreSettings();
        });
        // Stored as checked all the same.
        QVERIFY(settings.PrintFlags & pfFileName);
        fileName = "/races/race12.txt";
        dialog.reset();
        Show([this] { QVERIFY(dialog->CheckBox4->isEnabled()); });
    }

    void enablingRulesFollowTheBoxes() {
        Show([this] {
            // Unchecking the date disables "Tijd"; checking it again enables it.
            Click(dialog->CheckBox2);
            QVERIFY(!dialog->CheckBox2->isChecked());
            QVERIFY(!dialog->CheckBox3->isEnabled());
            Click(dialog->CheckBox2);
            QVERIFY(dialog->CheckBox3->isEnabled());

            // Checking "Eigen tekst" enables Edit1 and moves focus there, so the typed text lands
            // in it.
            Click(dialog->CheckBox5);
            QVERIFY(dialog->Edit1->isEnabled());
            QVERIFY(dialog->Edit1->hasFocus());
            QTest::keyClicks(dialog->Edit1, "Finale");
            // Unchecking disables the edit but keeps its text: "Finale" is still stored below.
            Click(dialog->CheckBox5);
            QVERIFY(!dialog->Edit1->isEnabled());

            Click(dialog->CheckBox6);
            QVERIFY(!dialog->Button5->isEnabled());
            Click(dialog->CheckBox6);
            QVERIFY(dialog->Button5->isEnabled());

            // Each orientation click turns the printer's paper at once.
            Click(dialog->RadioGroup1Item(Tprinten::kLandscape));
            QCOMPARE(printer->pageLayout().orientation(), QPageLayout::Landscape);
            Click(dialog->RadioGroup1Item(Tprinten::kPortrait));
            QCOMPARE(printer->pageLayout().orientation(), QPageLayout::Portrait);
            Click(dialog->RadioGroup1Item(Tprinten::kLandscape));
            // Clicking "Automatisch" after "Liggend" leaves the printer in portrait. Loading it,
            // as in firstUseDefaults, left landscape paper alone.
            Click(dialog->RadioGroup1Item(Tprinten::kAutomatic));
            QCOMPARE(printer->pageLayout().orientation(), QPageLayout::Portrait);

            Click(dialog->RadioGroup2Item(Tprinten::kResultsOnly));
            QCOMPARE(dialog->RadioGroup2Index(), int(Tprinten::kResultsOnly));
            Click(dialog->CheckBox7);
            dialog->StoreSettings();
        });
        // The first-use flags plus results only and bold. Own text was turned off again, and time
        // was never on.
        QCOMPARE(settings.PrintFlags, pfColorResults | pfPageNumbers | pfDate | pfResultsOnly | pfResultsBold);
        QCOMPARE(settings.OwnText, QString("Finale"));
        QCOMPARE(settings.PrintOrientation, 2);
    }

    void marginThatIsNoNumberCountsAsZero() {
        Show([this] {
            // A lone "-" is no number and is stored as 0. "-25" is stored as typed.
            TypeInto(dialog->SpinEdit1, "-");
            TypeInto(dialog->SpinEdit3, "-25");
            // An empty shade field is stored as 0 as well.
            TypeInto(dialog->SpinEdit5, "");
            dialog->StoreSettings();
        });
        QCOMPARE(settings.MarginLeft, 0);
        QCOMPARE(settings.MarginTop, -25);
        QCOMPARE(settings.ShadePercent, 0);
    }

    void fontDialogSetsTheMemoFont() {
        settings = StoredSettings();
        Show([this] {
            QFont chosen;
            // Armed before the click on Button3, which blocks in the font dialog.
            AnswerDialog<QFontDialog>(
                [&chosen](QFontDialog* fonts) {
                    QCOMPARE(fonts->objectName(), QString("FontDialog1"));
                    // Preset with the memo's font.
                    QCOMPARE(fonts->currentFont().family(), QString("DejaVu Sans"));
                    QVERIFY(fonts->currentFont().bold());
                    QFont serif("DejaVu Serif");
                    serif.setPointSize(12);
                    fonts->setCurrentFont(serif);
                    // Reads back the font the dialog actually settled on, since the system may
                    // pick a different style. The checks below compare against this, not against
                    // the request.
                    chosen = fonts->currentFont();
                },
                true);
            QTest::mouseClick(dialog->Button3, Qt::LeftButton);
            QCOMPARE(dialog->Memo1->toPlainText(), QString("DejaVu Serif 12"));
            QCOMPARE(dialog->Memo1->font().family(), QString("DejaVu Serif"));
            QCOMPARE(dialog->Memo1->font().bold(), chosen.bold());
            // Bold and italic are taken over from the chosen font into the print font's style
            // bits.
            QCOMPARE(dialog->PrintFont().Style & fsBold, chosen.bold() ? fsBold : 0);
            QCOMPARE(dialog->PrintFont().Style & fsItalic, chosen.italic() ? fsItalic : 0);
            // Qt's font dialog has no colour: the font keeps its own.
            QCOMPARE(dialog->PrintFont().Color, kBlue);

            // A cancelled font dialog changes nothing: the memo still shows the serif font.
            AnswerDialog<QFontDialog>([](QFontDialog* fonts) { fonts->setCurrentFont(QFont("DejaVu Sans Mono")); },
                                      false);
            QTest::mouseClick(dialog->Button3, Qt::LeftButton);
            QCOMPARE(dialog->Memo1->toPlainText(), QString("DejaVu Serif 12"));
            dialog->StoreSettings();
        });
        QCOMPARE(settings.PrintFontName, QString("DejaVu Serif"));
        QCOMPARE(settings.PrintFontSize, 12);
        QCOMPARE(settings.PrintFontColor, kBlue);
    }

    void colourDialogSetsTheResultColour() {
        Show([this] {
            AnswerDialog<QColorDialog>(
                [](QColorDialog* colours) {
                    QCOMPARE(colours->objectName(), QString("ColorDialog1"));
                    // Preset with the first-use red.
                    QCOMPARE(colours->currentColor(), QColor(255, 0, 0));
                    colours->setCurrentColor(QColor(0, 128, 0));
                },
                true);
            QTest::mouseClick(dialog->Button5, Qt::LeftButton);
            QCOMPARE(dialog->Button5->palette().color(QPalette::ButtonText), QColor(0, 128, 0));
            // A cancelled colour dialog keeps the green chosen before, which is what gets stored.
            AnswerDialog<QColorDialog>([](QColorDialog* colours) { colours->setCurrentColor(Qt::blue); }, false);
            QTest::mouseClick(dialog->Button5, Qt::LeftButton);
            dialog->StoreSettings();
        });
        QCOMPARE(settings.ResultColor, kGreen);
    }

    void printerSetupOpensThePrintDialogOnTheWindowsPrinter() {
        Show([this] {
            bool opened = false;
            AnswerDialog<QPrintDialog>(
                [this, &opened](QPrintDialog* setup) {
                    opened = true;
                    QCOMPARE(setup->objectName(), QString("PrinterSetupDialog1"));
                    // Opened on the dialog's own printer, not on a copy.
                    QCOMPARE(setup->printer(), printer.get());
                    // Printing to a file is offered, which a PDF printer needs.
                    QVERIFY(setup->testOption(QAbstractPrintDialog::PrintToFile));
                },
                false);
            QTest::mouseClick(dialog->Button4, Qt::LeftButton);
            QVERIFY(opened);
            // Closing printer setup leaves the print dialog open.
            QVERIFY(dialog->isVisible());
        });
    }

    void printYesGivesTheAnnouncedPages_data() {
        QTest::addColumn<int>("riders");
        QTest::addColumn<int>("laps");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("pages");
        // The question uses the singular for one page and the plural otherwise. "2 x 3" means two
        // row pages over three bands, six pages in all.
        QTest::newRow("one page") << 8 << 4 << "Er is 1 pagina. Uitslagen printen ?" << 1;
        QTest::newRow("three row pages") << 150 << 5 << "Er zijn 3 pagina's. Uitslagen printen ?" << 3;
        QTest::newRow("two row pages, three bands") << 60 << 110 << "Er zijn 2 x 3 pagina's. Uitslagen printen ?" << 6;
    }
    void printYesGivesTheAnnouncedPages() {
        QFETCH(int, riders);
        QFETCH(int, laps);
        QFETCH(QString, question);
        QFETCH(int, pages);
        chart = MakeChart(riders, laps);
        // A face the build installs, so the page count does not depend on what stands in for Arial here.
        settings = StoredSettings();
        settings.PrintFontName = "DejaVu Sans";
        settings.PrintFontSize = 10;
        settings.PrintFontStyle = 0;
        settings.PrintOrientation = 2;
        settings.ShadePercent = 10;
        settings.MarginLeft = settings.MarginRight = settings.MarginTop = settings.MarginBottom = 15;
        settings.PrintFlags = pfColorResults | pfPageNumbers | pfDate;
        Show([this] {
            // The answer is set before the click, because the question is asked during it.
            MessageBoxes::SetNextAnswer(QMessageBox::Yes);
            QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        // Exactly one message: the pages question.
        QCOMPARE(MessageBoxes::Shown(), QStringList{question});
        // The PDF holds as many pages as the question announced.
        QCOMPARE(PdfPages(PdfPath()), pages);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(settings.PrintSettingsMarker, 1);
    }

    void printNoWritesNothing() {
        Show([this] {
            MessageBoxes::SetNextAnswer(QMessageBox::No);
            QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(MessageBoxes::Shown(), QStringList{"Er is 1 pagina. Uitslagen printen ?"});
        // "No" leaves no PDF and no other file, hidden ones included.
        QVERIFY(!QFile::exists(PdfPath()));
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // The options were stored before the question all the same.
        QCOMPARE(settings.PrintSettingsMarker, 1);
        QCOMPARE(settings.PrintFlags, pfColorResults | pfPageNumbers | pfDate);
    }

    void printerFailureIsReportedAndTheDialogStays() {
        // The output goes to a folder that does not exist, so the PDF cannot be written.
        printer->setOutputFileName(folder->filePath("missing/folder/chart.pdf"));
        Show([this] {
            // No answer is scripted: the only message recorded is the error, which starts with
            // "Fout: " and names the path.
            QTest::mouseClick(dialog->Button1, Qt::LeftButton);
            // After the failure the dialog stays open with the normal cursor, and Annuleren then
            // closes it as Rejected.
            QVERIFY(dialog->isVisible());
            QCOMPARE(QApplication::overrideCursor(), nullptr);
            QTest::mouseClick(dialog->Button2, Qt::LeftButton);
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(MessageBoxes::Shown().size(), 1);
        QVERIFY(MessageBoxes::Shown().first().startsWith("Fout: "));
        QVERIFY(MessageBoxes::Shown().first().contains("missing/folder/chart.pdf"));
    }

    void pdfPrinterWithoutAFileAsksForOne() {
        printer->setOutputFileName(QString());
        printer->setOutputFormat(QPrinter::PdfFormat);
        Show([this] { QTest::mouseClick(dialog->Button1, Qt::LeftButton); });
        QCOMPARE(MessageBoxes::Shown().size(), 1);
        // The message points the user to "Printer instellen"; nothing is written.
        QVERIFY(MessageBoxes::Shown().first().contains("Printer instellen"));
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // ---- The print preview ----

    void previewShowsThePagesThatYesPrints_data() { printYesGivesTheAnnouncedPages_data(); }
    void previewShowsThePagesThatYesPrints() {
        QFETCH(int, riders);
        QFETCH(int, laps);
        QFETCH(QString, question);
        QFETCH(int, pages);
        chart = MakeChart(riders, laps);
        settings = DejaVuSettings();
        int previewPages = -1;
        QString previewCount;
        Show([&] {
            // The preview runs first, then Print with "Yes", both in one showing of the dialog.
            previewPages = PreviewPages(&previewCount);
            MessageBoxes::SetNextAnswer(QMessageBox::Yes);
            QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        });
        QCOMPARE(previewPages, pages);
        // The preview's count label, with " Uitslagen printen ?" appended, is the print question
        // exactly.
        QCOMPARE(previewCount + " Uitslagen printen ?", question);
        QCOMPARE(MessageBoxes::Shown(), QStringList{question});
        // The printed PDF has as many pages as the preview showed.
        QCOMPARE(PdfPages(PdfPath()), previewPages);
    }

    void previewFollowsTheChoicesBeforeTheyAreStored() {
        chart = MakeChart(60, 110);
        settings = DejaVuSettings();
        int wholeChart = -1;
        int resultsOnly = -1;
        Show([&] {
            // The whole 60-by-110 chart: two row pages over three bands.
            wholeChart = PreviewPages();
            // The choice is only clicked, not stored, yet the next preview already follows it.
            Click(dialog->RadioGroup2Item(Tprinten::kResultsOnly));
            QVERIFY(dialog->RadioGroup2Item(Tprinten::kResultsOnly)->isChecked());
            resultsOnly = PreviewPages();
            QCOMPARE(settings.PrintFlags & pfResultsOnly, 0); // shown, not stored
            MessageBoxes::SetNextAnswer(QMessageBox::Yes);
            QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        });
        QCOMPARE(wholeChart, 6);
        // Results only needs fewer pages, and the printed PDF matches that second preview.
        QVERIFY(resultsOnly < wholeChart);
        QCOMPARE(PdfPages(PdfPath()), resultsOnly);
    }

    void closingThePreviewPrintsAndStoresNothing() {
        chart = MakeChart(60, 110);
        // A file already at the PDF path shows whether the preview overwrites it.
        QFile earlier(PdfPath());
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("een eerdere afdruk");
        earlier.close();
        // The orientation and settings before showing, for comparison after cancelling.
        const QPageLayout::Orientation orientation = printer->pageLayout().orientation();
        const TSettingsRec before = settings;
        Show([&] {
            // More than one page, so the preview really laid out the chart.
            QVERIFY(PreviewPages() > 1);
            QVERIFY(dialog->isVisible());
            // Whatever the engine turned the page to for "Automatisch", the printer is as it was.
            QCOMPARE(printer->pageLayout().orientation(), orientation);
            QTest::mouseClick(dialog->Button2, Qt::LeftButton);
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(settings == before);
        QVERIFY(MessageBoxes::Shown().isEmpty());
        // Only the earlier file is in the folder, and its content is unchanged.
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"chart.pdf"});
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("een eerdere afdruk"));
    }

    void previewWorksWithoutAPrintFile() {
        // A PDF printer that has no file yet: printing asks for one, the preview needs none.
        printer->setOutputFileName(QString());
        QString count;
        // The default chart gives one page, and the count label reads the singular text.
        Show([&] { QCOMPARE(PreviewPages(&count), 1); });
        QCOMPARE(count, QString("Er is 1 pagina."));
        // The folder stays empty: the preview wrote no file.
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

// QTEST_MAIN creates the QApplication the dialogs need and runs each private slot between init and
// cleanup.
QTEST_MAIN(PrintformTest)
#include "test_printform.moc"
