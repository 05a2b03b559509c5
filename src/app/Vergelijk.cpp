/*
 * The comparison dialog keeps both lists, the differences and the aligned rows as its own members,
 * and refills all of them in SetOwnLines: CompareLines finds the differences, AlignedRows turns
 * them into rows, each tagged with its difference index or -1, and the model is reset to show
 * them. The table stays empty until SetOwnLines is first called. The buttons walk from difference
 * to difference or hand the selected line or difference to the owner through goToLine and
 * takeOver. UpdateButtons keeps their enabled state in step with the current row.
 */
#include "Vergelijk.h"

#include "DialogFont.h"
#include "model/PassingList.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

// The aligned rows as a table: line number and text of each side. Rows are only read when shown, so a long race
// costs no widget per line.
class TCompareModel : public QAbstractTableModel {
public:
    // Holds references rather than copies, so each Reload shows whatever the dialog has just put
    // into its own members.
    TCompareModel(const QStringList& own, const QStringList& other, const std::vector<TCompareRow>& rows,
                  QObject* parent)
        : QAbstractTableModel(parent), own_(own), other_(other), rows_(rows) {}

    // The data has already been replaced when this is called, so the reset only tells the view to
    // read every row again.
    void Reload() {
        beginResetModel();
        endResetModel();
    }

    // A flat table: only the invisible root has rows.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // Indexed by section, which columnCount keeps to 0..3.
        static const char* const kTitles[] = {"Regel", "Eigen lijst", "Regel", "Andere lijst"};
        return QString::fromLatin1(kTitles[section]);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()))
            return {};
        const TCompareRow& row = rows_[static_cast<size_t>(index.row())];
        const bool ownSide = index.column() < 2;
        const int line = ownSide ? row.LineA : row.LineB;
        switch (role) {
        case Qt::DisplayRole:
            if (line < 0)
                return {};
            if (index.column() % 2 == 0)
                return line + 1;
            // QStringList::value gives an empty string for an index outside the list.
            return ownSide ? own_.value(line) : other_.value(line);
        case Qt::BackgroundRole:
            // Shared rows keep the view's own background; Changed rows get ChangedColor, and any
            // other kind gets OnlyOneColor.
            if (row.Kind == TCompareRowKind::Same)
                return {};
            return row.Kind == TCompareRowKind::Changed ? TVergelijk::ChangedColor() : TVergelijk::OnlyOneColor();
        case Qt::TextAlignmentRole:
            // Only the number columns are right-aligned.
            return index.column() % 2 == 0 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        default:
            return {};
        }
    }

private:
    const QStringList& own_;
    const QStringList& other_;
    const std::vector<TCompareRow>& rows_;
};

// The other list is stored once here; the own side stays empty until SetOwnLines supplies it.
TVergelijk::TVergelijk(const QString& otherName, const QStringList& otherLines, QWidget* parent)
    : QDialog(parent), other_(otherLines) {
    setObjectName(QStringLiteral("Vergelijk"));
    setProperty("helpContext", 80);
    setWindowTitle(QStringLiteral("Vergelijken met %1").arg(otherName));
    setFont(DesignDialogFont(11));
    auto* column = new QVBoxLayout(this);
    Summary = new QLabel(this);
    Summary->setObjectName(QStringLiteral("Summary"));
    column->addWidget(Summary);
    // The model is handed the members while they are still empty; it sees each later refill
    // through its references.
    model_ = new TCompareModel(own_, other_, rows_, this);
    Table = new QTableView(this);
    Table->setObjectName(QStringLiteral("Table"));
    Table->setModel(model_);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->verticalHeader()->hide();
    // A fixed row height lets the view size all rows from the font without measuring each one.
    Table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The number columns can be resized by hand, and the two text columns share the remaining
    // width.
    Table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    Table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Interactive);
    Table->setMinimumSize(460, 300);
    column->addWidget(Table, 1);

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // None of these buttons becomes the dialog's default when it takes focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    PreviousButton = button("PreviousButton", QStringLiteral("&Vorig verschil"));
    NextButton = button("NextButton", QStringLiteral("Vo&lgend verschil"));
    buttons->addStretch(1);
    GoButton = button("GoButton", QStringLiteral("&Ga naar regel"));
    TakeOverButton = button("TakeOverButton", QStringLiteral("&Overnemen"));
    CloseButton = button("CloseButton", QStringLiteral("&Sluiten"));
    column->addLayout(buttons);

    connect(PreviousButton, &QPushButton::clicked, this, [this] { StepDifference(-1); });
    connect(NextButton, &QPushButton::clicked, this, [this] { StepDifference(1); });
    connect(GoButton, &QPushButton::clicked, this, [this] {
        const int row = SelectedRow();
        if (row < 0)
            return;
        // This relies on every row without an own line belonging to a difference, whose LineA then
        // gives the position.
        const TCompareRow& r = rows_[static_cast<size_t>(row)];
        // A line the own list lacks would go where the other list's line stands.
        emit goToLine(r.LineA >= 0 ? r.LineA : differences_[static_cast<size_t>(r.Difference)].LineA);
    });
    // Going through click keeps a double-click subject to GoButton's enabled state.
    connect(Table, &QTableView::doubleClicked, GoButton, &QPushButton::click);
    connect(TakeOverButton, &QPushButton::clicked, this, [this] {
        const int difference = SelectedDifference();
        // Rows that both lists share have no difference to take over.
        if (difference >= 0)
            emit takeOver(differences_[static_cast<size_t>(difference)]);
    });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    // Follows the current row however it moves, by keyboard or mouse, so the buttons always match
    // the selection.
    connect(Table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TVergelijk::UpdateButtons);
}

TVergelijk::~TVergelijk() = default;

void TVergelijk::SetOwnLines(const QStringList& ownLines) {
    // Keep the place: the difference after the one just handled is the natural next one.
    const int row = std::max(0, SelectedRow());
    own_ = ownLines;
    // TStringListLines only wraps the members by reference for the duration of this call.
    differences_ = CompareLines(TStringListLines(own_), TStringListLines(other_));
    rows_ = AlignedRows(static_cast<int>(own_.size()), static_cast<int>(other_.size()), differences_);
    // The view must know the new rows before selectRow below can pick one of them.
    model_->Reload();
    Summary->setText(differences_.empty() ? QStringLiteral("Geen verschillen.")
                                          : QStringLiteral("%1 verschil(len).").arg(differences_.size()));
    if (!rows_.empty()) {
        // Clamped to the last row. For example, with row 12 selected and 10 rows now, row 9 is
        // selected.
        const int next = std::min(row, static_cast<int>(rows_.size()) - 1);
        Table->selectRow(next);
        // A shared row moves on to the next difference below it; if there is none, the shared row
        // stays selected.
        if (rows_[static_cast<size_t>(next)].Difference < 0)
            StepDifference(1);
    }
    UpdateButtons();
}

int TVergelijk::SelectedRow() const {
    const QModelIndex current = Table->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

int TVergelijk::SelectedDifference() const {
    const int row = SelectedRow();
    // The selected row's difference index, or -1 when no row is selected.
    return row < 0 ? -1 : rows_[static_cast<size_t>(row)].Difference;
}

void TVergelijk::SelectDifference(int difference) {
    // Takes the first row of the difference, because the rows of one difference lie together.
    const auto it = std::find_if(rows_.begin(), rows_.end(),
                                 [difference](const TCompareRow& r) { return r.Difference == difference; });
    if (it == rows_.end())
        return;
    const int row = static_cast<int>(it - rows_.begin());
    Table->selectRow(row);
    Table->scrollTo(model_->index(row, 0), QAbstractItemView::PositionAtCenter);
    UpdateButtons();
}

// Walks from the current row in the direction of step (1 or -1) to the first row of another
// difference. With differences [-1, 0, 0, -1, 1] and row 1 selected, step 1 skips rows 2 and 3 and
// selects row 4. Step -1 from row 4 meets difference 0 at row 2, and SelectDifference then selects
// row 1. With no row selected, step 1 starts at row 0 and step -1 finds nothing.
void TVergelijk::StepDifference(int step) {
    const int row = SelectedRow();
    for (int r = row + step; r >= 0 && r < static_cast<int>(rows_.size()); r += step) {
        const int difference = rows_[static_cast<size_t>(r)].Difference;
        // Rows of one difference lie together: skip the rest of the current one.
        if (difference >= 0 && (row < 0 || difference != rows_[static_cast<size_t>(row)].Difference)) {
            SelectDifference(difference);
            return;
        }
    }
}

void TVergelijk::UpdateButtons() {
    const int difference = SelectedDifference();
    TakeOverButton->setEnabled(difference >= 0);
    GoButton->setEnabled(SelectedRow() >= 0);
    // Enabled whenever any difference exists, even at an end where a step finds nothing further.
    PreviousButton->setEnabled(!differences_.empty());
    NextButton->setEnabled(!differences_.empty());
}
