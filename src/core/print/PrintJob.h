#pragma once

#include <functional>

#include <QLocale>
#include <QString>

#include "model/DateTime.h"
#include "model/FontSpec.h"
#include "print/PrinterDevice.h"

class TStringGrid;
struct TSettingsRec;

// One print command from start to end, shared by the print dialog and the command-line tool so both count and
// print the same pages; and the print options, from the dialog's boxes to the settings record and back.

// PrintOrientation values, and the items of the dialog's "Afdrukstand".
inline constexpr qint32 kOrientationPortrait = 0;
inline constexpr qint32 kOrientationLandscape = 1;
inline constexpr qint32 kOrientationAutomatic = 2;

// The print dialog's choices, box for box. The settings record keeps them between runs.
struct TPrintOptions {
    qint32 Orientation = kOrientationAutomatic;
    bool ResultsOnly = false;
    TFontSpec Font; // its size as it prints (PrinterFontPoints)
    quint32 ResultColor = 0;
    bool ColorResults = false;
    bool ResultsBold = false;
    qint32 ShadePercent = 0; // 0 to 100
    qint32 MarginLeft = 0;
    qint32 MarginRight = 0;
    qint32 MarginTop = 0;
    qint32 MarginBottom = 0;
    bool PageNumbers = false;
    bool Date = false;
    bool Time = false;
    bool FileName = false;
    bool OwnText = false;
    QString Text; // at most kOwnTextCapacity characters

    friend bool operator==(const TPrintOptions&, const TPrintOptions&) = default;
};

// What a job prints with: the dialog's choices as PrintJobOptionsFrom makes them fit the race. Of the orientation the
// job only asks whether it is automatic; otherwise the printer's present orientation counts.
using TPrintJobOptions = TPrintOptions;

enum class TPrintJobEnd { Printed, Declined, Failed };

struct TPrintJobOutcome {
    TPrintJobEnd End = TPrintJobEnd::Failed;
    qint32 CountPagesValue = 0; // as CountPages answered it; 0 when the job failed before counting
    QString Error;              // the device's message when the job failed
};

// Asked with the page-count question once the pages are counted; true prints, false discards.
using TPageCountConfirm = std::function<bool(const QString& question)>;

// Lays out, counts, asks and prints or discards, all with the job's options; `settings` is left as it is. On any
// failure the open document is discarded.
TPrintJobOutcome RunPrintJob(TPrinterDevice& device, const TStringGrid& grid, const TSettingsRec& settings,
                             const TPrintJobOptions& options, const QString& currentFileName, const TClock& clock,
                             const QLocale& locale, const TPageCountConfirm& confirm);

// The print dialog's own first-use choices, written into the print fields; the marker is left alone.
void SetFirstUsePrintSettings(TSettingsRec& settings);
// The stored orientation as one of the three choices; a value from nowhere means automatic, the first-use choice.
qint32 PrintOrientationChoice(qint32 stored);
// A print font size as it is printed: at most 200 points, and the usual 10 points for no size at all. A size from
// an outside settings file must neither vanish nor give a line taller than the engine can count.
qint32 PrinterFontPoints(qint32 points);

// The choices a settings record holds, as the dialog's boxes show them: the orientation as one of the three, the
// font size as it prints, only the four style bits, the shade within 0 to 100, the own text cut to its capacity.
TPrintOptions PrintOptionsFromSettings(const TSettingsRec& settings);
// Stores the choices (strings cut to their capacity) and marks the record as holding print settings.
void StorePrintOptions(TSettingsRec& settings, const TPrintOptions& options);
// The job for these choices. `hasFileName` says whether there is a race file whose name the header could show.
TPrintJobOptions PrintJobOptionsFrom(const TPrintOptions& options, bool hasFileName);
// The orientation a job starts from: landscape when chosen, otherwise portrait ("Automatisch" decides while the
// pages are laid out).
TPrinterOrientation StartOrientation(const TPrintOptions& options);

// The page count in the question's words, without the question: "Er zijn 2 x 3 pagina's."
QString PageCountText(qint32 countPagesValue);
