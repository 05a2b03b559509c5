// The day dialog on a low screen: however large the fonts (the test runs again at 144 dpi), the dialog is no taller
// than the screen it opens on; its left-hand parts scroll instead.
#include "AppTestSupport.h"

#include "DagUitslag.h"

#include <QScreen>
#include <QScrollArea>

class DayDialogSizeTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TWindowFixture> fx;

private slots:
    void init() { fx = std::make_unique<TWindowFixture>(); }
    void cleanup() { fx.reset(); }

    void theDayDialogIsNoTallerThanTheScreen() {
        bool ran = false;
        int screenHeight = 0, minimumHeight = 0, height = 0;
        bool scrolls = false;
        AnswerNextDialog([&](QWidget* widget) {
            if (auto* dialog = qobject_cast<TDagUitslag*>(widget)) {
                ran = true;
                screenHeight = dialog->screen()->availableGeometry().height();
                minimumHeight = dialog->minimumSizeHint().height();
                height = dialog->frameGeometry().height();
                // Every part is still there, to scroll to.
                auto* parts = dialog->findChild<QScrollArea*>("DayParts");
                scrolls = parts && parts->widget()->isAncestorOf(dialog->findChild<QWidget*>("AddButton"));
            }
            if (QApplication::activeModalWidget() == widget)
                widget->close();
        });
        QVERIFY(fx->Trigger("Daguitslag1"));
        QVERIFY(ran);
        QVERIFY2(minimumHeight <= screenHeight,
                 qPrintable(QStringLiteral("%1 > %2").arg(minimumHeight).arg(screenHeight)));
        QVERIFY2(height <= screenHeight, qPrintable(QStringLiteral("%1 > %2").arg(height).arg(screenHeight)));
        QVERIFY(scrolls);
    }
};

QTEST_MAIN(DayDialogSizeTest)
#include "test_daydialogsize.moc"
