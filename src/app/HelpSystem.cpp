/*
 * Finds the help HTML file and shows it in one shared help window, scrolled to the anchor
 * "context-N". F1 picks N from the "helpContext" property of the control or its parents. The state
 * lives in file-scope QPointers, which become null when the window deletes itself on close; the
 * next topic then builds a new window. Before each show the window is reparented to the active
 * modal dialog, so that dialog does not block it. As each dialog finishes, the window moves to the
 * next active modal widget.
 */
#include "HelpSystem.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString kInstalledHelp = QStringLiteral("kalvitor/kalvitor.html");

// Takes F1 before the control under it sees the key, so nothing is typed.
class THelpKey : public QObject {
public:
    using QObject::QObject;

protected:
    // Installed on the application, this filter sees every object's key presses before their
    // targets do. Returning true keeps F1 from reaching the control. Events for objects that are
    // not widgets pass on untouched.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
            watched->isWidgetType()) {
            ShowHelpFor(static_cast<QWidget*>(watched));
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

QString helpFile;
QPointer<THelpKey> helpKey;
QPointer<QDialog> helpWindow;
QPointer<QTextBrowser> browser;
// Only one owner's finished connection is kept, so each reattachment drops the previous one before
// making its own.
QMetaObject::Connection ownerFinished;

bool IsFile(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

void CreateHelpWindow() {
    helpWindow = new QDialog(nullptr, Qt::Window);
    helpWindow->setAttribute(Qt::WA_DeleteOnClose);
    helpWindow->setObjectName(QStringLiteral("HelpWindow"));
    helpWindow->setWindowTitle(QStringLiteral("Kalvitor Help"));
    helpWindow->resize(640, 520);
    browser = new QTextBrowser(helpWindow);
    browser->setObjectName(QStringLiteral("HelpBrowser"));
    browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(helpWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
}

// While a modal dialog runs, every other window is blocked, a help window opened from it included; a window
// that belongs to the dialog is not. When the dialog closes, the help window stays open on its own.
void AttachHelpWindow(QWidget* owner) {
    // Returns when there is no window yet or it already has this owner. A null owner, when no
    // modal dialog runs, makes the window top-level again.
    if (!helpWindow || helpWindow->parentWidget() == owner)
        return;
    // Reparenting hides a widget, so its visibility and position are saved first and restored
    // afterwards.
    const bool visible = helpWindow->isVisible();
    const QPoint place = helpWindow->pos();
    helpWindow->setParent(owner, Qt::Window);
    if (visible) {
        helpWindow->move(place);
        helpWindow->show();
    }
    QObject::disconnect(ownerFinished);
    if (auto* dialog = qobject_cast<QDialog*>(owner)) {
        // With the help window as context object, the connection ends when the window is deleted.
        ownerFinished = QObject::connect(dialog, &QDialog::finished, helpWindow.data(),
                                         [] { AttachHelpWindow(QApplication::activeModalWidget()); });
    }
}
} // namespace

void SetHelpFile(const QString& path) {
    helpFile = path;
}
QString HelpFile() {
    return helpFile;
}

QString LocateHelpFile() {
    if (IsFile(helpFile))
        return helpFile;
    // An installed program finds its data folder beside its bin folder, wherever the prefix is.
    const QString besideBin =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/") + kInstalledHelp);
    if (IsFile(besideBin))
        return besideBin;
    // Empty when no data folder holds the file either; ShowHelpTopic then shows nothing.
    return QStandardPaths::locate(QStandardPaths::GenericDataLocation, kInstalledHelp);
}

void ShowHelpTopic(int context) {
    const QString file = LocateHelpFile();
    if (file.isEmpty())
        return;
    if (!helpWindow)
        CreateHelpWindow();
    AttachHelpWindow(QApplication::activeModalWidget());
    QUrl url = QUrl::fromLocalFile(file);
    // For example, context 120 opens the file at the anchor "context-120".
    url.setFragment(QStringLiteral("context-%1").arg(context));
    browser->setSource(url);
    helpWindow->show();
    helpWindow->raise();
    helpWindow->activateWindow();
}

void ShowHelpFor(const QWidget* widget) {
    // The first valid property found going up wins, so a control's own number overrides its
    // dialog's; with none anywhere, nothing opens.
    for (; widget; widget = widget->parentWidget()) {
        const QVariant context = widget->property("helpContext");
        if (context.isValid()) {
            ShowHelpTopic(context.toInt());
            return;
        }
    }
}

QWidget* HelpWindow() {
    return helpWindow;
}

void InstallHelpKey() {
    if (helpKey)
        return;
    helpKey = new THelpKey(qApp);
    qApp->installEventFilter(helpKey);
}
