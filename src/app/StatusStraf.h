#pragma once

#include "model/RaceStatus.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "Status en straffen": the officials' decision about one rider in this race. The start number comes from the
// chart cell it was asked for, or is typed; his current decision is shown as soon as the number is known.
class TStatusStraf : public QDialog {
    Q_OBJECT
public:
    using TLookup = std::function<TRiderDecision(const QString& startNumber)>;
    explicit TStatusStraf(TLookup lookup, QWidget* parent = nullptr);

    // The decision as changed on OK; nothing on cancel or without a start number.
    std::optional<TRiderDecision> Execute(const QString& startNumber);

    void Show(const TRiderDecision& status);
    TRiderDecision Status() const;

    QLineEdit* StartNumber = nullptr;
    QCheckBox* Disqualified = nullptr;
    QSpinBox* Places = nullptr;
    QSpinBox* Laps = nullptr;
    QDoubleSpinBox* Seconds = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    TLookup lookup_;
};
