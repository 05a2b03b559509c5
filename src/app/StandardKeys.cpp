#include "StandardKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>

#include "MainRonde.h"

namespace {
// "&Printen ..." is enabled only when its menu opens and finds a chart with at least two positions. For Ctrl+P the
// same test is made the moment the key arrives, before Qt decides whether the command may run.
class TPrintKeyGuard : public QObject {
public:
    TPrintKeyGuard(TForm1& form, QAction& print) : QObject(&form), form_(form), print_(print) {
        qApp->installEventFilter(this);
    }
    ~TPrintKeyGuard() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &form_) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (QKeySequence(key->keyCombination()) == print_.shortcut())
                print_.setEnabled(form_.Race().ChartHasRows());
        }
        return false;
    }

private:
    TForm1& form_;
    QAction& print_;
};
} // namespace

QList<TStandardKey> StandardKeys() {
    return {{"Nieuw1", QKeySequence(Qt::CTRL | Qt::Key_N)},
            {"Openen1", QKeySequence(Qt::CTRL | Qt::Key_O)},
            {"Bewaren1", QKeySequence(Qt::CTRL | Qt::Key_S)},
            {"Printen1", QKeySequence(Qt::CTRL | Qt::Key_P)},
            {"Afsluiten1", QKeySequence(Qt::CTRL | Qt::Key_Q)}};
}

void AddStandardShortcuts(TForm1& form) {
    for (const TStandardKey& key : StandardKeys()) {
        if (auto* action = form.findChild<QAction*>(QString::fromLatin1(key.Action)))
            action->setShortcut(key.Key);
    }
    if (auto* print = form.findChild<QAction*>(QStringLiteral("Printen1")))
        new TPrintKeyGuard(form, *print);
}
