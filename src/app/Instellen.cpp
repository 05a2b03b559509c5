#include "Instellen.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "DialogFont.h"
#include "DialogParts.h"
#include "timing/CircuitLength.h"

TInstel::TInstel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Instel"));
    setWindowTitle(QStringLiteral("Kalvitor instellingen"));
    setFont(DesignDialogFont(11));
    // The window measures 271 x 105 with its frame; Qt sizes the inside, so a 4-pixel border on each side and
    // a 23-pixel title bar are taken off. It may be made larger, never smaller than its controls need.
    auto* layout = new TDesignLayout(this, QSize(263, 78), false);
    resize(263, 78);

    // The labels were sized to their texts in the design font.
    Label1 = MakeLabel(this, "Label1", QStringLiteral("Lengte van het circuit:"), QRect(28, 16, 108, 13));
    Edit1 = PlaceChild<QLineEdit>(this, "Edit1", QRect(140, 12, 69, 21));
    Edit1->setMaxLength(kMaxLengthChars);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("meter"), QRect(216, 16, 27, 13));
    Button1 = MakeButton(this, "Button1", QStringLiteral("Ok"), QRect(54, 44, 75, 25));
    Button2 = MakeButton(this, "Button2", QStringLiteral("Annuleren"), QRect(134, 44, 75, 25));
    layout->SetAnchor(Button1, TAnchor::Centre);
    layout->SetAnchor(Button2, TAnchor::Centre);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    layout->Apply();
}

void AskCircuitLength(TInstel& dialog, qint32& length) {
    const QString shown = QString::number(length);
    // A length read from a race file may be longer than the operator can type; it is shown whole rather than
    // cut short, so that "Ok" on an untouched field keeps it.
    dialog.Edit1->setMaxLength(std::max<int>(TInstel::kMaxLengthChars, static_cast<int>(shown.size())));
    dialog.Edit1->setText(shown);
    dialog.Edit1->selectAll();
    dialog.Edit1->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (const auto typed = ParseCircuitLength(dialog.Edit1->text()))
        length = *typed;
}
