/*
 * A small modal dialog that asks which copy mode to use. Its two radio buttons sit in a
 * QButtonGroup whose ids equal kResult and kAllData, so the checked id is the answer itself.
 * Execute switches off the result choice when there is no result column and moves the check away
 * from it. It returns the checked id on OK and -1 otherwise.
 */
#include "CopyVraag.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "DialogFont.h"
#include "DialogParts.h"

TCopyData::TCopyData(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CopyData"));
    setWindowTitle(QStringLiteral("Kopieer gegevens"));
    setProperty("helpContext", 40);
    setFont(DesignDialogFont(11));
    // The rectangles given below are laid out against a design size of 194 by 128; Apply runs only
    // after every child and anchor is in place.
    auto* layout = new TDesignLayout(this, QSize(194, 128));

    Label1 = MakeLabel(this, "Label1", QStringLiteral("Kopieer gegevens naar het klembord:"), QRect(6, 8, 184, 13));
    RadioGroup1 = MakeGroup(this, "RadioGroup1", QString(), QRect(8, 26, 178, 62));
    items_ = new QButtonGroup(this);
    const QString texts[] = {QStringLiteral("Uitslag"), QStringLiteral("Alle gegevens")};
    // The button id is the loop index, so item 0 is Uitslag and item 1 is Alle gegevens, matching
    // kResult and kAllData.
    for (int i = 0; i < 2; ++i) {
        const QByteArray name = QStringLiteral("RadioGroup1Item%1").arg(i).toLatin1();
        items_->addButton(
            PlaceChild<QRadioButton>(RadioGroup1, name.constData(), QRect(10, 10 + 22 * i, 160, 18), texts[i]), i);
    }
    Item(kResult)->setChecked(true);

    Button1 = MakeButton(this, "Button1", QStringLiteral("&Ok"), QRect(17, 96, 75, 25));
    Button2 = MakeButton(this, "Button2", QStringLiteral("Annuleren"), QRect(102, 96, 75, 25));
    // The choices and the buttons sit in the middle of the dialog, as they were drawn.
    for (QWidget* centred :
         {static_cast<QWidget*>(RadioGroup1), static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button2)})
        layout->SetAnchor(centred, TAnchor::Centre);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    layout->Apply();
}

int TCopyData::Execute(bool hasResultColumn) {
    Item(kResult)->setEnabled(hasResultColumn);
    // A disabled item must not be the one an OK would confirm.
    if (!hasResultColumn && ItemIndex() == kResult)
        Item(kAllData)->setChecked(true);
    // The radio buttons are exclusive and one was checked at construction, so OK always answers 0
    // or 1.
    return exec() == QDialog::Accepted ? ItemIndex() : -1;
}

int TCopyData::ItemIndex() const {
    return items_->checkedId();
}

QRadioButton* TCopyData::Item(int index) const {
    // Null for an id that the group does not hold.
    return qobject_cast<QRadioButton*>(items_->button(index));
}
