// The window at endurance scale: a 100,000-passing race opened, rebuilt, typed into, selected and scrolled
// through the real widgets. Run with -iterations N for steadier figures; a plain run measures each once.
#include "AppTestSupport.h"

#include "ChartView.h"
#include "FileDialogs.h"
#include "RaceFiles.h"

#include <QScrollBar>
#include <QToolButton>

namespace {
constexpr int kRiders = 250;
constexpr int kLaps = 400; // 100,000 passings

QString BigRaceText() {
    QString text;
    for (int lap = 0; lap < kLaps; ++lap)
        for (int r = 0; r < kRiders; ++r)
            text += QString::number(100 + (r * 7 + lap) % kRiders) + u'\n';
    return text;
}
} // namespace

class WindowBench : public QObject {
    Q_OBJECT
    std::unique_ptr<TWindowFixture> fx;
    QString path;

private slots:
    void initTestCase() {
        fx = std::make_unique<TWindowFixture>();
        path = fx->folder.filePath("24uur.txt");
        QVERIFY(WriteRaceFile(path, BigRaceText(), {}, 0, 1100).Ok());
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

    void switchLiveModeOn() {
        // QtTest may run a benchmark function more than once: start from the same state each time.
        fx->LiveButton1()->setChecked(false);
        QBENCHMARK_ONCE { QTest::mouseClick(fx->LiveButton1(), Qt::LeftButton); }
        QVERIFY(fx->LiveButton1()->isChecked());
        QCOMPARE(fx->Race().Grid().ColCount(), kLaps + 1);
    }

    void typeOnePassingWithEnter() {
        fx->Memo1()->moveCursor(QTextCursor::End);
        // The first passing after the rebuild counts the whole list once; every later one a single line.
        fx->TypeLine("100");
        QBENCHMARK { fx->TypeLine("100"); }
        // Each passing of 100 beyond the race opened a lap column of its own.
        const int laps = fx->Memo1()->toPlainText().split('\n').count("100");
        QCOMPARE(fx->Race().Grid().ColCount(), laps + 1);
        QCOMPARE(fx->Cell(laps, 1), QString("100"));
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
};

QTEST_MAIN(WindowBench)
#include "test_windowbench.moc"
