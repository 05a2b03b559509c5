// The window and kalvitor-export write the same sheets for the same race, byte for byte, whatever language the system
// speaks: this test runs under LC_ALL=C.UTF-8, where the system's own formats are "17 Dec 2026" and "632.61".
#include "AppTestSupport.h"

#include "FileDialogs.h"
#include "RodeVlag.h"

#include "files/RaceFiles.h"
#include "model/OutputLocale.h"
#include "model/TimeList.h"

#include <QHash>
#include <QHeaderView>
#include <QProcess>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>

namespace {
// Runs the export tool and answers its standard output. On a timeout, a crash or a nonzero exit it
// answers a marker holding the tool's error text, so the byte comparison that follows fails and
// shows why.
QByteArray RunExportTool(const QStringList& args) {
    QProcess tool;
    tool.start(QStringLiteral(KALVITOR_EXPORT_BIN), args);
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return "<kalvitor-export failed: " + tool.readAllStandardError() + ">";
    return tool.readAllStandardOutput();
}

// The text of a PDF as pdftotext reads it: two writers' PDFs differ in their creation date only.
QByteArray PdfText(const QString& path) {
    // With -layout the columns keep their places, and "-" sends the text to standard output, so
    // the text of two PDFs can be compared directly.
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        return "<pdftotext failed>";
    return reader.readAllStandardOutput();
}

// A timed race in two classes on the 17th of December 2026: a lapped rider, penalties in places, laps and time.
void PutRace(const QString& race) {
    const std::vector<std::pair<const char*, double>> passings = {
        {"7", 100.2},   {"12", 100.9},   {"9", 101.5},  {"30", 130.0}, {"7", 199.8}, {"12", 201.1},
        {"9", 201.6},   {"30", 262.0},   {"7", 300.4},  {"12", 300.9}, {"9", 302.3}, {"VLAG", 350.0},
        {"7", 400.123}, {"12", 400.576}, {"9", 403.01}, {"30", 410.5},
    };
    // Start of the race as a day number. Each passing below lies its seconds after it, divided by
    // 86400 to get a fraction of a day.
    constexpr TDateTime start = 46373.5;
    QStringList lines;
    TTimeList times;
    QHash<QString, int> laps;
    for (const auto& [number, seconds] : passings) {
        const QString text = QString::fromLatin1(number);
        // Counts laps per rider, so the third "7" gets lap 3. The flag line gets lap 0 and does
        // not count.
        const int lap = text == u"VLAG" ? 0 : ++laps[text];
        // The line index is read before the append, so it is the passing's row in the race file;
        // "7" at 199.8 is row 4.
        times.push_back({text, TDataRec{start + seconds / 86400.0, 0, static_cast<qint32>(lines.size()), lap}});
        lines << text;
    }
    QVERIFY(WritePassingFile(race, lines.join(u'\n') + u'\n').Ok());
    QVERIFY(WriteTimeNamesFile(CompanionFileName(race, kTimeNamesExtension), times).Ok());
    QVERIFY(WriteTimeFile(CompanionFileName(race, kTimeRecordsExtension), start, 1500, times).Ok());
    // chopped(4) drops ".txt", so the entry list becomes manche.deelnemers.csv beside the race.
    // Rider 30 has one passing fewer than the others: the lapped rider.
    PutTestFile(race.chopped(4) + ".deelnemers.csv",
                "Nr;Naam;Club;Klasse\r\n7;Jan de Vries-Hoogland;MSV;MX1\r\n12;Maximiliaan van den Oudenrijn;MSV;MX1\r\n"
                "9;Kees van den Bergh;MC Oss;MX2\r\n30;Sam;MSV;MX1\r\n");
    // Decisions with a byte-order mark: 7 loses a place, 9 a lap, and 12 gets 10,5 seconds,
    // written with a Dutch comma.
    PutTestFile(race.chopped(4) + ".status.csv",
                "\xEF\xBB\xBFNr;Status;Plaatsen;Ronden;Seconden\r\n7;;1;;\r\n9;;;1;\r\n12;;;;10,5\r\n");
}
} // namespace

class SameSheetsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TWindowFixture> fx;

private slots:
    void init() { fx = std::make_unique<TWindowFixture>(); }
    // Clears the modified flag so that tearing down the window does not stop at a prompt to save.
    void cleanup() {
        if (fx && fx->form)
            fx->Memo1()->SetModified(false);
        fx.reset();
    }

    void theWindowAndTheToolWriteTheSameSheets() {
        // The system speaks no Dutch here; our sheets still do.
        QVERIFY(QLocale::system().decimalPoint() != OutputLocale().decimalPoint());
        const QString race = fx->folder.filePath("manche.txt");
        PutRace(race);
        FileDialogs::SetNextFileName(race);
        QVERIFY(fx->Trigger("Openen1"));
        QVERIFY(fx->Race().ChartHasRows());

        // The window is told only the file path; the tool is told the format with --sheet.
        for (const char* format : {"html", "csv"}) {
            const QString path = fx->folder.filePath(QStringLiteral("venster.%1").arg(QLatin1String(format)));
            MessageBoxes::SetNextAnswer(QMessageBox::Yes);
            FileDialogs::SetNextFileName(path);
            emit fx->form->findChild<QMenu*>("Bestand1")->aboutToShow();
            QVERIFY(fx->Trigger("Uitslagpubliceren1"));
            const QByteArray window = FileBytes(path);
            // Checks the Dutch formats: 400.123 s, the fourth passing of 7, is 6:40,123.
            QVERIFY2(window.contains(format == QByteArray("html") ? "17-12-2026" : "6:40,123"), window.constData());
            QCOMPARE(window, RunExportTool({"--sheet", QString::fromLatin1(format), race}));
        }

        const QString pdf = fx->folder.filePath("venster.pdf");
        MessageBoxes::SetNextAnswer(QMessageBox::Yes);
        FileDialogs::SetNextFileName(pdf);
        QVERIFY(fx->Trigger("Uitslagpubliceren1"));
        const QString toolPdf = fx->folder.filePath("tool.pdf");
        // The tool writes the PDF to a file, so the comparison goes through pdftotext.
        RunExportTool({"--sheet", "pdf", "--output", toolPdf, race});
        const QByteArray windowText = PdfText(pdf);
        QVERIFY2(windowText.contains("17-12-2026"), windowText.constData());
        QCOMPARE(windowText, PdfText(toolPdf));

        // The red-flag result after lap 2, as HTML.
        const QString redFlag = fx->folder.filePath("rode-vlag.html");
        MessageBoxes::SetNextAnswer(QMessageBox::Yes);
        // Starts at -1 so that a dialog that never came fails the check. A column narrower than
        // its widest text sets it to 1000 plus that column's index.
        int sideways = -1;
        AnswerNextDialog([&](QWidget* widget) {
            if (auto* dialog = qobject_cast<TRodeVlag*>(widget)) {
                dialog->Lap->setValue(2);
                // The preview shows every column whole, the decisions' "Status" too, without scrolling sideways.
                QCoreApplication::processEvents();
                QTableWidget* preview = dialog->Preview;
                sideways = preview->horizontalScrollBar()->maximum();
                for (int c = 0; c < preview->columnCount(); ++c) {
                    int need = preview->horizontalHeader()->fontMetrics().horizontalAdvance(
                        preview->horizontalHeaderItem(c)->text());
                    for (int r = 0; r < preview->rowCount(); ++r)
                        if (const QTableWidgetItem* item = preview->item(r, c))
                            need = std::max(need, preview->fontMetrics().horizontalAdvance(item->text()));
                    if (preview->columnWidth(c) < need)
                        sideways = 1000 + c;
                }
                FileDialogs::SetNextFileName(redFlag);
                dialog->accept();
            } else if (QApplication::activeModalWidget() == widget) {
                widget->close();
            }
        });
        QVERIFY(fx->Trigger("Rodevlag1"));
        QCOMPARE(sideways, 0);
        // The tool's --red-flag 2 matches the lap set in the dialog.
        QCOMPARE(FileBytes(redFlag), RunExportTool({"--red-flag", "2", "--sheet", "html", race}));
    }
};

QTEST_MAIN(SameSheetsTest)
#include "test_samesheets.moc"
