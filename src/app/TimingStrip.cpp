#include "TimingStrip.h"

#include "DialogFont.h"
#include "ElidedLabel.h"
#include "Icons.h"
#include "StateButton.h"

#include <QEvent>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace {
// The design: the strip's height, where the left-hand controls start, how far from the right edge the right-hand
// ones start, and the top of the clock and of the other labels.
constexpr int kDesignHeight = 29;
constexpr int kLeftStarts[] = {37, 108, 212};           // clock, "Rondetijd startnr.", readout
constexpr int kRightStarts[] = {316, 220, 136, 88, 28}; // "Snelste ronde =", lap, "door nr:", rider, reset button
constexpr int kClockTop = 5;
constexpr int kLabelTop = 8;
constexpr int kButtonTop = 4;
constexpr int kMargin = 5;
// Room kept between a text and the next control, and between the readout and the fastest lap, so the two
// halves of the strip read apart.
constexpr int kGap = 6;
constexpr int kHalvesGap = 18;

// The longest texts the strip is laid out for: a clock just before midnight, a four-digit rider's hour-long lap at
// a three-digit speed, and the fastest lap in lap 999. Digits become the font's widest digit.
const QString kWidestClock = QStringLiteral("23:59:59");
const QString kWidestReadout = QStringLiteral("9999: 59:59.999 = 999,99 km/u");
const QString kWidestFastestLap = QStringLiteral("999 in 59:59.999");
const QString kWidestRider = QStringLiteral("9999");

QLabel* MakeStripLabel(QWidget* parent, const char* name, const QString& text, int pixelSize, bool bold = false,
                       bool outsideText = false) {
    // Texts with typed start numbers in them are cut to their room rather than widening the strip.
    QLabel* label = outsideText ? new TElidedLabel(text, parent) : new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(DesignDialogFont(pixelSize, bold));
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

QString WithWidestDigits(const QString& text, const QFontMetrics& metrics) {
    QChar widest = u'0';
    for (QChar digit = u'1'; digit <= u'9'; digit = QChar(digit.unicode() + 1))
        if (metrics.horizontalAdvance(digit) > metrics.horizontalAdvance(widest))
            widest = digit;
    QString out = text;
    for (QChar& c : out)
        if (c.isDigit())
            c = widest;
    return out;
}

// The width a label needs for its own text or for the longest text it is laid out for, whichever is wider. A text
// with a typed start number in it counts up to some two dozen characters more: a longer one is shown cut, so no
// number can widen the window beyond the screen.
int TextWidth(const QLabel* label, const QString& widest = QString()) {
    const QFontMetrics metrics = label->fontMetrics();
    const int own = metrics.horizontalAdvance(label->text());
    if (widest.isEmpty())
        return own;
    const int laidOut = metrics.horizontalAdvance(WithWidestDigits(widest, metrics));
    return std::max(std::min(own, laidOut + 24 * metrics.averageCharWidth()), laidOut);
}
} // namespace

TTimingStrip::TTimingStrip(QWidget* parent) : TPanel(parent) {
    setObjectName(QStringLiteral("Panel2"));
    SpeedButton1 = MakeSpeedButton(this, "SpeedButton1", QStringLiteral("Tijdregistratie"), QStringLiteral("clock"));
    SpeedButton1->setCheckable(true);
    SetUpStateButton(*SpeedButton1, QStringLiteral("TIJD"));
    SpeedButton1->move(7, kButtonTop);
    Label2 = MakeStripLabel(this, "Label2", QStringLiteral("0:00:00"), 16, true);
    Label3 = MakeStripLabel(this, "Label3", QStringLiteral("Rondetijd startnr."), 13);
    Label4 = MakeStripLabel(this, "Label4", QString(), 13, false, true);
    Label5 = MakeStripLabel(this, "Label5", QStringLiteral("Snelste ronde ="), 13);
    Label6 = MakeStripLabel(this, "Label6", QString(), 13, false, true);
    Label7 = MakeStripLabel(this, "Label7", QStringLiteral("door nr:"), 13);
    Label8 = MakeStripLabel(this, "Label8", QString(), 13, false, true);
    SpeedButton2 =
        MakeSpeedButton(this, "SpeedButton2", QStringLiteral("Reset snelste ronde"), QStringLiteral("reset"));
    connect(this, &TPanel::resized, this, &TTimingStrip::Panel2Resize);
    connect(SpeedButton1, &QToolButton::clicked, this, &TTimingStrip::registrationToggled);
    connect(SpeedButton2, &QToolButton::clicked, this, &TTimingStrip::fastestLapResetClicked);
    FitToFont();
}

void TTimingStrip::changeEvent(QEvent* event) {
    TPanel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        FitToFont();
}

// Each slot keeps its design width unless its text needs more; what follows on the left-hand side moves right
// and what precedes on the right-hand side moves left. The readout takes what is left between the two sides.
std::vector<int> TTimingStrip::LeftSlots() const {
    // The registration button is as wide as its word: the clock starts that much further right.
    const int start = kLeftStarts[0] + SpeedButton1->width() - 23;
    const int clock = std::max(kLeftStarts[1] - kLeftStarts[0], TextWidth(Label2, kWidestClock) + kGap);
    const int caption = std::max(kLeftStarts[2] - kLeftStarts[1], TextWidth(Label3) + kGap);
    return {start, start + clock, start + clock + caption};
}

std::vector<int> TTimingStrip::RightSlots() const {
    // From the right edge: the reset button, the rider, "door nr:", the lap and "Snelste ronde =".
    const int rider = std::max(kRightStarts[3] - kRightStarts[4], TextWidth(Label8, kWidestRider) + kGap);
    const int by = std::max(kRightStarts[2] - kRightStarts[3], TextWidth(Label7) + kGap);
    const int lap = std::max(kRightStarts[1] - kRightStarts[2], TextWidth(Label6, kWidestFastestLap) + kGap);
    const int caption = std::max(kRightStarts[0] - kRightStarts[1], TextWidth(Label5) + kGap);
    const int button = kRightStarts[4];
    return {button + rider + by + lap + caption, button + rider + by + lap, button + rider + by, button + rider,
            button};
}

void TTimingStrip::FitToFont() {
    const int readout = TextWidth(Label4, kWidestReadout);
    setMinimumWidth(LeftSlots().back() + readout + kHalvesGap + RightSlots().front());
    // The labels stand on one baseline, the clock's top and the others' top no higher than in the design.
    const int clockAscent = Label2->fontMetrics().ascent();
    const int labelAscent = Label3->fontMetrics().ascent();
    baseline_ = std::max(kClockTop + clockAscent, kLabelTop + labelAscent);
    int bottom = kButtonTop + SpeedButton1->height();
    for (QLabel* label : {Label2, Label3, Label4, Label5, Label6, Label7, Label8}) {
        label->resize(label->width(), label->fontMetrics().height());
        bottom = std::max(bottom, baseline_ - label->fontMetrics().ascent() + label->height());
    }
    setFixedHeight(std::max(kDesignHeight, bottom + kMargin));
    Panel2Resize();
}

void TTimingStrip::Panel2Resize() {
    const int w = width();
    const std::vector<int> left = LeftSlots();
    const std::vector<int> right = RightSlots();
    QLabel* const lefts[] = {Label2, Label3, Label4};
    QLabel* const rights[] = {Label5, Label6, Label7, Label8};
    for (int i = 0; i < 3; ++i)
        lefts[i]->move(left[static_cast<size_t>(i)], baseline_ - lefts[i]->fontMetrics().ascent());
    for (int i = 0; i < 4; ++i)
        rights[i]->move(w - right[static_cast<size_t>(i)], baseline_ - rights[i]->fontMetrics().ascent());
    SpeedButton2->move(w - right.back(), kButtonTop);
    // Each label reaches to the next control, so a text never stops short of what the strip has room for.
    Label2->resize(left[1] - left[0] - kGap, Label2->height());
    Label3->resize(left[2] - left[1] - kGap, Label3->height());
    Label4->resize(std::max(TextWidth(Label4, kWidestReadout), w - right[0] - kHalvesGap - left[2]), Label4->height());
    for (int i = 0; i < 4; ++i)
        rights[i]->resize(right[static_cast<size_t>(i)] - right[static_cast<size_t>(i) + 1] - kGap,
                          rights[i]->height());
}

void TTimingStrip::Show(const TTimingLabels& labels) {
    const std::pair<const std::optional<QString>*, QLabel*> targets[] = {
        {&labels.Clock, Label2}, {&labels.LapTime, Label4}, {&labels.FastestLap, Label6}, {&labels.FastestBy, Label8}};
    for (const auto& [text, label] : targets)
        if (*text)
            label->setText(**text);
    FitToFont();
}

void TTimingStrip::Show(const TCellReadout& readout) {
    if (readout.Action == TCellReadout::TAction::Set)
        Label4->setText(readout.Text);
    else if (readout.Action == TCellReadout::TAction::Clear)
        Label4->clear();
    FitToFont();
}

void TTimingStrip::ShowRegistration(bool on) {
    ShowStateButton(*SpeedButton1, on);
}
