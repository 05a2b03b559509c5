#include "HelpSystem.h"

#include <QDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
QString helpFile;
QPointer<QDialog> helpWindow;
QTextBrowser* browser = nullptr;
} // namespace

void SetHelpFile(const QString& path) { helpFile = path; }
QString HelpFile() { return helpFile; }

void ShowHelpTopic(int context) {
    if (helpFile.isEmpty() || !QFileInfo(helpFile).isFile())
        return;
    if (!helpWindow) {
        helpWindow = new QDialog(nullptr, Qt::Window);
        helpWindow->setAttribute(Qt::WA_DeleteOnClose);
        helpWindow->setObjectName(QStringLiteral("HelpWindow"));
        helpWindow->setWindowTitle(QStringLiteral("Kalvitor Help"));
        helpWindow->resize(640, 520);
        browser = new QTextBrowser(helpWindow);
        browser->setOpenExternalLinks(true);
        auto* layout = new QVBoxLayout(helpWindow);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser);
    }
    QUrl url = QUrl::fromLocalFile(helpFile);
    url.setFragment(QStringLiteral("context-%1").arg(context));
    browser->setSource(url);
    helpWindow->show();
    helpWindow->raise();
}

void ShowHelpFor(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        const QVariant context = widget->property("helpContext");
        if (context.isValid()) {
            ShowHelpTopic(context.toInt());
            return;
        }
    }
}
