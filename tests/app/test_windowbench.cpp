// The window at endurance scale: a 100,000-passing race opened, rebuilt, typed into, selected and scrolled
// through the real widgets. Run with -iterations N for steadier figures; a plain run measures each once.
#include "AppTestSupport.h"

#include "ChartView.h"
#include "FileDialogs.h"
#include "RaceFiles.h"

#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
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
        QCOMPARE(fx->form->LapGrid().ColCount(), kLaps + 2); // lap columns and "Uitslag"
        QCOMPARE(MessageBoxes::Shown().last(), QString("Totaal 100000 doorkomsten geteld."));
    }

    void switchLiveModeOn() {
        // QtTest may run a benchmark function more than once: start from the same state each time.
        fx->form->LiveButton1->setChecked(false);
        QBENCHMARK_ONCE {
            QTest::mouseClick(fx->form->LiveButton1, Qt::LeftButton);
        }
        QVERIFY(fx->form->LiveButton1->isChecked());
        QCOMPARE(fx->form->LapGrid().ColCount(), kLaps + 1);
    }

    void typeOnePassingWithEnter() {
        fx->form->Memo1->moveCursor(QTextCursor::End);
        // The first passing after the rebuild counts the whole list once; every later one a single line.
        fx->TypeLine("100");
        QBENCHMARK {
            fx->TypeLine("100");
        }
        // Each passing of 100 beyond the race opened a lap column of its own.
        const int laps = fx->form->Memo1->toPlainText().split('\n').count("100");
        QCOMPARE(fx->form->LapGrid().ColCount(), laps + 1);
        QCOMPARE(fx->Cell(laps, 1), QString("100"));
    }

    void typeOnePassingWithEnterAndTheCheck() {
        fx->form->Memo1->moveCursor(QTextCursor::End);
        // The field goes on in its usual order, so the check runs on every Enter and finds nothing.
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
        QCOMPARE(fx->form->Check().LinesChecked(), fx->form->Memo1->document()->blockCount() - 1);
        // A number typed twice among 100,000 passings is still pointed out at once.
        const QString again =
            fx->form->Memo1->document()->findBlockByNumber(fx->form->Memo1->document()->blockCount() - 2).text();
        fx->TypeLine(again);
        QCOMPARE(fx->form->Check().Warnings().back().Line, fx->form->Memo1->document()->blockCount() - 2);
        QCOMPARE(fx->form->CheckWarning()->text(), QString("Let op: %1 twee keer achter elkaar").arg(again));
    }

    void checkTheWholeListAgain() {
        // What a new entry list costs: the whole list checked afresh, its warnings coloured and marked.
        QBENCHMARK_ONCE {
            fx->form->SetEntryFilter({});
        }
        QCOMPARE(fx->form->Check().LinesChecked(), fx->form->Memo1->document()->blockCount() - 1);
        qInfo("%d warnings in the list", static_cast<int>(fx->form->Check().Warnings().size()));
    }

    void selectACell() {
        int row = 1;
        QBENCHMARK {
            fx->form->StringGrid1->SetCurrentCell(kLaps / 2, row);
            row = row % (kRiders - 1) + 1;
            QCoreApplication::processEvents();
        }
        QCOMPARE(fx->form->SelCol, kLaps / 2);
    }

    void scrollTheChart() {
        QScrollBar* bar = fx->form->StringGrid1->horizontalScrollBar();
        int step = 0;
        QBENCHMARK {
            bar->setValue(step++ % bar->maximum());
            fx->form->StringGrid1->viewport()->repaint();
        }
        QVERIFY(bar->maximum() > 100);
    }
};

QTEST_MAIN(WindowBench)
#include "test_windowbench.moc"
