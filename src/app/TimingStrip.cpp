#include "TimingStrip.h"

#include "Icons.h"

#include <QLabel>
#include <QToolButton>

namespace {
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int pixelSize,
                  bool bold = false) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->move(x, y);
    label->setMinimumWidth(20);
    return label;
}

QToolButton* MakeSpeedButton(QWidget* parent, const char* name, const QString& hint, const QString& icon) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(KalvitorIcon(icon));
    button->setAutoRaise(true);
    button->setFixedSize(23, 22);
    return button;
}
} // namespace

TTimingStrip::TTimingStrip(QWidget* parent) : TPanel(parent) {
    setObjectName(QStringLiteral("Panel2"));
    setFixedHeight(29);
    SpeedButton1 = MakeSpeedButton(this, "SpeedButton1", QStringLiteral("Tijdregistratie"), QStringLiteral("clock"));
    SpeedButton1->setCheckable(true);
    SpeedButton1->move(7, 4);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("0:00:00"), 37, 5, 16, true);
    Label3 = MakeLabel(this, "Label3", QStringLiteral("Rondetijd startnr."), 108, 8, 13);
    Label4 = MakeLabel(this, "Label4", QString(), 212, 8, 13);
    Label5 = MakeLabel(this, "Label5", QStringLiteral("Snelste ronde ="), 0, 8, 13);
    Label6 = MakeLabel(this, "Label6", QString(), 0, 8, 13);
    Label7 = MakeLabel(this, "Label7", QStringLiteral("door nr:"), 0, 8, 13);
    Label8 = MakeLabel(this, "Label8", QString(), 0, 8, 13);
    SpeedButton2 = MakeSpeedButton(this, "SpeedButton2", QStringLiteral("Reset snelste ronde"), QStringLiteral("reset"));
    SpeedButton2->move(0, 4);
    Label4->setMinimumWidth(180);
    Label6->setMinimumWidth(80);
    connect(this, &TPanel::resized, this, &TTimingStrip::Panel2Resize);
    connect(SpeedButton1, &QToolButton::clicked, this, &TTimingStrip::registrationToggled);
    connect(SpeedButton2, &QToolButton::clicked, this, &TTimingStrip::fastestLapResetClicked);
}

void TTimingStrip::Panel2Resize() {
    const int w = width();
    SpeedButton2->move(w - 28, SpeedButton2->y());
    Label8->move(w - 88, Label8->y());
    Label7->move(w - 136, Label7->y());
    Label6->move(w - 220, Label6->y());
    Label5->move(w - 316, Label5->y());
}

void TTimingStrip::Show(const TTimingLabels& labels) {
    const std::pair<const std::optional<QString>*, QLabel*> targets[] = {
        {&labels.Clock, Label2}, {&labels.LapTime, Label4}, {&labels.FastestLap, Label6}, {&labels.FastestBy, Label8}};
    for (const auto& [text, label] : targets)
        if (*text)
            label->setText(**text);
}

void TTimingStrip::Show(const TCellReadout& readout) {
    if (readout.Action == TCellReadout::TAction::Set)
        Label4->setText(readout.Text);
    else if (readout.Action == TCellReadout::TAction::Clear)
        Label4->clear();
}
