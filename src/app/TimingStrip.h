#pragma once

#include "Panels.h"
#include "timing/Timing.h"

#include <vector>

class QLabel;
class QToolButton;

// The timing strip at the bottom of the main window: the registration toggle, the race clock, the last lap
// time and the fastest lap. It shows the texts the race answers and reports what the operator clicks. Its controls
// stand where they were designed as long as their texts fit; where the font needs more room, or a text is longer
// than the longest the strip was laid out for, the slots widen and the strip asks for the width to show everything.
class TTimingStrip : public TPanel {
    Q_OBJECT
public:
    explicit TTimingStrip(QWidget* parent = nullptr);

    // Puts the texts the timing gave into their labels; absent texts leave a label as it is.
    void Show(const TTimingLabels& labels);
    void Show(const TCellReadout& readout);
    // The registration toggle as the race has it, without reporting a click.
    void ShowRegistration(bool on);

signals:
    // The registration toggle was clicked; `on` is its new state.
    void registrationToggled(bool on);
    void fastestLapResetClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void Panel2Resize();
    // Sizes the slots and the strip for the fonts and texts the labels now have.
    void FitToFont();
    // Left edges of the clock, its caption and the readout.
    std::vector<int> LeftSlots() const;
    // Distances from the right edge to "Snelste ronde =", the lap, "door nr:", the rider and the reset button.
    std::vector<int> RightSlots() const;

    QToolButton* SpeedButton1; // time registration
    QLabel* Label2;            // race clock
    QLabel* Label3;
    QLabel* Label4; // lap time readout
    QLabel* Label5;
    QLabel* Label6; // fastest lap
    QLabel* Label7;
    QLabel* Label8;            // start number of the fastest lap
    QToolButton* SpeedButton2; // reset fastest lap
    int baseline_ = 0;
};
