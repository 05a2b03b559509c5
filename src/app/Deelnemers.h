#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;
class TEntryList;

// The entry list in a table, by start number, with a button to load a club's list from a CSV or tab-separated
// file. The list belongs to the window; a file that is no entry list leaves it as it was.
class TDeelnemers : public QDialog {
    Q_OBJECT
public:
    TDeelnemers(TEntryList& entries, QWidget* parent = nullptr);

    // Fills the table from the list as it is now.
    void ShowEntries();
    // "Laden ..." without its file dialog. True when the list was replaced.
    bool LoadFile(const QString& path);

    QTableWidget* Table = nullptr;
    QLabel* CountLabel = nullptr;
    QPushButton* LoadButton = nullptr;
    QPushButton* CloseButton = nullptr;

signals:
    // A new list was loaded into the window's list.
    void entriesLoaded();

private:
    void LoadButtonClick();

    TEntryList& entries_;
};
