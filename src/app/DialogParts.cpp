/*
 * Adds a row to a column layout with Ok and Annuleren at the right. Ok is the default and accepts;
 * Annuleren rejects.
 */
#include "DialogParts.h"

#include <QBoxLayout>
#include <QDialog>

TOkCancelRow AddOkCancelRow(QDialog* dialog, QBoxLayout* column) {
    auto* row = new QHBoxLayout;
    // The stretch pushes both buttons to the right edge.
    row->addStretch(1);
    TOkCancelRow buttons;
    buttons.Ok = new QPushButton(QStringLiteral("&Ok"), dialog);
    buttons.Ok->setObjectName(QStringLiteral("OkButton"));
    buttons.Cancel = new QPushButton(QStringLiteral("&Annuleren"), dialog);
    buttons.Cancel->setObjectName(QStringLiteral("CancelButton"));
    row->addWidget(buttons.Ok);
    row->addWidget(buttons.Cancel);
    column->addLayout(row);
    buttons.Ok->setDefault(true);
    QObject::connect(buttons.Ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(buttons.Cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}
