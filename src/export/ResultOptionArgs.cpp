/*
 * Reads three whole-number result options from the command line into optional fields, and later
 * copies the ones given onto the settings. The argument loop calls TakeResultOption for each
 * argument. It matches args[i] against a table of names, bounds and member pointers, checks the
 * value that follows, and stores it through the member pointer, so adding an option only needs a
 * new table row. ApplyResultOptions is meant to run after the settings have been loaded, so that
 * given values override both defaults and a settings file.
 */
#include "ResultOptionArgs.h"

#include "chart/Results.h"
#include "files/Settings.h"

namespace {
struct TRange {
    const char* Name;
    qint32 Min;
    qint32 Max;
    // A pointer to member, so one loop can check and store all three options without a branch for
    // each.
    std::optional<qint32> TResultOptionArgs::*Field;
};

// The dialog's own bounds: the flags of its five check boxes and its two spin edits.
const TRange kRanges[] = {
    {"--result-flags", 0, kAllResultFlags, &TResultOptionArgs::ResultFlags},
    {"--min-lap-percent", kMinLapPercentMin, kMinLapPercentMax, &TResultOptionArgs::MinLapPercent},
    {"--extra-laps", kExtraLapsMin, kExtraLapsMax, &TResultOptionArgs::ExtraLaps},
};

QString RangeError(const TRange& range, const QString& value) {
    return QStringLiteral("%1 verwacht een geheel getal van %2 tot en met %3, niet \"%4\"")
        .arg(QString::fromLatin1(range.Name))
        .arg(range.Min)
        .arg(range.Max)
        .arg(value);
}
} // namespace

TResultOptionTaken TakeResultOption(const QStringList& args, qsizetype& i, TResultOptionArgs& options) {
    for (const TRange& range : kRanges) {
        if (args[i] != QLatin1String(range.Name))
            continue;
        // An option that is the last argument has no value. It counts as taken with an error, so
        // the caller stops rather than reading past the end of the list.
        if (i + 1 >= args.size())
            return {true, QString::fromLatin1(range.Name) + QStringLiteral(" verwacht een getal")};
        const QString text = args[++i];
        bool ok = false;
        // Base 10 is fixed, so text such as "0x10" is rejected instead of being read as
        // hexadecimal.
        const int value = text.toInt(&ok, 10);
        if (!ok || value < range.Min || value > range.Max)
            return {true, RangeError(range, text)};
        // Within the range only "8 with 1" is not a set of flags the dialog can store.
        if (range.Field == &TResultOptionArgs::ResultFlags && !IsDialogResultFlags(value))
            return {true, QStringLiteral("--result-flags: 8 (geef aan als gefinisht) gaat niet samen met 1 (rijder "
                                         "moet zijn gefinisht), niet \"%1\"")
                              .arg(text)};
        // Stored only after every check has passed, so a rejected value leaves the field empty.
        options.*range.Field = value;
        return {true, {}};
    }
    // Not one of the three: Taken stays false and `i` is unchanged, so the caller goes on to test
    // its other options.
    return {};
}

void ApplyResultOptions(const TResultOptionArgs& options, TSettingsRec& settings) {
    if (options.ResultFlags)
        settings.ResultFlags = *options.ResultFlags;
    if (options.MinLapPercent)
        settings.MinLapPercent = *options.MinLapPercent;
    if (options.ExtraLaps)
        settings.ExtraLaps = *options.ExtraLaps;
}
