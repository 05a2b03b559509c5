// The result options on kalvitor-export's command line, and its version.
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ExportRun.h"
#include "files/Settings.h"

namespace {
// The saved race that every run in this file exports, so differences in output come only from the
// result options.
const QString kRace = QStringLiteral(KALVITOR_TEST_DATA "/export/heat1.txt");

// The three result values that both a settings file and the command line can carry. They are
// written to a settings file's ResultFlags, MinLapPercent and ExtraLaps fields, or passed as
// --result-flags, --min-lap-percent and --extra-laps.
struct TResultOptions {
    qint32 flags;
    qint32 percent;
    qint32 extra;
};

// Starts from the startup settings and overrides only the three result fields, so the file differs
// from the defaults in nothing else. The file name is built from the values: {3, 50, 1} gives
// "3_50_1.kvs" and {2 | 16, 34, -1} gives "18_34_-1.kvs". Calling again with the same values
// rewrites the same file.
QString WriteSettings(const QTemporaryDir& dir, const TResultOptions& options) {
    TSettingsRec rec = StartupSettings(TFontSpec{QStringLiteral("Arial"), 10, 0, 0});
    rec.ResultFlags = options.flags;
    rec.MinLapPercent = options.percent;
    rec.ExtraLaps = options.extra;
    const QString path =
        dir.filePath(QStringLiteral("%1_%2_%3.kvs").arg(options.flags).arg(options.percent).arg(options.extra));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(SettingsToBytes(rec));
    return path;
}

// Gives the command-line form of the same three values, always all three and in a fixed order.
QStringList OptionArgs(const TResultOptions& options) {
    return {"--result-flags", QString::number(options.flags), "--min-lap-percent", QString::number(options.percent),
            "--extra-laps",   QString::number(options.extra)};
}
} // namespace

// For each case, the chart and the --result output must be byte-equal whether the values come from
// a settings file or from the command line. Only the command-line run's exit code is checked.
TEST(ExportResultOptions, CommandLineGivesWhatTheSameSettingsFileGives) {
    QTemporaryDir dir;
    const TResultOptions cases[] = {
        {3, 50, 1},  {2 | 4, 0, 0}, {1 | 2 | 4, 0, 0}, {2 | 4 | 8, 0, 0}, {2 | 4 | 8 | 16, 100, -9},
        {2, 100, 9}, {0, 0, 0},     {2 | 16, 34, -1},
    };
    // Collects the distinct charts. At least 5 of the 8 cases must differ, so a tool that ignored
    // both sources could not pass by giving equal outputs.
    QSet<QByteArray> charts;
    for (const auto& c : cases) {
        const QString what = OptionArgs(c).join(' ');
        const TRun fromSettings = RunExport({"--settings", WriteSettings(dir, c), kRace});
        const TRun fromArgs = RunExport(OptionArgs(c) << kRace);
        EXPECT_EQ(fromArgs.exitCode, 0) << what.toStdString() << fromArgs.err.toStdString();
        EXPECT_EQ(fromArgs.out, fromSettings.out) << what.toStdString();
        EXPECT_EQ(RunExport(OptionArgs(c) << "--result" << kRace).out,
                  RunExport({"--result", "--settings", WriteSettings(dir, c), kRace}).out)
            << what.toStdString();
        charts.insert(fromArgs.out);
    }
    // The options did change the result: the cases give different charts.
    EXPECT_GE(charts.size(), 5);
}

// The base file holds {2 | 4, 0, 0}. Each case's `same` is that base with only the fields the
// arguments name changed, so an option that reset the other fields would give a different chart.
TEST(ExportResultOptions, EachOptionOverridesOnlyItsOwnFieldOfTheSettingsFile) {
    QTemporaryDir dir;
    const QString settings = WriteSettings(dir, {2 | 4, 0, 0});
    const struct {
        QStringList args;
        TResultOptions same;
    } cases[] = {
        {{"--result-flags", "3"}, {3, 0, 0}},
        {{"--min-lap-percent", "100"}, {2 | 4, 100, 0}},
        {{"--extra-laps", "-9"}, {2 | 4, 0, -9}},
        {{"--extra-laps", "2", "--result-flags", "6", "--min-lap-percent", "50"}, {6, 50, 2}},
        // The last one given counts, as everywhere on a command line.
        {{"--extra-laps", "9", "--extra-laps", "1"}, {2 | 4, 0, 1}},
    };
    for (const auto& c : cases) {
        const TRun overridden = RunExport(QStringList{"--settings", settings} + c.args + QStringList{kRace});
        EXPECT_EQ(overridden.exitCode, 0) << c.args.join(' ').toStdString();
        EXPECT_EQ(overridden.out, RunExport({"--settings", WriteSettings(dir, c.same), kRace}).out)
            << c.args.join(' ').toStdString();
    }
}

// Each bad value must end the tool with exit code 2, nothing on standard output, and a single
// error line that names the option. Flags go from 0 to 31 at most, and 9 = 1 | 8 and 31 both hold
// bits 1 and 8 together. The accepted edges 30 = 2 | 4 | 8 | 16 and 23 = 1 | 2 | 4 | 16 do not.
TEST(ExportResultOptions, ValueOutsideTheDialogsRangeIsAUsageError) {
    const struct {
        QStringList args;
        const char* named; // what the message must name
    } cases[] = {
        {{"--result-flags", "-1"}, "--result-flags"},
        {{"--result-flags", "32"}, "--result-flags"},
        // The dialog never ticks "Geef aan als gefinisht" together with "Rijder moet zijn gefinisht".
        {{"--result-flags", "9"}, "--result-flags"},
        {{"--result-flags", "31"}, "--result-flags"},
        {{"--result-flags", "drie"}, "--result-flags"},
        {{"--result-flags", "0x3"}, "--result-flags"},
        {{"--result-flags", ""}, "--result-flags"},
        {{"--min-lap-percent", "101"}, "--min-lap-percent"},
        {{"--min-lap-percent", "-1"}, "--min-lap-percent"},
        {{"--min-lap-percent", "50.5"}, "--min-lap-percent"},
        {{"--extra-laps", "10"}, "--extra-laps"},
        {{"--extra-laps", "-10"}, "--extra-laps"},
        {{"--extra-laps", "99999999999"}, "--extra-laps"},
    };
    for (const auto& c : cases) {
        const TRun run = RunExport(c.args + QStringList{kRace});
        EXPECT_EQ(run.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << c.args.join(' ').toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.named)) << run.err.toStdString();
    }
    // A value missing at the end of the line.
    for (const char* option : {"--result-flags", "--min-lap-percent", "--extra-laps"}) {
        // The race goes first and the option last, so the option has no value to take.
        const TRun run = RunExport({kRace, option});
        EXPECT_EQ(run.exitCode, 2) << option;
        EXPECT_TRUE(run.err.contains(option)) << run.err.toStdString();
    }
    // The edges of each range are fine.
    for (const QStringList& args :
         {QStringList{"--result-flags", "0"}, QStringList{"--result-flags", "30"}, QStringList{"--result-flags", "23"},
          QStringList{"--min-lap-percent", "0"}, QStringList{"--min-lap-percent", "100"},
          QStringList{"--extra-laps", "-9"}, QStringList{"--extra-laps", "+9"}})
        EXPECT_EQ(RunExport(args + QStringList{kRace}).exitCode, 0) << args.join(' ').toStdString();
}

// --version and -v must answer with exit code 0 even though no race is given, and write nothing to
// standard error.
TEST(ExportResultOptions, VersionAnswersWithoutARace) {
    for (const char* option : {"--version", "-v"}) {
        const TRun run = RunExport({option});
        EXPECT_EQ(run.exitCode, 0) << option;
        EXPECT_TRUE(run.out.startsWith("kalvitor-export " KALVITOR_VERSION "\n")) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains("GPL")) << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
}
