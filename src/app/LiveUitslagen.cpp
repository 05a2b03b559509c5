/*
 * Builds the live results dialog and the helpers that turn the stored preferences into options for
 * TLiveResults. The preferences are the shared record. Each change reads the stored choice afresh,
 * alters one field and writes it back. Options are rebuilt from that choice's HideNames and the
 * sheet heading each time they are applied. The dialog starts or stops the server only on the
 * operator's clicks. ShowState redraws the links, the QR code and the viewer count from the
 * server's state, and the viewersChanged signal updates the count.
 */
#include "LiveUitslagen.h"

#include "DialogFont.h"
#include "Evenement.h"
#include "LiveResults.h"
#include "MessageBoxes.h"
#include "Preferences.h"
#include "QrCode.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Pixels per module: a code of a few dozen modules stays readable across a desk.
constexpr int kQrModule = 4;

} // namespace

// Both the live choice and the sheet heading come from one preferences object. A heading changed
// in the Evenement dialog reaches the pages the next time options are set.
TLiveOptions LiveOptionsFromPreferences() {
    const auto preferences = Preferences::Open();
    TLiveOptions options;
    options.HideNames = LoadLiveChoice(*preferences).HideNames;
    const TSheetHeading heading = LoadSheetHeading(*preferences);
    options.Event = heading.Event;
    options.Place = heading.Place;
    return options;
}

namespace {
void SaveChoice(const TLiveChoice& choice) {
    SaveLiveChoice(*Preferences::Open(), choice);
}

// Read afresh on each call, so the dialog always works from what is stored rather than from a copy
// taken when it opened.
TLiveChoice Choice() {
    return LoadLiveChoice(*Preferences::Open());
}
} // namespace

QString ViewerCountText(int viewers) {
    // Only exactly one viewer is singular; zero gives "0 kijkers".
    return viewers == 1 ? QStringLiteral("1 kijker") : QStringLiteral("%1 kijkers").arg(viewers);
}

QString StartLiveFromPreferences(TLiveResults& live) {
    live.SetOptions(LiveOptionsFromPreferences());
    // Options are set before Start because Start publishes the first snapshot at once. The stored
    // On flag is not consulted here, only the port.
    return live.Start(Choice().Port);
}

TLiveUitslagen::TLiveUitslagen(TLiveResults& live, QWidget* parent) : QDialog(parent), live_(live) {
    setObjectName(QStringLiteral("LiveUitslagen"));
    setWindowTitle(QStringLiteral("Live uitslagen"));
    setFont(DesignDialogFont(11));
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    const TLiveChoice choice = Choice();
    auto* column = new QVBoxLayout(this);
    OnBox = named(new QCheckBox(QStringLiteral("Live uitslagen &aan"), this), "OnBox");
    column->addWidget(OnBox);
    auto* form = new QFormLayout;
    column->addLayout(form);
    PortEdit = named(new QSpinBox(this), "PortEdit");
    // The same range Start accepts, so the spin box cannot offer a port that Start refuses.
    PortEdit->setRange(1, 65535);
    PortEdit->setValue(choice.Port);
    form->addRow(QStringLiteral("&Poort:"), PortEdit);
    HideNamesBox = named(new QCheckBox(QStringLiteral("&Namen en clubs verbergen (jeugdklassen)"), this), "HideNames");
    HideNamesBox->setChecked(choice.HideNames);
    column->addWidget(HideNamesBox);

    Links = named(new QLabel(this), "Links");
    Links->setTextFormat(Qt::RichText);
    Links->setOpenExternalLinks(true);
    Links->setTextInteractionFlags(Qt::TextBrowserInteraction);
    Links->setWordWrap(true);
    Links->setMinimumWidth(Links->fontMetrics().averageCharWidth() * 48);
    column->addWidget(Links);
    QrCode = named(new QLabel(this), "QrCode");
    QrCode->setAlignment(Qt::AlignCenter);
    column->addWidget(QrCode);
    ViewerCount = named(new QLabel(this), "ViewerCount");
    column->addWidget(ViewerCount);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    CloseButton = named(new QPushButton(QStringLiteral("&Sluiten"), this), "CloseButton");
    buttons->addWidget(CloseButton);
    column->addLayout(buttons);
    CloseButton->setDefault(true);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);

    // Shows the server as it stands when the dialog opens. setChecked emits toggled but not
    // clicked, so this starts nothing.
    OnBox->setChecked(live_.Running());
    // Clicked, not toggled: only the operator's own choice starts or stops the server.
    connect(OnBox, &QCheckBox::clicked, this, &TLiveUitslagen::SwitchOn);
    connect(HideNamesBox, &QCheckBox::clicked, this, &TLiveUitslagen::ChangeHideNames);
    connect(&live_, &TLiveResults::viewersChanged, this, &TLiveUitslagen::ShowViewers);
    ShowState();
}

void TLiveUitslagen::SwitchOn(bool on) {
    TLiveChoice choice = Choice();
    if (!on) {
        live_.Stop();
        choice.On = false;
        SaveChoice(choice);
        ShowState();
        return;
    }
    // The port is stored only on switching on, taken from the spin box; switching off keeps the
    // stored port.
    choice.Port = PortEdit->value();
    live_.SetOptions(LiveOptionsFromPreferences());
    const QString error = live_.Start(choice.Port);
    // A failed start is stored as off. The message comes after ShowState, so the box is already
    // unchecked when it appears.
    choice.On = error.isEmpty();
    SaveChoice(choice);
    ShowState();
    if (!error.isEmpty())
        MessageBoxes::Inform(this, error);
}

void TLiveUitslagen::ChangeHideNames(bool hide) {
    TLiveChoice choice = Choice();
    choice.HideNames = hide;
    SaveChoice(choice);
    // The choice is saved first because LiveOptionsFromPreferences reads it back from the
    // preferences. With the server off, the options only take effect at the next Start.
    live_.SetOptions(LiveOptionsFromPreferences());
}

void TLiveUitslagen::ShowState() {
    const bool running = live_.Running();
    OnBox->setChecked(running);
    // The server keeps the port it started on, so the field is locked until it stops.
    PortEdit->setEnabled(!running);
    QrCode->clear();
    if (!running) {
        Links->setText(QStringLiteral("De live uitslagen staan uit."));
        ViewerCount->clear();
        adjustSize();
        return;
    }
    const QStringList links = live_.Links();
    // Running with no reachable network address: only the local link is offered, and no code is
    // drawn because a phone cannot open localhost.
    if (links.isEmpty()) {
        const QString local = QStringLiteral("http://localhost:%1/").arg(live_.Port());
        Links->setText(QStringLiteral("Geen netwerk gevonden: alleen op deze computer te zien op "
                                      "<a href=\"%1\">%1</a>.")
                           .arg(local));
    } else {
        QStringList anchors;
        for (const QString& link : links)
            anchors << QStringLiteral("<a href=\"%1\">%1</a>").arg(link);
        Links->setText(QStringLiteral("Open op een telefoon of scherm in hetzelfde netwerk:<br>") +
                       anchors.join(QStringLiteral("<br>")));
        // The code holds only the first link; any others appear as text only.
        QrCode->setPixmap(QPixmap::fromImage(QrCodeImage(links.first(), kQrModule)));
    }
    ShowViewers();
    // The links and the code take room the switched-off dialog did not need.
    adjustSize();
}

void TLiveUitslagen::ShowViewers() {
    // Empty while the server is off. viewersChanged calls this too, and the count is then read
    // from the server again rather than taken from the signal.
    ViewerCount->setText(live_.Running() ? ViewerCountText(live_.Viewers()) : QString());
}
