/*
 * The main race window. It builds its menus, tool bar and pop-up menu from one command table, lays
 * the passing list out beside the lap chart with rows for notices and warnings, and connects the
 * list editor, chart, timing strip, live results and timers to its handlers. A line the operator
 * confirms goes from the list through race_ (confirmed, or rebuilt with F9) into the chart, the
 * warning marks and the live pages, and each change reaches the crash journal kept by session_,
 * either at once or through a single-shot timer. Start-up work waits for the first paint: settings
 * file, journal, a new race and the live results, then any recovery offer and a file named at
 * start. New, open and close first pass through QuerySaveChanges.
 */
#include "MainRonde.h"

#include "About_.h"
#include "ChartView.h"
#include "Clipboard.h"
#include "Controle.h"
#include "CopyVraag.h"
#include "DagUitslag.h"
#include "Deelnemers.h"
#include "DesignLayout.h"
#include "DialogFont.h"
#include "ElidedLabel.h"
#include "Evenement.h"
#include "FileDialogs.h"
#include "HelpSystem.h"
#include "Icons.h"
#include "Instellen.h"
#include "LiveResults.h"
#include "LiveUitslagen.h"
#include "MessageBoxes.h"
#include "PassingListEdit.h"
#include "Preferences.h"
#include "Printform.h"
#include "QtFonts.h"
#include "QtTextMeasure.h"
#include "RecentRacesMenu.h"
#include "ResultSheetFile.h"
#include "RodeVlag.h"
#include "StandardKeys.h"
#include "StateButton.h"
#include "StatusStraf.h"
#include "TimingStrip.h"
#include "TypingHome.h"
#include "Uistag.h"
#include "Vergelijk.h"
#include "checks/Compare.h"
#include "checks/FlagTrap.h"
#include "files/DurableWrite.h"
#include "files/FileSizeLimit.h"
#include "files/PassingFileLook.h"
#include "files/Win1252Check.h"
#include "live/LiveDay.h"
#include "model/PassingList.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace {
// One row per action. The name is the action's object name, which Action() and the menu and tool
// bar lists look it up by. The text carries the & mnemonic. A handler of any return type fits the
// std::function, so a member such as Bewaren1Click, which returns bool, can be stored and its
// result is dropped.
struct TCommand {
    const char* name;
    const char* text;
    const char* icon; // empty: none
    std::function<void(TForm1&)> handler;
};

// Menu items, tool buttons and pop-up items; items of one command share one handler.
const TCommand kCommands[] = {
    {"Nieuw1", "&Nieuw ...", "new", &TForm1::Nieuw1Click},
    {"Openen1", "&Openen ...", "open", &TForm1::Openen1Click},
    {"Bewaren1", "O&pslaan ...", "save", &TForm1::Bewaren1Click},
    {"Printen1", "P&rinten ...", "print", &TForm1::ToolButton6Click},
    {"Afsluiten1", "&Afsluiten", "", &TForm1::Afsluiten1Click},
    {"Deelnemers1", "&Deelnemers ...", "", &TForm1::Deelnemers1Click},
    {"Uitslagpubliceren1", "&Uitslag publiceren ...", "", &TForm1::Uitslagpubliceren1Click},
    {"Rodevlag1", "Uitslag rode v&lag ...", "", &TForm1::Rodevlag1Click},
    {"Evenement1", "&Evenement ...", "", &TForm1::Evenement1Click},
    {"Liveuitslagen1", "&Live uitslagen ...", "", &TForm1::Liveuitslagen1Click},
    {"Daguitslag1", "Da&guitslag ...", "", &TForm1::Daguitslag1Click},
    {"Kalvitormaken1", "&Kalvitor maken", "", &TForm1::Button1Click},
    {"Uitslagen1", "&Uitslagen bepalen ...", "result", &TForm1::Uitslagen1Click},
    {"Zoekstartnummer1", "Zoek startnummer", "search", &TForm1::ToolButton8Click},
    {"Kopieeruitslag1", "K&opieer gegevens ...", "", &TForm1::Kopieeruitslag1Click},
    {"Lettertype1", "Scherm lettertype ...", "", &TForm1::Lettertype1Click},
    {"Circuitlengte1", "Circuit lengte ...", "", &TForm1::Circuitlengte1Click},
    {"Bewaarhuidigeinstellingen1", "Bewaar &huidige instellingen", "", &TForm1::Bewaarhuidigeinstellingen1Click},
    {"Help1", "H&elp ...", "", &TForm1::Help1Click},
    {"Informatie2", "&Informatie ...", "", &TForm1::Informatie2Click},
    {"Controle1", "&Controle ...", "", &TForm1::Controle1Click},
    {"Controleinstellingen1", "C&ontrole-instellingen ...", "", &TForm1::Controleinstellingen1Click},
    {"Vergelijkenmet1", "&Vergelijken met ...", "", &TForm1::Vergelijkenmet1Click},
    {"Statusenstraffen1", "&Status en straffen ...", "", &TForm1::Statusenstraffen1Click},
    {"Statusenstraffen2", "&Status en straffen ...", "", &TForm1::Statusenstraffen1Click},
    {"ToolButton1", "Nieuw", "new", &TForm1::Nieuw1Click},
    {"ToolButton3", "Open bestand", "open", &TForm1::Openen1Click},
    {"ToolButton4", "Gegevens bewaren", "save", &TForm1::Bewaren1Click},
    {"ToolButton6", "Printen", "print", &TForm1::ToolButton6Click},
    {"ToolButton8", "Zoek startnummer in lijst", "search", &TForm1::ToolButton8Click},
    {"ToolButton9", "Bepaal uitslag", "result", &TForm1::Uitslagen1Click},
    {"ToolButton11", "Voegt \"VLAG\" in. (F12)", "flag", &TForm1::ToolButton11Click},
    {"Zoekstartnummer2", "&Zoek startnummer", "search", &TForm1::ToolButton8Click},
    {"Uitslagbepalen1", "&Uitslag bepalen ...", "result", &TForm1::Uitslagen1Click},
    {"Kopieeruitslag2", "&Kopieer gegevens", "", &TForm1::Kopieeruitslag1Click},
    {"Lettertype2", "&Lettertype ...", "", &TForm1::Lettertype1Click},
};

} // namespace

// race_ is bound to the list editor made just before it, and session_ to race_, so these members
// must be initialised in exactly this order.
TForm1::TForm1(TClock& clock, const QLocale& locale, QWidget* parent)
    : QMainWindow(parent), clock_(clock), locale_(locale), Memo1(new TPassingListEdit),
      race_(*Memo1, clock, locale, chartMeasure_), session_(race_, clock) {
    // The journal and every save must survive a file-size limit, whoever started the window.
    ReportFileSizeLimitAsError();
    setObjectName(QStringLiteral("Form1"));
    // F1 over a control without a topic of its own opens the lap chart's.
    setProperty("helpContext", 10);
    setWindowTitle(QStringLiteral("Kalvitor"));
    setWindowIcon(KalvitorIcon(QStringLiteral("kalvitor")));
    setFont(DesignDialogFont(11));
    // Actions must exist before the menus and the tool bar, which find them by name. The panels
    // must exist before anything reads ChartFont, which asks StringGrid1, and before
    // ConnectPanels.
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreatePanels();
    AddStandardShortcuts(*this);
    AddRecentRacesMenu(*this);
    // The design size, or more where the fonts this machine has need more room.
    resize(QSize(712, 491).expandedTo(minimumSizeHint()));
    // Without a primary screen the window stays where Qt placed it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    chartMeasure_.SetFont(ChartFont());
    // The settings start from the chart's present font in the window text colour. The settings
    // file itself is read only at the first paint, in FormPaint.
    settings_ = StartupSettings(FontSpecFromQFont(ChartFont(), kWindowTextColor));
    settingsPath_ = SettingsFilePath(QCoreApplication::applicationDirPath());
    // The folder where session_.Start looks for a left-over journal and writes the new one.
    recoveryFolder_ = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    SetHelpFile(HelpFilePath(settingsPath_));
    InstallHelpKey();
    // Its removeFlagRequested signal reaches WMRemoveFlag.
    UitslagInstel = new TUitslagInstel(this);
    // Posted, not sent: the flag line goes when the event loop next runs, while the dialog is still open.
    connect(UitslagInstel, &TUitslagInstel::removeFlagRequested, this, &TForm1::WMRemoveFlag, Qt::QueuedConnection);
    Instel = new TInstel(this);
    ConnectPanels();
    // Set first: preferences that cannot be used are told of when they are first read, here.
    Preferences::SetWriteWarning([this](const QString& message) { MessageBoxes::Inform(this, message); });
    // From here on, race_'s plausibility check uses the stored limits. Controleinstellingen1Click
    // replaces them later.
    race_.SetCheckLimits(LoadPlausibilityLimits(*Preferences::Open()));
}

// The warning callback captures this, so it is cleared before the window goes away.
TForm1::~TForm1() {
    Preferences::SetWriteWarning({});
}

// Looks the action up by object name among the window's children. A name not in kCommands gives
// nullptr, so every name used in this file must match a row of the table.
QAction* TForm1::Action(const char* name) const {
    return findChild<QAction*>(QString::fromLatin1(name));
}

// Every row becomes its own QAction, even when it shares a handler with another. Enabling one
// action therefore leaves its twin alone, which is why both Printen1 and ToolButton6 are switched.
void TForm1::CreateActions() {
    for (const TCommand& command : kCommands) {
        auto* action = new QAction(QString::fromUtf8(command.text), this);
        action->setObjectName(QString::fromLatin1(command.name));
        // The first character is tested, so an empty icon string adds no icon.
        if (*command.icon)
            action->setIcon(KalvitorIcon(QString::fromLatin1(command.icon)));
        // The handler is copied into the lambda, and the window is passed in when the action
        // triggers.
        connect(action, &QAction::triggered, this, [this, handler = command.handler] { handler(*this); });
    }
    // With window context, F9 works whichever child of the window has focus.
    Action("Kalvitormaken1")->setShortcut(Qt::Key_F9);
    Action("Kalvitormaken1")->setShortcutContext(Qt::WindowShortcut);
    // F12 works on key release, seen by the window before the focused control (see TPassingListEdit).
    Action("Printen1")->setEnabled(false);
    Action("Uitslagpubliceren1")->setEnabled(false);
    Action("Rodevlag1")->setEnabled(false);
    Action("ToolButton6")->setEnabled(false);
    Action("Kopieeruitslag1")->setEnabled(false);
}

void TForm1::CreateMenus() {
    // In the item list, a name of "N" followed by a digit stands for a separator, not an action.
    // "N1" and "N4" become separators, while "Nieuw1" stays an action because its second character
    // is a letter.
    auto addMenu = [this](const char* name, const QString& title, std::initializer_list<const char*> items) {
        QMenu* menu = menuBar()->addMenu(title);
        menu->setObjectName(QString::fromLatin1(name));
        for (const char* item : items) {
            if (item[0] == 'N' && QChar(item[1]).isDigit())
                menu->addSeparator()->setObjectName(QString::fromLatin1(item));
            else
                menu->addAction(Action(item));
        }
        return menu;
    };
    QMenu* bestand =
        addMenu("Bestand1", QStringLiteral("&Bestand"),
                {"Nieuw1", "Openen1", "Bewaren1", "Vergelijkenmet1", "N1", "Deelnemers1", "Uitslagpubliceren1",
                 "Rodevlag1", "Evenement1", "Daguitslag1", "Printen1", "N4", "Afsluiten1"});
    // The state is worked out each time the menu opens, so these items follow the chart without
    // every edit having to update them.
    connect(bestand, &QMenu::aboutToShow, this, [this] {
        Action("Printen1")->setEnabled(race_.ChartHasRows());
        Action("Uitslagpubliceren1")->setEnabled(race_.ChartHasRows());
        Action("Rodevlag1")->setEnabled(race_.ChartHasRows());
    });
    QMenu* bewerken = addMenu(
        "Bewerken1", QStringLiteral("Be&werken"),
        {"Kalvitormaken1", "Uitslagen1", "Zoekstartnummer1", "Kopieeruitslag1", "Controle1", "Statusenstraffen1"});
    // Same rule for copying: only a chart with rows can be copied.
    connect(bewerken, &QMenu::aboutToShow, this,
            [this] { Action("Kopieeruitslag1")->setEnabled(race_.ChartHasRows()); });
    addMenu("Instellingen1", QStringLiteral("&Instellingen"),
            {"Lettertype1", "Circuitlengte1", "Controleinstellingen1", "Liveuitslagen1", "Bewaarhuidigeinstellingen1"});
    addMenu("Informatie1", QStringLiteral("&Help"), {"Help1", "Informatie2"});

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // In this list no action name starts with N, so a first letter of N alone is enough to mark
    // the separators.
    for (const char* item :
         {"Zoekstartnummer2", "Uitslagbepalen1", "Statusenstraffen2", "N2", "Kopieeruitslag2", "N3", "Lettertype2"}) {
        if (item[0] == 'N')
            PopupMenu1->addSeparator()->setObjectName(QString::fromLatin1(item));
        else
            PopupMenu1->addAction(Action(item));
    }
    // Only the copy item depends on the chart here. The other pop-up items stay enabled.
    connect(PopupMenu1, &QMenu::aboutToShow, this,
            [this] { Action("Kopieeruitslag2")->setEnabled(race_.ChartHasRows()); });
}

// The bar is fixed in place at 26 pixels with 16-pixel icons. A "-" in the item list becomes an
// 8-pixel blank widget rather than a separator line.
void TForm1::CreateToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("ToolBar1"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setFixedHeight(26);
    bar->setIconSize(QSize(16, 16));
    for (const char* item : {"ToolButton1", "-", "ToolButton3", "ToolButton4", "-", "ToolButton6", "-", "ToolButton8",
                             "ToolButton9", "-", "ToolButton11"}) {
        if (item[0] == '-') {
            auto* gap = new QWidget(bar);
            gap->setFixedWidth(8);
            bar->addWidget(gap);
            continue;
        }
        QAction* action = Action(item);
        // The tooltip is the tool button action's own text, such as "Voegt \"VLAG\" in. (F12)". It
        // is not the menu twin's caption.
        action->setToolTip(action->text());
        bar->addAction(action);
    }
}

// A column from top to bottom: correction notice, then a row holding Panel1 and the chart (this
// row alone stretches), then journal warning, check warning, live status and timing strip. The
// children of Panel1 use fixed design coordinates, and Panel1Resize repositions them.
void TForm1::CreatePanels() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Above everything else, across the whole window, while an earlier line is being corrected.
    correctionNotice_ = new TElidedLabel(central);
    correctionNotice_->setObjectName(QStringLiteral("CorrectionNotice"));
    correctionNotice_->setFont(DesignDialogFont(13, true));
    correctionNotice_->setContentsMargins(7, 3, 7, 3);
    correctionNotice_->setAutoFillBackground(true);
    QPalette notice = correctionNotice_->palette();
    notice.setColor(QPalette::Window, TPassingListEdit::CorrectionColour());
    notice.setColor(QPalette::WindowText, QColor(0x30, 0x20, 0x00));
    correctionNotice_->setPalette(notice);
    correctionNotice_->hide();
    column->addWidget(correctionNotice_);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    column->addLayout(row, 1);

    Panel1 = new TPanel(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedWidth(97);
    // Shows the caret's line, counted from 1 (ShowCaretLine).
    Label1 = new QLabel(QStringLiteral("1"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(13, 5, 71, 16);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(DesignDialogFont(13, true, QStringLiteral("System")));
    // Memo1 was made in the initialiser list without a parent. Here it joins Panel1.
    Memo1->setParent(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(7, 23, 84, 330);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setProperty("helpContext", 50);
    LiveButton1 = new QToolButton(Panel1);
    LiveButton1->setObjectName(QStringLiteral("LiveButton1"));
    LiveButton1->setGeometry(7, 362, 23, 22);
    // Set checked before ConnectPanels connects toggled, so this first state does not reach
    // session_. ShowLiveMode later shows what the session holds.
    LiveButton1->setCheckable(true);
    LiveButton1->setChecked(true);
    LiveButton1->setToolTip(QStringLiteral("Realtime kalvitor"));
    LiveButton1->setIcon(KalvitorIcon(QStringLiteral("live")));
    SetUpStateButton(*LiveButton1, QStringLiteral("LIVE"));
    Button1 = new QPushButton(QStringLiteral("&Kalvitor"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(33, 362, 58, 22);
    Button1->setToolTip(QStringLiteral("Sneltoets = F9"));
    // A caption wider than the design's button widens the button, and the panel and the list with it.
    const int grow = std::max(0, NeededSize(Button1, Button1->size()).width() - Button1->width());
    Button1->resize(Button1->width() + grow, Button1->height());
    // So does the live switch for its word, which moves the button along.
    const int liveGrow = LiveButton1->width() - 23;
    Button1->move(Button1->x() + liveGrow, Button1->y());
    Panel1->setFixedWidth(Panel1->width() + grow + liveGrow);
    Memo1->resize(Memo1->width() + grow + liveGrow, Memo1->height());
    Label1->resize(Label1->width() + grow + liveGrow, Label1->height());
    row->addWidget(Panel1);

    // The view draws race_'s grid. The entry list lets it tell known numbers from unknown ones.
    StringGrid1 = new TChartView(race_.Grid(), central);
    StringGrid1->SetEntries(&race_.Entries());
    // A new entry list changes which numbers are unknown.
    connect(this, &TForm1::entriesChanged, this, &TForm1::ShowAllWarnings);
    // The journal holds the list too, so a crash does not lose a list just loaded.
    connect(this, &TForm1::entriesChanged, this, &TForm1::ScheduleRecovery);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setProperty("helpContext", 10);
    // Right-clicking emits customContextMenuRequested, and ConnectPanels opens PopupMenu1 at that
    // point.
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    row->addWidget(StringGrid1, 1);

    // Red text, shown by ShowRecoveryWarning only while a journal write fails.
    recoveryWarning_ = new TElidedLabel(central);
    recoveryWarning_->setObjectName(QStringLiteral("RecoveryWarning"));
    QPalette warning = recoveryWarning_->palette();
    warning.setColor(QPalette::WindowText, QColor(0xC0, 0, 0));
    recoveryWarning_->setPalette(warning);
    recoveryWarning_->setFont(DesignDialogFont(12, true));
    recoveryWarning_->setContentsMargins(7, 2, 7, 2);
    recoveryWarning_->hide();
    column->addWidget(recoveryWarning_);

    // Below the journal warning, in its own row, so both can show at once.
    checkWarning_ = new TElidedLabel(central);
    checkWarning_->setObjectName(QStringLiteral("CheckWarning"));
    QPalette caution = checkWarning_->palette();
    caution.setColor(QPalette::WindowText, QColor(0xA0, 0x50, 0x00));
    checkWarning_->setPalette(caution);
    checkWarning_->setFont(DesignDialogFont(12, true));
    checkWarning_->setContentsMargins(7, 2, 7, 2);
    checkWarning_->hide();
    column->addWidget(checkWarning_);

    // While the live results run: where they are and how many watch.
    liveStatus_ = new TElidedLabel(central);
    liveStatus_->setObjectName(QStringLiteral("LiveStatus"));
    liveStatus_->setContentsMargins(7, 2, 7, 2);
    liveStatus_->hide();
    column->addWidget(liveStatus_);

    // The timing strip sits at the bottom, across the whole window.
    Panel2 = new TTimingStrip(central);
    column->addWidget(Panel2);
    setCentralWidget(central);

    // One-second tick for the clock on the strip while registration runs (ShowRegistration,
    // SpeedButton1Click).
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    // Started by DropStaleWarnings. Starting it again while it waits restarts the wait, so fast
    // typing in a long list ends in one redraw.
    recheckTimer_ = new QTimer(this);
    recheckTimer_->setSingleShot(true);
    // Whoever asked for the check in between ran it; what the window shows still has to follow.
    connect(recheckTimer_, &QTimer::timeout, this, &TForm1::ShowAllWarnings);
    // Armed by ArmRecoveryTimer. When it fires it writes whatever journal change is pending and
    // shows the outcome.
    recoveryTimer_ = new QTimer(this);
    recoveryTimer_->setSingleShot(true);
    connect(recoveryTimer_, &QTimer::timeout, this, [this] { ShowRecoveryWarning(session_.WritePending()); });
}

void TForm1::ConnectPanels() {
    connect(Panel1, &TPanel::resized, this, &TForm1::Panel1Resize);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    // The switch is the operator's: whoever sets it sets live entry, and a click also runs the command. What the
    // session decides itself reaches the button through ShowLiveMode.
    connect(LiveButton1, &QToolButton::toggled, this, [this](bool on) {
        session_.SetLiveMode(on);
        ShowLiveMode();
    });
    // On a click, Qt emits toggled before clicked, so session_ already holds the new mode when
    // LiveButton1Click asks it to switch. Calling setChecked from code emits only toggled.
    connect(LiveButton1, &QToolButton::clicked, this, &TForm1::LiveButton1Click);
    connect(Panel2, &TTimingStrip::registrationToggled, this, &TForm1::SpeedButton1Click);
    connect(Panel2, &TTimingStrip::fastestLapResetClicked, this, &TForm1::SpeedButton2Click);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    // Needs Memo1, which already exists.
    typingHome_ = new TTypingHome(*this, *Memo1);
    // Parented to the window, which deletes it.
    live_ = new TLiveResults(race_, settings_, this);
    // The day the day dialog had open last, as it is published.
    live_->SetDaySource([this] {
        return ReadLiveDay(Preferences::Open()->value(QStringLiteral("Daguitslag/Bestand")).toString(), settings_,
                           locale_);
    });
    // Every line, flag and edit changes the list; rebuilds and results refresh the chart (RefreshChart).
    connect(Memo1, &TPassingListEdit::textChanged, live_, &TLiveResults::RaceChanged);
    connect(this, &TForm1::entriesChanged, live_, &TLiveResults::RaceChanged);
    connect(live_, &TLiveResults::runningChanged, this, &TForm1::ShowLiveStatus);
    connect(live_, &TLiveResults::viewersChanged, this, &TForm1::ShowLiveStatus);
    connect(Memo1, &TPassingListEdit::caretLineChanged, this, &TForm1::ShowCaretLine);
    connect(Memo1, &TPassingListEdit::lineConfirmed, this, &TForm1::Memo1LineConfirmed);
    connect(Memo1, &TPassingListEdit::flagRequested, this, &TForm1::ToolButton11Click);
    connect(Memo1, &TPassingListEdit::textChanged, this, &TForm1::ScheduleRecovery);
    // Qt calls these slots in the order they were connected: the journal is scheduled, then
    // DropStaleWarnings starts the recheck timer, and only then does ShowFollowedChart test
    // CheckPending and leave the marks to that timer.
    connect(Memo1, &TPassingListEdit::textChanged, this, &TForm1::DropStaleWarnings);
    connect(Memo1, &TPassingListEdit::textChanged, this, &TForm1::ShowFollowedChart);
    connect(Memo1, &TPassingListEdit::correctionChanged, this, &TForm1::ShowCorrection);
    // A taken-over line rebuilt the chart; taking it back with undo (or again with redo) does too.
    connect(Memo1, &TPassingListEdit::undoneOrRedone, this, [this] {
        // TakeOverLine sets the flag and ShowNewRace clears it, so undo rebuilds the chart only
        // once a line from the compare dialog has been taken over in this race.
        if (chartFollowsUndo_)
            RebuildAfterEdit();
    });
    // F12 asks for a flag exactly when the flag button can be pressed.
    QAction* flag = Action("ToolButton11");
    // QAction::changed fires on any property change, enabled among them, so each setEnabled call
    // in ShowLiveMode also reaches the list's F12 handling.
    connect(flag, &QAction::changed, this, [this, flag] { Memo1->SetFlagKeyEnabled(flag->isEnabled()); });
    // ColourWarningLines colours only the visible lines, so scrolling or resizing must colour
    // again.
    connect(Memo1->verticalScrollBar(), &QScrollBar::valueChanged, this, &TForm1::ColourWarningLines);
    connect(Panel1, &TPanel::resized, this, &TForm1::ColourWarningLines);
    connect(StringGrid1, &TChartView::cellSelected, this, &TForm1::StringGrid1SelectCell);
    // A double-click searches the cell's start number, like the search button.
    connect(StringGrid1, &TChartView::cellDoubleClicked, this, &TForm1::ToolButton8Click);
    connect(StringGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(StringGrid1->mapToGlobal(pos)); });
}

// Heights of 100 or less are ignored. Otherwise the list fills the height less 56, and both
// buttons sit 28 from the bottom: a panel 400 high gives a 344-high list and buttons at y 372.
void TForm1::Panel1Resize() {
    const int h = Panel1->height();
    if (h <= 100)
        return;
    Memo1->resize(Memo1->width(), h - 56);
    Button1->move(Button1->x(), h - 28);
    LiveButton1->move(LiveButton1->x(), Button1->y());
}

void TForm1::ShowCaretLine() {
    // CaretLine counts from 0, and the label from 1.
    Label1->setText(QString::number(Memo1->CaretLine() + 1));
}

// The chart's highlight limit follows the race before it redraws. The live pages are told only
// when live_ exists.
void TForm1::RefreshChart() {
    StringGrid1->SetHighlightLimitCol(race_.HighlightLimitCol());
    StringGrid1->Refresh();
    if (live_)
        live_->RaceChanged();
    // Printing is offered whenever the chart can be printed: after live entry and a result too.
    SetPrintButtonFromChart();
}

// The chart widget's font is the one record of the screen font. The settings and the font dialog
// both start from it.
QFont TForm1::ChartFont() const {
    return StringGrid1->font();
}

// Chart and list share the font, and chartMeasure_ follows so that race_.FitChartToFont, which the
// callers run next, measures with it.
void TForm1::ApplyScreenFont(const QFont& font) {
    StringGrid1->setFont(font);
    Memo1->setFont(font);
    chartMeasure_.SetFont(ChartFont());
}

// Only the tool button. The menu's Printen1 is set when the Bestand menu opens.
void TForm1::SetPrintButtonFromChart() {
    Action("ToolButton6")->setEnabled(race_.ChartHasRows());
}

// The start-up work waits for the first paint, so the window is already on screen when files are
// read and questions are asked.
void TForm1::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    if (FirstPaint)
        FormPaint();
}

void TForm1::FormPaint() {
    if (!FirstPaint)
        return;
    // Cleared before any work: a paint during the message boxes that follow must not start
    // everything a second time.
    FirstPaint = false;
    // A missing or unreadable settings file is no error: the start-up values stay.
    if (LoadSettingsFile(settingsPath_, settings_)) {
        const TFontSpec font = ScreenFontFromSettings(settings_);
        ApplyScreenFont(QFontFromFontSpec(font));
        StringGrid1->SetFontColor(QColorFromSpec(font.Color, palette()));
        race_.FitChartToFont();
    }
    // The journal folder is opened before the first race exists. Nieuw1Click asks nothing here,
    // because the race starts unmodified.
    session_.Start(recoveryFolder_);
    Nieuw1Click();
    StartLiveResults();
    // Posted with a zero delay, so the questions come once this paint is over and the event loop
    // runs. Without a left-over, a notice or a start file, nothing is posted.
    if (session_.Leftover() || !session_.LeftoverNotices().empty() || !startFile_.isEmpty())
        QTimer::singleShot(0, this, &TForm1::AfterStart);
}

void TForm1::AfterStart() {
    // One question at a time: the crashed race first, so the race asked for on the command line is not opened
    // behind its back.
    OfferRecovery();
    if (!startFile_.isEmpty())
        OpenRace(std::exchange(startFile_, QString()));
}

void TForm1::Memo1LineConfirmed(int caretLine) {
    // A line that race_ could not place changes nothing on screen. A placed one selects its cell
    // (row of the rider, column of the lap) and shows its timing and any warning.
    if (const std::optional<TConfirmedLine> confirmed = race_.ConfirmLine(caretLine)) {
        RefreshChart();
        StringGrid1->SetRow(confirmed->Placement.row);
        StringGrid1->SetCol(confirmed->Placement.lap);
        if (confirmed->Timing)
            Panel2->Show(*confirmed->Timing);
        ShowConfirmedWarning(*confirmed);
    }
    // On each Enter the journal is written at once, placed or not, rather than waiting for the
    // timer.
    WriteRecovery();
}

void TForm1::Button1Click() {
    // Repaints are held back while the whole grid is rebuilt. Rebuild returns the passing count,
    // or nullopt when nothing was rebuilt.
    StringGrid1->setUpdatesEnabled(false);
    const std::optional<int> passings = race_.Rebuild(settings_);
    StringGrid1->setUpdatesEnabled(true);
    ShowRebuiltChart(passings);
}

void TForm1::ShowRebuiltChart(const std::optional<int>& passings, bool tellCount) {
    // The marks are redrawn even when nothing was rebuilt.
    ShowAllWarnings();
    if (!passings)
        return;
    RefreshChart();
    QApplication::restoreOverrideCursor();
    SetPrintButtonFromChart();
    // Outside live entry the count is reported, for example "Totaal 250 doorkomsten geteld.". In
    // live entry the caret goes to the end and the list takes focus, so typing goes on.
    if (!session_.LiveMode()) {
        if (tellCount)
            MessageBoxes::Inform(this, QStringLiteral("Totaal %1 doorkomsten geteld.").arg(*passings));
    } else {
        Memo1->moveCursor(QTextCursor::End);
        Memo1->setFocus();
    }
}

// ---- Suspicious passings ----

void TForm1::ShowConfirmedWarning(const TConfirmedLine& confirmed) {
    // When confirming the line made race_ check the list again, the marks may have moved anywhere,
    // so all are redrawn.
    if (confirmed.WarningsRechecked)
        return ShowAllWarnings();
    // The usual case: one new line, so at most one new mark, at the cell it was just placed in.
    if (confirmed.Warning)
        StringGrid1->SetCellMark(confirmed.Placement.lap, confirmed.Placement.row, confirmed.Warning->Text);
    ShowWarningStatus();
}

void TForm1::ShowAllWarnings() {
    // Every mark is cleared first. Each warning cell names its warning by index into
    // Check().Warnings(), and that warning's text becomes the mark.
    StringGrid1->ClearCellMarks();
    const std::vector<TPlausibilityWarning>& warnings = race_.Check().Warnings();
    for (const TWarningCell& cell : race_.WarningCells())
        StringGrid1->SetCellMark(cell.Cell.Col, cell.Cell.Row, warnings[static_cast<size_t>(cell.Warning)].Text);
    ShowWarningStatus();
}

void TForm1::ShowFollowedChart() {
    // Text changes that leave the grid's revision as last shown do nothing here.
    if (race_.Grid().Revision() == shownChartRevision_)
        return;
    shownChartRevision_ = race_.Grid().Revision();
    RefreshChart();
    // A check that must start again waits for DropStaleWarnings' timer; one that only grew marks its cells now.
    if (!race_.CheckPending())
        ShowAllWarnings();
}

void TForm1::DropStaleWarnings() {
    // An edit above the checked lines has the list checked again, so the marks and the status line always speak of
    // the list on screen. Checked once the edit's handling is over (a whole list of 100,000 lines takes some 20 ms);
    // a much longer list waits until the typing pauses.
    if (race_.CheckPending())
        recheckTimer_->start(Memo1->LineCount() > 100000 ? 150 : 0);
}

void TForm1::ShowWarningStatus() {
    ColourWarningLines();
    const std::vector<TPlausibilityWarning>& warnings = race_.Check().Warnings();
    // Headline() is read only once the empty case has returned.
    if (warnings.empty()) {
        checkWarning_->hide();
        return;
    }
    checkWarning_->setText(race_.Check().Headline()->Text);
    checkWarning_->show();
}

void TForm1::ColourWarningLines() {
    // Only the lines in sight: a long race may hold thousands of warnings, and each Enter recolours.
    const int first = Memo1->FirstVisibleLine();
    const int last = Memo1->LastVisibleLine();
    const std::vector<TPlausibilityWarning>& warnings = race_.Check().Warnings();
    auto it = std::lower_bound(warnings.begin(), warnings.end(), first,
                               [](const TPlausibilityWarning& w, int line) { return w.Line < line; });
    std::vector<int> lines;
    for (; it != warnings.end() && it->Line <= last; ++it)
        lines.push_back(it->Line);
    // Marks only colour: the text and its modified state stay as they are.
    Memo1->SetMarkedLines(std::move(lines), WarningLineColor());
}

// The filter changes which start numbers count as entered, so every mark is redrawn.
void TForm1::SetEntryFilter(TEntryFilter entered) {
    race_.SetEntryFilter(std::move(entered));
    ShowAllWarnings();
}

void TForm1::GoToLine(int line) {
    // A line number outside the list, such as one the compare dialog names after lines were
    // removed, is ignored.
    if (line < 0 || line >= Memo1->BlockCount())
        return;
    Memo1->ShowFoundLine(line);
    ShowCaretLine();
}

void TForm1::Controle1Click() {
    TControle dialog(this);
    // When the dialog gives no line to go to, it may have chosen to move a flag instead; if it
    // gave neither, nothing happens.
    if (const std::optional<int> line = dialog.Execute(race_.Check().Warnings()))
        GoToLine(*line);
    else if (const std::optional<TPlausibilityWarning> trap = dialog.FlagMoveChosen())
        MoveFlagBefore(*trap);
}

void TForm1::MoveFlagBefore(const TPlausibilityWarning& trap) {
    // One edit, so one undo puts the flag back where it was typed.
    const std::optional<TTextReplacement> edit = MoveFlagBeforeEdit(Memo1->TextLines(), trap.Line, trap.FlagLine);
    // Without an edit the list stays as it is.
    if (!edit)
        return;
    Memo1->ReplaceText(edit->From, edit->To, edit->Text);
    RebuildAfterEdit();
}

void TForm1::Controleinstellingen1Click() {
    TControleInstellingen dialog(this);
    const std::optional<TPlausibilityLimits> limits = dialog.Execute(race_.Check().Limits());
    if (!limits)
        return;
    // Stored first, then used, so the limits the race checks with are the ones saved.
    SavePlausibilityLimits(*Preferences::Open(), *limits);
    race_.SetCheckLimits(*limits);
    ShowAllWarnings();
}

void TForm1::Statusenstraffen1Click() {
    // The rider of the selected chart cell, when it holds one.
    const TStringGrid& grid = race_.Grid();
    // Row 0 and column 0 are excluded, as are columns past the highlight limit and any selection
    // outside the grid. For those the dialog opens with an empty number.
    const bool riderCell = SelCol >= 1 && SelRow >= 1 && SelCol < grid.ColCount() && SelRow < grid.RowCount() &&
                           SelCol <= race_.HighlightLimitCol();
    const QString number = riderCell ? grid.Cell(SelCol, SelRow) : QString();
    // The dialog can look up any number typed into it. A number with no decision gives a default
    // TRiderDecision.
    TStatusStraf dialog(
        [this](const QString& startNumber) {
            const TRiderDecision* status = race_.Status().Find(startNumber);
            return status ? *status : TRiderDecision{};
        },
        this);
    if (const std::optional<TRiderDecision> status = dialog.Execute(number)) {
        race_.SetRiderDecision(*status);
        // Unsaved work like a typed line: it reaches the journal too.
        ScheduleRecovery();
        // A decision changes no text, so the live pages are told directly.
        live_->RaceChanged();
    }
}

void TForm1::Vergelijkenmet1Click() {
    const QString path = FileDialogs::GetOpenFileName(this, QStringLiteral("Tekstbestand (*.txt);;Alle bestanden (*)"));
    if (path.isEmpty())
        return;
    // The other list is read whole before the dialog opens; any failed read gives the same
    // message.
    const TOtherPassingList other = ReadOtherPassingList(path);
    if (!other.Outcome.Ok()) {
        MessageBoxes::Inform(this, QStringLiteral("Fout bij openen van bestand!"));
        return;
    }
    TVergelijk dialog(QFileInfo(path).fileName(), other.Lines, this);
    dialog.SetOwnLines(Memo1->AllLines());
    connect(&dialog, &TVergelijk::goToLine, this, &TForm1::GoToLine);
    // The lambda holds the dialog by reference, and the dialog lives until exec returns. After
    // each take-over the dialog gets the edited own list again, so it compares afresh.
    connect(&dialog, &TVergelijk::takeOver, this, [this, &dialog](const TLineDifference& difference) {
        TakeOverLine(difference);
        dialog.SetOwnLines(Memo1->AllLines());
    });
    dialog.exec();
}

void TForm1::TakeOverLine(const TLineDifference& difference) {
    // Only while the own list still reads as compared; the edit is one step for undo.
    const std::optional<TTextReplacement> edit = TakeOverEdit(Memo1->TextLines(), difference);
    if (!edit)
        return;
    Memo1->ReplaceText(edit->From, edit->To, edit->Text);
    // From now on, undo and redo of this edit rebuild the chart as well (see ConnectPanels).
    chartFollowsUndo_ = true;
    RebuildAfterEdit();
}

void TForm1::RebuildAfterEdit() {
    // The chart follows the list, as after the operator's own edit and F9, without the count's message.
    StringGrid1->setUpdatesEnabled(false);
    // The count is not used: no message follows an edit made by a dialog.
    race_.Rebuild(settings_);
    StringGrid1->setUpdatesEnabled(true);
    RefreshChart();
    ShowAllWarnings();
}

void TForm1::StringGrid1SelectCell(int col, int row) {
    // The selection is kept for the status dialog and the start-number search. The strip shows
    // what the cell holds.
    SelCol = col;
    SelRow = row;
    StringGrid1->viewport()->update();
    Panel2->Show(race_.CellReadout(SelCol, SelRow));
}

void TForm1::LiveButton1Click(bool on) {
    StringGrid1->setUpdatesEnabled(false);
    // The session decides whether switching requires a rebuild. When it rebuilt, the chart is
    // shown as after F9.
    const TLiveSwitch switched = session_.SwitchLiveMode(on, settings_);
    StringGrid1->setUpdatesEnabled(true);
    if (switched.Rebuilt)
        ShowRebuiltChart(switched.Passings);
    ShowLiveMode();
    SetPrintButtonFromChart();
}

void TForm1::ShowLiveMode() {
    // Shown, not set: the session already holds it, and decides whether the flag can be put in.
    ShowStateButton(*LiveButton1, session_.LiveMode());
    Action("ToolButton11")->setEnabled(session_.FlagCommand());
}

void TForm1::ShowRegistration() {
    // With registration off, the clock stops. With it on, the clock runs.
    Panel2->ShowRegistration(race_.Registering());
    if (!race_.Registering()) {
        Timer1->stop();
        return;
    }
    Timer1->start();
    // The clock at once, not a second later.
    Timer1Timer();
}

void TForm1::ShowCorrection() {
    // No correction line means no notice, and the screen reader's description is cleared as well.
    const std::optional<int> line = Memo1->CorrectionLine();
    if (!line) {
        correctionNotice_->hide();
        Memo1->setAccessibleDescription(QString());
        return;
    }
    const QString what = Memo1->CorrectionInserted() ? QStringLiteral("Invoegen") : QStringLiteral("Correctie");
    // Example: correcting line index 4 reads "Correctie regel 5: Enter bevestigt, Esc herstelt"; a
    // line being inserted reads "Invoegen regel 5: …".
    correctionNotice_->setText(QStringLiteral("%1 regel %2: Enter bevestigt, Esc herstelt").arg(what).arg(*line + 1));
    correctionNotice_->show();
    // A screen reader in the list hears it too, not only a glance at the top of the window.
    Memo1->setAccessibleDescription(correctionNotice_->text());
}

void TForm1::ToolButton11Click() {
    // The flag line can change what the check finds, so the marks are redrawn and the journal is
    // written at once.
    race_.InsertFlagLine();
    typingHome_->SendKeyboardHome();
    ShowAllWarnings();
    WriteRecovery();
}

// Reached through the queued connection from TUitslagInstel.
void TForm1::WMRemoveFlag(int command, int line) {
    race_.RemoveFlagLine(command, line);
}

bool TForm1::QuerySaveChanges() {
    // An unmodified race asks nothing and lets the command go on.
    if (!race_.Modified())
        return true;
    const auto answer = MessageBoxes::Ask(this, QStringLiteral("Gegevens zijn nog niet bewaard, Bewaren ?"),
                                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // A save that is cancelled or fails cancels the command that asked: nothing unsaved is lost.
    if (answer == QMessageBox::Yes)
        return Bewaren1Click();
    // Cancel, or closing the box, stops the command.
    if (answer != QMessageBox::No)
        return false;
    // No means the work is given up, so its journal goes too.
    DropRecovery();
    return true;
}

void TForm1::Nieuw1Click() {
    if (QuerySaveChanges())
        StartNewRace();
}

// Starts without asking. OpenRaceFile calls it after a failed open too.
void TForm1::StartNewRace() {
    ShowNewRace(race_.New());
    ShowAllWarnings();
}

void TForm1::ShowNewRace(const TTimingLabels& labels) {
    // A new race starts without the undo rule from a take-over, with the print button off, and
    // with the caption, live switch, strip, clock and chart all showing race_'s new state.
    chartFollowsUndo_ = false;
    ShowCaretLine();
    Action("ToolButton6")->setEnabled(false);
    ShowCaption();
    ShowLiveMode();
    Panel2->Show(labels);
    ShowRegistration();
    RefreshChart();
    typingHome_->SendKeyboardHome();
}

void TForm1::ShowCaption() {
    const QString path = race_.FileName();
    setWindowTitle(path.isEmpty() ? QStringLiteral("Kalvitor")
                                  : QStringLiteral("Kalvitor - ") + QFileInfo(path).fileName());
    // An unnamed race emits nothing.
    if (!path.isEmpty())
        emit raceFileChanged(path);
}

void TForm1::Openen1Click() {
    // The save question comes before the file dialog.
    if (!QuerySaveChanges())
        return;
    const QString path = FileDialogs::GetOpenFileName(this, QStringLiteral("Tekstbestand (*.txt);;Alle bestanden (*)"));
    if (!path.isEmpty())
        OpenRaceFile(path);
}

// The route for opening a race that is named in advance, as AfterStart does with the start file.
void TForm1::OpenRace(const QString& path) {
    if (QuerySaveChanges())
        OpenRaceFile(path);
}

namespace {
// Temporaries of an interrupted save kept because their own file is missing: the operator hears where they are.
void InformOfOnlyCopies(QWidget* parent, const QStringList& onlyCopies) {
    // Nothing to report when no copies were kept.
    if (onlyCopies.isEmpty())
        return;
    QStringList paths;
    for (const QString& path : onlyCopies)
        paths << QDir::toNativeSeparators(path);
    MessageBoxes::Inform(parent, QStringLiteral("Naast de wedstrijd staat een tijdelijk bestand van een onderbroken "
                                                "opslag, zonder het bestand waarvoor het bedoeld was. Het kan de enige "
                                                "kopie zijn en is niet verwijderd:\n%1")
                                     .arg(paths.join(u'\n')));
}
} // namespace

void TForm1::OpenRaceFile(const QString& path) {
    // A picture or a long text opened by mistake would become a race of nonsense lines; the operator decides.
    if (!FileLooksLikePassingList(path) &&
        MessageBoxes::Ask(this, QStringLiteral("Dit lijkt geen doorkomstenlijst: toch openen?"),
                          QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const auto fail = [this] {
        MessageBoxes::Inform(this, QStringLiteral("Fout bij openen van bestand!"));
        StartNewRace();
    };
    // The window is shown as race_.Open left it, even on failure. A passing file that cannot be
    // read gives the message and a fresh race. The entry list and status problems are reported
    // before the chart is shown. A time-names failure also ends in a fresh race, but only after
    // the chart was shown. A time-records failure is only reported.
    StringGrid1->setUpdatesEnabled(false);
    const TRaceOpened opened = race_.Open(path, settings_);
    StringGrid1->setUpdatesEnabled(true);
    ShowNewRace(opened.Labels);
    InformOfOnlyCopies(this, opened.OnlyCopies);
    if (!opened.PassingFile.Ok())
        return fail();
    ShowOpenedEntryList(opened.EntryList);
    if (!opened.StatusError.isEmpty())
        MessageBoxes::Inform(this, QStringLiteral("De status en straffen (%1) konden niet worden gelezen: %2")
                                       .arg(QFileInfo(RaceStatusFileName(path)).fileName(), opened.StatusError));
    ShowRebuiltChart(opened.Passings);
    if (!opened.TimeNamesFile.Ok())
        return fail();
    if (!opened.TimeRecordsFile.Ok())
        MessageBoxes::Inform(
            this, QStringLiteral("De doorkomsttijden (%1) konden niet worden gelezen: %2")
                      .arg(QFileInfo(opened.TimeRecordsFile.Path).fileName(), opened.TimeRecordsFile.Message));
}

void TForm1::ShowOpenedEntryList(const TEntryListOpened& opened) {
    // An empty path means the race names no entry list.
    if (opened.Path.isEmpty())
        return;
    const QString name = QFileInfo(opened.Path).fileName();
    // An entry list that was not taken leaves the present list in place, and no entriesChanged is
    // emitted.
    if (!opened.Taken()) {
        MessageBoxes::Inform(this, QStringLiteral("De deelnemerslijst %1 kon niet worden gelezen: %2\n"
                                                  "De deelnemerslijst is niet veranderd.")
                                       .arg(name, opened.Error));
        return;
    }
    StringGrid1->viewport()->update();
    // Through the connections in CreatePanels and ConnectPanels, this redraws the warnings,
    // schedules the journal and tells the live pages.
    emit entriesChanged();
    if (!opened.Problems.empty())
        MessageBoxes::Inform(this, QStringLiteral("De deelnemerslijst %1 is geladen, maar niet elke regel:\n%2")
                                       .arg(name, EntryListProblemText(opened.Problems)));
}

namespace {
// The fault chooses the text. Any fault other than Remove and SetAside gets the general text.
QString SaveFailedMessage(const TFileOutcome& outcome) {
    const QString name = QFileInfo(outcome.Path).fileName();
    switch (outcome.Fault) {
    case TFileFault::Remove:
        return QStringLiteral("Fout: het oude bestand %1 kan niet worden verwijderd (%2).").arg(name, outcome.Message);
    case TFileFault::SetAside:
        return QStringLiteral("Fout: het onleesbare bestand %1 kan niet opzij worden gezet (%2).")
            .arg(name, outcome.Message);
    default:
        return QStringLiteral("Fout: %1 kan niet worden bewaard (%2).").arg(name, outcome.Message);
    }
}

// One line for each file moved aside, naming it before and after.
QString SetAsideMessage(const std::vector<TSetAsideFile>& moved) {
    QStringList lines;
    for (const TSetAsideFile& file : moved)
        lines << QStringLiteral("Het onleesbare bestand %1 is bewaard als %2.")
                     .arg(QFileInfo(file.From).fileName(), QFileInfo(file.To).fileName());
    return lines.join(u'\n');
}
} // namespace

// Returns true only when every file of the race was written. QuerySaveChanges lets the command it
// guards go on only then.
bool TForm1::Bewaren1Click() {
    // The race file keeps Windows-1252 only; the operator hears of any character that would come back as "?".
    if (const QString lost = CharactersWin1252CannotHold(Memo1->Text()); !lost.isEmpty()) {
        const QString question = QStringLiteral("De lijst bevat tekens die het bestand niet kan bewaren: %1\n"
                                                "Ze worden als \"?\" bewaard. Toch opslaan?")
                                     .arg(lost);
        if (MessageBoxes::Ask(this, question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return false;
    }
    QString preset = race_.FileName();
    // A pulled stick or a removed share: the dialog would quietly start in the working folder instead.
    if (!preset.isEmpty() && !QFileInfo(QFileInfo(preset).absolutePath()).isDir()) {
        MessageBoxes::Inform(this, QStringLiteral("Fout: %1 kan niet worden bewaard (map bestaat niet). Kies een "
                                                  "andere map.")
                                       .arg(QFileInfo(preset).fileName()));
        // Only the name stays as preset, after the operator has been told that the folder is gone.
        preset = QFileInfo(preset).fileName();
    }
    const QString path =
        FileDialogs::GetSaveFileName(this, preset, QStringLiteral("Tekstbestand (*.txt);;Alle bestanden (*)"));
    if (path.isEmpty())
        return false;
    const TRaceWrite written = race_.Save(path);
    InformOfOnlyCopies(this, written.OnlyCopies);
    // When the passing list itself fails, the caption and the live pages stay as they were.
    if (!written.PassingFile.Ok()) {
        MessageBoxes::Inform(this, SaveFailedMessage(written.PassingFile));
        return false;
    }
    ShowCaption();
    // The saved race may be one of the day's.
    live_->DayChanged();
    if (!written.SetAside.empty())
        MessageBoxes::Inform(this, SetAsideMessage(written.SetAside));
    // Until the times and the entry list are on disk as well the race stays unsaved, and so stays in the journal
    // and is asked about.
    if (!written.Complete()) {
        // Only the first failure in this order is reported: time names, time records, entry list,
        // then status.
        const TFileOutcome& failed = !written.TimeNamesFile.Ok()     ? written.TimeNamesFile
                                     : !written.TimeRecordsFile.Ok() ? written.TimeRecordsFile
                                     : !written.EntryListFile.Ok()   ? written.EntryListFile
                                                                     : written.StatusFile;
        MessageBoxes::Inform(this, SaveFailedMessage(failed));
        // The files it did write may be the ones the journal names: it holds the race afresh.
        WriteRecovery();
        return false;
    }
    // Completely saved: the journal is no longer needed.
    DropRecovery();
    return true;
}

void TForm1::Afsluiten1Click() {
    close();
}

void TForm1::Deelnemers1Click() {
    // The dialog replaces race_'s entries through the callback.
    TDeelnemers dialog(
        race_.Entries(), [this](TEntryList loaded) { race_.SetEntries(std::move(loaded)); }, this);
    connect(&dialog, &TDeelnemers::entriesLoaded, this, [this] {
        // Emitting entriesChanged brings the warnings, journal and live pages up to date.
        StringGrid1->viewport()->update();
        emit entriesChanged();
    });
    dialog.exec();
}

namespace {
// What the check still points at would be published as it stands: the official says so first.
bool PublishDespiteWarnings(QWidget* parent, const TRace& race) {
    // With no open warnings, publishing goes ahead without a question.
    const int open = static_cast<int>(race.Check().Warnings().size());
    if (open == 0)
        return true;
    const QString question = OpenWarningsText(open) + QStringLiteral(" (Bewerken > Controle). Toch publiceren?");
    return MessageBoxes::Ask(parent, question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}
} // namespace

void TForm1::Uitslagpubliceren1Click() {
    if (!PublishDespiteWarnings(this, race_))
        return;
    // Beside the race, under its name.
    const QFileInfo race(race_.FileName());
    // Beside the race: "C:/races/moto1.txt" gives "C:/races/moto1" plus the extension
    // SheetFormatExtension gives for HTML. An unnamed race gives no preset.
    const QString preset =
        race_.FileName().isEmpty()
            ? QString()
            : race.dir().filePath(race.completeBaseName() + SheetFormatExtension(TSheetFormat::Html));
    const QString path = FileDialogs::GetSheetFileName(this, preset);
    if (path.isEmpty())
        return;
    PublishResultSheet(path);
}

void TForm1::Rodevlag1Click() {
    if (!PublishDespiteWarnings(this, race_))
        return;
    // The same question about open warnings as for the result sheet, then the heading from the
    // preferences.
    PublishRedFlagResult(this, race_, LoadSheetHeading(*Preferences::Open()));
}

void TForm1::Evenement1Click() {
    TEvenement dialog(this);
    if (const std::optional<TSheetHeading> heading = dialog.Execute(LoadSheetHeading(*Preferences::Open()))) {
        SaveSheetHeading(*Preferences::Open(), *heading);
        // The pages show the event's name and place, so they take the new heading at once.
        live_->SetOptions(LiveOptionsFromPreferences());
    }
}

void TForm1::Liveuitslagen1Click() {
    // The dialog works on live_ directly; its changes do not wait for it to close.
    TLiveUitslagen dialog(*live_, this);
    dialog.exec();
}

void TForm1::StartLiveResults() {
    // Nothing starts unless the preferences say the live results are on.
    if (!LoadLiveChoice(*Preferences::Open()).On)
        return;
    // No box at start: the status line says why the pages are not there.
    if (const QString error = StartLiveFromPreferences(*live_); !error.isEmpty()) {
        liveStatus_->setText(error);
        liveStatus_->show();
    }
}

void TForm1::ShowLiveStatus() {
    if (!live_->Running()) {
        liveStatus_->hide();
        return;
    }
    const QStringList links = live_->Links();
    const QString where = links.isEmpty() ? QStringLiteral("http://localhost:%1/").arg(live_->Port()) : links.first();
    liveStatus_->setText(QStringLiteral("Live uitslagen aan: %1 · %2").arg(where, ViewerCountText(live_->Viewers())));
    liveStatus_->show();
}

void TForm1::Daguitslag1Click() {
    // The current race counts as saved only with a file name and no changes. Classes are trimmed
    // and kept once each, regardless of case: "MX1 " and "mx1" become one "MX1".
    TDayCurrentRace current{race_.FileName(), !race_.FileName().isEmpty() && !race_.Modified(), {}};
    for (const TEntry& entry : race_.Entries().Entries())
        if (!entry.Class.trimmed().isEmpty() && !current.Classes.contains(entry.Class.trimmed(), Qt::CaseInsensitive))
            current.Classes << entry.Class.trimmed();
    // When the clock gives no date, the dialog gets an invalid QDate.
    const std::optional<QDateTime> now = QDateTimeFromDateTime(clock_.Now());
    TDagUitslag dialog(settings_, locale_, current, now ? now->date() : QDate(), this);
    const QString key = QStringLiteral("Daguitslag/Bestand");
    dialog.Execute(Preferences::Open()->value(key).toString());
    // The day opens again next time, also after a restart.
    if (!dialog.DayPath().isEmpty())
        Preferences::Open()->setValue(key, dialog.DayPath());
    // Whatever the dialog did, the live pages read the day again.
    live_->DayChanged();
}

bool TForm1::PublishResultSheet(const QString& path) {
    // The extension chooses the format, and an extension it does not know gives HTML. Empty bytes
    // mean the sheet could not be made.
    const QByteArray bytes = SheetToPublish(race_, settings_, SheetFormatFromPath(path).value_or(TSheetFormat::Html),
                                            locale_, LoadSheetHeading(*Preferences::Open()))
                                 .Bytes;
    const QString name = QFileInfo(path).fileName();
    if (bytes.isEmpty()) {
        MessageBoxes::Inform(this, QStringLiteral("Fout: de uitslag %1 kan niet worden gemaakt.").arg(name));
        return false;
    }
    const TFileWrite written = WriteFileDurably(path, bytes);
    if (!written) {
        MessageBoxes::Inform(
            this, QStringLiteral("Fout: de uitslag %1 kan niet worden bewaard (%2).").arg(name, written.Reason));
        return false;
    }
    return true;
}

void TForm1::closeEvent(QCloseEvent* event) {
    // An ignored close event keeps the window open with the race as it was.
    if (!QuerySaveChanges()) {
        event->ignore();
        return;
    }
    event->accept();
    // The timer is stopped first, so no journal is written after it has been dropped.
    recoveryTimer_->stop();
    DropRecovery();
}

void TForm1::ScheduleRecovery() {
    // Marks the change, then makes sure a write is due.
    session_.Changed();
    ArmRecoveryTimer();
}

void TForm1::ArmRecoveryTimer() {
    // A timer that is already waiting is not restarted, so steady typing still writes at the first
    // due time rather than after a pause.
    if (recoveryTimer_->isActive())
        return;
    // No due time means nothing is armed. A due time beyond kJournalDelayMs waits only that long,
    // and the timeout writes whatever is pending then.
    if (const std::optional<qint64> due = session_.MsUntilDue())
        recoveryTimer_->start(static_cast<int>(std::min<qint64>(*due, TRaceSession::kJournalDelayMs)));
}

void TForm1::WriteRecovery() {
    // A write made now covers whatever the timer was waiting for.
    recoveryTimer_->stop();
    ShowRecoveryWarning(session_.WriteNow());
}

void TForm1::DropRecovery() {
    recoveryTimer_->stop();
    session_.Drop();
    // The state shown afterwards comes from the session, so the warning clears once dropping has
    // succeeded.
    ShowRecoveryWarning(session_.JournalState());
}

void TForm1::ShowRecoveryWarning(const TFileWrite& written) {
    // A TFileWrite that tests true hides the warning. Otherwise its reason is shown.
    if (written) {
        recoveryWarning_->hide();
        return;
    }
    recoveryWarning_->setText(
        QStringLiteral("Let op: herstelbestand kan niet worden geschreven (%1)").arg(written.Reason));
    recoveryWarning_->show();
}

void TForm1::OfferRecovery() {
    // Notices about left-overs come first, each in its own box.
    for (const TLeftoverNotice& notice : session_.LeftoverNotices())
        MessageBoxes::Inform(this, LeftoverNoticeText(notice));
    // One window holds one race: the newest left-over is offered; any others wait for the next start.
    const TRecoveryCandidate* leftover = session_.Leftover();
    if (!leftover)
        return;
    if (MessageBoxes::Ask(this, RestorePrompt(*leftover, locale_), QMessageBox::Yes | QMessageBox::No) ==
        QMessageBox::Yes) {
        // A restored race replaces the window's race, and the journal state then shows whether it
        // is held again.
        ShowRestoredRace(session_.RestoreLeftover());
        ShowRecoveryWarning(session_.JournalState());
        return;
    }
    const std::optional<QString> kept = session_.KeepLeftoverAside();
    // When the left-over could not be set aside, no question follows.
    if (!kept)
        return;
    const QString question =
        QStringLiteral("De wedstrijd is opzij gezet als %1. Over %2 dagen wordt dit bestand verwijderd. Nu al "
                       "verwijderen?")
            .arg(QDir::toNativeSeparators(*kept))
            .arg(TRaceSession::kKeptAsideDays);
    if (MessageBoxes::Ask(this, question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        TRaceSession::RemoveKeptAside(*kept);
}

void TForm1::ShowRestoredRace(const TRaceRestored& restored) {
    ShowNewRace(restored.Labels);
    // A race brought back is no F9, also when it comes back with live entry off: no count to confirm.
    ShowRebuiltChart(restored.Passings, false);
    ShowCaretLine();
}

void TForm1::ToolButton6Click() {
    // Made on the first print and then kept, so later prints use the same QPrinter and whatever
    // the dialog set on it.
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    Tprinten dialog(settings_, race_, printer_.get(), this);
    dialog.ShowDialog();
}

void TForm1::Uitslagen1Click() {
    // A cancelled dialog changes nothing.
    if (!UitslagInstel->Execute(race_.FindFlagLine(), settings_, race_.Grid()))
        return;
    session_.DetermineResults(settings_);
    // Determining the results is done by the session, which may change live entry and the flag
    // command, so both are shown again.
    ShowLiveMode();
    RefreshChart();
    // The day's motos are ranked with these options too.
    live_->DayChanged();
    typingHome_->SendKeyboardHome();
}

void TForm1::ToolButton8Click() {
    // The search starts at the current cell. The current cell moves only when the search ended
    // elsewhere, and the kept selection follows it even when no line was found.
    const TStartNumberSearch search = race_.SearchStartNumber(StringGrid1->Col(), StringGrid1->Row());
    if (search.Cell.Col != StringGrid1->Col() || search.Cell.Row != StringGrid1->Row())
        StringGrid1->SetCurrentCell(search.Cell.Col, search.Cell.Row);
    SelCol = search.Cell.Col;
    SelRow = search.Cell.Row;
    if (!search.Selection)
        return;
    // Shown and framed, not selected: the next number typed must not replace an old passing.
    Memo1->ShowFoundLine(search.Selection->Line);
    ShowCaretLine();
}

void TForm1::Kopieeruitslag1Click() {
    TCopyData dialog(this);
    const int mode = dialog.Execute(race_.HasResult());
    // A negative mode means cancelled. kResult copies the result, and any other mode the whole
    // chart.
    if (mode >= 0)
        CopyTextToClipboard(
            race_.CopyText(mode == TCopyData::kResult ? TCopyContent::Result : TCopyContent::WholeChart));
}

void TForm1::Lettertype1Click() {
    QFontDialog dialog(ChartFont(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ApplyScreenFont(dialog.selectedFont());
    // The new face and size keep the colour from settings_. Until Bewaarhuidigeinstellingen1Click
    // they live only in memory.
    StoreScreenFont(settings_, FontSpecFromQFont(dialog.selectedFont(), settings_.ScreenFontColor));
    race_.FitChartToFont();
    RefreshChart();
}

void TForm1::Circuitlengte1Click() {
    qint32 length = race_.CircuitLength();
    // AskCircuitLength changes length in place. It is set and journaled even when unchanged.
    AskCircuitLength(*Instel, length);
    race_.SetCircuitLength(length);
    ScheduleRecovery();
}

void TForm1::Bewaarhuidigeinstellingen1Click() {
    const TFileWrite saved = SaveSettingsFile(settingsPath_, settings_);
    // Below the fixed text, which file and why, as every other writer says.
    MessageBoxes::Inform(this, saved ? QStringLiteral("Instellingen zijn bewaard.")
                                     : QStringLiteral("Fout: instellingen niet kunnen bewaren!\n%1 (%2)")
                                           .arg(QDir::toNativeSeparators(settingsPath_), saved.Reason));
}

void TForm1::SpeedButton1Click(bool on) {
    // Switching on starts the clock and puts focus in the list so typing can begin. Either way the
    // journal is written at once.
    Panel2->Show(race_.SwitchRegistration(on));
    if (on) {
        Timer1->start();
        Memo1->setFocus();
    } else {
        Timer1->stop();
    }
    WriteRecovery();
}

void TForm1::SpeedButton2Click() {
    // The strip shows the labels that race_ returns after resetting the fastest lap.
    Panel2->Show(race_.ResetFastestLap());
}

void TForm1::Timer1Timer() {
    // Each tick builds labels with only the clock text filled in.
    TTimingLabels labels;
    labels.Clock = race_.ClockText();
    Panel2->Show(labels);
}

void TForm1::Help1Click() {
    // Topic 10, the same as the window's helpContext.
    ShowHelpTopic(10);
}

void TForm1::Informatie2Click() {
    TAbout about(this);
    about.ShowAbout();
}
