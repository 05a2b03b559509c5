/*
 * Runs one print of the lap chart and converts between the stored settings record and the print
 * options. RunPrintJob drives the engine in a fixed order: column data, begin job, margins and
 * chart setup, orientation or column layout, page count, the operator's confirmation, then the
 * chart and the end of the job. Each way out frees the column data, and a failure or refusal
 * aborts the job first. The conversions hold values read back within the bounds the engine
 * accepts.
 */
#include "print/PrintJob.h"

#include <algorithm>
#include <utility>

#include "files/Settings.h"
#include "print/Prnmain.h"

namespace {
constexpr quint32 kRed = 0x0000FF;
constexpr qint32 kMinFontPoints = 1;
constexpr qint32 kMaxFontPoints = 200;
constexpr qint32 kDefaultFontPoints = 10;
constexpr qint32 kShadeMin = 0;
constexpr qint32 kShadeMax = 100;
// The four font style bits a stored style keeps; any other bits read from the settings are masked
// off.
constexpr quint8 kStyleBits = fsBold | fsItalic | fsUnderline | fsStrikeOut;

bool HasFlag(qint32 flags, qint32 flag) {
    return (flags & flag) != 0;
}

// Shared ending of a failed job: the device's own error text when it has one, else a general
// message; the page count is passed through, 0 when the failure came before counting.
TPrintJobOutcome Failed(TPrintObject& po, TPrinterDevice& device, qint32 countPagesValue) {
    TPrintJobOutcome outcome;
    outcome.End = TPrintJobEnd::Failed;
    outcome.CountPagesValue = countPagesValue;
    outcome.Error = device.LastError();
    if (outcome.Error.isEmpty())
        outcome.Error = QStringLiteral("Fout: er kon niet worden afgedrukt.");
    po.AbortJob();
    po.FreeColumnData();
    return outcome;
}
} // namespace

TPrintJobOutcome RunPrintJob(TPrinterDevice& device, const TStringGrid& grid, const TSettingsRec& settings,
                             const TPrintJobOptions& options, const QString& currentFileName, const TClock& clock,
                             const QLocale& locale, const TPageCountConfirm& confirm) {
    // The engine reads "results only" and "results in bold" from its settings record: a copy carries the job's
    // choices there, and the caller's record stays as it is.
    TSettingsRec engineSettings = settings;
    StorePrintOptions(engineSettings, options);
    TPrintObject po(device, grid, engineSettings);
    po.CreateColumnData();
    if (!po.BeginJob())
        return Failed(po, device, 0);
    po.SetMargins(options.MarginTop, options.MarginBottom, options.MarginLeft, options.MarginRight);
    po.SetupChart(options.Font, options.ResultColor, options.ColorResults, options.PageNumbers, options.Date,
                  options.Time, options.FileName, options.OwnText, options.Text, options.ShadePercent);
    // Automatic orientation lets the engine choose, which can fail; a fixed one only lays out the
    // columns.
    if (options.Orientation == kOrientationAutomatic) {
        if (!po.ChooseOrientation())
            return Failed(po, device, 0);
    } else {
        po.LayoutColumns();
    }
    TPrintJobOutcome outcome;
    outcome.CountPagesValue = po.CountPages();
    // The operator sees the page count before anything is printed; declining aborts the job
    // without an error text.
    if (!confirm(PageCountQuestion(outcome.CountPagesValue))) {
        po.AbortJob();
        po.FreeColumnData();
        outcome.End = TPrintJobEnd::Declined;
        return outcome;
    }
    // EndJob is reached only when the chart printed; either failing aborts through Failed with the
    // counted pages.
    if (!po.PrintChart(currentFileName, clock, locale) || !po.EndJob())
        return Failed(po, device, outcome.CountPagesValue);
    po.FreeColumnData();
    outcome.End = TPrintJobEnd::Printed;
    return outcome;
}

// Defaults for a record with no print settings yet: 10 pt Arial in the window text colour,
// automatic orientation, 10 percent shade, 15 on every margin, no own text, and coloured results,
// page numbers and the date switched on.
void SetFirstUsePrintSettings(TSettingsRec& settings) {
    settings.PrintFontName = QStringLiteral("Arial");
    settings.PrintFontSize = 10;
    settings.PrintFontColor = kWindowTextColor;
    settings.PrintFontStyle = 0;
    settings.PrintOrientation = kOrientationAutomatic;
    settings.ResultColor = kRed;
    settings.ShadePercent = 10;
    settings.MarginLeft = 15;
    settings.MarginRight = 15;
    settings.MarginTop = 15;
    settings.MarginBottom = 15;
    settings.OwnText.clear();
    settings.PrintFlags = pfColorResults | pfPageNumbers | pfDate;
}

qint32 PrintOrientationChoice(qint32 stored) {
    // Any stored value outside the range from portrait to automatic falls back to automatic.
    return stored >= kOrientationPortrait && stored <= kOrientationAutomatic ? stored : kOrientationAutomatic;
}

// Examples: 0 or -3 give 10, 12 stays 12, 500 gives 200.
qint32 PrinterFontPoints(qint32 points) {
    // No size at all means the print font's usual size rather than the smallest one.
    return points < kMinFontPoints ? kDefaultFontPoints : std::min(points, kMaxFontPoints);
}

TPrintOptions PrintOptionsFromSettings(const TSettingsRec& settings) {
    TPrintOptions options;
    // Each value read back is brought into the range the engine takes: orientation and font size
    // as checked above, style masked to its four bits, shade clamped to 0 to 100 and the own text
    // cut to its capacity; margins pass as stored.
    options.Orientation = PrintOrientationChoice(settings.PrintOrientation);
    options.Font = TFontSpec{settings.PrintFontName, PrinterFontPoints(settings.PrintFontSize), settings.PrintFontColor,
                             static_cast<quint8>(settings.PrintFontStyle & kStyleBits)};
    options.ResultColor = settings.ResultColor;
    options.ShadePercent = std::clamp(settings.ShadePercent, kShadeMin, kShadeMax);
    options.MarginLeft = settings.MarginLeft;
    options.MarginRight = settings.MarginRight;
    options.MarginTop = settings.MarginTop;
    options.MarginBottom = settings.MarginBottom;
    options.Text = settings.OwnText.left(kOwnTextCapacity);
    const qint32 flags = settings.PrintFlags;
    options.ColorResults = HasFlag(flags, pfColorResults);
    options.PageNumbers = HasFlag(flags, pfPageNumbers);
    options.Date = HasFlag(flags, pfDate);
    options.Time = HasFlag(flags, pfTime);
    options.FileName = HasFlag(flags, pfFileName);
    options.OwnText = HasFlag(flags, pfOwnText);
    options.ResultsOnly = HasFlag(flags, pfResultsOnly);
    options.ResultsBold = HasFlag(flags, pfResultsBold);
    return options;
}

void StorePrintOptions(TSettingsRec& settings, const TPrintOptions& options) {
    settings.PrintOrientation = options.Orientation;
    settings.PrintFontName = options.Font.Name.left(kFontNameCapacity);
    settings.PrintFontSize = options.Font.Size;
    settings.PrintFontStyle = options.Font.Style;
    settings.PrintFontColor = options.Font.Color;
    settings.ResultColor = options.ResultColor;
    settings.ShadePercent = options.ShadePercent;
    settings.MarginLeft = options.MarginLeft;
    settings.MarginRight = options.MarginRight;
    settings.MarginTop = options.MarginTop;
    settings.MarginBottom = options.MarginBottom;
    settings.OwnText = options.Text.left(kOwnTextCapacity);
    // Each option paired with its bit; the flags are rebuilt from zero, so any bit not listed here
    // is cleared on store.
    const std::pair<bool, qint32> flags[] = {{options.ColorResults, pfColorResults},
                                             {options.PageNumbers, pfPageNumbers},
                                             {options.Date, pfDate},
                                             {options.Time, pfTime},
                                             {options.FileName, pfFileName},
                                             {options.OwnText, pfOwnText},
                                             {options.ResultsOnly, pfResultsOnly},
                                             {options.ResultsBold, pfResultsBold}};
    settings.PrintFlags = 0;
    for (const auto& [on, flag] : flags)
        if (on)
            settings.PrintFlags |= flag;
    settings.PrintSettingsMarker = 1;
}

TPrintJobOptions PrintJobOptionsFrom(const TPrintOptions& options, bool hasFileName) {
    // All as chosen, the time even without the date (the engine then prints none); the file name only where there
    // is a file.
    TPrintJobOptions job = options;
    job.FileName = hasFileName && options.FileName;
    return job;
}

// Only a landscape choice starts in landscape; portrait and automatic both start in portrait.
TPrinterOrientation StartOrientation(const TPrintOptions& options) {
    return options.Orientation == kOrientationLandscape ? TPrinterOrientation::Landscape
                                                        : TPrinterOrientation::Portrait;
}

// The count question without its closing " Uitslagen printen ?", leaving only the count text; a
// question that does not end that way comes back whole.
QString PageCountText(qint32 countPagesValue) {
    static const QString kAsk = QStringLiteral(" Uitslagen printen ?");
    QString text = PageCountQuestion(countPagesValue);
    if (text.endsWith(kAsk))
        text.chop(kAsk.size());
    return text;
}
