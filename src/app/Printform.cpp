#include "Printform.h"

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTextOption>

#include "AccessKeys.h"
#include "DialogFont.h"
#include "DialogParts.h"
#include "MessageBoxes.h"
#include "PrintPreview.h"
#include "QtFonts.h"
#include "QtPrinterDevice.h"
#include "SpinEdit.h"
#include "files/Settings.h"
#include "race/Race.h"

namespace {
const QString kQuestionCaption = QStringLiteral("Print Uitslagen");
constexpr int kShadeMin = 0;
constexpr int kShadeMax = 100;

// A margin has no bounds (both 0); a text that is no whole number reads as 0 mm.
QButtonGroup* MakeRadioItems(QGroupBox* group, const QStringList& texts, const QList<QRect>& geometries) {
    auto* items = new QButtonGroup(group);
    for (int i = 0; i < texts.size(); ++i) {
        const QByteArray name = (group->objectName() + QStringLiteral("Item%1").arg(i)).toLatin1();
        items->addButton(PlaceChild<QRadioButton>(group, name.constData(), geometries[i], texts[i]), i);
    }
    return items;
}

void CheckItem(QButtonGroup* items, int index) {
    if (QAbstractButton* item = items->button(index))
        item->setChecked(true);
}

// Holds the hourglass while printing works, and always gives the cursor back.
class TBusyCursor {
public:
    TBusyCursor() { Show(); }
    ~TBusyCursor() { Hide(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
    void Show() {
        if (!shown_)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        shown_ = true;
    }
    void Hide() {
        if (shown_)
            QApplication::restoreOverrideCursor();
        shown_ = false;
    }

private:
    bool shown_ = false;
};
} // namespace

Tprinten::Tprinten(TSettingsRec& settings, const TRace& race, QPrinter* printer, QWidget* parent)
    : QDialog(parent), settings_(settings), race_(race), printer_(printer) {
    setObjectName(QStringLiteral("printen"));
    setWindowTitle(QStringLiteral("Printen"));
    setProperty("helpContext", 30);
    setFont(DesignDialogFont(11));
    auto* layout = new TDesignLayout(this, QSize(330, 359));
    CreatePrintGroups();
    CreateFontGroup();
    CreateResultControls();
    CreateMarginGroup();
    CreateHeaderGroup();
    CreateButtons();
    // The form's own first-use values; the handlers are connected afterwards, as a form loads its design before
    // any event can fire, and the enabling rules are then applied once.
    TSettingsRec firstUse;
    SetFirstUsePrintSettings(firstUse);
    LoadControls(PrintOptionsFromSettings(firstUse));
    CheckBox2Click();
    CheckBox5Click();
    CheckBox6Click();
    ConnectHandlers();
    CreatePreviewButton();
    layout->Apply();
}

// ---- The form ----

namespace {
// The box that shows the print font, with a frame of one screen pixel drawn by the box itself. At a fractional scale
// (144 dpi) the style's frame lines on an edge that falls between two screen pixels were lost, and the text area's
// filling, rounded outward, covered another.
class TFontBox : public QPlainTextEdit {
public:
    explicit TFontBox(QWidget* parent) : QPlainTextEdit(parent) {
        setFrameShape(QFrame::NoFrame);
        setViewportMargins(1, 1, 1, 1);
    }

protected:
    bool event(QEvent* event) override {
        const bool handled = QPlainTextEdit::event(event);
        if (event->type() == QEvent::Paint) {
            QPainter painter(this);
            // A cosmetic pen is one screen pixel wide at any scale; half a pixel in keeps each side inside the box.
            painter.setPen(QPen(palette().color(QPalette::Mid), 0));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
        return handled;
    }
};
} // namespace

void Tprinten::CreatePrintGroups() {
    RadioGroup2 = MakeGroup(this, "RadioGroup2", QStringLiteral("Print"), QRect(8, 4, 314, 40));
    radioGroup2Items_ =
        MakeRadioItems(RadioGroup2, {QStringLiteral("&Kalvitor + uitslagen"), QStringLiteral("Alleen &uitslagen")},
                       {QRect(10, 16, 146, 18), QRect(160, 16, 146, 18)});
    RadioGroup1 = MakeGroup(this, "RadioGroup1", QStringLiteral("Afdrukstand"), QRect(8, 48, 106, 86));
    radioGroup1Items_ = MakeRadioItems(
        RadioGroup1, {QStringLiteral("&Staand"), QStringLiteral("&Liggend"), QStringLiteral("Auto&matisch")},
        {QRect(10, 18, 90, 18), QRect(10, 40, 90, 18), QRect(10, 62, 90, 18)});
}

void Tprinten::CreateFontGroup() {
    GroupBox1 = MakeGroup(this, "GroupBox1", QStringLiteral("Lettertype"), QRect(120, 48, 202, 86));
    Memo1 = PlaceChild<TFontBox>(GroupBox1, "Memo1", QRect(8, 16, 186, 34));
    Memo1->setReadOnly(true);
    Memo1->setEnabled(false);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    Button3 = MakeButton(GroupBox1, "Button3", QStringLiteral("Lettert&ype ..."), QRect(8, 54, 186, 25));
}

void Tprinten::CreateResultControls() {
    CheckBox6 = MakeCheckBox(this, "CheckBox6", QStringLiteral("Uitslag in kleu&r"), QRect(8, 140, 120, 20));
    Button5 = MakeButton(this, "Button5", QStringLiteral("&Instellen ..."), QRect(132, 138, 90, 23));
    CheckBox7 = MakeCheckBox(this, "CheckBox7", QStringLiteral("Uitslag &vet afdrukken"), QRect(8, 164, 200, 20));
    Label5 =
        MakeLabel(this, "Label5", QStringLiteral("&Grijs arcering positie/ronde vakken:  "), QRect(8, 190, 196, 20));
    SpinEdit5 = MakeSpinEdit(this, "SpinEdit5", kShadeMin, kShadeMax, 3, QRect(206, 188, 52, 22));
    Label5->setBuddy(SpinEdit5);
}

void Tprinten::CreateMarginGroup() {
    GroupBox3 = MakeGroup(this, "GroupBox3", QStringLiteral("Kantlijnen (mm)"), QRect(8, 214, 120, 112));
    const char* labelNames[] = {"Label1", "Label2", "Label3", "Label4"};
    const char* spinNames[] = {"SpinEdit1", "SpinEdit2", "SpinEdit3", "SpinEdit4"};
    const QString captions[] = {QStringLiteral("Links"), QStringLiteral("Rechts"), QStringLiteral("Boven"),
                                QStringLiteral("Onder")};
    QLabel** labels[] = {&Label1, &Label2, &Label3, &Label4};
    TSpinEdit** spins[] = {&SpinEdit1, &SpinEdit2, &SpinEdit3, &SpinEdit4};
    for (int i = 0; i < 4; ++i) {
        *labels[i] = MakeLabel(GroupBox3, labelNames[i], captions[i], QRect(8, 18 + 23 * i, 44, 20));
        *spins[i] = MakeSpinEdit(GroupBox3, spinNames[i], 0, 0, 0, QRect(54, 17 + 23 * i, 58, 22));
        (*labels[i])->setBuddy(*spins[i]);
    }
}

void Tprinten::CreateHeaderGroup() {
    GroupBox2 = MakeGroup(this, "GroupBox2", QStringLiteral("Koptekst:"), QRect(134, 214, 188, 112));
    CheckBox1 = MakeCheckBox(GroupBox2, "CheckBox1", QStringLiteral("Pagina&nummers"), QRect(8, 16, 172, 18));
    CheckBox2 = MakeCheckBox(GroupBox2, "CheckBox2", QStringLiteral("&Datum"), QRect(8, 34, 80, 18));
    CheckBox3 = MakeCheckBox(GroupBox2, "CheckBox3", QStringLiteral("Tijd"), QRect(92, 34, 88, 18));
    CheckBox4 = MakeCheckBox(GroupBox2, "CheckBox4", QStringLiteral("&Bestandsnaam"), QRect(8, 52, 172, 18));
    CheckBox5 = MakeCheckBox(GroupBox2, "CheckBox5", QStringLiteral("&Eigen tekst"), QRect(8, 70, 172, 18));
    Edit1 = PlaceChild<QLineEdit>(GroupBox2, "Edit1", QRect(8, 88, 172, 20));
    Edit1->setMaxLength(kOwnTextCapacity);
}

void Tprinten::CreateButtons() {
    Button4 = MakeButton(this, "Button4", QStringLiteral("Prin&ter instellen ..."), QRect(8, 330, 124, 25));
    Button1 = MakeButton(this, "Button1", QStringLiteral("&Print"), QRect(166, 330, 75, 25));
    Button2 = MakeButton(this, "Button2", QStringLiteral("&Annuleren"), QRect(247, 330, 75, 25));
    // "&Print" and "&Annuleren" stay in the right-hand corner as the dialog grows.
    TDesignLayout::Of(this)->SetAnchor(Button1, TAnchor::Right);
    TDesignLayout::Of(this)->SetAnchor(Button2, TAnchor::Right);
    // Enter presses the default "&Print", not whichever button the focus last passed through.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    Button1->setDefault(true);
}

void Tprinten::ConnectHandlers() {
    // toggled fires for a change made by loading as well as by the operator, so the rules hold after loading.
    connect(CheckBox2, &QCheckBox::toggled, this, &Tprinten::CheckBox2Click);
    connect(CheckBox5, &QCheckBox::toggled, this, &Tprinten::CheckBox5Click);
    connect(CheckBox6, &QCheckBox::toggled, this, &Tprinten::CheckBox6Click);
    connect(radioGroup1Items_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            RadioGroup1Click();
    });
    connect(Button1, &QPushButton::clicked, this, &Tprinten::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, &Tprinten::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &Tprinten::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &Tprinten::Button5Click);
}

// ---- Loading and storing ----

void Tprinten::LoadControls(const TPrintOptions& options) {
    CheckItem(radioGroup1Items_, options.Orientation);
    SetPrintFont(options.Font);
    SetResultColor(options.ResultColor);
    SpinEdit5->SetValue(options.ShadePercent);
    SpinEdit1->SetValue(options.MarginLeft);
    SpinEdit2->SetValue(options.MarginRight);
    SpinEdit3->SetValue(options.MarginTop);
    SpinEdit4->SetValue(options.MarginBottom);
    Edit1->setText(options.Text);
    CheckBox6->setChecked(options.ColorResults);
    CheckBox1->setChecked(options.PageNumbers);
    CheckBox2->setChecked(options.Date);
    CheckBox3->setChecked(options.Time);
    CheckBox4->setChecked(options.FileName);
    CheckBox5->setChecked(options.OwnText);
    CheckBox7->setChecked(options.ResultsBold);
    CheckItem(radioGroup2Items_, options.ResultsOnly ? kResultsOnly : kChartAndResults);
}

// Every checked box counts, enabled or not.
TPrintOptions Tprinten::ReadOptions() const {
    TPrintOptions options;
    options.Orientation = RadioGroup1Index();
    options.ResultsOnly = RadioGroup2Index() == kResultsOnly;
    options.Font = printFont_;
    options.ResultColor = resultColor_;
    options.ColorResults = CheckBox6->isChecked();
    options.ResultsBold = CheckBox7->isChecked();
    options.ShadePercent = SpinEdit5->Value();
    options.MarginLeft = SpinEdit1->Value();
    options.MarginRight = SpinEdit2->Value();
    options.MarginTop = SpinEdit3->Value();
    options.MarginBottom = SpinEdit4->Value();
    options.PageNumbers = CheckBox1->isChecked();
    options.Date = CheckBox2->isChecked();
    options.Time = CheckBox3->isChecked();
    options.FileName = CheckBox4->isChecked();
    options.OwnText = CheckBox5->isChecked();
    options.Text = Edit1->text();
    return options;
}

int Tprinten::ShowDialog() {
    if (settings_.PrintSettingsMarker > 0)
        LoadControls(PrintOptionsFromSettings(settings_));
    const bool hasResult = race_.HasResult();
    if (!hasResult)
        CheckItem(radioGroup2Items_, kChartAndResults);
    RadioGroup2Item(kResultsOnly)->setEnabled(hasResult);
    CheckBox4->setEnabled(!race_.FileName().isEmpty());
    ShowPrintFont();
    return exec();
}

void Tprinten::StoreSettings() {
    StorePrintOptions(settings_, ReadOptions());
}

// ---- The font and the result colour ----

void Tprinten::SetPrintFont(const TFontSpec& font) {
    printFont_ = font;
    Memo1->setFont(QFontFromFontSpec(font));
    const QColor color = QColorFromSpec(font.Color, Memo1->palette());
    QPalette palette = Memo1->palette();
    // The memo is disabled, yet it shows the print font's colour.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Text, color);
    Memo1->setPalette(palette);
}

void Tprinten::ShowPrintFont() {
    Memo1->setPlainText(printFont_.Name + u' ' + QString::number(printFont_.Size));
}

void Tprinten::SetResultColor(quint32 color) {
    resultColor_ = color;
    QPalette palette = Button5->palette();
    const QColor shown = QColorFromSpec(color, palette);
    palette.setColor(QPalette::Active, QPalette::ButtonText, shown);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, shown);
    Button5->setPalette(palette);
}

// ---- Handlers ----

void Tprinten::CheckBox2Click() {
    CheckBox3->setEnabled(CheckBox2->isChecked());
}

void Tprinten::CheckBox5Click() {
    Edit1->setEnabled(CheckBox5->isChecked());
    if (isVisible() && Edit1->isEnabled())
        Edit1->setFocus();
}

void Tprinten::CheckBox6Click() {
    Button5->setEnabled(CheckBox6->isChecked());
}

void Tprinten::RadioGroup1Click() {
    if (!printer_)
        return;
    // "Automatisch" starts from portrait; the choice between the two is made when printing.
    printer_->setPageOrientation(RadioGroup1Index() == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void Tprinten::Button3Click() {
    QFontDialog dialog(QFontFromFontSpec(printFont_), this);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Qt's font dialog offers no colour: the print font keeps the one it has.
    SetPrintFont(FontSpecFromQFont(dialog.selectedFont(), printFont_.Color));
    ShowPrintFont();
}

void Tprinten::Button4Click() {
    if (!printer_)
        return;
    QPrintDialog dialog(printer_, this);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
    dialog.setWindowTitle(QStringLiteral("Printer instellen"));
    // Only the printer and its settings are chosen here; what to print is this dialog's business.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile);
    // Not "&Ok": Qt's "&Opties >>" beside it has O, and names itself anew each time it opens or closes.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("Ok"));
    }
    dialog.exec();
}

void Tprinten::Button5Click() {
    QColorDialog dialog(QColorFromSpec(resultColor_, Button5->palette()), this);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    SpreadAccessKeys(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SetResultColor(ColorSpecFromQColor(dialog.selectedColor()));
}

void Tprinten::Button1Click() {
    TBusyCursor busy;
    StoreSettings();
    if (!printer_) {
        busy.Hide();
        MessageBoxes::Inform(this, QStringLiteral("Fout: er is geen printer beschikbaar."));
        return;
    }
    TQtPrinterDevice device(*printer_);
    const auto confirm = [this, &busy](const QString& question) {
        // The question waits for the operator; the hourglass is only for the work.
        busy.Hide();
        const bool yes =
            MessageBoxes::Ask(this, question, QMessageBox::Yes | QMessageBox::No, kQuestionCaption) == QMessageBox::Yes;
        if (yes)
            busy.Show();
        return yes;
    };
    const TPrintJobOutcome outcome =
        race_.Print(device, settings_, PrintJobOptionsFrom(ReadOptions(), CheckBox4->isEnabled()), confirm);
    busy.Hide();
    if (outcome.End == TPrintJobEnd::Failed) {
        // The dialog stays open, so the operator can choose another printer and try again.
        MessageBoxes::Inform(this, outcome.Error);
        return;
    }
    accept();
}

// ---- The print preview ----

void Tprinten::CreatePreviewButton() {
    // In the free place beside the result colour's button, away from the three buttons of the bottom row.
    Button6 = MakeButton(this, "Button6", QStringLiteral("V&oorbeeld ..."), QRect(226, 138, 96, 23));
    Button6->setAutoDefault(false);
    connect(Button6, &QPushButton::clicked, this, &Tprinten::Button6Click);
}

void Tprinten::Button6Click() {
    if (!printer_) {
        MessageBoxes::Inform(this, QStringLiteral("Fout: er is geen printer beschikbaar."));
        return;
    }
    // The preview prints the choices as they stand; the stored options stay.
    const TPrintJobOptions options = PrintJobOptionsFrom(ReadOptions(), CheckBox4->isEnabled());
    TPrintPreview preview(
        *printer_,
        [&](QPrinter& printer) {
            TQtPrinterDevice device(printer, TQtPrinterDevice::TTarget::Preview);
            return race_.Print(device, settings_, options, [](const QString&) { return true; });
        },
        this);
    preview.exec();
}

// ---- Radio groups ----

int Tprinten::RadioGroup1Index() const {
    return radioGroup1Items_->checkedId();
}

int Tprinten::RadioGroup2Index() const {
    return radioGroup2Items_->checkedId();
}

QRadioButton* Tprinten::RadioGroup1Item(int index) const {
    return qobject_cast<QRadioButton*>(radioGroup1Items_->button(index));
}

QRadioButton* Tprinten::RadioGroup2Item(int index) const {
    return qobject_cast<QRadioButton*>(radioGroup2Items_->button(index));
}
