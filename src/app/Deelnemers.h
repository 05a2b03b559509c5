#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;
class TEntryList;

// The entry list in a table, by start number, with a button to load a club's list from a CSV or tab-separated
// file. The list belongs to the race: a list loaded here goes to `take`, which puts it where `entries` refers to. A
// file that is no entry list leaves the list as it was.
class TDeelnemers : public QDialog {
    Q_OBJECT
public:
    TDeelnemers(const TEntryList& entries, std::function<void(TEntryList)> take, QWidget* parent = nullptr);

    // Fills the table from the list as it is now.
    void ShowEntries();
    // "Laden ..." without its file dialog. True when the list was replaced.
    bool LoadFile(const QString& path);

    QTableWidget* Table = nullptr;
    QLabel* CountLabel = nullptr;
    QPushButton* LoadButton = nullptr;
    QPushButton* CloseButton = nullptr;

signals:
    // A new list was loaded and taken.
    void entriesLoaded();

private:
    void LoadButtonClick();

    const TEntryList& entries_;
    std::function<void(TEntryList)> take_;
};
