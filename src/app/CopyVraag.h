#pragma once

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// Asks whether the result or the whole chart goes to the clipboard. Made for each use, so it always starts
// at "Uitslag".
class TCopyData : public QDialog {
    Q_OBJECT
public:
    // The item indexes of RadioGroup1, which are also the copy modes.
    static constexpr int kResult = 0;
    static constexpr int kAllData = 1;

    explicit TCopyData(QWidget* parent = nullptr);

    // Shows the dialog modally. "Uitslag" can only be chosen when the chart has a result column.
    // Returns the chosen item index on OK, -1 on cancel or close.
    int Execute(bool hasResultColumn);

    int ItemIndex() const;
    QRadioButton* Item(int index) const;

    QLabel* Label1 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    QButtonGroup* items_ = nullptr;
};
