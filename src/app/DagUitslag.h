#pragma once

#include "day/DayFile.h"
#include "files/Settings.h"

#include <QDate>
#include <QDialog>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QVBoxLayout;
class TElidedLabel;

// What the day dialog needs of the race in the window.
struct TDayCurrentRace {
    QString Path;        // empty for a race never saved
    bool Saved = false;  // no changes since it was last saved or opened
    QStringList Classes; // the classes of its entry list, in their order
};

// "Daguitslag": makes a day or opens one, adds the window's race to a class of it (as practice or as the class's
// next moto), takes races out of the day again, reorders a class's motos, marks a moto stopped by a red flag, shows
// the day result per class and publishes it. Every change is written to the day file at once.
class TDagUitslag : public QDialog {
    Q_OBJECT
public:
    TDagUitslag(const TSettingsRec& settings, const QLocale& locale, TDayCurrentRace race, QDate today,
                QWidget* parent = nullptr);

    // Shows the dialog with the day file `dayPath` open, when it is given and can be read.
    void Execute(const QString& dayPath);
    // The day file open when the dialog closed; empty when none was.
    QString DayPath() const { return dayPath_; }

    TElidedLabel* DayFile = nullptr;
    QPushButton* NewButton = nullptr;
    QPushButton* OpenButton = nullptr;
    QLineEdit* EventName = nullptr;
    QDateEdit* Date = nullptr;
    QLineEdit* Place = nullptr;
    QComboBox* Rules = nullptr;
    QLineEdit* Points = nullptr;
    QSpinBox* AtLeast = nullptr;
    QComboBox* Scoring = nullptr;
    QListWidget* TieBreaks = nullptr;
    QPushButton* TieUp = nullptr;
    QPushButton* TieDown = nullptr;
    QCheckBox* Moto2Order = nullptr;
    TElidedLabel* RaceName = nullptr;
    QComboBox* ClassName = nullptr;
    QComboBox* RaceKind = nullptr;
    QPushButton* AddButton = nullptr;
    QTreeWidget* Races = nullptr; // per class its practice and motos
    QPushButton* RemoveButton = nullptr;
    QPushButton* MotoUp = nullptr;
    QPushButton* MotoDown = nullptr;
    QSpinBox* RedFlag = nullptr;
    QTabWidget* Results = nullptr;
    QLabel* Message = nullptr;
    QPushButton* PublishButton = nullptr;
    QPushButton* CloseButton = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildDayPart(QWidget* parent, QVBoxLayout* column);
    void BuildRulesPart(QWidget* parent, QVBoxLayout* column);
    void BuildRacePart(QWidget* parent, QVBoxLayout* column);
    void BuildRacesPart(QWidget* parent, QVBoxLayout* column);
    void ConnectEdits();

    void NewDay();
    void OpenDay();
    bool OpenDayFile(const QString& path);
    void ShowOtherDay(const QString& path, const TDay& day);
    void AddRace();
    // Why the class of the day on screen cannot be computed now that a race was added to it or a moto's red flag
    // changed, when it could before; without the day file's line, as the day on screen is not yet written.
    QString ChangeError(const TDay& before, const QString& className) const;
    void Publish();

    // A race on the day's list: its class and its moto, counted from 0; -1 is the class's practice.
    struct TRaceSpot {
        QString ClassName;
        int Moto = -1;
    };
    std::optional<TRaceSpot> SelectedRace() const;
    TDayClass* SpotClass(const TRaceSpot& spot);
    void RemoveRace();
    void MoveMoto(int step);
    void SetRedFlag(int lap);
    // The day as it is now, with the list showing `select` chosen (none: the race chosen before, if still there).
    void ShowChangedDay(const std::optional<TRaceSpot>& select);

    // The day on screen, the rules taken from the controls, written to its file, and its result computed again.
    void TakeEdits();
    void TakeRules();
    bool WriteDay();
    void ShowDay();
    void ShowRules();
    void ShowRace();
    void ShowRaces(const std::optional<TRaceSpot>& select);
    void ShowRaceButtons();
    // Brings the result of the chosen race's class into view: its practice ranking for a practice.
    void ShowClassResult();
    void Recompute();
    void ShowMessage(const QString& text);

    TSettingsRec settings_;
    QLocale locale_;
    TDayCurrentRace race_;
    QDate today_;
    QString dayPath_;
    TDay day_;
    QString computeError_;
    bool showing_ = false; // controls being filled from the day: their signals are not edits
};
