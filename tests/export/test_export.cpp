#include <QFile>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace {
struct TRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

TRun RunExport(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(KALVITOR_EXPORT_BIN), args);
    process.waitForFinished(30000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QByteArray ReadData(const QString& name) {
    QFile file(QStringLiteral(KALVITOR_TEST_DATA "/export/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}
} // namespace

TEST(Export, ChartOfARaceFileByteForByte) {
    for (const char* name : {"heat1", "mixedbreaks"}) {
        const TRun run = RunExport({QStringLiteral(KALVITOR_TEST_DATA "/export/%1.txt").arg(name)});
        EXPECT_EQ(run.exitCode, 0) << name;
        EXPECT_EQ(run.out, ReadData(QStringLiteral("%1.tsv").arg(name))) << name;
    }
}

TEST(Export, ErrorsAndUsage) {
    struct Case {
        QStringList args;
        int exitCode;
    } cases[] = {
        {{"/nonexistent/race.txt"}, 1},
        {{}, 2},
        {{"--bogus", "x.txt"}, 2},
        {{"a.txt", "b.txt"}, 2},
    };
    for (const auto& c : cases) {
        const TRun run = RunExport(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_FALSE(run.err.isEmpty());
    }
    const TRun missing = RunExport({"/nonexistent/race.txt"});
    EXPECT_EQ(missing.err.count('\n'), 1) << "one line on standard error";
    const TRun help = RunExport({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("DOORKOMSTENLIJST"));
}
