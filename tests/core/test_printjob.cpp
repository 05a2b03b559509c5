// The print options between the dialog's boxes and the settings record, and one print job from start to end on the
// recording printer.

#include "print/PrintJob.h"

#include "FakePrinterDevice.h"
#include "chart/LapChart.h"
#include "chart/Results.h"
#include "files/Settings.h"
#include "model/PassingList.h"
#include "model/StringGrid.h"
#include "model/TextMeasure.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// Choices unlike the first-use ones in every field, each within what the dialog's boxes can hold.
TPrintOptions Chosen() {
    // Each value below differs from the first-use value wherever FirstUseChoices shows one, so a
    // reader that dropped a field and fell back to the first-use value would break the round trip.
    TPrintOptions options;
    options.Orientation = kOrientationLandscape;
    options.ResultsOnly = true;
    // Size 14 lies inside what the reader keeps: a stored 0 reads back as 10, and a size as large
    // as 5000 reads back as 200.
    options.Font = TFontSpec{"DejaVu Sans", 14, 0xFF0000, fsBold | fsItalic};
    options.ResultColor = 0x008000;
    options.ColorResults = false;
    options.ResultsBold = true;
    // Inside the 0 to 100 range that the reader clamps a stored shade to.
    options.ShadePercent = 40;
    options.MarginLeft = 5;
    options.MarginRight = 6;
    options.MarginTop = 7;
    options.MarginBottom = 8;
    options.PageNumbers = false;
    options.Date = false;
    options.Time = true;
    options.FileName = true;
    options.OwnText = true;
    // Must fit within kOwnTextCapacity, because longer stored text reads back cut to that length
    // and the round trip would then fail.
    options.Text = "Clubkampioenschap";
    return options;
}

// Builds a chart from laps + 1 rounds of the numbers 10 up to 10 + riders - 1, with "VLAG" before
// the last round; Chart(8, 4) gives 5 rounds of 8 numbers plus the flag, 41 lines.
TStringGrid Chart(int riders, int laps) {
    QStringList lines;
    for (int lap = 0; lap <= laps; ++lap) {
        // The flag goes before the last round only, so each rider passes once after it.
        if (lap == laps)
            lines << "VLAG";
        for (int r = 0; r < riders; ++r)
            lines << QString::number(10 + r);
    }
    TStringGrid grid;
    const TFixedTextMeasure measure;
    const TStringListLines source(lines);
    // The chart is built first, and ComputeResults then works on the same grid; the result fields
    // it fills are not used.
    BuildLapChart(grid, source, measure);
    TResultFields fields;
    ComputeResults(grid, source, StartupSettings(TFontSpec{}), measure, fields);
    return grid;
}
} // namespace

TEST(PrintOptions, StoredChoicesComeBackBoxForBox) {
    TSettingsRec settings;
    // The raw record is checked before it is read back, so two faults that cancel out over the
    // round trip still show.
    StorePrintOptions(settings, Chosen());
    // StorePrintOptions marks the record with 1, while SetFirstUsePrintSettings leaves the marker
    // at 0, as FirstUseChoices checks.
    EXPECT_EQ(settings.PrintSettingsMarker, 1);
    // Only the five boxes that Chosen turns on are set; ColorResults, PageNumbers and Date are off
    // there, so their flags are absent.
    EXPECT_EQ(settings.PrintFlags, pfTime | pfFileName | pfOwnText | pfResultsOnly | pfResultsBold);
    EXPECT_EQ(PrintOptionsFromSettings(settings), Chosen());
}

TEST(PrintOptions, EachBoxHasItsOwnFlag) {
    // Pairs each boolean box, held as a pointer to member, with the flag it must map to, so one
    // loop covers all eight.
    const struct {
        bool TPrintOptions::*box;
        qint32 flag;
    } boxes[] = {{&TPrintOptions::ColorResults, pfColorResults},
                 {&TPrintOptions::PageNumbers, pfPageNumbers},
                 {&TPrintOptions::Date, pfDate},
                 {&TPrintOptions::Time, pfTime},
                 {&TPrintOptions::FileName, pfFileName},
                 {&TPrintOptions::OwnText, pfOwnText},
                 {&TPrintOptions::ResultsOnly, pfResultsOnly},
                 {&TPrintOptions::ResultsBold, pfResultsBold}};
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.flag);
        TPrintOptions options;
        // Only this box is switched on; every other field keeps its default-constructed value.
        options.*box.box = true;
        TSettingsRec settings;
        settings.PrintFlags = 0x7FFFFF00; // bits no box stands for are not kept
        StorePrintOptions(settings, options);
        // StorePrintOptions replaces PrintFlags whole, so neither the preset bits nor another
        // box's flag may remain.
        EXPECT_EQ(settings.PrintFlags, box.flag);
        EXPECT_TRUE(PrintOptionsFromSettings(settings).*box.box);
    }
}

TEST(PrintOptions, StoredValuesFromOutsideAreShownAsTheBoxesCanHoldThem) {
    const struct {
        const char* name;
        // stored changes one field of a settings record as outside software might; shown checks
        // what the dialog's options make of that field.
        std::function<void(TSettingsRec&)> stored;
        std::function<bool(const TPrintOptions&)> shown;
    } cases[] = {
        {"no font size", [](TSettingsRec& s) { s.PrintFontSize = 0; },
         [](const TPrintOptions& o) { return o.Font.Size == 10; }},
        {"a huge font", [](TSettingsRec& s) { s.PrintFontSize = 5000; },
         [](const TPrintOptions& o) { return o.Font.Size == 200; }},
        {"unknown style bits", [](TSettingsRec& s) { s.PrintFontStyle = 0xF3; },
         [](const TPrintOptions& o) { return o.Font.Style == 0x03; }},
        {"shade above 100", [](TSettingsRec& s) { s.ShadePercent = 150; },
         [](const TPrintOptions& o) { return o.ShadePercent == 100; }},
        {"negative shade", [](TSettingsRec& s) { s.ShadePercent = -5; },
         [](const TPrintOptions& o) { return o.ShadePercent == 0; }},
        {"orientation from nowhere", [](TSettingsRec& s) { s.PrintOrientation = 7; },
         [](const TPrintOptions& o) { return o.Orientation == kOrientationAutomatic; }},
        {"own text too long", [](TSettingsRec& s) { s.OwnText = QString(100, u'x'); },
         [](const TPrintOptions& o) { return o.Text == QString(kOwnTextCapacity, u'x'); }},
        {"negative margins stay", [](TSettingsRec& s) { s.MarginTop = -3; },
         [](const TPrintOptions& o) { return o.MarginTop == -3; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSettingsRec settings;
        // Each case starts from the first-use record, so only its own field is out of range.
        SetFirstUsePrintSettings(settings);
        // Expected: a zero size becomes 10, a larger size is cut to 200, style bits above the
        // lowest two are dropped, shade is clamped to 0..100, an unknown orientation becomes
        // automatic, long own text is cut, and negative margins pass through unchanged.
        c.stored(settings);
        EXPECT_TRUE(c.shown(PrintOptionsFromSettings(settings)));
    }
}

TEST(PrintOptions, FirstUseChoices) {
    TSettingsRec settings;
    SetFirstUsePrintSettings(settings);
    const TPrintOptions options = PrintOptionsFromSettings(settings);
    EXPECT_EQ(options.Orientation, kOrientationAutomatic);
    EXPECT_EQ(options.Font.Name, QString("Arial"));
    EXPECT_EQ(options.Font.Size, 10);
    EXPECT_EQ(options.Font.Color, kWindowTextColor);
    EXPECT_EQ(options.ResultColor, 0x0000FFu);
    EXPECT_EQ(options.ShadePercent, 10);
    // Only the sum of the four margins, 60, is fixed here, not how it is split.
    EXPECT_EQ(options.MarginLeft + options.MarginRight + options.MarginTop + options.MarginBottom, 60);
    EXPECT_TRUE(options.ColorResults && options.PageNumbers && options.Date);
    EXPECT_FALSE(options.Time || options.FileName || options.OwnText || options.ResultsOnly || options.ResultsBold);
    // The first-use record still carries marker 0, unlike a record written by StorePrintOptions.
    EXPECT_EQ(settings.PrintSettingsMarker, 0);
}

TEST(PrintOptions, JobNamesTheFileOnlyWhenThereIsOne) {
    TPrintOptions options = Chosen();
    // The second argument says whether the race has a file; the job names the file only when both
    // that argument and the FileName box are true.
    EXPECT_TRUE(PrintJobOptionsFrom(options, true).FileName);
    EXPECT_FALSE(PrintJobOptionsFrom(options, false).FileName);
    options.FileName = false;
    EXPECT_FALSE(PrintJobOptionsFrom(options, true).FileName);
    // The other choices pass from the options to the job unchanged.
    const TPrintJobOptions job = PrintJobOptionsFrom(Chosen(), true);
    EXPECT_EQ(job.Font.Name, QString("DejaVu Sans"));
    EXPECT_EQ(job.Text, QString("Clubkampioenschap"));
    EXPECT_EQ(job.MarginLeft, 5);
    EXPECT_EQ(job.MarginBottom, 8);
    EXPECT_EQ(job.Orientation, kOrientationLandscape);
    // StartOrientation turns the option into the printer's orientation before the job starts;
    // automatic gives portrait, as checked below.
    EXPECT_EQ(StartOrientation(Chosen()), TPrinterOrientation::Landscape);
    options.Orientation = kOrientationAutomatic;
    // The job keeps automatic as it is; only StartOrientation resolves it.
    EXPECT_EQ(PrintJobOptionsFrom(options, true).Orientation, kOrientationAutomatic);
    EXPECT_EQ(StartOrientation(options), TPrinterOrientation::Portrait);
}

TEST(PrintJob, CountsAsksAndPrintsOrDiscards) {
    // Eight riders over five rounds fit on one page, as the question asked below states.
    const TStringGrid grid = Chart(8, 4);
    TSettingsRec settings;
    SetFirstUsePrintSettings(settings);
    // With false the job prints no file name, even though a path is passed to RunPrintJob.
    const TPrintJobOptions job = PrintJobOptionsFrom(PrintOptionsFromSettings(settings), false);
    // A fixed clock keeps any date and time the header prints the same on every run.
    const TFixedClock clock(45000.5);
    const QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
    // The same job runs once with the question answered yes and once with it answered no, each
    // time on a new recording printer.
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        FakePrinterDevice printer;
        QString asked;
        // RunPrintJob counts the pages before it asks, so the count is reported for both answers.
        const TPrintJobOutcome outcome =
            RunPrintJob(printer, grid, settings, job, "/races/heat1.txt", clock, dutch, [&](const QString& question) {
                asked = question;
                return yes;
            });
        // The question is PageCountText of the count followed by " Uitslagen printen ?".
        EXPECT_EQ(asked, QString("Er is 1 pagina. Uitslagen printen ?"));
        EXPECT_EQ(outcome.CountPagesValue, 1);
        EXPECT_EQ(PageCountText(outcome.CountPagesValue), QString("Er is 1 pagina."));
        EXPECT_EQ(outcome.End, yes ? TPrintJobEnd::Printed : TPrintJobEnd::Declined);
        EXPECT_EQ(printer.Count(FakePrinterDevice::Kind::EndDoc), yes ? 1 : 0);
        // A discarded job draws nothing and ends with the document thrown away.
        EXPECT_EQ(printer.Count(FakePrinterDevice::Kind::Text) > 0, yes);
        // The last device call shows how the document ended: EndDoc when printed, AbortDoc when
        // declined.
        EXPECT_EQ(printer.calls.back().kind, yes ? FakePrinterDevice::Kind::EndDoc : FakePrinterDevice::Kind::AbortDoc);
        // The recording printer's misuse count stays zero for both answers.
        EXPECT_EQ(printer.misuse, 0);
    }
}

TEST(PrintJob, AFailingPrinterEndsTheJobWithItsMessage) {
    const TStringGrid grid = Chart(150, 5); // more than one row page
    TSettingsRec settings;
    SetFirstUsePrintSettings(settings);
    const TPrintJobOptions job = PrintJobOptionsFrom(PrintOptionsFromSettings(settings), false);
    FakePrinterDevice printer;
    // The recording printer is set to fail at a new page; its error text, "paper jam", becomes the
    // outcome's Error.
    printer.failNewPageAfter = 1;
    // No file name and the C locale are used, because only the failure matters here.
    const TPrintJobOutcome outcome = RunPrintJob(printer, grid, settings, job, QString(), TFixedClock(45000.5),
                                                 QLocale::c(), [](const QString&) { return true; });
    EXPECT_EQ(outcome.End, TPrintJobEnd::Failed);
    EXPECT_EQ(outcome.Error, QString("paper jam"));
    // The pages were counted, more than one, before printing failed.
    EXPECT_GT(outcome.CountPagesValue, 1);
    // A failed job gets no EndDoc; its document is aborted and left closed.
    EXPECT_EQ(printer.Count(FakePrinterDevice::Kind::EndDoc), 0);
    EXPECT_EQ(printer.calls.back().kind, FakePrinterDevice::Kind::AbortDoc);
    EXPECT_FALSE(printer.DocumentOpen());
}

// A job prints its own choices: "results only" and "results in bold" come from the job, whatever the settings record
// it is given holds, so no caller has to copy them there first.
TEST(PrintJob, TheJobsOwnChoicesCountNotTheRecords) {
    const TStringGrid grid = Chart(8, 4);
    // Prints the chart on a fresh recording printer with a yes answer and returns each drawn text
    // with its font style after a '|', so both what is printed and whether it is bold can differ.
    const auto drawn = [&](const TSettingsRec& settings, const TPrintJobOptions& job) {
        FakePrinterDevice printer;
        RunPrintJob(printer, grid, settings, job, QString(), TFixedClock(45000.5), QLocale::c(),
                    [](const QString&) { return true; });
        QStringList texts;
        for (const FakePrinterDevice::Call& call : printer.calls)
            if (call.kind == FakePrinterDevice::Kind::Text)
                texts << call.text + u'|' + QString::number(call.font.Style);
        return texts;
    };
    TSettingsRec stored;
    SetFirstUsePrintSettings(stored);
    std::vector<QStringList> outputs;
    // Runs all four combinations of results only and results in bold.
    for (const bool resultsOnly : {false, true}) {
        for (const bool bold : {false, true}) {
            SCOPED_TRACE(testing::Message() << resultsOnly << bold);
            TPrintOptions chosen = PrintOptionsFromSettings(stored);
            chosen.ResultsOnly = resultsOnly;
            chosen.ResultsBold = bold;
            // contrary flips both choices, so a record can be stored that disagrees with the job.
            TPrintOptions contrary = chosen;
            contrary.ResultsOnly = !resultsOnly;
            contrary.ResultsBold = !bold;
            // Three records are used: one matching the job, one holding the contrary choices, and
            // the unchanged first-use one.
            TSettingsRec matching = stored;
            StorePrintOptions(matching, chosen);
            TSettingsRec other = stored;
            StorePrintOptions(other, contrary);
            const TPrintJobOptions job = PrintJobOptionsFrom(chosen, false);
            outputs.push_back(drawn(matching, job));
            // The same job must print the same texts whatever record it is given.
            EXPECT_EQ(drawn(other, job), outputs.back());
            EXPECT_EQ(drawn(stored, job), outputs.back());
        }
    }
    // The four choices print four different pages.
    for (size_t i = 0; i < outputs.size(); ++i)
        for (size_t j = i + 1; j < outputs.size(); ++j)
            EXPECT_NE(outputs[i], outputs[j]) << i << " " << j;
}
