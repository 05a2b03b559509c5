#pragma once

#include "Panels.h"
#include "Timing.h"

class QLabel;
class QToolButton;

// The timing strip at the bottom of the main window: the registration toggle, the race clock, the last lap
// time and the fastest lap. It only shows; the main window feeds it.
class TTimingStrip : public TPanel {
    Q_OBJECT
public:
    explicit TTimingStrip(QWidget* parent = nullptr);

    // Puts the texts the timing gave into their labels; absent texts leave a label as it is.
    void Show(const TTimingLabels& labels);
    void Show(const TCellReadout& readout);

    QToolButton* SpeedButton1; // time registration
    QLabel* Label2;            // race clock
    QLabel* Label3;
    QLabel* Label4; // lap time readout
    QLabel* Label5;
    QLabel* Label6; // fastest lap
    QLabel* Label7;
    QLabel* Label8; // start number of the fastest lap
    QToolButton* SpeedButton2; // reset fastest lap

private:
    void Panel2Resize();
};
