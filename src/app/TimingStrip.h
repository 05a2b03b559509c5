#pragma once

#include "Panels.h"
#include "Timing.h"

class QLabel;
class QToolButton;

// The timing strip at the bottom of the main window: the registration toggle, the race clock, the last lap
// time and the fastest lap. It shows the texts the race answers and reports what the operator clicks.
class TTimingStrip : public TPanel {
    Q_OBJECT
public:
    explicit TTimingStrip(QWidget* parent = nullptr);

    // Puts the texts the timing gave into their labels; absent texts leave a label as it is.
    void Show(const TTimingLabels& labels);
    void Show(const TCellReadout& readout);

signals:
    // The registration toggle was clicked; `on` is its new state.
    void registrationToggled(bool on);
    void fastestLapResetClicked();

private:
    void Panel2Resize();

    QToolButton* SpeedButton1; // time registration
    QLabel* Label2;            // race clock
    QLabel* Label3;
    QLabel* Label4; // lap time readout
    QLabel* Label5;
    QLabel* Label6; // fastest lap
    QLabel* Label7;
    QLabel* Label8;            // start number of the fastest lap
    QToolButton* SpeedButton2; // reset fastest lap
};
