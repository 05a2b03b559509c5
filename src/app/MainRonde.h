#pragma once

#include "DateTime.h"
#include "EntryList.h"
#include "LapChart.h"
#include "Recovery.h"
#include "Settings.h"
#include "StringGrid.h"
#include "TimeList.h"
#include "Timing.h"

#include <QLocale>
#include <QMainWindow>

#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;
class TChartView;
class TInstel;
class QPrinter;
class TUitslagInstel;
class TPanel;
class TTimingStrip;

// The main window: passing list on the left, lap chart in the middle, timing strip at the bottom. Its
// handlers read the widgets, call the core and show the outcome.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    TForm1(TClock& clock, const QLocale& locale, QWidget* parent = nullptr);
    ~TForm1() override;

    // Fields shared with the rest of the program.
    qint32 HighlightLimitCol = 0;
    qint32 SelCol = 1;
    qint32 SelRow = 1;
    bool FirstPaint = true;
    qint32 FinishScanStart = 0;
    // The time list, the race start, the fastest lap and the circuit length.
    TRaceTiming Timing;

    // The options that outlive a run, and the file they are kept in.
    TSettingsRec Settings;
    QString SettingsPath;
    // Where the journal of the race in progress is kept, so a crash never costs a confirmed passing.
    QString RecoveryFolder;

    // The riders entered, kept beside the race file; one list usually serves several heats, so a new race keeps it.
    TEntryList Entries;

    TStringGrid& LapGrid() { return grid_; }
    TTimeList& TimeList() { return Timing.TimeList; }
    QString CurrentFileName;

    // Components, named as the rest of the program knows them.
    QPlainTextEdit* Memo1 = nullptr;
    TChartView* StringGrid1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
    QToolButton* LiveButton1 = nullptr;
    TPanel* Panel1 = nullptr;
    TTimingStrip* Panel2 = nullptr;
    QTimer* Timer1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    // The dialogs that live for the whole run.
    TUitslagInstel* UitslagInstel = nullptr;
    TInstel* Instel = nullptr;

    // The first paint's work: settings, then a new race. Runs once.
    void FormPaint();

    // "&Openen ..." without its file dialog: the unsaved-changes question, then the race at `path`.
    void OpenRace(const QString& path);
    // A race to open once the window has started, after the question about a crashed race if there is one.
    void OpenAtStart(const QString& path) { startFile_ = path; }

signals:
    // The race now has a file of its own: opened, saved or restored.
    void raceFileChanged(const QString& path);
    // Entries holds another list: loaded in "Deelnemers ..." or opened with a race.
    void entriesChanged();

public slots:
    void Button1Click();
    void LiveButton1Click();
    void ToolButton11Click();
    void Nieuw1Click();
    void Openen1Click();
    // Answers whether the race was saved.
    bool Bewaren1Click();
    void Afsluiten1Click();
    void Deelnemers1Click();
    void Uitslagpubliceren1Click();
    // "Uitslag publiceren ..." without its file dialog: the window's result as a sheet in `path`'s format (HTML
    // when its extension names none). Answers whether the file was written; a failure has been reported.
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
    void SpeedButton1Click();
    void SpeedButton2Click();
    void Timer1Timer();
    // Deletes passing-list line `line` when command is 1 and that line is still a flag line.
    void WMRemoveFlag(int command, int line);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreatePanels();
    void ShowCaretLine();
    void PlaceLivePassing();
    void TimeLivePassing(const QString& startNumber, int lineIndex, int lapColumn, TDateTime t);
    void StringGrid1SelectCell(int col, int row);
    void Panel1Resize();
    bool QuerySaveChanges();
    void SetPrintButtonFromChart();
    void RefreshChart();
    void ComputeResults();
    void ApplyScreenFont(const QFont& font);
    QFont ChartFont() const;
    bool LiveMode() const;
    bool ChartHasRows() const { return grid_.RowCount() > 2; }
    QAction* Action(const char* name) const;

    void OpenRaceFile(const QString& path);
    // The race's own entry list, NAME.deelnemers.csv, when it has one; a bad one is reported and changes nothing.
    void ReadRaceEntryList(const QString& racePath);
    // The journal: at once after each confirmed passing, flag and time record; within a second otherwise.
    // True when the race is in the journal now.
    bool WriteRecovery();
    void ScheduleRecovery();
    // The race is saved or given up: its journal, and the left-over it was restored from, are no longer needed.
    void DropRecovery();
    void ShowRecoveryWarning(const TFileWrite& written);
    void OfferRecovery();
    void AfterStart();
    void RestoreRace(const TRecoveryState& state);
    void StartNewRace();
    void SetCurrentFile(const QString& path);

    TClock& clock_;
    QLocale locale_;
    TStringGrid grid_;
    TLapCountIndex lapIndex_;
    // Where each start number stands in the time list, for the readout. Appends extend it; anything that
    // rewrites the list marks it stale.
    TTimeListIndex timeIndex_;
    bool timeIndexStale_ = true;
    std::unique_ptr<TRecoveryJournal> journal_;
    std::vector<TRecoveryCandidate> orphans_;
    // The left-over a restored race came from; removed only once this run's journal or a save holds the race.
    std::unique_ptr<TRecoveryCandidate> restoredFrom_;
    QTimer* recoveryTimer_ = nullptr;
    // Red and lasting while the journal cannot be written.
    QLabel* recoveryWarning_ = nullptr;
    // Companions of races opened in this run that could not be read: a save sets them aside, never over them.
    QStringList unreadCompanions_;
    // The printer and its settings outlive each print dialog.
    std::unique_ptr<QPrinter> printer_;
    QString startFile_;
};
