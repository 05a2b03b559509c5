#pragma once

#include "day/DaySheet.h"
#include "publish/ResultSheet.h"

#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TRace;

// "Rode vlag": the lap a stopped race is classified at, with the order at that lap shown as it is chosen.
class TRodeVlag : public QDialog {
    Q_OBJECT
public:
    // The race must have at least one lap on its chart.
    TRodeVlag(const TRace& race, const TSheetHeading& heading, QWidget* parent = nullptr);

    // The sheet at the lap chosen on OK; nothing on cancel.
    std::optional<TDaySheet> Execute();
    // The sheet at the lap now in the spin box.
    std::optional<TDaySheet> Sheet() const;

    QSpinBox* Lap = nullptr;
    QTableWidget* Preview = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    void ShowPreview();

    const TRace& race_;
    TSheetHeading heading_;
};

// "Uitslag rode vlag ...": asks the lap, then where to publish the red-flag result, and writes it there as HTML, CSV
// or PDF. A chart without laps gets a message instead.
void PublishRedFlagResult(QWidget* parent, const TRace& race, const TSheetHeading& heading);
