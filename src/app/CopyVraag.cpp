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
    setFixedSize(194, 128);
    setProperty("helpContext", 40);
    setFont(DesignDialogFont(11));

    Label1 = new QLabel(QStringLiteral("Kopieer gegevens naar het clipboard:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(6, 8, 184, 13);

    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(8, 26, 178, 62);
    items_ = new QButtonGroup(this);
    const QString texts[] = {QStringLiteral("Uitslag"), QStringLiteral("Alle gegevens")};
    for (int i = 0; i < 2; ++i) {
        auto* item = new QRadioButton(texts[i], RadioGroup1);
        item->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
        item->setGeometry(10, 10 + 22 * i, 160, 18);
        items_->addButton(item, i);
    }
    Item(kResult)->setChecked(true);

    Button1 = MakeButton(this, "Button1", QStringLiteral("&Ok"), QRect(17, 96, 75, 25));
    Button2 = MakeButton(this, "Button2", QStringLiteral("Annuleren"), QRect(102, 96, 75, 25));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

int TCopyData::Execute(bool hasResultColumn) {
    Item(kResult)->setEnabled(hasResultColumn);
    // A disabled item must not be the one an OK would confirm.
    if (!hasResultColumn && ItemIndex() == kResult)
        Item(kAllData)->setChecked(true);
    return exec() == QDialog::Accepted ? ItemIndex() : -1;
}

int TCopyData::ItemIndex() const {
    return items_->checkedId();
}

QRadioButton* TCopyData::Item(int index) const {
    return qobject_cast<QRadioButton*>(items_->button(index));
}
