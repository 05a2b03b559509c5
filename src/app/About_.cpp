/*
 * Builds the information dialog from fixed-position labels and an Ok button placed by a
 * TDesignLayout, and opens its two link labels through a replaceable URL opener. The constructor
 * places every widget at design coordinates in a 299 by 152 box and applies the layout once.
 * ShowAbout fills the author line only when the box is shown, applies the layout again and runs
 * the dialog modally. Clicks on the links reach the dialog through its own event filter, which it
 * installs on both link labels.
 */
#include "About_.h"

#include "DesignLayout.h"
#include "DialogFont.h"
#include "chart/KalvitorAlg.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

const QString TAbout::kMailAddress = QStringLiteral("kalvitor@example.org");
const QString TAbout::kWebAddress = QStringLiteral("https://example.org/kalvitor");
// The default hands the URL to the desktop services. eventFilter ignores the returned success
// flag.
std::function<bool(const QUrl&)> TAbout::OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

namespace {
// Every text stands centred in a box of its own, and the boxes stay centred in the box as they grow.
QLabel* MakeCentredLabel(QWidget* parent, const char* name, const QString& text, QRect geometry, int pixelSize = 11) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(DesignDialogFont(pixelSize));
    // The label is placed through the layout that TDesignLayout::Of finds for the parent. For that
    // reason the constructor creates layout_ before the first label.
    TDesignLayout::Of(parent)->Add(label, geometry, TAnchor::Centre);
    return label;
}

QLabel* MakeLink(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    QLabel* label = MakeCentredLabel(parent, name, text, geometry);
    // Only the look of a link is set here: blue text and a pointing-hand cursor. The click itself
    // is handled in eventFilter.
    label->setStyleSheet(QStringLiteral("color: blue;"));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}
} // namespace

TAbout::TAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("Informatie"));
    setFont(DesignDialogFont(11));
    layout_ = new TDesignLayout(this, QSize(299, 152));
    MakeCentredLabel(this, "Label1", QStringLiteral("Kalvitor generator"), QRect(15, 5, 268, 29), 24);
    MakeCentredLabel(this, "Label2", QStringLiteral("Versie 1.1"), QRect(118, 40, 56, 13));
    // Created empty; ShowAbout sets its text each time the box is shown.
    Label3 = MakeCentredLabel(this, "Label3", QString(), QRect(64, 60, 171, 13));
    Label4 = MakeLink(this, "Label4", QStringLiteral("Email: ") + kMailAddress, QRect(57, 78, 185, 13));
    Label5 = MakeLink(this, "Label5", QStringLiteral("Web: ") + kWebAddress, QRect(24, 98, 251, 13));
    // The dialog watches both links itself, and eventFilter tells them apart by the watched
    // object.
    Label4->installEventFilter(this);
    Label5->installEventFilter(this);
    auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    layout_->Add(ok, QRect(112, 120, 75, 26), TAnchor::Centre);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout_->Apply();
}

void TAbout::ShowAbout() {
    Label3->setText(QStringLiteral("Door: ") + AuthorText());
    // Applied again because the author line has just received its text.
    layout_->Apply();
    exec();
}

bool TAbout::eventFilter(QObject* watched, QEvent* event) {
    // The link opens on the release, not on the press. The event is still passed on to QDialog
    // afterwards.
    if (event->type() == QEvent::MouseButtonRelease) {
        // A link that cannot be opened is not reported; the box stays open.
        if (watched == Label4)
            OpenUrl(QUrl(QStringLiteral("mailto:") + kMailAddress));
        else if (watched == Label5)
            OpenUrl(QUrl(kWebAddress));
    }
    return QDialog::eventFilter(watched, event);
}
