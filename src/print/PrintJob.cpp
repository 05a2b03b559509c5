/*
 * Runs one print command through a TPrintObject on the given device, in a fixed order: build the
 * column data, begin the job, set the margins and chart, lay out (choosing the orientation or
 * keeping the printer's), count the pages, ask, then print and end. Every exit after the column
 * data exists frees it again, and every failure also aborts the job through Failed. Alongside, it
 * turns a settings record into job options, checks a stored orientation and writes the dialog's
 * first-use print settings.
 */
#include "PrintJob.h"

#include <algorithm>

#include "Prnmain.h"
#include "Settings.h"

namespace {
// Red in the low byte, the order PrinterColor reads a settings colour in.
constexpr quint32 kRed = 0x0000FF;
// The system's window text colour, the colour a fresh font has.
constexpr quint32 kWindowTextColor = 0x80000008u;

// The device's own message wins; the generic one is used only when the device left none. The page
// count passed in is kept so a failure after counting still reports it.
TPrintJobOutcome Failed(TPrintObject& po, PrinterDevice& device, qint32 countPagesValue) {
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

TPrintJobOutcome RunPrintJob(PrinterDevice& device, const TStringGrid& grid, const TSettingsRec& settings,
                             const TPrintJobOptions& options, const QString& currentFileName, const TClock& clock,
                             const QLocale& locale, const TPageCountConfirm& confirm) {
    TPrintObject po(device, grid, settings);
    // Column data is made before the job begins, so even a failed BeginJob must free it, which
    // Failed does.
    po.CreateColumnData();
    if (!po.BeginJob())
        return Failed(po, device, 0);
    po.SetMargins(options.MarginTop, options.MarginBottom, options.MarginLeft, options.MarginRight);
    po.SetupChart(options.Font, options.ResultColor, options.ColorResults, options.PageNumbers, options.Date,
                  options.Time, options.FileName, options.OwnText, options.Text, options.ShadePercent);
    if (options.AutomaticOrientation) {
        // ChooseOrientation can fail while changing the printer's orientation, and the job then
        // ends as Failed with no page count.
        if (!po.ChooseOrientation())
            return Failed(po, device, 0);
    } else {
        po.LayoutColumns();
    }
    TPrintJobOutcome outcome;
    outcome.CountPagesValue = po.CountPages();
    // Declining is not a failure: the job is aborted and freed but Error stays empty and the
    // counted pages are still reported.
    if (!confirm(PageCountQuestion(outcome.CountPagesValue))) {
        po.AbortJob();
        po.FreeColumnData();
        outcome.End = TPrintJobEnd::Declined;
        return outcome;
    }
    // When PrintChart fails, EndJob is never called; Failed then aborts the half-printed job.
    if (!po.PrintChart(currentFileName, clock, locale) || !po.EndJob())
        return Failed(po, device, outcome.CountPagesValue);
    po.FreeColumnData();
    outcome.End = TPrintJobEnd::Printed;
    return outcome;
}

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

// Only 0, 1 and 2 are kept: 1 stays landscape, while 5 or -1 become 2, automatic.
qint32 PrintOrientationChoice(qint32 stored) {
    return stored >= kOrientationPortrait && stored <= kOrientationAutomatic ? stored : kOrientationAutomatic;
}

TPrintJobOptions PrintJobOptionsFromSettings(const TSettingsRec& settings, bool hasFileName) {
    TPrintJobOptions options;
    // The font name is cut to kFontNameCapacity characters, as the own text is cut to
    // kOwnTextCapacity below.
    options.Font = TFontSpec{settings.PrintFontName.left(kFontNameCapacity), settings.PrintFontSize,
                             settings.PrintFontColor, settings.PrintFontStyle};
    options.ResultColor = settings.ResultColor;
    const qint32 flags = settings.PrintFlags;
    options.ColorResults = (flags & pfColorResults) != 0;
    options.PageNumbers = (flags & pfPageNumbers) != 0;
    options.Date = (flags & pfDate) != 0;
    options.Time = (flags & pfTime) != 0;
    // The file name flag counts only when there is a file to name, whatever the stored flag says.
    options.FileName = hasFileName && (flags & pfFileName) != 0;
    options.OwnText = (flags & pfOwnText) != 0;
    options.Text = settings.OwnText.left(kOwnTextCapacity);
    // A stored 150 becomes 100 and -5 becomes 0.
    options.ShadePercent = std::clamp(settings.ShadePercent, 0, 100);
    options.MarginTop = settings.MarginTop;
    options.MarginBottom = settings.MarginBottom;
    options.MarginLeft = settings.MarginLeft;
    options.MarginRight = settings.MarginRight;
    // Going through PrintOrientationChoice makes a damaged stored value print with automatic
    // orientation.
    options.AutomaticOrientation = PrintOrientationChoice(settings.PrintOrientation) == kOrientationAutomatic;
    return options;
}

// Strips the question's closing " Uitslagen printen ?"; a question that does not end with it is
// returned unchanged.
QString PageCountText(qint32 countPagesValue) {
    static const QString kAsk = QStringLiteral(" Uitslagen printen ?");
    QString text = PageCountQuestion(countPagesValue);
    if (text.endsWith(kAsk))
        text.chop(kAsk.size());
    return text;
}
