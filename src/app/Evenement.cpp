#include "Evenement.h"

#include "DialogFont.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {
const QString kEventKey = QStringLiteral("Uitslag/Evenement");
const QString kPlaceKey = QStringLiteral("Uitslag/Plaats");
// A title line, not a text: as long as a heading can sensibly be.
constexpr int kMaxLength = 120;
} // namespace

TSheetHeading LoadSheetHeading(const QSettings& preferences) {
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
    EventName->setMinimumWidth(EventName->fontMetrics().averageCharWidth() * 40);
    form->addRow(QStringLiteral("&Evenement:"), EventName);
    Place = named(new QLineEdit(this), "Place");
    Place->setMaxLength(kMaxLength);
    form->addRow(QStringLiteral("&Plaats:"), Place);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkButton = named(new QPushButton(QStringLiteral("&Ok"), this), "OkButton");
    CancelButton = named(new QPushButton(QStringLiteral("&Annuleren"), this), "CancelButton");
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    column->addLayout(buttons);
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<TSheetHeading> TEvenement::Execute(const TSheetHeading& current) {
    EventName->setText(current.Event);
    Place->setText(current.Place);
    EventName->setFocus();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return TSheetHeading{EventName->text().simplified(), Place->text().simplified()};
}
