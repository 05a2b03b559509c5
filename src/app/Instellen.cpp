#include "Instellen.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "CircuitLength.h"
#include "DialogFont.h"

namespace {
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QPoint at) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(at);
    label->adjustSize();
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QPoint at) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(QRect(at, QSize(75, 25)));
    return button;
}
} // namespace

TInstel::TInstel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Instel"));
    setWindowTitle(QStringLiteral("Kalvitor instellingen"));
    // The window measures 271 x 105 with its frame; Qt sizes the inside, so a 4-pixel border on each side and
    // a 23-pixel title bar are taken off.
    resize(263, 78);
    setFont(DesignDialogFont(11));

    Label1 = MakeLabel(this, "Label1", QStringLiteral("Lengte van het circuit:"), QPoint(28, 16));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(140, 12, 69, 21);
    Edit1->setMaxLength(kMaxLengthChars);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("meter"), QPoint(216, 16));
    Button1 = MakeButton(this, "Button1", QStringLiteral("Ok"), QPoint(54, 44));
    Button2 = MakeButton(this, "Button2", QStringLiteral("Annuleren"), QPoint(134, 44));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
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
