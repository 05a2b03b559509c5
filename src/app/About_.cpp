#include "About_.h"

#include "KalvitorAlg.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

const QString TAbout::kMailAddress = QStringLiteral("kalvitor@example.org");
const QString TAbout::kWebAddress = QStringLiteral("https://example.org/kalvitor");
std::function<bool(const QUrl&)> TAbout::OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

namespace {
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry, int pixelSize = 11) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

QLabel* MakeLink(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    QLabel* label = MakeLabel(parent, name, text, geometry);
    label->setStyleSheet(QStringLiteral("color: blue;"));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}
} // namespace

TAbout::TAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("Informatie"));
    setFixedSize(299, 152);
    MakeLabel(this, "Label1", QStringLiteral("Kalvitor generator"), QRect(15, 5, 268, 29), 24);
    MakeLabel(this, "Label2", QStringLiteral("Versie 1.1"), QRect(118, 40, 56, 13));
    Label3 = MakeLabel(this, "Label3", QString(), QRect(64, 60, 171, 13));
    Label4 = MakeLink(this, "Label4", QStringLiteral("Email: ") + kMailAddress, QRect(57, 78, 185, 13));
    Label5 = MakeLink(this, "Label5", QStringLiteral("Web: ") + kWebAddress, QRect(24, 98, 251, 13));
    Label4->installEventFilter(this);
    Label5->installEventFilter(this);
    auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setGeometry(112, 120, 75, 26);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TAbout::ShowAbout() {
    Label3->setText(QStringLiteral("Door: ") + AuthorText());
    exec();
}

bool TAbout::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        // A link that cannot be opened is not reported; the box stays open.
        if (watched == Label4)
            OpenUrl(QUrl(QStringLiteral("mailto:") + kMailAddress));
        else if (watched == Label5)
            OpenUrl(QUrl(kWebAddress));
    }
    return QDialog::eventFilter(watched, event);
}
