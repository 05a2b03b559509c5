// The entry list in the window: loaded and shown in "Deelnemers ...", kept beside the race file, naming riders in
// the chart's tooltips, and the result sheet published from "Uitslag publiceren ...".

#include "AppTestSupport.h"

#include "Evenement.h"
#include "StatusStraf.h"
#include "files/Settings.h"

#include "ChartView.h"
#include "Deelnemers.h"
#include "FileDialogs.h"
#include "files/EntryListFile.h"
#include "files/Win1252.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>

#include <csignal>

#include <sys/resource.h>

namespace {
// Returns the path only when the file opened and every byte was written, otherwise an empty
// string, so a caller can pass the result straight to FileDialogs::SetNextFileName.
QString PutFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// As a club secretary's spreadsheet saves it: Windows-1252, semicolons, the columns in its own order, a row
// without a number and a number given twice.
const QString kClubList = QStringLiteral("Klasse;Startnummer;Naam;Club\r\n"
                                         "MX2;12;S\u00f8ren Kj\u00e6r;MX Aarhus\r\n"
                                         "MX1;7;Andr\u00e9 Dupr\u00e9;MC Oss\r\n"
                                         "MX1;;Zonder Nummer;MC Oss\r\n"
                                         "MX2;101;Jan Jansen;MSV\r\n"
                                         "MX1;7;Dubbel Zeven;MC Oss\r\n"
                                         "MX2;3a;Piet Puk;MSV\r\n");

// Collects one column's texts from top to bottom; every cell in that column must have an item,
// because an empty cell gives a null pointer here.
QStringList Column(const QTableWidget* table, int col) {
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, col)->text();
    return texts;
}

// Collects the horizontal header texts left to right; every column must have a header item.
QStringList Headers(const QTableWidget* table) {
    QStringList texts;
    for (int col = 0; col < table->columnCount(); ++col)
        texts << table->horizontalHeaderItem(col)->text();
    return texts;
}

// Writes fail beyond a few bytes while it lives, for root as well.
class TFileSizeLimit {
public:
    // SIGXFSZ is ignored first, so a write past the limit fails with an error the code under test
    // has to report, instead of the signal ending the test process. Only the soft limit drops to 4
    // bytes and the hard limit is kept; unlike file permissions, the kernel applies this limit to
    // root as well.
    TFileSizeLimit() {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &oldLimit_);
        rlimit limit = oldLimit_;
        limit.rlim_cur = 4;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse order: the old limit comes back before the old signal
    // handler, so no later write is cut short or ends the process.
    ~TFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &oldLimit_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    // Filled by getrlimit in the constructor and written back unchanged by the destructor.
    rlimit oldLimit_{};
    void (*oldHandler_)(int) = SIG_DFL;
};
} // namespace

// Each test gets a fresh window fixture from init and loses it in cleanup, so a list loaded or a
// race typed in one test never reaches the next. Helpers that open a dialog register their answer
// before triggering the command, because the dialog is handled while Trigger has not yet returned.
class EntryWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TWindowFixture> fx;

    // A path inside the fixture's own folder, which is replaced together with fx.
    QString Folder(const QString& name) const { return fx->folder.filePath(name); }

    // Opens "Deelnemers ..." and runs `act` on the dialog while it is shown, then closes it with "Sluiten".
    void WithDeelnemers(const std::function<void(TDeelnemers*)>& act) {
        // seen shows the callback really ran; if "Deelnemers1" opened no dialog, the checks inside
        // act would never run and nothing would fail.
        bool seen = false;
        AnswerNextDialog([&](QWidget* dialog) {
            auto* deelnemers = qobject_cast<TDeelnemers*>(dialog);
            // A failed QVERIFY here returns from this lambda only; the test is still marked
            // failed, and seen stays false.
            QVERIFY(deelnemers);
            seen = true;
            act(deelnemers);
            // Clicking Sluiten ends the dialog so control goes back to Trigger.
            QTest::mouseClick(deelnemers->CloseButton, Qt::LeftButton);
        });
        QVERIFY(fx->Trigger("Deelnemers1"));
        QVERIFY(seen);
    }

    // Leaves the four valid riders 3a, 7, 12 and 101 in the race's entries. The warning about the
    // two skipped rows is recorded like any message, so callers that check messages clear them
    // afterwards.
    void LoadClubList() {
        const QString list = PutFile(Folder("club.csv"), EncodeWin1252(kClubList));
        WithDeelnemers([&](TDeelnemers* dialog) {
            FileDialogs::SetNextFileName(list);
            QTest::mouseClick(dialog->LoadButton, Qt::LeftButton);
        });
    }

    // 7, 12 and 3a ride two laps; 9 is on no list. Built live, so the chart has no result columns.
    void TypeRace() {
        // Eight lines: 7, 12 and 3a each appear twice and 9 once. The publishing test later counts
        // these as 2 laps and 1 lap.
        fx->Memo1()->setPlainText("7\n12\n3a\n9\nvlag\n7\n12\n3a\n");
        // A new fixture starts in live mode; the penalty test turns it off with a single click.
        QVERIFY(fx->LiveButton1()->isChecked());
        QVERIFY(fx->Trigger("Kalvitormaken1"));
    }

private slots:
    void init() { fx = std::make_unique<TWindowFixture>(); }
    void cleanup() {
        // The modified mark is cleared so the fixture is destroyed with no unsaved passings
        // pending.
        fx->Memo1()->SetModified(false);
        fx.reset();
    }

    void loadingAListShowsItByNumberAndNamesTheBadRows() {
        // The spy is made before the load, so it counts only the load's own emissions.
        QSignalSpy changed(fx->form.get(), &TForm1::entriesChanged);
        const QString list = PutFile(Folder("club.csv"), EncodeWin1252(kClubList));
        QStringList numbers, headers, count;
        WithDeelnemers([&](TDeelnemers* dialog) {
            // A fresh fixture: the dialog opens with no list and says so.
            QCOMPARE(dialog->Table->rowCount(), 0);
            QCOMPARE(dialog->CountLabel->text(), QString("Geen deelnemerslijst geladen."));
            FileDialogs::SetNextFileName(list);
            QTest::mouseClick(dialog->LoadButton, Qt::LeftButton);
            // Read inside the callback, while the dialog still exists; it is closed as soon as act
            // returns.
            numbers = Column(dialog->Table, 0);
            headers = Headers(dialog->Table);
            count << dialog->CountLabel->text() << dialog->Table->item(0, 1)->text();
        });
        // Sorted by number value, with a letter suffix after its digits: 3a comes before 7, and
        // 101 after 12. This is neither the file order nor text order, where "101" would sort
        // before "12".
        QCOMPARE(numbers, (QStringList{"3a", "7", "12", "101"}));
        // The table uses its own column order, whatever order the file has; kClubList puts Klasse
        // first.
        QCOMPARE(headers, (QStringList{"Nr", "Naam", "Club", "Klasse"}));
        QCOMPARE(count, (QStringList{"4 deelnemers", "Piet Puk"}));
        // One emission for the whole load, not one per row.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(fx->Race().Entries().Size(), 4);
        QCOMPARE(MessageBoxes::Shown(),
                 QStringList{"club.csv is geladen, maar niet elke regel:\n"
                             "Regel 4: geen startnummer; deze regel is overgeslagen.\n"
                             "Regel 6: startnummer 7 staat al op regel 3; deze regel is overgeslagen."});
    }

    void aFileThatIsNoListKeepsTheListThereIs() {
        LoadClubList();
        MessageBoxes::ClearShown();
        QSignalSpy changed(fx->form.get(), &TForm1::entriesChanged);
        // Bytes that are no text, under a .csv name, so the extension alone does not make a file
        // count as a list.
        const QString binary = PutFile(Folder("foto.csv"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
        // Never written, so opening it fails.
        const QString missing = Folder("weg.csv");
        int rows = 0;
        WithDeelnemers([&](TDeelnemers* dialog) {
            // Both attempts run in one dialog session, and the list has to survive each of them.
            for (const QString& path : {binary, missing}) {
                FileDialogs::SetNextFileName(path);
                QTest::mouseClick(dialog->LoadButton, Qt::LeftButton);
            }
            rows = dialog->Table->rowCount();
        });
        QCOMPARE(rows, 4);
        QCOMPARE(fx->Race().Entries().Size(), 4);
        // No signal: a failed load leaves the entries as they were instead of reloading them.
        QCOMPARE(changed.count(), 0);
        const QStringList shown = MessageBoxes::Shown();
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown[0].startsWith("foto.csv is niet geladen: Dit is geen tekstbestand."), qPrintable(shown[0]));
        QVERIFY2(shown[0].endsWith("\nDe deelnemerslijst is niet veranderd."), qPrintable(shown[0]));
        // Only the start is compared, because the reason in brackets comes from the system.
        QVERIFY2(shown[1].startsWith("weg.csv is niet geladen: Het bestand kan niet worden geopend ("),
                 qPrintable(shown[1]));
        // A cancelled file dialog changes nothing either.
        WithDeelnemers([&](TDeelnemers* dialog) {
            // An empty name stands for a cancelled file dialog.
            FileDialogs::SetNextFileName(QString());
            QTest::mouseClick(dialog->LoadButton, Qt::LeftButton);
        });
        QCOMPARE(fx->Race().Entries().Size(), 4);
    }

    void theListIsSavedAndOpenedWithTheRace() {
        LoadClubList();
        // Two passings, so the race has something to save.
        fx->TypeLine("7");
        fx->TypeLine("12");
        MessageBoxes::ClearShown();
        const QString race = Folder("heat1.txt");
        FileDialogs::SetNextFileName(race);
        QVERIFY(fx->Trigger("Bewaren1"));
        // No message: both the race and its list were written.
        QCOMPARE(MessageBoxes::Shown(), QStringList());
        const TEntryList saved = fx->Race().Entries();
        // The race file is what it always was; the list lies beside it.
        QCOMPARE(FileBytes(race), QByteArray("7\r\n12\r\n"));
        // The list file takes the race's base name with ".deelnemers.csv" and holds exactly the
        // encoded entries.
        QCOMPARE(FileBytes(Folder("heat1.deelnemers.csv")), EncodeEntryList(saved));
        // Exactly two heat1 files: the race and its list, nothing else.
        QCOMPARE(QDir(fx->folder.path()).entryList({"heat1*"}, QDir::Files),
                 (QStringList{"heat1.deelnemers.csv", "heat1.txt"}));

        // A new window knows no list until the race brings its own.
        QTemporaryDir kept;
        // Copied to a folder of their own, because fx and its folder are replaced below.
        const QString race2 = kept.filePath("heat1.txt");
        QVERIFY(QFile::copy(race, race2));
        QVERIFY(QFile::copy(Folder("heat1.deelnemers.csv"), kept.filePath("heat1.deelnemers.csv")));
        fx->form->close();
        fx = std::make_unique<TWindowFixture>();
        // A new window starts with an empty list.
        QVERIFY(fx->Race().Entries().IsEmpty());
        QSignalSpy changed(fx->form.get(), &TForm1::entriesChanged);
        FileDialogs::SetNextFileName(race2);
        QVERIFY(fx->Trigger("Openen1"));
        QCOMPARE(fx->form->windowTitle(), QString("Kalvitor - heat1.txt"));
        QVERIFY(fx->Race().Entries() == saved);
        // One emission, for the list that came with the opened race.
        QCOMPARE(changed.count(), 1);
        // Rider 12 is named in the chart right after opening, so the restored list feeds the
        // tooltips.
        QCOMPARE(fx->StringGrid1()->CellToolTip(1, 2), QString("S\u00f8ren Kj\u00e6r\nClub: MX Aarhus\nKlasse: MX2"));
        // The next heat starts with the same list.
        QVERIFY(fx->Trigger("Nieuw1"));
        QVERIFY(fx->Race().Entries() == saved);
    }

    void aBadListBesideTheRaceIsReportedAndTheRaceOpens() {
        LoadClubList();
        // Three passings by two riders, with 5 twice.
        const QString race = PutFile(Folder("heat2.txt"), "5\r\n6\r\n5\r\n");
        // Control bytes, not text, under the name the race looks for beside it.
        PutFile(Folder("heat2.deelnemers.csv"), QByteArray("\0\1\2\3", 4));
        MessageBoxes::ClearShown();
        FileDialogs::SetNextFileName(race);
        QVERIFY(fx->Trigger("Openen1"));
        QCOMPARE(fx->form->windowTitle(), QString("Kalvitor - heat2.txt"));
        QCOMPARE(fx->Cell(2, 1), QString("5"));
        // The list loaded earlier stays with its 4 entries; the unreadable file replaces nothing.
        QCOMPARE(fx->Race().Entries().Size(), 4);
        const QStringList shown = MessageBoxes::Shown();
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown[0].startsWith("De deelnemerslijst heat2.deelnemers.csv kon niet worden gelezen: Dit is geen "
                                     "tekstbestand."),
                 qPrintable(shown[0]));
        QVERIFY(shown[0].endsWith("\nDe deelnemerslijst is niet veranderd."));
        // The race still opens and is counted: 5, 6, 5 gives 3 passings. The list's message comes
        // before the count.
        QCOMPARE(shown[1], QString("Totaal 3 doorkomsten geteld."));
    }

    void aListThatCannotBeSavedKeepsTheRaceUnsaved() {
        LoadClubList();
        fx->TypeLine("7");
        // A folder where the list should go: no write can replace it, for root neither.
        QVERIFY(QDir(fx->folder.path()).mkdir("heat3.deelnemers.csv"));
        MessageBoxes::ClearShown();
        FileDialogs::SetNextFileName(Folder("heat3.txt"));
        QVERIFY(fx->Trigger("Bewaren1"));
        // Exactly one message, and it names the list file, not the race.
        QCOMPARE(MessageBoxes::Shown().size(), 1);
        QVERIFY2(MessageBoxes::Shown()[0].startsWith("Fout: heat3.deelnemers.csv kan niet worden bewaard ("),
                 qPrintable(MessageBoxes::Shown()[0]));
        // The race stays marked as modified, so it still counts as unsaved even though heat3.txt
        // was written.
        QVERIFY(fx->Memo1()->IsModified());
        // The race file is written before the list, and it stays written when the list fails.
        QCOMPARE(FileBytes(Folder("heat3.txt")), QByteArray("7\r\n"));
    }

    void chartCellTooltipNamesTheRider() {
        TypeRace();
        // Before any list there is no tooltip, not even for a known number.
        QCOMPARE(fx->StringGrid1()->CellToolTip(1, 1), QString());
        // The list is loaded after the chart was built and without a rebuild, so a tooltip looks
        // the rider up when it is asked for, not when the chart is made.
        LoadClubList();
        TChartView* chart = fx->StringGrid1();
        QCOMPARE(fx->Cell(1, 1), QString("7"));
        QCOMPARE(chart->CellToolTip(1, 1), QString("Andr\u00e9 Dupr\u00e9\nClub: MC Oss\nKlasse: MX1"));
        QCOMPARE(fx->Cell(1, 4), QString("9"));
        // A number off the list has no rider to name; its mark says so instead.
        QCOMPARE(chart->CellToolTip(1, 4), QString("Onbekend startnummer: 9"));
        // The unknown number is also marked in the passing list.
        QVERIFY(fx->Memo1()->MarkedLines().size() >= 1);
        // The number as typed still finds the rider: "3A" is "3a".
        fx->Memo1()->setPlainText("7\n3A\n");
        QVERIFY(fx->Trigger("Kalvitormaken1"));
        QCOMPARE(chart->CellToolTip(1, 2), QString("Piet Puk\nClub: MSV\nKlasse: MX2"));

        // The tooltip as the mouse asks for it, over the cell.
        const QRect cell = chart->CellRect(1, 2);
        QVERIFY(!cell.isEmpty());
        // Sent to the viewport, where a scroll area's contents receive their tooltip events; the
        // global position is mapped from that same viewport.
        QHelpEvent help(QEvent::ToolTip, cell.center(), chart->viewport()->mapToGlobal(cell.center()));
        QCoreApplication::sendEvent(chart->viewport(), &help);
        // QTRY waits, because the tooltip may appear only after events are processed.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QString("Piet Puk\nClub: MSV\nKlasse: MX2"));
        // A second request, at a point away from the cell, has to hide the tooltip rather than
        // leave the old one showing.
        QHelpEvent fixed(QEvent::ToolTip, QPoint(2, 2), chart->viewport()->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(chart->viewport(), &fixed);
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void publishingWritesEachFormat() {
        LoadClubList();
        TypeRace();
        auto* action = fx->form->findChild<QAction*>("Uitslagpubliceren1");
        // Emitting aboutToShow lets the menu update its actions' enabled state, as it does when
        // the user opens Bestand.
        emit fx->form->findChild<QMenu*>("Bestand1")->aboutToShow();
        QVERIFY(action->isEnabled());
        MessageBoxes::ClearShown();
        // 9 is not on the list: the check has one warning open, and publishing asks first.
        const QString question = "1 melding van de controle staat nog open (Bewerken > Controle). Toch publiceren?";
        const QString csv = Folder("uitslag.csv");
        // No: not even the file dialog comes.
        MessageBoxes::SetNextAnswer(QMessageBox::No);
        QVERIFY(fx->Trigger("Uitslagpubliceren1"));
        QCOMPARE(MessageBoxes::Shown(), QStringList{question});
        QVERIFY(!QFile::exists(csv));

        MessageBoxes::SetNextAnswer(QMessageBox::Yes);
        FileDialogs::SetNextFileName(csv);
        QVERIFY(fx->Trigger("Uitslagpubliceren1"));
        const QByteArray csvBytes = FileBytes(csv);
        // A header row, then one row per rider, with the entry list's name, club and class filled
        // in.
        QVERIFY2(csvBytes.startsWith("\xEF\xBB\xBFPos;Pos. klasse;Nr;Naam;Club;Klasse;Ronden;Status\r\n"),
                 csvBytes.constData());
        // Rider 7 wins: 1st overall, 1st in MX1, 2 laps, no status.
        QVERIFY2(csvBytes.contains(QString("1;1;7;Andr\u00e9 Dupr\u00e9;MC Oss;MX1;2;\r\n").toUtf8()),
                 csvBytes.constData());
        // 9 has no place in either ranking and no name, club or class, with one lap.
        QVERIFY2(csvBytes.contains(";;9;;;;1;"), csvBytes.constData());
        // The result is computed on the side: the live chart on screen keeps its two lap columns only.
        QCOMPARE(fx->Race().Grid().ColCount(), 3);
        QCOMPARE(fx->Race().Grid().Cell(2, 0), QString("2"));

        // Without an extension the filter's: HTML first.
        MessageBoxes::SetNextAnswer(QMessageBox::Yes);
        // A name without an extension gets the first filter's, so the file becomes uitslag.html.
        FileDialogs::SetNextFileName(Folder("uitslag"));
        QVERIFY(fx->Trigger("Uitslagpubliceren1"));
        const QByteArray html = FileBytes(Folder("uitslag.html"));
        QVERIFY(html.startsWith("<!DOCTYPE html>"));
        QVERIFY(html.contains(QString("S\u00f8ren Kj\u00e6r").toUtf8()));

        const QString pdf = Folder("uitslag.pdf");
        MessageBoxes::SetNextAnswer(QMessageBox::Yes);
        FileDialogs::SetNextFileName(pdf);
        QVERIFY(fx->Trigger("Uitslagpubliceren1"));
        QVERIFY(FileBytes(pdf).startsWith("%PDF-"));
        // Four questions, one for each trigger so far, counting the refused one.
        QCOMPARE(MessageBoxes::Shown(), QStringList(4, question));

        // A cancelled dialog writes nothing.
        MessageBoxes::SetNextAnswer(QMessageBox::Yes);
        // A Yes followed by a cancelled dialog still writes nothing: only the csv, html and pdf
        // exist.
        FileDialogs::SetNextFileName(QString());
        QVERIFY(fx->Trigger("Uitslagpubliceren1"));
        QCOMPARE(QDir(fx->folder.path()).entryList({"uitslag*"}, QDir::Files).size(), 3);
    }

    void theEventAndPlaceHeadThePublishedSheetAndAreRemembered() {
        TypeRace();
        auto* menu = fx->form->findChild<QMenu*>("Bestand1");
        // The heading command sits in the Bestand menu.
        QVERIFY(menu->actions().contains(fx->form->findChild<QAction*>("Evenement1")));
        auto typeHeading = [&](const QString& event, const QString& place, bool ok) {
            AnswerNextDialog([=](QWidget* dialog) {
                auto* evenement = qobject_cast<TEvenement*>(dialog);
                QVERIFY(evenement);
                // Selecting all first makes the typed keys replace any name already in the field.
                evenement->EventName->selectAll();
                QTest::keyClicks(evenement->EventName, event);
                QTest::keyClicks(evenement->Place, place);
                // ok chooses whether the dialog is accepted or cancelled.
                QTest::mouseClick(ok ? evenement->OkButton : evenement->CancelButton, Qt::LeftButton);
            });
            QVERIFY(fx->Trigger("Evenement1"));
        };
        typeHeading(QString("Voorjaarscross Bekes"), "Lierop", true);
        // A cancelled change keeps what was set.
        typeHeading("Iets anders", "Elders", false);
        auto published = [&] {
            const QString html = Folder("uitslag.html");
            // On failure QVERIFY expands to a plain return, which cannot compile inside a lambda
            // that returns a QString; an inner void lambda, called at once, carries the check.
            [&] { QVERIFY(fx->form->PublishResultSheet(html)); }();
            return QString::fromUtf8(FileBytes(html));
        };
        QString page = published();
        QVERIFY2(page.contains(QString("<h1>Voorjaarscross Bekes</h1>")), qPrintable(page));
        // The sub line starts with "Uitslag" and ends with the place after a comma.
        QVERIFY2(page.contains("<p class=\"sub\">Uitslag") && page.contains(", Lierop"), qPrintable(page));
        // Kept in the preferences for the next run.
        QCOMPARE(LoadSheetHeading(*Preferences::Open()).Event, QString("Voorjaarscross Bekes"));
        // Emptied, the sheet is titled by the race again.
        AnswerNextDialog([](QWidget* dialog) {
            auto* evenement = qobject_cast<TEvenement*>(dialog);
            QVERIFY(evenement);
            // The place from the earlier OK is shown again; the cancelled "Elders" was not kept.
            QCOMPARE(evenement->Place->text(), QString("Lierop"));
            evenement->EventName->clear();
            evenement->Place->clear();
            // Return in the name field accepts the dialog like OK, here with both fields empty.
            QTest::keyClick(evenement->EventName, Qt::Key_Return);
        });
        QVERIFY(fx->Trigger("Evenement1"));
        page = published();
        // Without an event name the heading falls back to "Uitslag", and without a place the place
        // disappears.
        QVERIFY2(page.contains("<h1>Uitslag"), qPrintable(page));
        QVERIFY2(!page.contains("Lierop"), qPrintable(page));
    }

    void aPenaltyFromTheChartCellIsOnTheSheetAndNotInTheChart() {
        TypeRace();
        fx->LiveButton1()->click(); // live off: the chart shows its own result
        QVERIFY(fx->Trigger("Kalvitormaken1"));
        // With live mode off, the chart gets a result row labelled "Uitslag" that lists the
        // finishers in order.
        QCOMPARE(fx->Cell(3, 0), QString("Uitslag"));
        const QStringList chartResult{fx->Cell(3, 1), fx->Cell(3, 2), fx->Cell(3, 3)};
        QCOMPARE(chartResult, (QStringList{"7", "12", "3a"}));
        // The winner's cell, and the pop-up menu's command.
        TChartView* chart = fx->StringGrid1();
        // The click selects the winner's cell, and the penalty dialog takes its number from that
        // cell.
        QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, chart->CellRect(2, 1).center());
        QCOMPARE(fx->form->SelectedCell().Col, 2);
        QString shownNumber;
        AnswerNextDialog([&](QWidget* dialog) {
            auto* status = qobject_cast<TStatusStraf*>(dialog);
            QVERIFY(status);
            shownNumber = status->StartNumber->text();
            // The unit follows the number: "1 ronde", "2 ronden", "1 plaats terug".
            status->Laps->setValue(1);
            QCOMPARE(status->Laps->text(), QString("1 ronde"));
            status->Laps->setValue(2);
            QCOMPARE(status->Laps->text(), QString("2 ronden"));
            status->Laps->setValue(0);
            status->Places->setValue(1);
            QCOMPARE(status->Places->text(), QString("1 plaats terug"));
            status->Places->setValue(2);
            QCOMPARE(status->Places->text(), QString("2 plaatsen terug"));
            QTest::mouseClick(status->OkButton, Qt::LeftButton);
        });
        // The command is reached from the chart's pop-up menu; triggering its action directly runs
        // the dialog without opening the menu.
        auto* popup = fx->form->findChild<QMenu*>("PopupMenu1");
        QVERIFY(popup);
        QAction* item = fx->form->findChild<QAction*>("Statusenstraffen2");
        QVERIFY(popup->actions().contains(item));
        item->trigger();
        QCOMPARE(shownNumber, QString("7"));
        // A penalty counts as a change to the race.
        QVERIFY(fx->Race().Modified());
        // The sheet is built with default settings, apart from any settings the user made.
        const TResultSheet sheet = fx->Race().ResultSheet(TSettingsRec{});
        QStringList sheetOrder;
        for (const TSheetRow& row : sheet.Overall.Ranked)
            sheetOrder << row.StartNumber;
        // Worked: 7 finished first, and two places back puts it behind 12 and 3a, so it is third.
        QCOMPARE(sheetOrder, (QStringList{"12", "3a", "7"}));
        QCOMPARE(sheet.Overall.Ranked[2].Status, QString("2 pl. straf"));
        // The chart's own result stays as it was.
        QCOMPARE((QStringList{fx->Cell(3, 1), fx->Cell(3, 2), fx->Cell(3, 3)}), chartResult);
        // Saved beside the race and read back with it.
        const QString race = Folder("heat1.txt");
        FileDialogs::SetNextFileName(race);
        QVERIFY(fx->Trigger("Bewaren1"));
        QVERIFY(QFile::exists(Folder("heat1.status.csv")));
        // The status file has a row for rider 7, with the 2 in its third field and the other
        // fields empty.
        QVERIFY(FileBytes(Folder("heat1.status.csv")).contains("\r\n7;;2;;\r\n"));
    }

    void aPublishThatCannotBeWrittenSaysWhy() {
        TypeRace();
        const QString csv = Folder("uitslag.csv");
        // An existing file of 3 bytes, under the 4-byte limit that follows.
        PutFile(csv, "oud");
        {
            // The limit lives in its own scope, so it is lifted before the checks and before
            // anything else writes.
            TFileSizeLimit limit;
            QVERIFY(!fx->form->PublishResultSheet(csv));
        }
        QCOMPARE(MessageBoxes::Shown(),
                 QStringList{"Fout: de uitslag uitslag.csv kan niet worden bewaard (bestand te groot)."});
        // The earlier contents stay whole; they are not cut to the limit.
        QCOMPARE(FileBytes(csv), QByteArray("oud"));
        MessageBoxes::ClearShown();
        // The folder does not exist, so the sheet cannot be created.
        QVERIFY(!fx->form->PublishResultSheet(Folder("geen-map/uitslag.html")));
        QCOMPARE(MessageBoxes::Shown().size(), 1);
        // The message names only the file, not its folder.
        QVERIFY2(MessageBoxes::Shown()[0].startsWith("Fout: de uitslag uitslag.html kan niet worden bewaard ("),
                 qPrintable(MessageBoxes::Shown()[0]));
    }
};

QTEST_MAIN(EntryWindowTest)
#include "test_entrywindow.moc"
