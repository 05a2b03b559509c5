#pragma once

#include "checks/Plausibility.h"

#include <QDialog>

#include <optional>
#include <vector>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;

// "Controle ...": every current warning with its line, start number and text; a double-click or "Ga naar regel"
// closes the list and answers the line to go to. For a flag typed after a rider's passing, "Vlag ervoor" closes it
// with the offer taken: the flag to go before that passing.
class TControle : public QDialog {
    Q_OBJECT
public:
    explicit TControle(QWidget* parent = nullptr);

    // The line chosen to go to, counted from 0; nothing when the list was closed without a choice.
    std::optional<int> Execute(const std::vector<TPlausibilityWarning>& warnings);
    // After Execute: the flag warning whose flag is to move, when "Vlag ervoor" closed the list.
    std::optional<TPlausibilityWarning> FlagMoveChosen() const { return flagMove_; }

    QTreeWidget* List = nullptr;
    QLabel* Summary = nullptr;
    QPushButton* GoButton = nullptr;
    QPushButton* FlagButton = nullptr;
    QPushButton* CloseButton = nullptr;

private:
    void Choose();
    void FitListToTexts();
    void ChooseFlagMove();
    const TPlausibilityWarning* Current() const;
    std::optional<int> chosen_;
    std::optional<TPlausibilityWarning> flagMove_;
    std::vector<TPlausibilityWarning> warnings_;
};

// "Controle-instellingen ...": each rule on or off and how strict it is.
class TControleInstellingen : public QDialog {
    Q_OBJECT
public:
    explicit TControleInstellingen(QWidget* parent = nullptr);

    // The limits as changed on OK; nothing on cancel.
    std::optional<TPlausibilityLimits> Execute(const TPlausibilityLimits& limits);

    void Show(const TPlausibilityLimits& limits);
    TPlausibilityLimits Limits() const;

    QCheckBox* TooSoonBox = nullptr;
    QSpinBox* TooSoonPercent = nullptr;
    QCheckBox* ShortLapBox = nullptr;
    QSpinBox* ShortLapPercent = nullptr;
    QCheckBox* MissedBox = nullptr;
    QDoubleSpinBox* MissedFactor = nullptr;
    QSpinBox* UsualFrom = nullptr;
    QPushButton* DefaultsButton = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
};
