#pragma once

#include <functional>

#include <QLocale>
#include <QString>

#include "DateTime.h"
#include "FontSpec.h"
#include "PrinterDevice.h"

class TStringGrid;
struct TSettingsRec;

// One print command from start to end, shared by the print dialog and the command-line tool so both count and
// print the same pages.

// What a job prints with: the dialog reads it from its controls, the command-line tool from the settings record.
struct TPrintJobOptions {
    TFontSpec Font;
    quint32 ResultColor = 0;
    bool ColorResults = false;
    bool PageNumbers = false;
    bool Date = false;
    bool Time = false;
    bool FileName = false; // only when there is a race file to name
    bool OwnText = false;
    QString Text;
    qint32 ShadePercent = 0;
    qint32 MarginTop = 0;
    qint32 MarginBottom = 0;
    qint32 MarginLeft = 0;
    qint32 MarginRight = 0;
    bool AutomaticOrientation = false; // otherwise the printer's present orientation
};

enum class TPrintJobEnd { Printed, Declined, Failed };

struct TPrintJobOutcome {
    TPrintJobEnd End = TPrintJobEnd::Failed;
    qint32 CountPagesValue = 0; // as CountPages answered it; 0 when the job failed before counting
    QString Error;              // the device's message when the job failed
};

// Asked with the page-count question once the pages are counted; true prints, false discards.
using TPageCountConfirm = std::function<bool(const QString& question)>;

// Lays out, counts, asks and prints or discards. `settings` must already hold the job's print flags: the engine
// reads "results only" and "results in bold" from it. On any failure the open document is discarded.
TPrintJobOutcome RunPrintJob(PrinterDevice& device, const TStringGrid& grid, const TSettingsRec& settings,
                             const TPrintJobOptions& options, const QString& currentFileName, const TClock& clock,
                             const QLocale& locale, const TPageCountConfirm& confirm);

// PrintOrientation values.
inline constexpr qint32 kOrientationPortrait = 0;
inline constexpr qint32 kOrientationLandscape = 1;
inline constexpr qint32 kOrientationAutomatic = 2;

// The print dialog's own first-use choices, written into the print fields; the marker is left alone.
void SetFirstUsePrintSettings(TSettingsRec& settings);
// The stored orientation as one of the three choices; a value from nowhere means automatic, the first-use choice.
qint32 PrintOrientationChoice(qint32 stored);
// The print options a settings record holds (give a record without stored print settings the first-use ones
// first). `hasFileName` says whether there is a race file whose name the header could show.
TPrintJobOptions PrintJobOptionsFromSettings(const TSettingsRec& settings, bool hasFileName);

// The page count in the question's words, without the question: "Er zijn 2 x 3 pagina's."
QString PageCountText(qint32 countPagesValue);
