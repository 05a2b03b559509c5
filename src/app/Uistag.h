#pragma once

#include <QDialog>

#include "chart/Results.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class TDesignLayout;
class TSpinEdit;
class TStringGrid;
struct TSettingsRec;

// "Vlag gezet! Regel N", the dialog's label for flag line `flagLine`, N counted from 1.
QString FlagLineLabel(int flagLine);

// The result options dialog. It is made once and kept, so its boxes remember their states between showings.
class TUitslagInstel : public QDialog {
    Q_OBJECT
public:
    explicit TUitslagInstel(QWidget* parent = nullptr);

    // Shows the options of `settings` with the flag line `flagLine` (-1: none) and stores them on OK. True only
    // when confirmed and the chart has riders to rank.
    bool Execute(int flagLine, TSettingsRec& settings, const TStringGrid& grid);

    void CheckBox1Click();
    void SpeedButton1Click();

    int FlagLine = -1;

    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label4 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    TSpinEdit* SpinEdit1 = nullptr;
    TSpinEdit* SpinEdit2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

signals:
    // Asks the owner to delete passing-list line `line` if it is still a flag line. Connect it queued: the line
    // goes once this handler has returned, while the dialog is still open.
    void removeFlagRequested(int command, int line);

private:
    void CreateFlagGroup();
    void CreateLapGroup();
    void CreateButtons();
    void LoadChecks(const TResultChecks& checks);
    TResultChecks ReadChecks() const;
    void ShowFlagLine(int flagLine);

    TDesignLayout* layout_ = nullptr;
};
