#pragma once

#include "checks/Compare.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QLabel;
class QPushButton;
class QTableView;
class TCompareModel;

// "Vergelijken met ...": the own passing list beside another operator's, aligned row by row, each difference
// coloured. Going to a line and taking a line over are asked of the window, which owns the list; the window then
// hands the list back through SetOwnLines and the comparison is made again.
class TVergelijk : public QDialog {
    Q_OBJECT
public:
    TVergelijk(const QString& otherName, const QStringList& otherLines, QWidget* parent = nullptr);
    ~TVergelijk() override;

    void SetOwnLines(const QStringList& ownLines);
    const std::vector<TLineDifference>& Differences() const { return differences_; }
    const std::vector<TCompareRow>& Rows() const { return rows_; }
    // The difference of the selected row, -1 when the row is one both lists share.
    int SelectedDifference() const;
    // Selects the row of a difference and shows it.
    void SelectDifference(int difference);

    QLabel* Summary = nullptr;
    QTableView* Table = nullptr;
    QPushButton* PreviousButton = nullptr;
    QPushButton* NextButton = nullptr;
    QPushButton* GoButton = nullptr;
    QPushButton* TakeOverButton = nullptr;
    QPushButton* CloseButton = nullptr;

    static QColor ChangedColor() { return QColor(0xFF, 0xE0, 0x80); }
    static QColor OnlyOneColor() { return QColor(0xFF, 0xB0, 0xB0); }

signals:
    // The own list's line to put the caret on, from 0.
    void goToLine(int line);
    void takeOver(const TLineDifference& difference);

private:
    void StepDifference(int step);
    void UpdateButtons();
    int SelectedRow() const;

    QStringList own_;
    QStringList other_;
    std::vector<TLineDifference> differences_;
    std::vector<TCompareRow> rows_;
    TCompareModel* model_ = nullptr;
};
