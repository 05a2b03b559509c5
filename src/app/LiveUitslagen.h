#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TLiveResults;

// "Live uitslagen ...": switches the live pages on and off, the port they are on, whether names and clubs are
// hidden, and shows where a phone finds them (links and a QR code) and how many are watching. Each change takes
// effect at once and is kept in the preferences.
class TLiveUitslagen : public QDialog {
    Q_OBJECT
public:
    TLiveUitslagen(TLiveResults& live, QWidget* parent = nullptr);

    QCheckBox* OnBox = nullptr;
    QSpinBox* PortEdit = nullptr;
    QCheckBox* HideNamesBox = nullptr;
    QLabel* Links = nullptr;
    QLabel* QrCode = nullptr;
    QLabel* ViewerCount = nullptr;
    QPushButton* CloseButton = nullptr;

private:
    void SwitchOn(bool on);
    void ChangeHideNames(bool hide);
    void ShowState();
    void ShowViewers();

    TLiveResults& live_;
};

struct TLiveOptions;
// What the pages may show, from the preferences: names hidden or not, the event's name and place.
TLiveOptions LiveOptionsFromPreferences();
// Switches the live results on with the preferences' choice: the Dutch message when the port cannot be used.
QString StartLiveFromPreferences(TLiveResults& live);
// "1 kijker", "3 kijkers"
QString ViewerCountText(int viewers);
