/*
 * Builds the dialog for the result options and moves them between the settings record and its
 * controls: Execute loads the flag bits and lap limits into the check boxes and spin edits, shows
 * the flag line if there is one, and on OK writes the controls back into the settings. Removing
 * the flag is only reported through removeFlagRequested; the dialog then just hides its flag
 * controls and frees CheckBox5.
 */
#include "Uistag.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "DialogFont.h"
#include "DialogParts.h"
#include "Icons.h"
#include "SpinEdit.h"
#include "files/Settings.h"
#include "model/StringGrid.h"

namespace {
const QString kFlagLabelDesign = QStringLiteral("Vlag gezet! Regel 8888");
}

QString FlagLineLabel(int flagLine) {
    return QStringLiteral("Vlag gezet! Regel %1").arg(qint64(flagLine) + 1);
}

TUitslagInstel::TUitslagInstel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("UitslagInstel"));
    setWindowTitle(QStringLiteral("Uitslag bepalen"));
    setProperty("helpContext", 20);
    setFont(DesignDialogFont(11));
    // Controls are given in coordinates of a 320 x 199 design.
    layout_ = new TDesignLayout(this, QSize(320, 199));
    CreateFlagGroup();
    CreateLapGroup();
    CreateButtons();
    layout_->Apply();
}

void TUitslagInstel::CreateFlagGroup() {
    QGroupBox* group = MakeGroup(this, "GroupBox1", QString(), QRect(4, 4, 312, 84));
    CheckBox2 = MakeCheckBox(group, "CheckBox2", QStringLiteral("&Bepaal uitslag"), QRect(6, 8, 164, 20), true);
    CheckBox3 = MakeCheckBox(group, "CheckBox3", QStringLiteral("&Toon verreden ronden"), QRect(172, 8, 136, 20), true);
    CheckBox1 =
        MakeCheckBox(group, "CheckBox1", QStringLiteral("&Rijder moet zijn gefinisht"), QRect(6, 32, 164, 20), true);
    CheckBox4 =
        MakeCheckBox(group, "CheckBox4", QStringLiteral("&Geef aan als gefinisht"), QRect(172, 32, 136, 20), false);
    // Stays disabled until CheckBox1Click enables it from the checks as read.
    CheckBox4->setEnabled(false);
    CheckBox5 =
        MakeCheckBox(group, "CheckBox5", QStringLiteral("Winnaar is eerste afgevlagd"), QRect(6, 56, 164, 20), true);
    Label4 = MakeLabel(group, "Label4", kFlagLabelDesign, QRect(172, 56, 106, 20));
    // Room for the design's four-digit line number whatever line is reported, so the dialog keeps its size.
    TDesignLayout::Of(group)->Reserve(Label4, kFlagLabelDesign);
    QPalette red = Label4->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label4->setPalette(red);
    Label4->hide();
    SpeedButton1 = PlaceChild<QToolButton>(group, "SpeedButton1", QRect(282, 55, 22, 22));
    SpeedButton1->setIcon(KalvitorIcon(QStringLiteral("flag")));
    SpeedButton1->setToolTip(QStringLiteral("Vlag verwijderen"));
    // Like the other tool buttons it takes no focus, so a spin edit being typed in keeps its text.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->hide();
    connect(CheckBox1, &QCheckBox::toggled, this, &TUitslagInstel::CheckBox1Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TUitslagInstel::SpeedButton1Click);
}

void TUitslagInstel::CreateLapGroup() {
    QGroupBox* group = MakeGroup(this, "GroupBox2", QString(), QRect(4, 92, 312, 70));
    Label1 = MakeLabel(group, "Label1",
                       QStringLiteral("Een rijder moet minimaal het berekend aantal ronden hebben gereden om een "
                                      "geldige uitslag te halen."),
                       QRect(6, 6, 300, 28));
    Label1->setWordWrap(true);
    // The minimum share of the laps ridden, within its limits; 50 is only the value shown before
    // Execute loads the settings.
    SpinEdit1 = MakeSpinEdit(group, "SpinEdit1", kMinLapPercentMin, kMinLapPercentMax, 3, QRect(6, 40, 48, 22));
    SpinEdit1->SetValue(50);
    MakeLabel(group, "Label2", QStringLiteral("% van verreden ronden +"), QRect(58, 40, 128, 22));
    SpinEdit2 = MakeSpinEdit(group, "SpinEdit2", kExtraLapsMin, kExtraLapsMax, 1, QRect(188, 40, 40, 22));
    SpinEdit2->SetValue(1);
    MakeLabel(group, "Label3", QStringLiteral("ronde(n)"), QRect(232, 40, 60, 22));
}

void TUitslagInstel::CreateButtons() {
    Button1 = MakeButton(this, "Button1", QStringLiteral("&Ok"), QRect(78, 168, 75, 25));
    Button2 = MakeButton(this, "Button2", QStringLiteral("&Annuleren"), QRect(167, 168, 75, 25));
    layout_->SetAnchor(Button1, TAnchor::Centre);
    layout_->SetAnchor(Button2, TAnchor::Centre);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

bool TUitslagInstel::Execute(int flagLine, TSettingsRec& settings, const TStringGrid& grid) {
    LoadChecks(ResultChecksFromFlags(settings.ResultFlags));
    SpinEdit1->SetValue(settings.MinLapPercent);
    SpinEdit2->SetValue(settings.ExtraLaps);
    FlagLine = flagLine;
    ShowFlagLine(flagLine);
    // Cancel returns false and leaves the settings untouched.
    if (exec() != QDialog::Accepted)
        return false;
    StoreResultOptions(settings, ReadChecks(), SpinEdit1->Value(), SpinEdit2->Value());
    // True only when the chart has rows to put a result in, whatever options were just stored.
    return ChartHasResultRows(grid);
}

void TUitslagInstel::LoadChecks(const TResultChecks& checks) {
    // CheckBox1 goes first: its handler sets CheckBox4, which must then still be loaded from its own bit.
    CheckBox1->setChecked(checks.MustHaveFinished);
    CheckBox2->setChecked(checks.DetermineResult);
    CheckBox3->setChecked(checks.ShowLaps);
    CheckBox4->setChecked(checks.MarkFinished);
    CheckBox5->setChecked(checks.WinnerFirstFlagged);
}

TResultChecks TUitslagInstel::ReadChecks() const {
    TResultChecks checks;
    checks.MustHaveFinished = CheckBox1->isChecked();
    checks.DetermineResult = CheckBox2->isChecked();
    checks.ShowLaps = CheckBox3->isChecked();
    checks.MarkFinished = CheckBox4->isChecked();
    checks.WinnerFirstFlagged = CheckBox5->isChecked();
    return checks;
}

void TUitslagInstel::ShowFlagLine(int flagLine) {
    // A negative flag line means no flag is set: the label and its remove button stay hidden.
    const bool flagged = flagLine >= 0;
    // Which rider counts as first flagged only matters when there is no flag line.
    CheckBox5->setEnabled(!flagged);
    if (flagged) {
        Label4->setText(FlagLineLabel(flagLine));
        // The label's text has changed, so the layout is applied again to it.
        layout_->Apply();
    }
    Label4->setVisible(flagged);
    SpeedButton1->setVisible(flagged);
}

void TUitslagInstel::CheckBox1Click() {
    // All checks are read, so MustHaveFinishedToggled sees the current state of each box; its
    // answer for MarkFinished is then written back to CheckBox4.
    TResultChecks checks = ReadChecks();
    MustHaveFinishedToggled(checks);
    CheckBox4->setEnabled(MarkFinishedEnabled(checks));
    CheckBox4->setChecked(checks.MarkFinished);
}

void TUitslagInstel::SpeedButton1Click() {
    // FlagLine is the line given to the last Execute; the dialog stays open, now showing the state
    // without a flag, so CheckBox5 becomes available again.
    emit removeFlagRequested(kRemoveFlagCommand, FlagLine);
    CheckBox5->setEnabled(true);
    Label4->hide();
    SpeedButton1->hide();
}
