/*
 * Shows the race's entry list as a read-only table sorted by start number, and replaces that list
 * from a chosen file. The constructor builds the widgets and fills the table through ShowEntries.
 * The load button asks for a path and passes it to LoadFile. LoadFile reads the file, hands a good
 * list to the take callback, refills the table from entries_ (which refers to the list that
 * callback updates) and emits entriesLoaded. A read that yields no list leaves everything as it
 * was and only informs the operator.
 */
#include "Deelnemers.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

#include "DialogFont.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"
#include "files/EntryListFile.h"

namespace {
// One table column: its header, the TEntryList column flag it needs, and the TEntry member it
// shows.
struct TEntryColumn {
    QString Title;
    int Needs; // TEntryList column flag; 0 for the columns every list has
    QString TEntry::*Field;
};

// Columns in table order. Nr and Naam always show; the others show only when the list has their
// flag.
const TEntryColumn kColumns[] = {
    {QStringLiteral("Nr"), 0, &TEntry::StartNumber},
    {QStringLiteral("Naam"), 0, &TEntry::Name},
    {QStringLiteral("Club"), TEntryList::ClubColumn, &TEntry::Club},
    {QStringLiteral("Klasse"), TEntryList::ClassColumn, &TEntry::Class},
    {QStringLiteral("Merk"), TEntryList::MachineColumn, &TEntry::Machine},
};

// Singular only for exactly one entry: 1 gives "1 deelnemer", 3 gives "3 deelnemers".
QString CountText(qsizetype count) {
    return count == 1 ? QStringLiteral("1 deelnemer") : QStringLiteral("%1 deelnemers").arg(count);
}
} // namespace

TDeelnemers::TDeelnemers(const TEntryList& entries, std::function<void(TEntryList)> take, QWidget* parent)
    : QDialog(parent), entries_(entries), take_(std::move(take)) {
    setObjectName(QStringLiteral("Deelnemers"));
    setProperty("helpContext", 60);
    setWindowTitle(QStringLiteral("Deelnemers"));
    setFont(DesignDialogFont(11));
    Table = new QTableWidget(this);
    Table->setObjectName(QStringLiteral("Table"));
    // The table is view-only, so entries change only by loading a file.
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->verticalHeader()->hide();
    Table->horizontalHeader()->setStretchLastSection(true);
    CountLabel = new QLabel(this);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));
    LoadButton = new QPushButton(QStringLiteral("&Laden ..."), this);
    LoadButton->setObjectName(QStringLiteral("LoadButton"));
    CloseButton = new QPushButton(QStringLiteral("&Sluiten"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CountLabel, 1);
    buttons->addWidget(LoadButton);
    buttons->addWidget(CloseButton);
    auto* column = new QVBoxLayout(this);
    column->addWidget(Table, 1);
    column->addLayout(buttons);
    connect(LoadButton, &QPushButton::clicked, this, &TDeelnemers::LoadButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    // Starts at 560 by 420 unless the laid-out widgets need more.
    resize(QSize(560, 420).expandedTo(minimumSizeHint()));
    // Filled here so the first showing already holds the current list.
    ShowEntries();
}

void TDeelnemers::ShowEntries() {
    std::vector<const TEntryColumn*> shown;
    // A flag column shows when its bit is set in the list's Columns mask.
    for (const TEntryColumn& column : kColumns)
        if (column.Needs == 0 || (entries_.Columns() & column.Needs))
            shown.push_back(&column);
    // Pointers into the list's own entries are sorted, so the list keeps its file order. They stay
    // valid only while the list is unchanged.
    std::vector<const TEntry*> rows;
    rows.reserve(entries_.Entries().size());
    for (const TEntry& entry : entries_.Entries())
        rows.push_back(&entry);
    // Stable: two numbers the order cannot tell apart keep the order of the file.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TEntry* a, const TEntry* b) { return StartNumberLess(a->StartNumber, b->StartNumber); });

    // Drops the old items and headers before the new counts are set.
    Table->clear();
    Table->setColumnCount(static_cast<int>(shown.size()));
    Table->setRowCount(static_cast<int>(rows.size()));
    QStringList titles;
    for (const TEntryColumn* column : shown)
        titles << column->Title;
    Table->setHorizontalHeaderLabels(titles);
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
        for (int col = 0; col < static_cast<int>(shown.size()); ++col)
            Table->setItem(row, col, new QTableWidgetItem(rows[static_cast<size_t>(row)]->*(shown[col]->Field)));
    Table->resizeColumnsToContents();
    // An empty list reads as none loaded, not as zero entries.
    CountLabel->setText(entries_.IsEmpty() ? QStringLiteral("Geen deelnemerslijst geladen.")
                                           : CountText(entries_.Size()));
}

void TDeelnemers::LoadButtonClick() {
    const QString path =
        FileDialogs::GetOpenFileName(this, QStringLiteral("Deelnemerslijst (*.csv *.txt *.tsv);;Alle bestanden (*)"));
    if (!path.isEmpty())
        LoadFile(path);
}

bool TDeelnemers::LoadFile(const QString& path) {
    TEntryListImport read = ReadEntryListFile(path);
    const QString name = QFileInfo(path).fileName();
    // Without a list nothing reaches take_, so the race's list stays as it was.
    if (!read.List) {
        QString text =
            QStringLiteral("%1 is niet geladen: %2\nDe deelnemerslijst is niet veranderd.").arg(name, read.Error);
        if (!read.Problems.empty())
            text += u'\n' + EntryListProblemText(read.Problems);
        MessageBoxes::Inform(this, text);
        return false;
    }
    // take_ must update the list entries_ refers to before ShowEntries reads it again.
    take_(std::move(*read.List));
    ShowEntries();
    emit entriesLoaded();
    // A list with problem lines still loads, and the operator is told which lines had problems.
    if (!read.Problems.empty())
        MessageBoxes::Inform(
            this,
            QStringLiteral("%1 is geladen, maar niet elke regel:\n%2").arg(name, EntryListProblemText(read.Problems)));
    return true;
}
