// The window at endurance scale: a 100,000-passing race opened, rebuilt, typed into, selected and scrolled
// through the real widgets. Run with -iterations N for steadier figures; a plain run measures each once. With
// KALVITOR_MILLION_BENCH=1 it also opens a 24-hour race of a million passings.
#include "AppTestSupport.h"

#include "ChartView.h"
#include "FileDialogs.h"
#include "files/RaceFiles.h"
#include "model/PassingList.h"

#include <QLabel>
#include <QScrollBar>
#include <QToolButton>

#include <QElapsedTimer>
#include <QFile>

#include <unistd.h>

namespace {
constexpr int kRiders = 250;
constexpr int kLaps = 400; // 100,000 passings

QString RaceText(int riders, int laps) {
    QString text;
    for (int lap = 0; lap < laps; ++lap)
        for (int r = 0; r < riders; ++r)
            text += QString::number(100 + (r * 7 + lap) % riders) + u'\n';
    return text;
}

// What the process holds in memory now, from /proc (Linux); -1 elsewhere.
qint64 ResidentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) / (1024 * 1024) : -1;
}

QString BigRaceText() {
    return RaceText(kRiders, kLaps);
}
} // namespace

class WindowBench : public QObject {
    Q_OBJECT
    std::unique_ptr<TWindowFixture> fx;
    QString path;
    QString millionPath;

private slots:
    void initTestCase() {
        fx = std::make_unique<TWindowFixture>();
        path = fx->folder.filePath("24uur.txt");
        QVERIFY(WriteRaceFile(path, BigRaceText(), {}, 0, 1100).Ok());
        if (qEnvironmentVariableIntValue("KALVITOR_MILLION_BENCH") != 1)
            return;
        millionPath = fx->folder.filePath("million.txt");
        const QString text = RaceText(1000, 1000);
        const QStringList lines = SplitPassingText(text);
        TTimeList times;
        times.reserve(static_cast<size_t>(lines.size()));
        for (int i = 0; i < lines.size(); ++i)
            times.push_back({lines[i], TDataRec{45000.5 + i / 86400.0, 0, i, 1 + i / 1000}});
        QVERIFY(WriteRaceFile(millionPath, text, times, 45000.5, 1700).Ok());
    }
    void cleanupTestCase() { fx.reset(); }

    void openARace() {
        QBENCHMARK_ONCE {
            FileDialogs::SetNextFileName(path);
            QVERIFY(fx->Trigger("Openen1"));
        }
        QCOMPARE(fx->Race().Grid().ColCount(), kLaps + 2); // lap columns and "Uitslag"
        QCOMPARE(MessageBoxes::Shown().last(), QString("Totaal 100000 doorkomsten geteld."));
    }

    // A 24-hour race of a million passings with the time list registration left: the open reads all three files.
    // The figures: the time to open, and how much more the program holds once the race is open.
    void openAMillionPassings() {
        if (millionPath.isEmpty())
            QSKIP("a race of a million passings is opened only with KALVITOR_MILLION_BENCH=1 (it takes a while)");
        const qint64 before = ResidentMegabytes();
        QBENCHMARK_ONCE {
            FileDialogs::SetNextFileName(millionPath);
            QVERIFY(fx->Trigger("Openen1"));
        }
        QCOMPARE(fx->Race().TimeList().size(), size_t(1'000'000));
        QCOMPARE(MessageBoxes::Shown().last(), QString("Totaal 1000000 doorkomsten geteld."));
        qInfo("resident memory: %lld MB before the open, %lld MB with the race open", before, ResidentMegabytes());
        // Back to the race the other benchmarks work on.
        FileDialogs::SetNextFileName(path);
        QVERIFY(fx->Trigger("Openen1"));
    }

    void switchLiveModeOn() {
        // QtTest may run a benchmark function more than once: start from the same state each time.
        fx->LiveButton1()->setChecked(false);
        QBENCHMARK_ONCE {
            QTest::mouseClick(fx->LiveButton1(), Qt::LeftButton);
        }
        QVERIFY(fx->LiveButton1()->isChecked());
        QCOMPARE(fx->Race().Grid().ColCount(), kLaps + 1);
    }

    void typeOnePassingWithEnter() {
        fx->Memo1()->moveCursor(QTextCursor::End);
        // The first passing after the rebuild counts the whole list once; every later one a single line.
        fx->TypeLine("100");
        QBENCHMARK {
            fx->TypeLine("100");
        }
        // Each passing of 100 beyond the race opened a lap column of its own.
        const int laps = fx->Memo1()->toPlainText().split('\n').count("100");
        QCOMPARE(fx->Race().Grid().ColCount(), laps + 1);
        QCOMPARE(fx->Cell(laps, 1), QString("100"));
    }

    void typeOnePassingWithEnterAndTheCheck() {
        fx->Memo1()->moveCursor(QTextCursor::End);
        // The field goes on in its usual order, so the check runs on every Enter without a whole-list pass.
        int lap = kLaps, r = 0;
        const auto next = [&] {
            const QString number = QString::number(100 + (r * 7 + lap) % kRiders);
            if (++r == kRiders) {
                r = 0;
                ++lap;
            }
            return number;
        };
        fx->TypeLine(next());
        QBENCHMARK {
            fx->TypeLine(next());
        }
        TPassingListEdit* list = fx->Memo1();
        QCOMPARE(fx->Race().Check().LinesChecked(), list->BlockCount() - 1);
        // A number typed twice among 100,000 passings is still pointed out at once.
        const QString again = list->Line(list->BlockCount() - 2);
        fx->TypeLine(again);
        QCOMPARE(fx->Race().Check().Warnings().back().Line, list->BlockCount() - 2);
        QCOMPARE(fx->form->findChild<QLabel*>("CheckWarning")->text(),
                 QString("Let op: %1 twee keer achter elkaar").arg(again));
    }

    // One Enter with live mode and time registration on, the check and the journal included, at three race sizes: it
    // costs the same at each, and writes the journal a small record, not the race. The figures: the time per Enter and
    // the bytes the journal wrote for it.
    void enterAtEveryRaceSize_data() {
        QTest::addColumn<int>("riders");
        QTest::addColumn<int>("laps");
        QTest::newRow("1,000") << 100 << 10;
        QTest::newRow("100,000") << kRiders << kLaps;
        if (qEnvironmentVariableIntValue("KALVITOR_MILLION_BENCH") == 1)
            QTest::newRow("1,000,000") << 1000 << 1000;
    }
    void enterAtEveryRaceSize() {
        QFETCH(int, riders);
        QFETCH(int, laps);
        const QString racePath = fx->folder.filePath(QStringLiteral("enter-%1.txt").arg(riders * laps));
        if (!QFile::exists(racePath)) {
            const QString text = RaceText(riders, laps);
            const QStringList lines = SplitPassingText(text);
            TTimeList times;
            times.reserve(static_cast<size_t>(lines.size()));
            for (int i = 0; i < lines.size(); ++i)
                times.push_back({lines[i], TDataRec{45000.5 + i / 86400.0, 0, i, 1 + i / riders}});
            QVERIFY(WriteRaceFile(racePath, text, times, 45000.5, 1700).Ok());
        }
        fx->Memo1()->SetModified(false);
        FileDialogs::SetNextFileName(racePath);
        QVERIFY(fx->Trigger("Openen1"));
        QTest::mouseClick(fx->LiveButton1(), Qt::LeftButton);
        QVERIFY(fx->Race().LiveMode());
        if (!fx->SpeedButton1()->isChecked())
            QTest::mouseClick(fx->SpeedButton1(), Qt::LeftButton);
        QVERIFY(fx->Race().Registering());
        fx->Memo1()->moveCursor(QTextCursor::End);
        int lap = laps, r = 0;
        const auto next = [&] {
            const QString number = QString::number(100 + (r * 7 + lap) % riders);
            if (++r == riders) {
                r = 0;
                ++lap;
            }
            return number;
        };
        // The first Enter after the open starts the journal with a head that names the race's files, and the first
        // two bring the check and the lap counts up to date; every later one costs a record and a line.
        const qint64 beforeFirst = fx->form->Session().JournalBytesWritten();
        QElapsedTimer first;
        first.start();
        fx->TypeLine(next());
        qInfo("%d passings: the first Enter after the open took %.1f ms and wrote %lld bytes to the journal",
              riders * laps, first.nsecsElapsed() / 1e6, fx->form->Session().JournalBytesWritten() - beforeFirst);
        fx->TypeLine(next());
        const qint64 before = fx->form->Session().JournalBytesWritten();
        int enters = 0;
        QBENCHMARK {
            fx->clock.Advance(1.0 / 86400.0);
            fx->TypeLine(next());
            ++enters;
        }
        QVERIFY(fx->form->Session().JournalState());
        qInfo("%d passings: %.0f bytes written to the journal per Enter", riders * laps,
              double(fx->form->Session().JournalBytesWritten() - before) / enters);
        // Back to the race the other benchmarks work on, as they found it.
        QTest::mouseClick(fx->SpeedButton1(), Qt::LeftButton);
        fx->Memo1()->SetModified(false);
        FileDialogs::SetNextFileName(path);
        QVERIFY(fx->Trigger("Openen1"));
    }

    void checkTheWholeListAgain() {
        // What a new entry list costs: the whole list checked afresh, its warnings coloured and marked.
        QBENCHMARK_ONCE {
            fx->form->SetEntryFilter({});
        }
        QCOMPARE(fx->Race().Check().LinesChecked(), fx->Memo1()->BlockCount() - 1);
        qInfo("%d warnings in the list", static_cast<int>(fx->Race().Check().Warnings().size()));
    }

    void selectACell() {
        int row = 1;
        QBENCHMARK {
            fx->StringGrid1()->SetCurrentCell(kLaps / 2, row);
            row = row % (kRiders - 1) + 1;
            QCoreApplication::processEvents();
        }
        QCOMPARE(fx->form->SelectedCell().Col, kLaps / 2);
    }

    void scrollTheChart() {
        QScrollBar* bar = fx->StringGrid1()->horizontalScrollBar();
        int step = 0;
        QBENCHMARK {
            bar->setValue(step++ % bar->maximum());
            fx->StringGrid1()->viewport()->repaint();
        }
        QVERIFY(bar->maximum() > 100);
    }

    // Narrowing the list's widest line makes it look for the widest again, over every line: the first line made
    // the one widest, then a Backspace at its end and the digit typed back, each time.
    void narrowTheWidestLine() {
        TPassingListEdit* list = fx->Memo1();
        list->setFocus();
        list->moveCursor(QTextCursor::Start);
        list->moveCursor(QTextCursor::EndOfLine);
        QTest::keyClicks(list, "9");
        const QString line = list->Line(0);
        QBENCHMARK {
            QTest::keyClick(list, Qt::Key_Backspace);
            QTest::keyClicks(list, "9");
        }
        QCOMPARE(list->Line(0), line);
        // The race as the other benchmarks found it.
        QTest::keyClick(list, Qt::Key_Backspace);
        list->SetModified(false);
        QVERIFY(list->LineCount() >= 100'000);
    }

    // A race with one line of 10 MB (a pasted file, a damaged race): the window costs what it shows, so a click
    // into the line and an Enter below it take as long as in any race.
    void openARaceWithATenMegabyteLine() {
        const QString longPath = fx->folder.filePath("lang.txt");
        QVERIFY(WriteRaceFile(longPath, "7\n8\n" + QString(10'000'000, u'9') + "\n7\n", {}, 0, 1100).Ok());
        QBENCHMARK_ONCE {
            FileDialogs::SetNextFileName(longPath);
            // Such a line does not look like a passing list: the operator opens it all the same.
            MessageBoxes::SetNextAnswer(QMessageBox::Yes);
            QVERIFY(fx->Trigger("Openen1"));
        }
        QCOMPARE(fx->Memo1()->Line(2).size(), 10'000'000);
    }

    void clickIntoTheTenMegabyteLine() {
        TPassingListEdit* list = fx->Memo1();
        const QPoint inLine(list->viewport()->width() / 2, list->cursorRect().height() * 2 + 6);
        QBENCHMARK {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, inLine);
            list->viewport()->repaint();
        }
        QCOMPARE(list->CaretLine(), 2);
    }

    void enterBelowTheTenMegabyteLine() {
        fx->LiveButton1()->setChecked(true);
        fx->Memo1()->moveCursor(QTextCursor::End);
        QBENCHMARK {
            fx->TypeLine("8");
            fx->form->repaint();
        }
        QVERIFY(fx->Race().Grid().ColCount() > 2);
    }
};

QTEST_MAIN(WindowBench)
#include "test_windowbench.moc"
