#include "AppTestSupport.h"
#include "FileDialogs.h"
#include "Translation.h"

#include <QFile>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QGroupBox>
#include <QMap>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {
// The access keys one caption marks: every "&x" except the escaped "&&".
QList<QChar> AccessMarks(const QString& caption) {
    QList<QChar> marks;
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        if (!caption[i + 1].isSpace())
            marks.append(caption[i + 1].toLower());
    }
    return marks;
}

// What is wrong with the access keys of one menu or one window: a caption that marks more than one key,
// and a key that two captions share (Alt+key would then reach only one of them).
QStringList AccessKeyFaults(const QString& where, const QStringList& captions) {
    QStringList faults;
    QMap<QChar, QStringList> byKey;
    for (const QString& caption : captions) {
        const QList<QChar> marks = AccessMarks(caption);
        if (marks.size() > 1)
            faults << QStringLiteral("%1: \"%2\" marks %3 keys").arg(where, caption).arg(marks.size());
        if (!marks.isEmpty())
            byKey[marks.first()] << caption;
    }
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) {
        if (it.value().size() > 1)
            faults << QStringLiteral("%1: Alt+%2 on \"%3\"")
                          .arg(where, QString(it.key()).toUpper(), it.value().join(QStringLiteral("\", \"")));
    }
    return faults;
}

QStringList ActionCaptions(const QList<QAction*>& actions) {
    QStringList captions;
    for (const QAction* action : actions) {
        if (action->isVisible() && !action->isSeparator())
            captions << action->text();
    }
    return captions;
}

// The captions in `window` that can carry an access key: buttons, labels that lead to a field, group titles,
// and for a main window the titles of its menus.
QStringList WindowCaptions(QWidget* window) {
    QStringList captions;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() != window || !widget->isVisibleTo(window))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            captions << button->text();
        else if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy())
            captions << label->text();
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            captions << group->title();
        else if (auto* bar = qobject_cast<QMenuBar*>(widget))
            captions << ActionCaptions(bar->actions());
    }
    return captions;
}
} // namespace

namespace {
// Checks the access keys of every modal window that opens while an action runs, follows the buttons of that
// window that open a window of their own ("..."), and closes each window again.
class TDialogWalk {
public:
    QStringList faults;
    QStringList walked;

    void Run(const std::function<void()>& act, int depth = 0) {
        QWidget* outer = QApplication::activeModalWidget();
        bool busy = false;
        int opened = 0;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (busy || !modal || modal == outer)
                return;
            busy = true;
            if (++opened > 10) {
                faults << QStringLiteral("%1 does not close").arg(modal->windowTitle());
                watch.stop();
            }
            Check(modal, depth);
            Close(modal);
            busy = false;
        });
        watch.start();
        act();
        watch.stop();
    }

private:
    void Check(QWidget* window, int depth) {
        const QString title = window->windowTitle().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                              : window->windowTitle();
        walked << title;
        faults << AccessKeyFaults(title, WindowCaptions(window));
        if (depth >= 2)
            return;
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            if (button->window() == window && button->isVisibleTo(window) && button->isEnabled() &&
                button->text().endsWith(QStringLiteral("...")))
                Run([button] { QTest::mouseClick(button, Qt::LeftButton); }, depth + 1);
        }
    }

    static void Close(QWidget* window) {
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else
            window->close();
    }
};
} // namespace

class AccessKeysTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The program runs with Qt's Dutch texts, which also name the standard dialogs' buttons.
        QVERIFY(InstallQtDutchTranslation());
    }

    void findsSharedAndDoubleMarks_data() {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("faults");
        QTest::newRow("distinct") << QStringList{"&Nieuw ...", "O&pslaan ...", "P&rinten ..."} << 0;
        QTest::newRow("shared key") << QStringList{"O&pslaan ...", "&Printen ..."} << 1;
        QTest::newRow("letter case") << QStringList{"&uitslagen", "&Uitslag in kleur"} << 1;
        QTest::newRow("two marks") << QStringList{"&Pagina&nummers", "&Datum"} << 1;
        QTest::newRow("escaped") << QStringList{"A && B", "&Annuleren", "Zoek startnummer"} << 0;
        QTest::newRow("three share") << QStringList{"&Ok", "&Openen", "V&oorbeeld"} << 1;
    }

    void findsSharedAndDoubleMarks() {
        QFETCH(QStringList, captions);
        QFETCH(int, faults);
        QCOMPARE(AccessKeyFaults(QStringLiteral("test"), captions).size(), faults);
    }

    // Every menu of the window, the passing list's own menu, and every window any menu command opens, with the
    // windows those open in turn: no access key twice in one of them.
    void everyMenuAndDialogHasUniqueAccessKeys() {
        TWindowFixture f;
        auto fill = [&f] {
            for (const char* line : {"12", "7", "31", "12", "7", "VLAG", "12", "7", "31"})
                f.TypeLine(QString::fromLatin1(line));
        };
        fill();
        QVERIFY(f.Race().ChartHasRows());
        QStringList faults = AccessKeyFaults(QStringLiteral("Kalvitor"), WindowCaptions(f.form.get()));

        QList<QMenu*> menus;
        for (QMenu* menu : f.form->findChildren<QMenu*>()) {
            if (!menu->objectName().isEmpty())
                menus << menu;
        }
        QVERIFY(menus.size() >= 5);
        for (QMenu* menu : menus)
            faults << AccessKeyFaults(menu->objectName(), ActionCaptions(menu->actions()));

        QStringList listMenu;
        QTimer::singleShot(0, [&listMenu] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                listMenu = ActionCaptions(menu->actions());
                menu->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), f.Memo1()->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(f.Memo1()->viewport(), &event);
        QVERIFY(listMenu.size() >= 5);
        faults << AccessKeyFaults(QStringLiteral("Memo1"), listMenu);

        const QString other = f.folder.filePath("ander.txt");
        {
            QFile file(other);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("12\r\n7\r\n31\r\n");
        }
        TDialogWalk walk;
        for (QMenu* menu : menus) {
            for (QAction* action : menu->actions()) {
                if (action->isSeparator() || action->menu() || !action->isVisible() ||
                    action->objectName() == QLatin1String("Afsluiten1"))
                    continue;
                if (!f.Race().ChartHasRows())
                    fill();
                // The commands are enabled as their menu opens.
                menu->popup(f.form->geometry().center());
                QTRY_VERIFY(menu->isVisible());
                menu->hide();
                QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
                if (action->objectName() == QLatin1String("Vergelijkenmet1"))
                    FileDialogs::SetNextFileName(other);
                walk.Run([action] { action->trigger(); });
                QVERIFY(!QApplication::activeModalWidget());
            }
        }
        faults << walk.faults;
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // The walk reached the program's own dialogs and those the print dialog opens.
        for (const char* title :
             {"Printen", "Uitslag bepalen", "Kopieer gegevens", "Informatie", "Controle", "Controle-instellingen",
              "Deelnemers", "Evenement", "Status en straffen", "Kalvitor instellingen", "Afdrukvoorbeeld",
              "Printer instellen", "Daguitslag", "Rode vlag"}) {
            QVERIFY2(walk.walked.contains(QString::fromLatin1(title)),
                     qPrintable(QStringLiteral("%1 not reached; reached: %2")
                                    .arg(QString::fromLatin1(title), walk.walked.join(QStringLiteral(", ")))));
        }
        QVERIFY(walk.walked.contains(QStringLiteral("Vergelijken met ander.txt")));
    }
};

QTEST_MAIN(AccessKeysTest)
#include "test_accesskeys.moc"
