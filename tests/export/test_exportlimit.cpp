// kalvitor-export under a file-size limit (ulimit -f): every output that passes it is an error the tool reports, never
// a signal that ends it, and a file written through the durable write leaves nothing half-written behind.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {
QString Put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return path;
}

struct TLimitedRun {
    int exitCode = -1; // -1: ended by a signal
    QByteArray err;
};

// Runs the tool with the signal as a shell leaves it (not ignored) and files limited to `limit` bytes.
TLimitedRun RunLimited(const QStringList& args, rlim_t limit, const QString& standardOutput) {
    QProcess process;
    process.setChildProcessModifier([limit] {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit lowered{};
        ::getrlimit(RLIMIT_FSIZE, &lowered);
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    });
    process.setStandardOutputFile(standardOutput);
    process.start(QStringLiteral(KALVITOR_EXPORT_BIN), args);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardError()};
}

QByteArray ManyPassings() {
    QByteArray race;
    for (int i = 0; i < 400; ++i)
        race += QByteArray::number(100 + i % 37) + "\r\n";
    return race;
}
} // namespace

TEST(ExportLimit, OutputPastAFileSizeLimitIsReportedNotFatal) {
    struct TCase {
        const char* name;
        QStringList args; // the race file goes last
        bool toFile;      // --output: written through the durable write
        rlim_t limit;
    };
    const std::vector<TCase> cases = {
        {"chart to standard output", {}, false, 200},
        {"result to standard output", {"--result"}, false, 20},
        {"sheet to a file", {"--sheet", "html", "--output", "@out"}, true, 200},
        {"csv sheet to a file", {"--sheet", "csv", "--output", "@out"}, true, 100},
        {"pdf sheet to a file", {"--sheet", "pdf", "--output", "@out"}, true, 2000},
        {"chart as pdf", {"--pdf", "@out"}, true, 2000},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString race = Put(dir.filePath("race.txt"), ManyPassings());
        const QString out = dir.filePath("uitslag.out");
        QStringList args;
        for (const QString& arg : c.args)
            args << (arg == "@out" ? out : arg);
        args << race;
        const TLimitedRun run = RunLimited(args, c.limit, dir.filePath("stdout"));
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("bestand te groot")) << run.err.toStdString();
        if (c.toFile) {
            EXPECT_TRUE(run.err.contains(QFile::encodeName(out))) << run.err.toStdString();
            // Neither the target nor a temporary file beside it.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), QStringList({"race.txt", "stdout"}));
        }
    }
}
