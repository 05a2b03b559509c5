/*
 * Two modal dialogs over the plausibility checks. TControle lists the warnings it is given, one
 * row each, and closes with either a line to go to or a flag warning whose flag is to move. Each
 * row stores its own index into a private copy of the warnings, and that index ties the selected
 * row back to its warning. TControleInstellingen shows a TPlausibilityLimits in check boxes and
 * spin boxes, reads it back on OK, and keeps each value box enabled only while its rule is
 * checked. Shares appear as whole percents in the dialog and are kept as fractions.
 */
#include "Controle.h"

#include "DialogFont.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TControle::TControle(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Controle"));
    setProperty("helpContext", 70);
    setWindowTitle(QStringLiteral("Controle"));
    setFont(DesignDialogFont(11));
    auto* column = new QVBoxLayout(this);
    Summary = new QLabel(this);
    Summary->setObjectName(QStringLiteral("Summary"));
    column->addWidget(Summary);
    List = new QTreeWidget(this);
    List->setObjectName(QStringLiteral("List"));
    List->setRootIsDecorated(false);
    List->setUniformRowHeights(true);
    List->setHeaderLabels({QStringLiteral("Regel"), QStringLiteral("Startnummer"), QStringLiteral("Melding")});
    // Each column takes the width of its contents, and the message column stretches into whatever
    // width is left.
    List->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    List->header()->setStretchLastSection(true);
    // 420 is also the lower bound that FitListToTexts keeps when it widens the list.
    List->setMinimumSize(420, 220);
    column->addWidget(List, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    GoButton = new QPushButton(QStringLiteral("&Ga naar regel"), this);
    GoButton->setObjectName(QStringLiteral("GoButton"));
    FlagButton = new QPushButton(QStringLiteral("&Vlag ervoor"), this);
    FlagButton->setObjectName(QStringLiteral("FlagButton"));
    FlagButton->setToolTip(QStringLiteral("Zet de vlag vóór deze doorkomst (één stap ongedaan te maken)"));
    CloseButton = new QPushButton(QStringLiteral("&Sluiten"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    buttons->addWidget(GoButton);
    buttons->addWidget(FlagButton);
    buttons->addWidget(CloseButton);
    column->addLayout(buttons);
    // Enter anywhere in the dialog presses Ga naar regel and answers the current row's line.
    GoButton->setDefault(true);
    connect(GoButton, &QPushButton::clicked, this, &TControle::Choose);
    // A double-click takes the same slot as the button, so both answer the current row's line.
    connect(List, &QTreeWidget::itemDoubleClicked, this, &TControle::Choose);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(FlagButton, &QPushButton::clicked, this, &TControle::ChooseFlagMove);
    // The offer is there only for a flag typed after the passing chosen.
    connect(List, &QTreeWidget::currentItemChanged, this, [this] {
        // With no current row, Current is null and the offer is switched off.
        const TPlausibilityWarning* warning = Current();
        FlagButton->setEnabled(warning && warning->Kind == TWarningKind::FlagTrap);
    });
}

std::optional<int> TControle::Execute(const std::vector<TPlausibilityWarning>& warnings) {
    // Both answers are cleared first, so a second showing never returns a choice made in an
    // earlier one.
    chosen_.reset();
    flagMove_.reset();
    // The list keeps its own copy, so Current can point into it for as long as the dialog is open.
    warnings_ = warnings;
    // The button stays off until a current row says otherwise; with no warnings, no row ever
    // becomes current.
    FlagButton->setEnabled(false);
    List->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(warnings.size()));
    for (const TPlausibilityWarning& warning : warnings) {
        auto* item =
            new QTreeWidgetItem(QStringList{QString::number(warning.Line + 1), warning.StartNumber, warning.Text});
        // Column 0 holds the line that Choose answers, and column 1 holds the warning's index that
        // Current looks up. The row therefore leads back to its warning without comparing texts.
        item->setData(0, Qt::UserRole, warning.Line);
        item->setData(1, Qt::UserRole, static_cast<int>(items.size()));
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(1, warning.StartNumber);
        item->setToolTip(2, warning.Text);
        items << item;
    }
    // All rows are added in one call and then measured, so the widths fit the texts actually
    // shown.
    List->addTopLevelItems(items);
    FitListToTexts();
    Summary->setText(warnings.empty() ? QStringLiteral("Geen meldingen.")
                                      : QStringLiteral("%1 melding(en) in de doorkomstlijst.").arg(warnings.size()));
    GoButton->setEnabled(!warnings.empty());
    // Making the first row current emits currentItemChanged, because the cleared list had none,
    // and that sets the flag button for this warning.
    if (!items.isEmpty())
        List->setCurrentItem(items.front());
    List->setFocus();
    // exec blocks until Choose, ChooseFlagMove or Sluiten ends the dialog. chosen_ stays empty
    // after Sluiten and after the flag path, so the caller must also check FlagMoveChosen.
    exec();
    return chosen_;
}

void TControle::FitListToTexts() {
    // Wide enough for every warning whole, in whatever font the machine has; never wider than the screen, where a
    // cut text still reads whole in its tooltip.
    int width = 2 * List->frameWidth() + List->verticalScrollBar()->sizeHint().width();
    // Each column is first fitted to its widest text, and then its width is added to the frame and
    // scroll bar widths.
    for (int c = 0; c < List->columnCount(); ++c) {
        List->resizeColumnToContents(c);
        width += List->columnWidth(c);
    }
    // Uses the dialog's own screen when it has one, otherwise the primary screen, and otherwise no
    // screen at all.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Example: on a screen 1920 wide, room is 1728, so a list needing 2000 gets 1728 and one
    // needing 300 gets 420. Without a screen, room equals width, and only the lower bound of 420
    // applies.
    const int room = screen ? screen->availableGeometry().width() * 9 / 10 : width;
    // max keeps the upper bound at 420 or more, because std::clamp needs its lower bound not to
    // exceed its upper bound.
    List->setMinimumWidth(std::clamp(width, 420, std::max(420, room)));
}

const TPlausibilityWarning* TControle::Current() const {
    const QTreeWidgetItem* item = List->currentItem();
    // -1 stands for no current row; it falls outside the range checked below, so the answer is
    // null.
    const int index = item ? item->data(1, Qt::UserRole).toInt() : -1;
    return index >= 0 && index < static_cast<int>(warnings_.size()) ? &warnings_[static_cast<size_t>(index)] : nullptr;
}

void TControle::ChooseFlagMove() {
    const TPlausibilityWarning* warning = Current();
    // Only a FlagTrap warning is answered; for any other warning the dialog stays open.
    if (!warning || warning->Kind != TWarningKind::FlagTrap)
        return;
    // Only flagMove_ is set, so Execute returns nothing and the caller finds the choice through
    // FlagMoveChosen.
    flagMove_ = *warning;
    accept();
}

void TControle::Choose() {
    const QTreeWidgetItem* item = List->currentItem();
    // With no current row there is nothing to answer, and the dialog stays open.
    if (!item)
        return;
    chosen_ = item->data(0, Qt::UserRole).toInt();
    accept();
}

namespace {
// Rounds to the nearest whole percent: 0.25 gives 25, 0.333 gives 33 and 0.125 gives 13.
int Percent(double share) {
    return static_cast<int>(std::lround(share * 100.0));
}
} // namespace

TControleInstellingen::TControleInstellingen(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ControleInstellingen"));
    setProperty("helpContext", 70);
    setWindowTitle(QStringLiteral("Controle-instellingen"));
    setFont(DesignDialogFont(11));
    auto* column = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    column->addLayout(grid);
    // Sets the object name and returns the widget, so a control can be made, named and stored in
    // one expression.
    auto named = [this](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    // Each rule gets one grid row: its check box, its value box and the unit text after it.
    auto addRule = [&](int row, QCheckBox* box, QWidget* value, const QString& after) {
        grid->addWidget(box, row, 0);
        grid->addWidget(value, row, 1);
        grid->addWidget(new QLabel(after, this), row, 2);
    };

    TooSoonBox =
        named(new QCheckBox(QStringLiteral("Te snel weer: minder andere doorkomsten dan"), this), "TooSoonBox");
    TooSoonPercent = named(new QSpinBox(this), "TooSoonPercent");
    // The largest value is the largest share the rule allows, expressed in whole percents.
    TooSoonPercent->setRange(1, Percent(kTooSoonShareMax));
    addRule(0, TooSoonBox, TooSoonPercent, QStringLiteral("% van de rijders in koers"));

    ShortLapBox = named(new QCheckBox(QStringLiteral("Te korte ronde: korter dan"), this), "ShortLapBox");
    ShortLapPercent = named(new QSpinBox(this), "ShortLapPercent");
    ShortLapPercent->setRange(1, Percent(kShortLapShareMax));
    addRule(1, ShortLapBox, ShortLapPercent, QStringLiteral("% van zijn gewone ronde"));

    MissedBox = named(new QCheckBox(QStringLiteral("Gemiste doorkomst: pas terug na meer dan"), this), "MissedBox");
    MissedFactor = named(new QDoubleSpinBox(this), "MissedFactor");
    // The program's own dialog speaks Dutch numbers, whatever the system's locale: "1,5", and "2,5" reads as 2.5.
    MissedFactor->setLocale(QLocale(QLocale::Dutch, QLocale::Netherlands));
    // One decimal with steps of 0.1, so 1.5 steps up to 1.6.
    MissedFactor->setDecimals(1);
    MissedFactor->setSingleStep(0.1);
    MissedFactor->setRange(kMissedFactorMin, kMissedFactorMax);
    addRule(2, MissedBox, MissedFactor, QStringLiteral("keer zijn gewone ronde"));

    // UsualFrom has no check box of its own and is never disabled by one.
    UsualFrom = named(new QSpinBox(this), "UsualFrom");
    UsualFrom->setRange(kUsualFromMin, kUsualFromMax);
    grid->addWidget(new QLabel(QStringLiteral("Gewone ronde bekend na"), this), 3, 0, Qt::AlignRight);
    grid->addWidget(UsualFrom, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("ronden"), this), 3, 2);

    auto* buttons = new QHBoxLayout;
    DefaultsButton = named(new QPushButton(QStringLiteral("&Standaard"), this), "DefaultsButton");
    OkButton = named(new QPushButton(QStringLiteral("&Ok"), this), "OkButton");
    CancelButton = named(new QPushButton(QStringLiteral("Annuleren"), this), "CancelButton");
    buttons->addWidget(DefaultsButton);
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    column->addLayout(buttons);
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Standaard only fills the controls with the default limits; nothing is taken until OK is
    // pressed.
    connect(DefaultsButton, &QPushButton::clicked, this, [this] { Show(TPlausibilityLimits{}); });
    // A value only matters while its rule is on.
    connect(TooSoonBox, &QCheckBox::toggled, TooSoonPercent, &QWidget::setEnabled);
    connect(ShortLapBox, &QCheckBox::toggled, ShortLapPercent, &QWidget::setEnabled);
    connect(MissedBox, &QCheckBox::toggled, MissedFactor, &QWidget::setEnabled);
}

// Each value box is enabled here directly, because setChecked emits toggled only when the check
// state actually changes.
void TControleInstellingen::Show(const TPlausibilityLimits& limits) {
    TooSoonBox->setChecked(limits.CheckTooSoon);
    TooSoonPercent->setValue(Percent(limits.TooSoonShare));
    TooSoonPercent->setEnabled(limits.CheckTooSoon);
    ShortLapBox->setChecked(limits.CheckShortLap);
    ShortLapPercent->setValue(Percent(limits.ShortLapShare));
    ShortLapPercent->setEnabled(limits.CheckShortLap);
    MissedBox->setChecked(limits.CheckMissed);
    MissedFactor->setValue(limits.MissedFactor);
    MissedFactor->setEnabled(limits.CheckMissed);
    UsualFrom->setValue(limits.UsualFrom);
}

TPlausibilityLimits TControleInstellingen::Limits() const {
    TPlausibilityLimits limits;
    limits.CheckTooSoon = TooSoonBox->isChecked();
    // Percents go back as fractions: 25 becomes 0.25.
    limits.TooSoonShare = TooSoonPercent->value() / 100.0;
    limits.CheckShortLap = ShortLapBox->isChecked();
    limits.ShortLapShare = ShortLapPercent->value() / 100.0;
    limits.CheckMissed = MissedBox->isChecked();
    limits.MissedFactor = MissedFactor->value();
    limits.UsualFrom = UsualFrom->value();
    return limits;
}

std::optional<TPlausibilityLimits> TControleInstellingen::Execute(const TPlausibilityLimits& limits) {
    Show(limits);
    // Cancel, Escape and closing the window all count as not accepted.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return Limits();
}
