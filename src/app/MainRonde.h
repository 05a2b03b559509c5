#pragma once

#include "QtTextMeasure.h"
#include "chart/StartNumberSearch.h"
#include "files/Recovery.h"
#include "files/Settings.h"
#include "model/DateTime.h"
#include "race/Race.h"
#include "race/RaceSession.h"

#include <QColor>
#include <QLocale>
#include <QMainWindow>

#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class TChartView;
class TInstel;
class TLiveResults;
class QPrinter;
class TPassingListEdit;
class TUitslagInstel;
class TPanel;
class TTimingStrip;
class TTypingHome;
struct TLineDifference;

// The main window: passing list on the left, lap chart in the middle, timing strip at the bottom. It shows the race
// it holds, turns the race's outcomes into messages and asks the operator what the commands need; the race itself
// decides everything.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    TForm1(TClock& clock, const QLocale& locale, QWidget* parent = nullptr);
    ~TForm1() override;

    TRace& Race() { return race_; }
    TRaceSession& Session() { return session_; }
    const TRace& Race() const { return race_; }
    // The options that outlive a run.
    TSettingsRec& Settings() { return settings_; }
    // Where the settings file and the recovery journal are kept; set before the first paint.
    void SetSettingsPath(const QString& path) { settingsPath_ = path; }
    QString SettingsPath() const { return settingsPath_; }
    void SetRecoveryFolder(const QString& folder) { recoveryFolder_ = folder; }
    QString RecoveryFolder() const { return recoveryFolder_; }
    // The chart cell the operator selected last.
    TGridCell SelectedCell() const { return {SelCol, SelRow}; }
    bool FirstPaintPending() const { return FirstPaint; }

    // The first paint's work: settings, then a new race. Runs once.
    void FormPaint();

    // "&Openen ..." without its file dialog: the unsaved-changes question, then the race at `path`.
    void OpenRace(const QString& path);
    // A race to open once the window has started, after the question about a crashed race if there is one.
    void OpenAtStart(const QString& path) { startFile_ = path; }

    // Which start numbers are entered: numbers not on it are pointed out. An empty filter means no entry list.
    void SetEntryFilter(TEntryFilter entered);
    // Puts the caret at the start of a passing-list line and shows it.
    void GoToLine(int line);
    static QColor WarningLineColor() { return QColor(0xFF, 0xD0, 0x80); }

signals:
    // The race now has a file of its own: opened, saved or restored.
    void raceFileChanged(const QString& path);
    // The race holds another entry list: loaded in "Deelnemers ..." or opened with the race.
    void entriesChanged();

public slots:
    void Button1Click();
    void LiveButton1Click(bool on);
    void ToolButton11Click();
    void Nieuw1Click();
    void Openen1Click();
    // Answers whether the race was saved.
    bool Bewaren1Click();
    void Afsluiten1Click();
    void Deelnemers1Click();
    void Uitslagpubliceren1Click();
    void Rodevlag1Click();
    void Evenement1Click();
    void Liveuitslagen1Click();
    void Daguitslag1Click();
    // "Uitslag publiceren ..." without its file dialog: the race's result sheet in `path`'s format (HTML when its
    // extension names none). Answers whether the file was written; a failure has been reported.
    bool PublishResultSheet(const QString& path);
    void ToolButton6Click();
    void Uitslagen1Click();
    void ToolButton8Click();
    void Kopieeruitslag1Click();
    void Lettertype1Click();
    void Circuitlengte1Click();
    void Bewaarhuidigeinstellingen1Click();
    void Help1Click();
    void Informatie2Click();
    void Controle1Click();
    void Statusenstraffen1Click();
    void Controleinstellingen1Click();
    void Vergelijkenmet1Click();
    void SpeedButton1Click(bool on);
    void SpeedButton2Click();
    void Timer1Timer();
    // Deletes passing-list line `line` when command is kRemoveFlagCommand and that line is still a flag line.
    void WMRemoveFlag(int command, int line);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreatePanels();
    void ConnectPanels();
    void ShowCaretLine();
    void Memo1LineConfirmed(int caretLine);
    void StringGrid1SelectCell(int col, int row);
    void Panel1Resize();
    bool QuerySaveChanges();
    void SetPrintButtonFromChart();
    void StartLiveResults();
    void ShowLiveStatus();
    void RefreshChart();
    void ApplyScreenFont(const QFont& font);
    QFont ChartFont() const;
    QAction* Action(const char* name) const;

    // What the window shows of a race that was just started, opened or restored, and of a rebuilt chart.
    void ShowNewRace(const TTimingLabels& labels);
    // The live-entry switch and the flag command as the session has them.
    void ShowLiveMode();
    // The registration switch and the clock as the race has them: after a restore they run on.
    void ShowRegistration();
    // The notice of a correction of an earlier line, while one is open.
    void ShowCorrection();
    // `tellCount`: with live entry off, say how many passings were counted, as F9 does.
    void ShowRebuiltChart(const std::optional<int>& passings, bool tellCount = true);
    void ShowCaption();
    // Suspicious passings: a confirmed line's warning, or all of them after the list was checked afresh.
    void ShowConfirmedWarning(const TConfirmedLine& confirmed);
    void ShowAllWarnings();
    void ShowWarningStatus();
    void DropStaleWarnings();
    // Any edit of the list in live mode has moved the chart along with it: shown at once.
    void ShowFollowedChart();
    void ColourWarningLines();
    void TakeOverLine(const TLineDifference& difference);
    void MoveFlagBefore(const TPlausibilityWarning& trap);
    void RebuildAfterEdit();

    void OpenRaceFile(const QString& path);
    void ShowOpenedEntryList(const TEntryListOpened& opened);
    // The journal, as the session decides: at once after each confirmed passing, flag and time record; within a
    // second otherwise.
    void WriteRecovery();
    void ScheduleRecovery();
    void ArmRecoveryTimer();
    // The race is saved or given up: its journal, and the left-over it was restored from, are no longer needed.
    void DropRecovery();
    void ShowRecoveryWarning(const TFileWrite& written);
    void OfferRecovery();
    void AfterStart();
    void ShowRestoredRace(const TRaceRestored& restored);
    void StartNewRace();

    // Fields shared between the commands.
    qint32 SelCol = 1;
    qint32 SelRow = 1;
    bool FirstPaint = true;

    TClock& clock_;
    QLocale locale_;
    TSettingsRec settings_;
    QString settingsPath_;
    QString recoveryFolder_;

    // Components, named as the rest of the program knows them. The passing list comes first: the race reads it.
    TPassingListEdit* Memo1 = nullptr;
    TChartView* StringGrid1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
    QToolButton* LiveButton1 = nullptr;
    TPanel* Panel1 = nullptr;
    TTimingStrip* Panel2 = nullptr;
    QTimer* Timer1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    TTypingHome* typingHome_ = nullptr;
    // The dialogs that live for the whole run.
    TUitslagInstel* UitslagInstel = nullptr;
    TInstel* Instel = nullptr;

    // Text sizes in the chart's font, kept up to date with it.
    TQtTextMeasure chartMeasure_;
    // Declared after the passing list and the measure it is built on.
    TRace race_;
    TRaceSession session_;
    QTimer* recoveryTimer_ = nullptr;
    QLabel* correctionNotice_ = nullptr;
    // Runs the check again once edits above the checked lines pause.
    QTimer* recheckTimer_ = nullptr;
    // Red and lasting while the journal cannot be written.
    QLabel* recoveryWarning_ = nullptr;
    // Names the latest suspicious passing while there is one; warnings never change the chart or the result.
    QLabel* checkWarning_ = nullptr;
    // The live pages of this race on the network, and the line that says so while they run.
    TLiveResults* live_ = nullptr;
    QLabel* liveStatus_ = nullptr;
    // The printer and its settings outlive each print dialog.
    std::unique_ptr<QPrinter> printer_;
    QString startFile_;
    // Set once "Overnemen" rebuilt the chart from an edit that undo can take back.
    bool chartFollowsUndo_ = false;
    // The chart revision last shown, so typing that moves nothing on the chart repaints nothing.
    quint64 shownChartRevision_ = 0;
};
