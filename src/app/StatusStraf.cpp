/*
 * Builds the form for one rider's decision and keeps it filled from the lookup: Execute and each
 * edit of the start number fetch the rider's stored decision through lookup_ and pass it to Show,
 * which fills every control, and Status reads the controls back once the dialog is accepted.
 * Without a lookup an empty decision is shown, with only the number filled in.
 */
#include "StatusStraf.h"

#include "DialogFont.h"
#include "DialogParts.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

TStatusStraf::TStatusStraf(TLookup lookup, QWidget* parent) : QDialog(parent), lookup_(std::move(lookup)) {
    setObjectName(QStringLiteral("StatusStraf"));
    setWindowTitle(QStringLiteral("Status en straffen"));
    setProperty("helpContext", 90);
    setFont(DesignDialogFont(11));
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    column->addLayout(form);
    StartNumber = named(new QLineEdit(this), "StartNumber");
    form->addRow(QStringLiteral("&Startnummer:"), StartNumber);
    Disqualified = named(new QCheckBox(QStringLiteral("&Gediskwalificeerd"), this), "Disqualified");
    form->addRow(QString(), Disqualified);
    Places = named(new QSpinBox(this), "Places");
    Places->setRange(0, kMaxPenaltyPlaces);
    Places->setSuffix(QStringLiteral(" plaatsen terug"));
    form->addRow(QStringLiteral("Straf in &plaatsen:"), Places);
    Laps = named(new QSpinBox(this), "Laps");
    Laps->setRange(0, kMaxPenaltyLaps);
    Laps->setSuffix(QStringLiteral(" ronden"));
    form->addRow(QStringLiteral("Straf in &ronden:"), Laps);
    Seconds = named(new QDoubleSpinBox(this), "Seconds");
    Seconds->setLocale(QLocale(QLocale::Dutch, QLocale::Netherlands));
    Seconds->setDecimals(1);
    // Seconds hold tenths, up to the millisecond limit; Status turns them back into whole
    // milliseconds.
    Seconds->setRange(0, kMaxPenaltyMs / 1000.0);
    Seconds->setSuffix(QStringLiteral(" s"));
    form->addRow(QStringLiteral("Straf in &tijd:"), Seconds);

    const TOkCancelRow buttons = AddOkCancelRow(this, column);
    OkButton = buttons.Ok;
    CancelButton = buttons.Cancel;
    // "1 ronde", "2 ronden": the unit follows the number.
    auto countedSuffix = [](QSpinBox* box, const QString& one, const QString& more) {
        const auto follow = [box, one, more](int value) { box->setSuffix(value == 1 ? one : more); };
        connect(box, &QSpinBox::valueChanged, box, follow);
        // Run once at once, so the suffix matches the starting value and replaces the plural set
        // above.
        follow(box->value());
    };
    countedSuffix(Places, QStringLiteral(" plaats terug"), QStringLiteral(" plaatsen terug"));
    countedSuffix(Laps, QStringLiteral(" ronde"), QStringLiteral(" ronden"));
    // A disqualified rider has no place to be moved from.
    connect(Disqualified, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget* w : {static_cast<QWidget*>(Places), static_cast<QWidget*>(Laps), static_cast<QWidget*>(Seconds)})
            w->setEnabled(!on);
    });
    // textEdited fires only for the operator's typing, not for the setText in Show, so filling the
    // form cannot start another lookup.
    connect(StartNumber, &QLineEdit::textEdited, this, [this](const QString& number) {
        TRiderDecision current = lookup_ ? lookup_(number) : TRiderDecision{};
        current.StartNumber = number;
        Show(current);
    });
}

void TStatusStraf::Show(const TRiderDecision& status) {
    // When the typed number is already the text it is left alone, so the caret stays where the
    // operator is typing.
    if (StartNumber->text() != status.StartNumber)
        StartNumber->setText(status.StartNumber);
    Disqualified->setChecked(status.Disqualified);
    Places->setValue(status.PenaltyPlaces);
    Laps->setValue(status.PenaltyLaps);
    Seconds->setValue(status.PenaltyMs / 1000.0);
    for (QWidget* w : {static_cast<QWidget*>(Places), static_cast<QWidget*>(Laps), static_cast<QWidget*>(Seconds)})
        w->setEnabled(!status.Disqualified);
}

TRiderDecision TStatusStraf::Status() const {
    TRiderDecision status;
    status.StartNumber = StartNumber->text();
    status.Disqualified = Disqualified->isChecked();
    // A disqualified rider's penalties stay at the decision's defaults, whatever the greyed spin
    // boxes still hold.
    if (!status.Disqualified) {
        status.PenaltyPlaces = Places->value();
        status.PenaltyLaps = Laps->value();
        // Rounded rather than truncated: 12.3 s may be 12.2999... in binary and still becomes
        // 12300 ms, not 12299.
        status.PenaltyMs = static_cast<int>(std::lround(Seconds->value() * 1000.0));
    }
    return status;
}

std::optional<TRiderDecision> TStatusStraf::Execute(const QString& startNumber) {
    TRiderDecision current = lookup_ ? lookup_(startNumber) : TRiderDecision{};
    current.StartNumber = startNumber;
    Show(current);
    (startNumber.isEmpty() ? static_cast<QWidget*>(StartNumber) : static_cast<QWidget*>(Disqualified))->setFocus();
    // The operator may have cleared the number; that counts as cancel.
    if (exec() != QDialog::Accepted || StartNumber->text().isEmpty())
        return std::nullopt;
    return Status();
}
