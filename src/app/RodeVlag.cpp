/*
 * Asks the lap at which a stopped race is classified and publishes the result at that lap. The
 * dialog's spin box runs from 1 to the leader's lap count and starts at the offered lap. Each
 * change rebuilds the preview table from RaceRedFlagSheet, and Execute recomputes the sheet once
 * more on OK. PublishRedFlagResult refuses a chart without laps, runs the dialog and asks for a
 * file name. It then builds the bytes in the format that the extension names and writes them
 * durably, reporting each failure with a message.
 */
#include "RodeVlag.h"

#include "DialogFont.h"
#include "DialogParts.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"

#include "day/Practice.h"
#include "day/RaceRedFlag.h"
#include "files/DurableWrite.h"
#include "race/Race.h"

#include "DaySheetFile.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

TRodeVlag::TRodeVlag(const TRace& race, const TSheetHeading& heading, QWidget* parent)
    : QDialog(parent), race_(race), heading_(heading) {
    setObjectName(QStringLiteral("RodeVlag"));
    setWindowTitle(QStringLiteral("Rode vlag"));
    setProperty("helpContext", 110);
    setFont(DesignDialogFont(11));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    column->addLayout(form);
    const int leaderLaps = LeaderLaps(race.Grid());
    Lap = new QSpinBox(this);
    Lap->setObjectName(QStringLiteral("Lap"));
    // With no laps the range is 1 to 1, so it stays valid.
    Lap->setRange(1, std::max(leaderLaps, 1));
    // An offered lap below 1 starts at 1; the spin box caps anything above the leader's laps.
    Lap->setValue(std::max(OfferedRedFlagLap(race.Grid()), 1));
    form->addRow(QStringLiteral("&Uitslag na ronde:"), Lap);

    auto* orderLabel = new QLabel(QStringLiteral("&Volgorde na die ronde:"), this);
    column->addWidget(orderLabel);
    Preview = new QTableWidget(this);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Preview->setSelectionBehavior(QAbstractItemView::SelectRows);
    Preview->verticalHeader()->hide();
    Preview->horizontalHeader()->setStretchLastSection(true);
    // Room for the class, place, number, a name, the laps and a status such as "10 s straf (geen tijden)".
    Preview->setMinimumSize(Preview->fontMetrics().averageCharWidth() * 78, Preview->fontMetrics().height() * 14);
    orderLabel->setBuddy(Preview);
    column->addWidget(Preview, 1);

    const TOkCancelRow buttons = AddOkCancelRow(this, column);
    OkButton = buttons.Ok;
    CancelButton = buttons.Cancel;
    // The constructor calls ShowPreview once, so the table is filled before the first change.
    connect(Lap, &QSpinBox::valueChanged, this, &TRodeVlag::ShowPreview);
    ShowPreview();
}

std::optional<TDaySheet> TRodeVlag::Sheet() const {
    return RaceRedFlagSheet(race_, Lap->value(), heading_);
}

void TRodeVlag::ShowPreview() {
    const std::optional<TDaySheet> sheet = Sheet();
    Preview->clear();
    Preview->setRowCount(0);
    // Without a sheet at this lap the table stays empty, with no columns.
    if (!sheet)
        return;
    // One list for every class: the class first where the sheet has more than one table.
    const bool byClass = std::any_of(sheet->Tables.cbegin(), sheet->Tables.cend(),
                                     [](const TDaySheetTable& table) { return !table.Title.isEmpty(); });
    QStringList columns;
    // The header is taken from the table with the most columns; rows of narrower tables leave
    // their last cells empty. For example, tables with 5 and 6 columns give 6 headers, or 7 with
    // "Klasse".
    for (const TDaySheetTable& table : sheet->Tables)
        if (table.Columns.size() > columns.size())
            columns = table.Columns;
    if (byClass)
        columns.prepend(QStringLiteral("Klasse"));
    Preview->setColumnCount(static_cast<int>(columns.size()));
    Preview->setHorizontalHeaderLabels(columns);
    for (const TDaySheetTable& table : sheet->Tables)
        for (const QStringList& row : table.Rows) {
            const int r = Preview->rowCount();
            Preview->insertRow(r);
            const QStringList cells = byClass ? QStringList{table.Title} + row : row;
            for (int c = 0; c < static_cast<int>(cells.size()); ++c)
                Preview->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
    Preview->resizeColumnsToContents();
    // Every column in sight without scrolling sideways, as far as the screen allows.
    int width = 2 * Preview->frameWidth() + Preview->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < Preview->columnCount(); ++c)
        width += Preview->columnWidth(c);
    const QScreen* screen = this->screen();
    // Without a screen the room equals the width, so there is no cap.
    const int room = screen ? screen->availableGeometry().width() * 9 / 10 : width;
    Preview->setMinimumWidth(std::min(std::max(Preview->minimumWidth(), width), room));
}

std::optional<TDaySheet> TRodeVlag::Execute() {
    Lap->setFocus();
    // Selecting the number lets the first key typed replace it.
    Lap->selectAll();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // The sheet is built again at the final lap, which can still give nothing.
    return Sheet();
}

void PublishRedFlagResult(QWidget* parent, const TRace& race, const TSheetHeading& heading) {
    // Checked here because the dialog needs at least one lap.
    if (LeaderLaps(race.Grid()) < 1) {
        MessageBoxes::Inform(parent, QStringLiteral("De kaart heeft nog geen ronden: er is geen uitslag bij een rode "
                                                    "vlag te maken."));
        return;
    }
    TRodeVlag dialog(race, heading, parent);
    const std::optional<TDaySheet> sheet = dialog.Execute();
    if (!sheet)
        return;
    // Beside the race, under its name, apart from its full result.
    const QFileInfo file(race.FileName());
    // For a race file kart.dat in folder D the preset is D/kart-rode-vlag followed by the HTML
    // extension; an unsaved race gets no preset.
    const QString preset = race.FileName().isEmpty()
                               ? QString()
                               : file.dir().filePath(file.completeBaseName() + QStringLiteral("-rode-vlag") +
                                                     SheetFormatExtension(TSheetFormat::Html));
    const QString path = FileDialogs::GetSheetFileName(parent, preset);
    // An empty name means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    const QString name = QFileInfo(path).fileName();
    // An extension that names no known format is written as HTML.
    const QByteArray bytes = DaySheetBytes(*sheet, SheetFormatFromPath(path).value_or(TSheetFormat::Html));
    if (bytes.isEmpty()) {
        MessageBoxes::Inform(parent, QStringLiteral("Fout: de uitslag %1 kan niet worden gemaakt.").arg(name));
        return;
    }
    if (const TFileWrite written = WriteFileDurably(path, bytes); !written)
        MessageBoxes::Inform(
            parent, QStringLiteral("Fout: de uitslag %1 kan niet worden bewaard (%2).").arg(name, written.Reason));
}
