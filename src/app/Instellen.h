#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The circuit length dialog. Made once at start-up and kept for the whole run.
class TInstel : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxLengthChars = 5;

    explicit TInstel(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};

// Shows `length` in the dialog and, on "Ok", stores the typed length when it is a whole number. Anything else,
// "Annuleren" or closing the window leaves `length` as it was, without a message.
void AskCircuitLength(TInstel& dialog, qint32& length);
