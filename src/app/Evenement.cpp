/*
 * Loads and saves the event name and place that head the result sheet, and runs a dialog that
 * edits them. Loading cuts each stored value to kMaxLength characters. Saving and the dialog's
 * result both pass the text through simplified(), which trims the ends and turns each run of
 * whitespace into one space. Execute fills the two fields from the heading it is given, runs the
 * dialog modally and returns the edited heading only when the dialog is accepted.
 */
#include "Evenement.h"

#include "DialogFont.h"
#include "DialogParts.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QSettings>
#include <QVBoxLayout>

namespace {
const QString kEventKey = QStringLiteral("Uitslag/Evenement");
const QString kPlaceKey = QStringLiteral("Uitslag/Plaats");
// A title line, not a text: as long as a heading can sensibly be.
constexpr int kMaxLength = 120;
} // namespace

TSheetHeading LoadSheetHeading(const QSettings& preferences) {
    // left() keeps a stored value within the limit the fields accept: a 200-character name comes
    // back as its first 120 characters.
    return {preferences.value(kEventKey).toString().left(kMaxLength),
            preferences.value(kPlaceKey).toString().left(kMaxLength)};
}

void SaveSheetHeading(QSettings& preferences, const TSheetHeading& heading) {
    preferences.setValue(kEventKey, heading.Event.simplified());
    preferences.setValue(kPlaceKey, heading.Place.simplified());
}

TEvenement::TEvenement(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Evenement"));
    setWindowTitle(QStringLiteral("Evenement"));
    // F1 looks this property up on the focused control or its nearest parent that has it, so every
    // control in this dialog opens this topic.
    setProperty("helpContext", 120);
    setFont(DesignDialogFont(11));
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    column->addLayout(form);
    EventName = named(new QLineEdit(this), "EventName");
    EventName->setMaxLength(kMaxLength);
    // About forty average characters wide, so a usual name fits without scrolling; the layout
    // sizes the place field to the same form column.
    EventName->setMinimumWidth(EventName->fontMetrics().averageCharWidth() * 40);
    form->addRow(QStringLiteral("&Evenement:"), EventName);
    Place = named(new QLineEdit(this), "Place");
    Place->setMaxLength(kMaxLength);
    form->addRow(QStringLiteral("&Plaats:"), Place);

    const TOkCancelRow buttons = AddOkCancelRow(this, column);
    OkButton = buttons.Ok;
    CancelButton = buttons.Cancel;
}

std::optional<TSheetHeading> TEvenement::Execute(const TSheetHeading& current) {
    EventName->setText(current.Event);
    Place->setText(current.Place);
    EventName->setFocus();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // Accepting with both fields empty still returns a heading, with two empty strings, rather
    // than nothing.
    return TSheetHeading{EventName->text().simplified(), Place->text().simplified()};
}
