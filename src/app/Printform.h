#pragma once

#include <QDialog>
#include <QString>

#include "model/FontSpec.h"
#include "print/PrintJob.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class TRace;
class TSpinEdit;
struct TSettingsRec;

// The print dialog. Made for each print command and released after it; its options live in the settings record.
// It copies its boxes to and from a TPrintOptions value and has the race print with them. The printer belongs to
// the main window, so the chosen printer and orientation outlive the dialog.
class Tprinten : public QDialog {
    Q_OBJECT
public:
    // Item indexes of RadioGroup2 ("Print") and RadioGroup1 ("Afdrukstand").
    static constexpr int kChartAndResults = 0;
    static constexpr int kResultsOnly = 1;
    static constexpr int kPortrait = kOrientationPortrait;
    static constexpr int kLandscape = kOrientationLandscape;
    static constexpr int kAutomatic = kOrientationAutomatic;

    Tprinten(TSettingsRec& settings, const TRace& race, QPrinter* printer, QWidget* parent = nullptr);

    // Loads the stored options (when there are any), applies the rules that depend on the chart and the race
    // file, and shows the dialog modally. Answers QDialog::Accepted after "&Print".
    int ShowDialog();
    // Copies the dialog's choices into the settings record and marks it as holding print settings.
    void StoreSettings();

    void Button1Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    // Shows the pages that "&Print" would print with the choices as they stand, without storing or printing them.
    void Button6Click();
    void CheckBox2Click();
    void CheckBox5Click();
    void CheckBox6Click();
    void RadioGroup1Click();

    // The item index of a radio group, -1 when none is checked.
    int RadioGroup1Index() const;
    int RadioGroup2Index() const;
    QRadioButton* RadioGroup1Item(int index) const;
    QRadioButton* RadioGroup2Item(int index) const;
    // The print font as the memo shows it, and the result colour of Button5's caption.
    TFontSpec PrintFont() const { return printFont_; }
    quint32 ResultColor() const { return resultColor_; }

    QGroupBox* RadioGroup2 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPushButton* Button3 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button4 = nullptr;
    QCheckBox* CheckBox6 = nullptr;
    QPushButton* Button5 = nullptr;
    QCheckBox* CheckBox7 = nullptr;
    QLabel* Label5 = nullptr;
    TSpinEdit* SpinEdit5 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLabel* Label1 = nullptr;
    TSpinEdit* SpinEdit1 = nullptr;
    QLabel* Label2 = nullptr;
    TSpinEdit* SpinEdit2 = nullptr;
    QLabel* Label3 = nullptr;
    TSpinEdit* SpinEdit3 = nullptr;
    QLabel* Label4 = nullptr;
    TSpinEdit* SpinEdit4 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button6 = nullptr; // the print preview

private:
    void CreatePrintGroups();
    void CreateFontGroup();
    void CreateResultControls();
    void CreateMarginGroup();
    void CreateHeaderGroup();
    void CreateButtons();
    void CreatePreviewButton();
    void ConnectHandlers();
    void LoadControls(const TPrintOptions& options);
    TPrintOptions ReadOptions() const;
    void SetPrintFont(const TFontSpec& font);
    void SetResultColor(quint32 color);
    void ShowPrintFont();

    TSettingsRec& settings_;
    const TRace& race_;
    QPrinter* printer_;
    QButtonGroup* radioGroup1Items_ = nullptr;
    QButtonGroup* radioGroup2Items_ = nullptr;
    TFontSpec printFont_;
    quint32 resultColor_ = 0;
};
