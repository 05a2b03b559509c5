/*
 * A dialog that keeps a race day file. It edits the day's event, date and place, its points rules
 * and tie breaks, and which race files each class has as practice and motos. It also shows the
 * computed day results in tabs. Every change follows the same path: change day_, check it where a
 * refusal is possible, write the file with WriteDay and restore the earlier day if that fails,
 * then refresh the controls and Recompute. The showing_ flag is set while code fills controls, so
 * the signals that filling emits are not taken as edits. Without an open day file the day's parts
 * are disabled and nothing is written.
 */
#include "DagUitslag.h"

#include "DaySheetFile.h"
#include "DialogFont.h"
#include "ElidedLabel.h"
#include "Evenement.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"
#include "Preferences.h"
#include "day/DayRaces.h"
#include "day/DaySheet.h"
#include "files/DurableWrite.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString kDayFilter = QStringLiteral("Wedstrijddag (*.kvd);;Alle bestanden (*)");
const QString kOwnRules = QStringLiteral("Eigen regels");
// The Rules item that the code treats as Eigen regels; items with a lower index are presets.
constexpr int kOwnRulesIndex = 3;
// The RaceKind item indexes, which insertItem puts at exactly these positions.
constexpr int kNextMoto = 0;
constexpr int kPractice = 1;
// What a row of the day's list holds: its class, and its moto (or kPracticeRow, or kClassRow for the class itself).
constexpr int kClassRole = Qt::UserRole;
constexpr int kMotoRole = Qt::UserRole + 1;
// Both markers are negative, so they never clash with a moto index, which starts at 0.
constexpr int kPracticeRow = -1;
constexpr int kClassRow = -2;

// The presets in the order of DayRulesPresetNames, as the operator reads them.
QString PresetText(const QString& name) {
    if (name == u"internationaal")
        return QStringLiteral("Internationaal: 25, 22, 20, 18, 16, 15 … 1");
    if (name == u"club")
        return QStringLiteral("Club: 50 … 1, ten minste 1 voor elke finisher");
    return QStringLiteral("Laagste som van de posities");
}

// Every tie break, in the order in which the unused ones are appended after the day's own when the
// list is filled.
const TTieBreak kAllTieBreaks[] = {TTieBreak::LastMoto, TTieBreak::BestResult, TTieBreak::MostWins,
                                   TTieBreak::FewestPointsLost};

// A points table reads back as its values joined by single spaces, such as "25 22 20". A
// position-sum table reads back as laagste-som, the same word the Points tooltip offers.
QString PointsText(const TPointsTable& table) {
    if (table.Kind == TPointsTable::TKind::PositionSum)
        return QStringLiteral("laagste-som");
    QStringList values;
    for (int value : table.Points)
        values << QString::number(value);
    return values.join(u' ');
}

// Sets the object name and returns the widget, so a control is named where it is made.
template <class T> T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
} // namespace

TDagUitslag::TDagUitslag(const TSettingsRec& settings, const QLocale& locale, TDayCurrentRace race, QDate today,
                         QWidget* parent)
    : QDialog(parent), settings_(settings), locale_(locale), race_(std::move(race)), today_(today) {
    setObjectName(QStringLiteral("DagUitslag"));
    setWindowTitle(QStringLiteral("Daguitslag"));
    setProperty("helpContext", 110);
    setFont(DesignDialogFont(11));
    auto* rows = new QVBoxLayout(this);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Wedstrijddag:"), this));
    DayFile = Named(new TElidedLabel(this), "DayFile");
    fileRow->addWidget(DayFile, 1);
    NewButton = Named(new QPushButton(QStringLiteral("Nieu&we dag ..."), this), "NewButton");
    OpenButton = Named(new QPushButton(QStringLiteral("&Openen ..."), this), "OpenButton");
    fileRow->addWidget(NewButton);
    fileRow->addWidget(OpenButton);
    rows->addLayout(fileRow);

    auto* sides = new QHBoxLayout;
    auto* leftPanel = new QWidget;
    auto* left = new QVBoxLayout(leftPanel);
    left->setContentsMargins(0, 0, 0, 0);
    // The three parts are built before the connects below, which use the buttons these parts
    // create.
    BuildDayPart(this, left);
    BuildRulesPart(this, left);
    BuildRacePart(this, left);
    left->addStretch(1);
    // The day, the rules and the race stand one under the other; on a low screen (1366 x 768 at 144 dpi) they
    // scroll instead of making the dialog taller than the screen.
    auto* leftScroll = Named(new QScrollArea(this), "DayParts");
    leftScroll->setFrameShape(QFrame::NoFrame);
    leftScroll->setWidgetResizable(true);
    // No horizontal bar is needed, because the minimum width below is the panel's own width plus a
    // vertical bar's.
    leftScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    leftScroll->setWidget(leftPanel);
    leftScroll->setMinimumWidth(leftPanel->minimumSizeHint().width() +
                                leftScroll->verticalScrollBar()->sizeHint().width());
    // Uses the dialog's own screen when it has one, otherwise the primary screen, and otherwise no
    // screen.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // What the rest of the dialog needs above and below the parts: the file row, the message, the buttons, margins
    // and the window's title bar.
    const int reserve = fontMetrics().height() * 12;
    // Without a screen, the room is the panel's full height, so the panel never scrolls.
    const int room = screen ? screen->availableGeometry().height() - reserve : leftPanel->sizeHint().height();
    // Example with 20-pixel lines: a panel 900 high with room 700 gets 700 and scrolls. With room
    // 100 it gets the floor of 8 lines, which is 160.
    leftScroll->setMinimumHeight(std::max(std::min(leftPanel->sizeHint().height(), room), fontMetrics().height() * 8));
    sides->addWidget(leftScroll);
    auto* right = new QVBoxLayout;
    // The races list sits on the right above the results tabs, and the tabs take the spare height.
    BuildRacesPart(this, right);
    Results = Named(new QTabWidget(this), "Results");
    // Room for a class's day result with three motos and a tie reason without scrolling sideways.
    Results->setMinimumSize(fontMetrics().averageCharWidth() * 90, fontMetrics().height() * 12);
    right->addWidget(Results, 1);
    sides->addLayout(right, 1);
    rows->addLayout(sides, 1);

    Message = Named(new QLabel(this), "Message");
    // Messages quote file names and read errors, so they are shown as plain text.
    Message->setTextFormat(Qt::PlainText);
    Message->setWordWrap(true);
    rows->addWidget(Message);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    PublishButton = Named(new QPushButton(QStringLiteral("&Publiceren ..."), this), "PublishButton");
    CloseButton = Named(new QPushButton(QStringLiteral("&Sluiten"), this), "CloseButton");
    buttons->addWidget(PublishButton);
    buttons->addWidget(CloseButton);
    rows->addLayout(buttons);

    connect(NewButton, &QPushButton::clicked, this, &TDagUitslag::NewDay);
    connect(OpenButton, &QPushButton::clicked, this, &TDagUitslag::OpenDay);
    connect(AddButton, &QPushButton::clicked, this, &TDagUitslag::AddRace);
    // Selection changes emitted while ShowRaces fills the list are skipped; ShowRaces sets the
    // buttons itself once the list is filled.
    connect(Races, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (showing_)
            return;
        ShowRaceButtons();
        ShowClassResult();
    });
    connect(RemoveButton, &QPushButton::clicked, this, &TDagUitslag::RemoveRace);
    connect(MotoUp, &QPushButton::clicked, this, [this] { MoveMoto(-1); });
    connect(MotoDown, &QPushButton::clicked, this, [this] { MoveMoto(1); });
    connect(RedFlag, &QSpinBox::valueChanged, this, &TDagUitslag::SetRedFlag);
    connect(PublishButton, &QPushButton::clicked, this, &TDagUitslag::Publish);
    // Sluiten accepts the dialog, and Execute takes the typed fields after exec returns, however
    // the dialog was closed.
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    ConnectEdits();
    // Fills every control from the still empty day: no file is open, so the day's parts start
    // disabled.
    ShowDay();
}

void TDagUitslag::BuildDayPart(QWidget* parent, QVBoxLayout* column) {
    auto* group = Named(new QGroupBox(QStringLiteral("Dag"), parent), "DayGroup");
    auto* form = new QFormLayout(group);
    EventName = Named(new QLineEdit(group), "EventName");
    EventName->setMaxLength(120);
    form->addRow(QStringLiteral("&Evenement:"), EventName);
    Date = Named(new QDateEdit(group), "Date");
    Date->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    Date->setCalendarPopup(true);
    form->addRow(QStringLiteral("&Datum:"), Date);
    Place = Named(new QLineEdit(group), "Place");
    Place->setMaxLength(120);
    form->addRow(QStringLiteral("Pl&aats:"), Place);
    column->addWidget(group);
}

void TDagUitslag::BuildRulesPart(QWidget* parent, QVBoxLayout* column) {
    auto* group = Named(new QGroupBox(QStringLiteral("Punten"), parent), "RulesGroup");
    auto* form = new QFormLayout(group);
    Rules = Named(new QComboBox(group), "Rules");
    // Each preset carries its name as item data, which ShowRules and the Rules handler use to look
    // it up.
    for (const QString& name : DayRulesPresetNames())
        Rules->addItem(PresetText(name), name);
    // Eigen regels carries no data, so only its index tells it apart.
    Rules->addItem(kOwnRules);
    form->addRow(QStringLiteral("&Regels:"), Rules);
    Points = Named(new QLineEdit(group), "Points");
    Points->setToolTip(QStringLiteral("Punten voor plaats 1, 2, 3, ... met spaties ertussen, of laagste-som"));
    form->addRow(QStringLiteral("P&unten:"), Points);
    AtLeast = Named(new QSpinBox(group), "AtLeast");
    AtLeast->setRange(0, 10000);
    AtLeast->setSuffix(QStringLiteral(" punten voor elke rijder die scoort"));
    form->addRow(QStringLiteral("Ten m&inste:"), AtLeast);
    Scoring = Named(new QComboBox(group), "Scoring");
    Scoring->addItem(QStringLiteral("alleen geklasseerde rijders"));
    Scoring->addItem(QStringLiteral("elke rijder die de vlag kreeg"));
    form->addRow(QStringLiteral("Wie s&coort:"), Scoring);
    TieBreaks = Named(new QListWidget(group), "TieBreaks");
    // About five lines tall, enough for the four entries of kAllTieBreaks.
    TieBreaks->setMaximumHeight(TieBreaks->fontMetrics().height() * 5 + 8);
    auto* tieColumn = new QVBoxLayout;
    TieUp = Named(new QPushButton(QStringLiteral("Om&hoog"), group), "TieUp");
    TieDown = Named(new QPushButton(QStringLiteral("Om&laag"), group), "TieDown");
    tieColumn->addWidget(TieUp);
    tieColumn->addWidget(TieDown);
    tieColumn->addStretch(1);
    auto* tieRow = new QHBoxLayout;
    tieRow->addWidget(TieBreaks, 1);
    tieRow->addLayout(tieColumn);
    auto* tieLabel = new QLabel(QStringLiteral("&Bij gelijke punten:"), group);
    // The buddy makes the label's shortcut put focus on the list.
    tieLabel->setBuddy(TieBreaks);
    form->addRow(tieLabel, tieRow);
    Moto2Order = Named(new QCheckBox(QStringLiteral("Startvolgorde manche &2 uit de uitslag van manche 1"), group),
                       "Moto2Order");
    form->addRow(QString(), Moto2Order);
    column->addWidget(group);
}

void TDagUitslag::BuildRacePart(QWidget* parent, QVBoxLayout* column) {
    auto* group = Named(new QGroupBox(QStringLiteral("Deze wedstrijd toevoegen"), parent), "RaceGroup");
    auto* form = new QFormLayout(group);
    RaceName = Named(new TElidedLabel(group), "RaceName");
    form->addRow(QStringLiteral("Wedstrijd:"), RaceName);
    ClassName = Named(new QComboBox(group), "ClassName");
    // Editable so that a new class can be typed. NoInsert keeps typed names out of the item list,
    // which ShowRace rebuilds from the race and the day.
    ClassName->setEditable(true);
    ClassName->setInsertPolicy(QComboBox::NoInsert);
    form->addRow(QStringLiteral("&Klasse:"), ClassName);
    RaceKind = Named(new QComboBox(group), "RaceKind");
    RaceKind->insertItem(kNextMoto, QStringLiteral("volgende manche"));
    RaceKind->insertItem(kPractice, QStringLiteral("training"));
    form->addRow(QStringLiteral("Toe&voegen als:"), RaceKind);
    AddButton = Named(new QPushButton(QStringLiteral("&Toevoegen"), group), "AddButton");
    form->addRow(QString(), AddButton);
    column->addWidget(group);
}

void TDagUitslag::BuildRacesPart(QWidget* parent, QVBoxLayout* column) {
    auto* group = Named(new QGroupBox(QStringLiteral("Wedstrijden van de dag"), parent), "RacesGroup");
    auto* rows = new QVBoxLayout(group);
    Races = Named(new QTreeWidget(group), "Races");
    Races->setHeaderLabels({QStringLiteral("Wedstrijd"), QStringLiteral("Bestand"), QStringLiteral("Rode vlag")});
    Races->setSelectionMode(QAbstractItemView::SingleSelection);
    Races->setAllColumnsShowFocus(true);
    // A few classes with their motos in sight; the day result below keeps most of the room.
    Races->setMinimumHeight(Races->fontMetrics().height() * 6);
    Races->setMaximumHeight(Races->fontMetrics().height() * 11);
    rows->addWidget(Races, 1);
    auto* buttons = new QHBoxLayout;
    RemoveButton = Named(new QPushButton(QStringLiteral("Verwi&jderen"), group), "RemoveButton");
    RemoveButton->setToolTip(QStringLiteral("Haalt de wedstrijd uit de dag; het wedstrijdbestand blijft bestaan"));
    MotoUp = Named(new QPushButton(QStringLiteral("Omhoo&g"), group), "MotoUp");
    MotoUp->setToolTip(QStringLiteral("Maakt de manche een eerdere manche van haar klasse"));
    MotoDown = Named(new QPushButton(QStringLiteral("O&mlaag"), group), "MotoDown");
    MotoDown->setToolTip(QStringLiteral("Maakt de manche een latere manche van haar klasse"));
    RedFlag = Named(new QSpinBox(group), "RedFlag");
    // 0 shows as geen and means no red flag; ShowRaces writes "na ronde" only for laps above 0.
    RedFlag->setRange(0, 999);
    RedFlag->setSpecialValueText(QStringLiteral("geen"));
    // A lap typed digit by digit is one change, taken when it is confirmed, not one per digit.
    RedFlag->setKeyboardTracking(false);
    RedFlag->setToolTip(
        QStringLiteral("De uitslag van de manche aan het eind van deze ronde, elke rijder bij zijn eigen "
                       "doorkomst van die ronde; geen: de manche is uitgereden"));
    auto* redFlagLabel = new QLabel(QStringLiteral("Rode vlag &na ronde:"), group);
    redFlagLabel->setBuddy(RedFlag);
    buttons->addWidget(RemoveButton);
    buttons->addWidget(MotoUp);
    buttons->addWidget(MotoDown);
    buttons->addStretch(1);
    buttons->addWidget(redFlagLabel);
    buttons->addWidget(RedFlag);
    rows->addLayout(buttons);
    column->addWidget(group);
}

void TDagUitslag::ConnectEdits() {
    // Both line edits are taken when editing finishes, not on every keystroke, and both go through
    // TakeEdits.
    for (QLineEdit* edit : {EventName, Place})
        connect(edit, &QLineEdit::editingFinished, this, &TDagUitslag::TakeEdits);
    connect(Date, &QDateEdit::dateChanged, this, [this](QDate date) {
        // Ignored while controls are being filled, while no day is open, and when the date equals
        // the one the day already has.
        if (showing_ || dayPath_.isEmpty() || date == day_.Date)
            return;
        day_.Date = date;
        // The results are recomputed only after the file was written.
        if (WriteDay())
            Recompute();
    });
    // activated fires only on the operator's own choice, not on the setCurrentIndex calls that
    // ShowRules makes.
    connect(Rules, &QComboBox::activated, this, [this](int index) {
        // A preset replaces the rules whole. Choosing Eigen regels keeps the current rules and
        // makes them editable.
        if (index < kOwnRulesIndex)
            day_.Rules = *DayRulesPreset(Rules->itemData(index).toString());
        if (WriteDay())
            Recompute();
        // ShowRules then refreshes the fields and which of them can be edited.
        ShowRules();
    });
    // Each rule control leads to TakeRules, which reads all of them at once.
    connect(Points, &QLineEdit::editingFinished, this, &TDagUitslag::TakeRules);
    connect(AtLeast, &QSpinBox::valueChanged, this, &TDagUitslag::TakeRules);
    connect(Scoring, &QComboBox::activated, this, &TDagUitslag::TakeRules);
    // Queued: taking the rules fills the list again, which must not happen inside the item's own change.
    connect(TieBreaks, &QListWidget::itemChanged, this, &TDagUitslag::TakeRules, Qt::QueuedConnection);
    connect(Moto2Order, &QCheckBox::toggled, this, &TDagUitslag::TakeRules);
    // Moves the current tie break one place up or down; a move past either end does nothing.
    auto move = [this](int step) {
        const int row = TieBreaks->currentRow();
        const int to = row + step;
        if (row < 0 || to < 0 || to >= TieBreaks->count())
            return;
        // showing_ is set while the item is moved, so nothing emitted meanwhile is taken; the new
        // order is then taken once.
        showing_ = true;
        QListWidgetItem* item = TieBreaks->takeItem(row);
        TieBreaks->insertItem(to, item);
        TieBreaks->setCurrentRow(to);
        showing_ = false;
        TakeRules();
    };
    connect(TieUp, &QPushButton::clicked, this, [move] { move(-1); });
    connect(TieDown, &QPushButton::clicked, this, [move] { move(1); });
}

void TDagUitslag::keyPressEvent(QKeyEvent* event) {
    // Enter confirms what was typed in a field, which takes it already; passed on, it would press the dialog's
    // default button and make a new day.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A focused push button still receives Enter, so Enter presses that button.
    if (enter && !qobject_cast<QPushButton*>(focusWidget())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDagUitslag::Execute(const QString& dayPath) {
    // A path that is not an existing file is ignored, and the dialog opens with no day.
    if (!dayPath.isEmpty() && QFileInfo(dayPath).isFile())
        OpenDayFile(dayPath);
    (dayPath_.isEmpty() ? NewButton : AddButton)->setFocus();
    exec();
    // Fields that were edited but not confirmed, for instance when the dialog is closed while
    // typing, are still written.
    TakeEdits();
}

void TDagUitslag::NewDay() {
    TakeEdits();
    // Suggests dag.kvd beside the race file; when the race has no path, no name is proposed.
    const QString preset =
        race_.Path.isEmpty() ? QString() : QFileInfo(race_.Path).dir().filePath(QStringLiteral("dag.kvd"));
    QString path = FileDialogs::GetSaveFileName(this, preset, kDayFilter);
    if (path.isEmpty())
        return;
    // A name without an extension gets .kvd, so "dag" becomes "dag.kvd"; a name with any suffix
    // keeps that suffix.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".kvd");
    // The new day starts with today's date and with the event and place from the saved sheet
    // heading. It is written at once, so the file exists before anything is added.
    TDay day;
    day.Date = today_;
    const TSheetHeading heading = LoadSheetHeading(*Preferences::Open());
    day.Event = heading.Event;
    day.Place = heading.Place;
    const TFileWrite written = WriteDayFile(path, day);
    if (!written) {
        MessageBoxes::Inform(this, QStringLiteral("Fout: de wedstrijddag %1 kan niet worden bewaard (%2).")
                                       .arg(QFileInfo(path).fileName(), written.Reason));
        return;
    }
    ShowOtherDay(path, day);
    EventName->setFocus();
}

void TDagUitslag::OpenDay() {
    // Fields typed for the day being left are written into that day's file first.
    TakeEdits();
    const QString path = FileDialogs::GetOpenFileName(this, kDayFilter);
    if (!path.isEmpty())
        OpenDayFile(path);
}

bool TDagUitslag::OpenDayFile(const QString& path) {
    // A failed read leaves the open day as it was.
    const TDayRead read = ReadDayFile(path);
    if (!read.Day) {
        MessageBoxes::Inform(this,
                             QStringLiteral("Fout: de wedstrijddag kan niet worden geopend.\n%1").arg(read.Error));
        return false;
    }
    ShowOtherDay(path, *read.Day);
    // What the file leaves open (no rules named, a class without races) is said where an error would stand.
    if (computeError_.isEmpty() && !read.Warnings.isEmpty())
        ShowMessage(QStringLiteral("Let op: ") + read.Warnings.join(u'\n'));
    return true;
}

void TDagUitslag::ShowOtherDay(const QString& path, const TDay& day) {
    dayPath_ = path;
    day_ = day;
    // The rules control follows the new day's rules, not the choice made for the day before.
    Rules->setCurrentIndex(0);
    ShowDay();
    Recompute();
}

void TDagUitslag::AddRace() {
    // Nothing can be added without an open day; the group holding this button is disabled then as
    // well.
    if (dayPath_.isEmpty())
        return;
    // What was typed in the day's fields goes into the file with the race, not lost when the fields are filled again.
    TakeEdits();
    // The day records the race's file name, so only a race saved to disk can be added.
    if (race_.Path.isEmpty() || !race_.Saved) {
        MessageBoxes::Inform(this, QStringLiteral("Bewaar de wedstrijd eerst (Bestand > Opslaan): de wedstrijddag "
                                                  "noemt het bestand van de wedstrijd."));
        return;
    }
    // simplified trims the ends and turns inner runs of spaces into one, so " MX  2 " is taken as
    // "MX 2".
    const QString className = ClassName->currentText().simplified();
    if (className.isEmpty()) {
        MessageBoxes::Inform(this, QStringLiteral("Geef de klasse op waarin de wedstrijd hoort."));
        ClassName->setFocus();
        return;
    }
    // The name the day records for this race file, as DayRaceName forms it from the day path and
    // the race path.
    const QString name = DayRaceName(dayPath_, race_.Path);
    // A race file may appear in the day only once, across all classes and as either practice or
    // moto. Names are compared after cleanPath, so "a/./b" and "a/b" count as the same file.
    for (const TDayClass& dayClass : day_.Classes) {
        std::vector<TDayRace> races = dayClass.Motos;
        if (dayClass.Practice)
            races.push_back(*dayClass.Practice);
        for (const TDayRace& race : races)
            if (QDir::cleanPath(race.File) == QDir::cleanPath(name)) {
                MessageBoxes::Inform(this, QStringLiteral("%1 staat al in klasse %2.").arg(name, dayClass.Name));
                return;
            }
    }
    // earlier is the whole day as it was. Every refusal below restores it, so a failed add leaves
    // no new, empty class behind.
    const TDay earlier = day_;
    // Classes match regardless of case, so typing "mx1" adds to an existing class "MX1" and keeps
    // that class's spelling.
    auto it = std::find_if(day_.Classes.begin(), day_.Classes.end(), [&](const TDayClass& dayClass) {
        return dayClass.Name.compare(className, Qt::CaseInsensitive) == 0;
    });
    if (it == day_.Classes.end())
        it = day_.Classes.insert(day_.Classes.end(), TDayClass{className, std::nullopt, {}, 0});
    QString added;
    // spot is the row to select afterwards: the practice row, or the new moto's index once one is
    // added.
    TRaceSpot spot{it->Name, kPracticeRow};
    if (RaceKind->currentIndex() == kPractice) {
        if (it->Practice) {
            MessageBoxes::Inform(
                this, QStringLiteral("Klasse %1 heeft al een training: %2.").arg(it->Name, it->Practice->File));
            day_ = earlier;
            return;
        }
        it->Practice = TDayRace{name, 0};
        added = QStringLiteral("training");
    } else {
        it->Motos.push_back({name, 0});
        // Motos are numbered from 1 in the message: the third moto added reads "manche 3" and has
        // index 2.
        added = QStringLiteral("manche %1").arg(it->Motos.size());
        spot.Moto = static_cast<int>(it->Motos.size()) - 1;
    }
    const QString classShown = it->Name;
    // A race the class cannot take (its entry list lacks the class, its decisions cannot be read) is not written
    // into the day, where only an edit by hand would take it out again.
    if (const QString refused = ChangeError(earlier, classShown); !refused.isEmpty()) {
        day_ = earlier;
        MessageBoxes::Inform(this, QStringLiteral("%1 is niet toegevoegd.\n%2").arg(name, refused));
        return;
    }
    // WriteDay reports its own failure, so here the day is only put back.
    if (!WriteDay()) {
        day_ = earlier;
        return;
    }
    // ShowDay also rebuilds the class choices, so a newly made class appears among them.
    ShowDay();
    ShowRaces(spot);
    Recompute();
    // The success note is shown only when Recompute left no error in the message line.
    if (computeError_.isEmpty())
        ShowMessage(QStringLiteral("%1 is toegevoegd aan klasse %2 als %3.").arg(name, classShown, added));
}

std::optional<TDagUitslag::TRaceSpot> TDagUitslag::SelectedRace() const {
    const QList<QTreeWidgetItem*> chosen = Races->selectedItems();
    // A class row selects no race, so the answer is empty and the race buttons switch off.
    if (chosen.isEmpty() || chosen.first()->data(0, kMotoRole).toInt() == kClassRow)
        return std::nullopt;
    return TRaceSpot{chosen.first()->data(0, kClassRole).toString(), chosen.first()->data(0, kMotoRole).toInt()};
}

// Finds the class by its exact name and checks that the spot's practice or moto still exists; a
// spot that no longer exists gives null.
TDayClass* TDagUitslag::SpotClass(const TRaceSpot& spot) {
    for (TDayClass& dayClass : day_.Classes) {
        if (dayClass.Name != spot.ClassName)
            continue;
        const bool there = spot.Moto == kPracticeRow ? dayClass.Practice.has_value()
                                                     : spot.Moto >= 0 && spot.Moto < int(dayClass.Motos.size());
        // The first class with that name decides; if its race is missing, the answer is null
        // without looking at later classes.
        return there ? &dayClass : nullptr;
    }
    return nullptr;
}

void TDagUitslag::RemoveRace() {
    // What was typed in the day's fields is kept before the day changes under them.
    TakeEdits();
    const std::optional<TRaceSpot> spot = SelectedRace();
    TDayClass* dayClass = spot ? SpotClass(*spot) : nullptr;
    if (!dayClass)
        return;
    const bool practice = spot->Moto == kPracticeRow;
    const QString file = practice ? dayClass->Practice->File : dayClass->Motos[size_t(spot->Moto)].File;
    const QString what = practice ? QStringLiteral("De training") : QStringLiteral("Manche %1").arg(spot->Moto + 1);
    // last means this race is the class's only one, so removing it removes the class as well.
    const bool last = dayClass->Motos.size() + (dayClass->Practice ? 1 : 0) == 1;
    QString question = QStringLiteral("%1 (%2) uit klasse %3 van de dag halen? Het wedstrijdbestand blijft bestaan.")
                           .arg(what, file, dayClass->Name);
    if (last)
        question +=
            QStringLiteral("\nKlasse %1 heeft dan geen wedstrijden meer en gaat uit de dag.").arg(dayClass->Name);
    else if (!practice && spot->Moto + 1 < int(dayClass->Motos.size()))
        question += QStringLiteral("\nDe manches erna schuiven een nummer op.");
    // Only an explicit Yes removes anything.
    if (MessageBoxes::Ask(this, question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const TDay earlier = day_;
    if (practice)
        dayClass->Practice.reset();
    else
        dayClass->Motos.erase(dayClass->Motos.begin() + spot->Moto);
    // Examples: removing moto 3 of 3 selects index 1; removing the only moto of a class with a
    // practice gives -1, which is the practice row. Removing the practice also gives -1 here,
    // which the branch below changes to the first moto.
    TRaceSpot next{dayClass->Name, std::min(spot->Moto, int(dayClass->Motos.size()) - 1)};
    if (dayClass->Motos.empty() && !dayClass->Practice) {
        const QString name = dayClass->Name;
        // dayClass points into Classes, so the name is copied before the erase, which makes that
        // pointer invalid.
        std::erase_if(day_.Classes, [&name](const TDayClass& c) { return c.Name == name; });
    } else if (practice) {
        next.Moto = 0;
    }
    if (!WriteDay()) {
        day_ = earlier;
        return;
    }
    ShowChangedDay(next);
    if (computeError_.isEmpty())
        ShowMessage(QStringLiteral("%1 is uit klasse %2 van de dag gehaald; het bestand blijft bestaan.")
                        .arg(file, spot->ClassName));
}

void TDagUitslag::MoveMoto(int step) {
    TakeEdits();
    const std::optional<TRaceSpot> spot = SelectedRace();
    TDayClass* dayClass = spot ? SpotClass(*spot) : nullptr;
    // to is -1 when nothing is selected, and the check below refuses that.
    const int to = spot ? spot->Moto + step : -1;
    // Only motos move, and only within their own class: practice (-1) cannot move, and a moto at
    // either end cannot move past it.
    if (!dayClass || spot->Moto < 0 || to < 0 || to >= int(dayClass->Motos.size()))
        return;
    const TDay earlier = day_;
    // Neighbours are swapped: moving moto 1 down makes it moto 2, and the old moto 2 becomes moto
    // 1.
    std::swap(dayClass->Motos[size_t(spot->Moto)], dayClass->Motos[size_t(to)]);
    // Read after the swap, so it names the moved race's file at its new place.
    const QString file = dayClass->Motos[size_t(to)].File;
    if (!WriteDay()) {
        day_ = earlier;
        return;
    }
    ShowChangedDay(TRaceSpot{spot->ClassName, to});
    if (computeError_.isEmpty())
        ShowMessage(
            QStringLiteral("%1 is nu manche %2 van klasse %3.").arg(file, QString::number(to + 1), spot->ClassName));
}

void TDagUitslag::SetRedFlag(int lap) {
    // Values set while the spin box is being filled are not changes.
    if (showing_)
        return;
    const std::optional<TRaceSpot> spot = SelectedRace();
    TDayClass* dayClass = spot ? SpotClass(*spot) : nullptr;
    // Nothing is written when the lap is already set; practice rows (-1) have no red flag.
    if (!dayClass || spot->Moto < 0 || dayClass->Motos[size_t(spot->Moto)].RedFlagLap == lap)
        return;
    const TDay earlier = day_;
    dayClass->Motos[size_t(spot->Moto)].RedFlagLap = lap;
    // A lap the moto's chart does not have is not written into the day, where it would stop the whole day result.
    if (const QString refused = ChangeError(earlier, spot->ClassName); !refused.isEmpty()) {
        day_ = earlier;
        // ShowRaceButtons puts the spin box back to the lap the day still has.
        ShowRaceButtons();
        MessageBoxes::Inform(this,
                             QStringLiteral("Manche %1 van klasse %2 krijgt geen rode vlag na ronde %3.\n%4")
                                 .arg(QString::number(spot->Moto + 1), spot->ClassName, QString::number(lap), refused));
        return;
    }
    if (!WriteDay()) {
        day_ = earlier;
        ShowRaceButtons();
        return;
    }
    ShowChangedDay(spot);
}

void TDagUitslag::ShowChangedDay(const std::optional<TRaceSpot>& select) {
    // The control that acted may be switched off now (the first moto cannot go up); the list keeps the keyboard.
    QWidget* focused = focusWidget();
    ShowRace();
    ShowRaces(select);
    Recompute();
    if (focused && !focused->isEnabled())
        Races->setFocus();
}

QString TDagUitslag::ChangeError(const TDay& before, const QString& className) const {
    // Checks day_ as its file would read back, without writing it: serialise, parse, then compute
    // only this class.
    const TDayRead after = ParseDayFile(DayFileBytes(day_), dayPath_);
    // A day that does not parse gives the parse error; otherwise the class's computed error is
    // used.
    QString error = after.Day ? ComputeDay(*after.Day, dayPath_, settings_, className).Error : after.Error;
    // What was wrong with the class already is no reason to refuse the change.
    if (error.isEmpty() ||
        (before.FindClass(className) && !ComputeDay(before, dayPath_, settings_, className).Error.isEmpty()))
        return {};
    // The line it names is one of a file not written.
    error.remove(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(dayPath_) + ":\\d+: "));
    // Example: an error starting with the day path followed by ":12: " keeps only the text after
    // that prefix.
    return error;
}

void TDagUitslag::Publish() {
    if (dayPath_.isEmpty())
        return;
    TakeEdits();
    // Computed fresh from day_ after the typed fields are taken, not from the tabs shown on
    // screen.
    const TDayComputed computed = ComputeDay(day_, dayPath_, settings_);
    if (!computed.Error.isEmpty()) {
        MessageBoxes::Inform(this,
                             QStringLiteral("Fout: de daguitslag kan niet worden gemaakt.\n%1").arg(computed.Error));
        return;
    }
    const QFileInfo day(dayPath_);
    // Suggests the day file's base name with .html beside it: "dag.kvd" gives "dag.html".
    const QString path = FileDialogs::GetSheetFileName(this, day.dir().filePath(day.completeBaseName() + ".html"));
    if (path.isEmpty())
        return;
    const QString name = QFileInfo(path).fileName();
    // The format follows the chosen file's extension and is HTML when that extension names no
    // known format.
    const QByteArray bytes = DaySheetBytes(PublishedDaySheet(day_, computed.Classes, locale_),
                                           SheetFormatFromPath(path).value_or(TSheetFormat::Html));
    // Empty bytes mean the sheet could not be made, and nothing is written.
    if (bytes.isEmpty()) {
        MessageBoxes::Inform(this, QStringLiteral("Fout: de daguitslag %1 kan niet worden gemaakt.").arg(name));
        return;
    }
    const TFileWrite written = WriteFileDurably(path, bytes);
    if (!written) {
        MessageBoxes::Inform(
            this, QStringLiteral("Fout: de daguitslag %1 kan niet worden bewaard (%2).").arg(name, written.Reason));
        return;
    }
    ShowMessage(QStringLiteral("De daguitslag staat in %1.").arg(QDir::toNativeSeparators(path)));
}

void TDagUitslag::TakeEdits() {
    // Skipped while controls are being filled, since their setText would otherwise count as edits,
    // and skipped when no day is open.
    if (showing_ || dayPath_.isEmpty())
        return;
    const QString event = EventName->text().simplified();
    const QString place = Place->text().simplified();
    // Unchanged fields write nothing, so calling this before every action costs no write.
    if (event == day_.Event && place == day_.Place)
        return;
    day_.Event = event;
    day_.Place = place;
    if (WriteDay())
        Recompute();
}

void TDagUitslag::TakeRules() {
    if (showing_ || dayPath_.isEmpty())
        return;
    TDayRules rules = day_.Rules;
    // Only Eigen regels reads the Points field; a preset keeps its table, and only scoring, tie
    // breaks and the moto 2 order come from the controls.
    if (Rules->currentIndex() == kOwnRulesIndex) {
        QString error;
        const std::optional<TPointsTable> table =
            PointsTableFromText(Points->text(), rules.Table.FinishersScore, &error);
        // A bad points text is shown as an error, and the fields are put back to the day's rules.
        if (!table) {
            ShowMessage(QStringLiteral("Fout: %1").arg(error));
            ShowRules();
            return;
        }
        rules.Table = *table;
        // AtLeast applies only to a points table; a position-sum table keeps what the parse gave
        // it.
        if (rules.Table.Kind == TPointsTable::TKind::Points)
            rules.Table.AtLeast = AtLeast->value();
    }
    rules.Table.FinishersScore = Scoring->currentIndex() == 1;
    rules.TieBreaks.clear();
    // Tie breaks are kept in the list's order, and only the checked ones.
    for (int row = 0; row < TieBreaks->count(); ++row) {
        const QListWidgetItem* item = TieBreaks->item(row);
        if (item->checkState() == Qt::Checked)
            rules.TieBreaks.push_back(static_cast<TTieBreak>(item->data(Qt::UserRole).toInt()));
    }
    // A preset changed in any way is the day's own rules from then on.
    if (Rules->currentIndex() < kOwnRulesIndex && rules != day_.Rules)
        Rules->setCurrentIndex(kOwnRulesIndex);
    // The list's own refills come here too, queued; they change nothing and write nothing.
    if (rules == day_.Rules && Moto2Order->isChecked() == day_.Moto2FromMoto1)
        return;
    day_.Rules = rules;
    day_.Moto2FromMoto1 = Moto2Order->isChecked();
    if (WriteDay())
        Recompute();
    ShowRules();
}

// Writes day_ to dayPath_. It answers false when no day is open, and also when the write fails,
// after telling the operator.
bool TDagUitslag::WriteDay() {
    if (dayPath_.isEmpty())
        return false;
    const TFileWrite written = WriteDayFile(dayPath_, day_);
    if (!written) {
        MessageBoxes::Inform(this, QStringLiteral("Fout: de wedstrijddag %1 kan niet worden bewaard (%2).")
                                       .arg(QFileInfo(dayPath_).fileName(), written.Reason));
        return false;
    }
    // The races keep the lines the file gives them, so a message about one names its line.
    if (const TDayRead read = ParseDayFile(DayFileBytes(day_), dayPath_); read.Day)
        day_ = *read.Day;
    return true;
}

void TDagUitslag::ShowDay() {
    const bool open = !dayPath_.isEmpty();
    // showing_ covers only the day's fields here; ShowRules and ShowRaces set it themselves.
    showing_ = true;
    DayFile->setText(open ? QDir::toNativeSeparators(dayPath_)
                          : QStringLiteral("(geen: maak een nieuwe of open er een)"));
    EventName->setText(day_.Event);
    Date->setDate(day_.Date.isValid() ? day_.Date : today_);
    Place->setText(day_.Place);
    showing_ = false;
    // Each part and Publiceren can be used only with a day open, while the file buttons and
    // Sluiten stay on.
    for (QWidget* part :
         {findChild<QWidget*>("DayGroup"), findChild<QWidget*>("RulesGroup"), findChild<QWidget*>("RaceGroup"),
          findChild<QWidget*>("RacesGroup"), static_cast<QWidget*>(PublishButton)})
        part->setEnabled(open);
    ShowRules();
    ShowRace();
    ShowRaces(std::nullopt);
}

void TDagUitslag::ShowRules() {
    showing_ = true;
    // The choice is derived from the rules unless Eigen regels is chosen for an open day. This
    // way, Eigen regels stays chosen even when the rules equal a preset.
    if (Rules->currentIndex() != kOwnRulesIndex || dayPath_.isEmpty()) {
        int preset = kOwnRulesIndex;
        // The last matching preset wins; with no match, Eigen regels stays chosen.
        for (int i = 0; i < kOwnRulesIndex; ++i)
            if (DayRulesPreset(Rules->itemData(i).toString()) == day_.Rules)
                preset = i;
        Rules->setCurrentIndex(preset);
    }
    const bool own = Rules->currentIndex() == kOwnRulesIndex;
    const bool points = day_.Rules.Table.Kind == TPointsTable::TKind::Points;
    Points->setText(PointsText(day_.Rules.Table));
    Points->setEnabled(own);
    AtLeast->setValue(day_.Rules.Table.AtLeast);
    AtLeast->setEnabled(own && points);
    Scoring->setCurrentIndex(day_.Rules.Table.FinishersScore ? 1 : 0);
    // The current row is kept by position across the refill, so an item just moved by the up and
    // down buttons stays current.
    const int current = TieBreaks->currentRow();
    TieBreaks->clear();
    // The day's tie breaks come first, in their own order, followed by the unused ones from
    // kAllTieBreaks.
    std::vector<TTieBreak> order = day_.Rules.TieBreaks;
    for (TTieBreak tieBreak : kAllTieBreaks)
        if (std::find(order.begin(), order.end(), tieBreak) == order.end())
            order.push_back(tieBreak);
    for (TTieBreak tieBreak : order) {
        auto* item = new QListWidgetItem(TieBreakWord(tieBreak), TieBreaks);
        item->setData(Qt::UserRole, static_cast<int>(tieBreak));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        const bool used =
            std::find(day_.Rules.TieBreaks.begin(), day_.Rules.TieBreaks.end(), tieBreak) != day_.Rules.TieBreaks.end();
        // Setting check states while filling emits itemChanged too. Those queued calls reach
        // TakeRules after showing_ is cleared and find nothing changed.
        item->setCheckState(used ? Qt::Checked : Qt::Unchecked);
    }
    // max makes row 0 current when no row was current before.
    TieBreaks->setCurrentRow(std::max(current, 0));
    Moto2Order->setChecked(day_.Moto2FromMoto1);
    showing_ = false;
}

void TDagUitslag::ShowRace() {
    RaceName->setText(race_.Path.isEmpty() ? QStringLiteral("(nog niet bewaard)")
                                           : QDir::toNativeSeparators(race_.Path));
    // What the operator typed survives the rebuild; only an empty field takes the first class
    // offered.
    const QString typed = ClassName->currentText();
    QStringList classes;
    auto add = [&classes](const QString& name) {
        const QString shown = name.simplified();
        // Each name is listed once, compared regardless of case, with the race's classes first and
        // then the day's.
        if (!shown.isEmpty() && !classes.contains(shown, Qt::CaseInsensitive))
            classes << shown;
    };
    for (const QString& name : race_.Classes)
        add(name);
    for (const TDayClass& dayClass : day_.Classes)
        add(dayClass.Name);
    ClassName->clear();
    ClassName->addItems(classes);
    ClassName->setCurrentText(typed.isEmpty() ? classes.value(0) : typed);
}

void TDagUitslag::ShowRaces(const std::optional<TRaceSpot>& select) {
    // An explicit spot wins; otherwise the selection from before the refill is restored if its row
    // still exists.
    const std::optional<TRaceSpot> chosen = select ? select : SelectedRace();
    showing_ = true;
    Races->clear();
    QTreeWidgetItem* current = nullptr;
    auto add = [&](QTreeWidgetItem* top, const TDayClass& dayClass, int moto, const TDayRace& race) {
        const QString title =
            moto == kPracticeRow ? QStringLiteral("training") : QStringLiteral("manche %1").arg(moto + 1);
        const QString redFlag = race.RedFlagLap > 0 ? QStringLiteral("na ronde %1").arg(race.RedFlagLap) : QString();
        auto* item = new QTreeWidgetItem(top, {title, QDir::toNativeSeparators(race.File), redFlag});
        item->setData(0, kClassRole, dayClass.Name);
        item->setData(0, kMotoRole, moto);
        // The row matching both class and moto becomes current once the list is filled.
        if (chosen && chosen->ClassName == dayClass.Name && chosen->Moto == moto)
            current = item;
    };
    for (const TDayClass& dayClass : day_.Classes) {
        // Class rows carry kClassRow, so SelectedRace can tell them from race rows.
        auto* top = new QTreeWidgetItem(Races, {dayClass.Name});
        top->setData(0, kClassRole, dayClass.Name);
        top->setData(0, kMotoRole, kClassRow);
        if (dayClass.Practice)
            add(top, dayClass, kPracticeRow, *dayClass.Practice);
        for (size_t moto = 0; moto < dayClass.Motos.size(); ++moto)
            add(top, dayClass, int(moto), dayClass.Motos[moto]);
    }
    Races->expandAll();
    for (int column = 0; column < Races->columnCount(); ++column)
        Races->resizeColumnToContents(column);
    if (current)
        Races->setCurrentItem(current);
    showing_ = false;
    // Called after showing_ is cleared, so the buttons match the restored selection.
    ShowRaceButtons();
}

void TDagUitslag::ShowRaceButtons() {
    const std::optional<TRaceSpot> spot = SelectedRace();
    const TDayClass* dayClass = spot ? SpotClass(*spot) : nullptr;
    // Without a valid race, moto is kClassRow (-2), which switches off every button that needs a
    // moto.
    const int moto = dayClass ? spot->Moto : kClassRow;
    const int motos = dayClass ? int(dayClass->Motos.size()) : 0;
    RemoveButton->setEnabled(dayClass != nullptr);
    // Example for a class with 3 motos: index 0 can only go down, index 2 only up, and practice
    // (-1) neither.
    MotoUp->setEnabled(moto > 0);
    MotoDown->setEnabled(moto >= 0 && moto + 1 < motos);
    // The practice is ranked by its best laps; a red flag changes nothing there.
    RedFlag->setEnabled(moto >= 0);
    showing_ = true;
    // Set under showing_, so SetRedFlag does not take it as a change.
    RedFlag->setValue(moto >= 0 ? dayClass->Motos[size_t(moto)].RedFlagLap : 0);
    showing_ = false;
}

void TDagUitslag::ShowClassResult() {
    const QList<QTreeWidgetItem*> chosen = Races->selectedItems();
    if (chosen.isEmpty())
        return;
    const QString className = chosen.first()->data(0, kClassRole).toString();
    // A practice row looks for the first tab titled "class: ..."; any other row looks for the tab
    // titled exactly as the class.
    const bool practice = chosen.first()->data(0, kMotoRole).toInt() == kPracticeRow;
    // The day result's tab is named after the class; the class's other tables after the class and what they hold.
    const QString practicePrefix = className + QStringLiteral(": ");
    int tab = -1;
    for (int i = 0; i < Results->count(); ++i) {
        const QString title = Results->tabText(i);
        if (practice && title.startsWith(practicePrefix)) {
            tab = i;
            break;
        }
        // The first tab titled exactly as the class, used when no practice tab was found first.
        if (title == className && tab < 0)
            tab = i;
    }
    // If no tab matches, the current tab stays as it is.
    if (tab >= 0)
        Results->setCurrentIndex(tab);
}

void TDagUitslag::Recompute() {
    // The tab index is kept by position, because every tab is rebuilt from scratch.
    const int current = Results->currentIndex();
    while (Results->count() > 0) {
        QWidget* page = Results->widget(0);
        Results->removeTab(0);
        // removeTab does not delete the page, so it is deleted here.
        delete page;
    }
    computeError_.clear();
    // The message line is cleared along with the error, so an old error never outlasts a good
    // recompute.
    ShowMessage({});
    if (dayPath_.isEmpty())
        return;
    const TDayComputed computed = ComputeDay(day_, dayPath_, settings_);
    if (!computed.Error.isEmpty()) {
        computeError_ = computed.Error;
        ShowMessage(QStringLiteral("Fout: %1").arg(computed.Error));
        return;
    }
    const TDaySheet sheet = PublishedDaySheet(day_, computed.Classes, locale_);
    for (const TDaySheetTable& table : sheet.Tables) {
        // One read-only table for each table of the published sheet, each in its own tab.
        auto* grid = new QTableWidget(static_cast<int>(table.Rows.size()), static_cast<int>(table.Columns.size()));
        grid->setObjectName(QStringLiteral("ResultTable"));
        grid->setHorizontalHeaderLabels(table.Columns);
        grid->verticalHeader()->hide();
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Numeric columns are right-aligned, both header and cells.
        const std::vector<bool> numeric = NumberColumns(table);
        for (int c = 0; c < grid->columnCount(); ++c)
            if (numeric[static_cast<size_t>(c)])
                grid->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c) {
                auto* item = new QTableWidgetItem(table.Rows[static_cast<size_t>(r)].value(c));
                if (numeric[static_cast<size_t>(c)])
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                grid->setItem(r, c, item);
            }
        grid->resizeColumnsToContents();
        grid->resizeRowsToContents();
        grid->horizontalHeader()->setStretchLastSection(true);
        // Tables without a title get "Uitslag" as their tab name.
        Results->addTab(grid, table.Title.isEmpty() ? QStringLiteral("Uitslag") : table.Title);
    }
    if (sheet.Tables.empty())
        ShowMessage(QStringLiteral("De dag heeft nog geen wedstrijden: voeg de wedstrijd in het venster toe."));
    // Example: tab 4 was current and only 3 tabs remain, so tab 2, the last, is shown; with no
    // tabs the index is 0.
    Results->setCurrentIndex(std::clamp(current, 0, std::max(Results->count() - 1, 0)));
}

void TDagUitslag::ShowMessage(const QString& text) {
    Message->setText(text);
    // Errors stand out from notes.
    Message->setStyleSheet(text.startsWith(QStringLiteral("Fout")) ? QStringLiteral("color: #b00000") : QString());
}
