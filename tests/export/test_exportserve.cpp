// kalvitor-export --serve and --replay, run as a user would and watched over real sockets.
#include "ExportRun.h"

#include "../server/HttpTestClient.h"
#include "model/DateTime.h"
#include "model/PassingList.h"
#include "model/TextMeasure.h"
#include "race/Race.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A race file that is served both plainly and replayed, with the same expected final order each
// time.
const QString kReplayRace = QStringLiteral(KALVITOR_TEST_DATA "/live/replay.txt");

// The tool serving in the background; stopped with SIGTERM, as Ctrl+C or a service manager would.
struct TServing {
    // Stays running until Stop or the destructor. Its standard output is read only until the
    // announcement line appears.
    QProcess process;
    // Stays 0 when no announcement is seen; the tests check this with ASSERT_NE before using the
    // port.
    quint16 port = 0;

    // Because the port given is 0, the tool picks its own, and the announcement on standard output
    // is the only way to learn it. Output is gathered across reads, because the line may arrive in
    // pieces. The wait gives up when the process closes its output or stays silent for 30 seconds.
    explicit TServing(const QStringList& args) {
        process.start(QStringLiteral(KALVITOR_EXPORT_BIN), args);
        // The pattern is anchored at the start of the gathered output, so the announcement must be
        // the first thing the tool prints.
        static const QRegularExpression announced(QStringLiteral("^Live uitslagen op http://127\\.0\\.0\\.1:(\\d+)/"));
        QByteArray out;
        while (process.waitForReadyRead(30000)) {
            out += process.readAllStandardOutput();
            if (const auto match = announced.match(QString::fromLocal8Bit(out)); match.hasMatch()) {
                port = static_cast<quint16>(match.captured(1).toUInt());
                return;
            }
        }
    }
    // The exit status after SIGTERM, -1 when it did not end by itself.
    int Stop() {
        // terminate sends SIGTERM. A tool that handles it shuts down and exits normally.
        process.terminate();
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        // A normal exit gives the tool's own code. A tool killed by a signal gives -1, so the
        // tests' expectation of 0 fails.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    // An ASSERT that leaves a test early still passes through here, so no served tool outlives its
    // test.
    ~TServing() {
        if (process.state() != QProcess::NotRunning)
            Stop();
    }
};

// Serves on loopback with port 0. The extra arguments come before the race, which stays the last
// argument.
QStringList ServeArgs(const QStringList& more, const QString& race) {
    return QStringList{"--serve", "0", "--listen", "127.0.0.1"} + more + QStringList{race};
}

// Sends one request with Connection: close and reads until the server closes. The raw response,
// headers included, is returned for StatusOf, HeaderOf and BodyOf.
std::string Fetch(quint16 port, const std::string& method, const std::string& target) {
    THttpTestClient client(port);
    client.Send(method + " " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    client.ReadUntilClosed();
    return client.Received;
}

QJsonObject JsonOf(const std::string& text) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// The snapshot of every whole event of a stream, in order.
std::vector<QJsonObject> Events(const std::string& received) {
    // Events are split at each blank line. A trailing event not yet ended by "\n\n" is left out,
    // so only whole events are parsed.
    std::vector<QJsonObject> events;
    std::size_t at = 0;
    for (std::size_t end; (end = received.find("\n\n", at)) != std::string::npos; at = end + 2) {
        const std::string event = received.substr(at, end - at);
        const auto data = event.find("data: ");
        // Only events named race that carry a data line count. The JSON is the text after the six
        // characters of "data: ".
        if (event.find("event: race") != std::string::npos && data != std::string::npos)
            events.push_back(JsonOf(event.substr(data + 6)));
    }
    return events;
}

// Serves as ReadUntil's stop test: the stream is read until its newest race snapshot says the
// result is determined.
bool LastIsDetermined(const std::string& received) {
    const auto events = Events(received);
    return !events.empty() && events.back().value("determined").toBool();
}

// Reads only the first class's riders. The replay race is expected to hold a single class.
QStringList RunningOrder(const QJsonObject& snapshot) {
    QStringList numbers;
    for (const QJsonValue& rider : snapshot.value("classes").toArray().at(0).toObject().value("riders").toArray())
        numbers << rider.toObject().value("number").toString();
    return numbers;
}
} // namespace

TEST(ExportServe, ServesTheSavedRaceWithItsResultUntilStopped) {
    TServing serving(ServeArgs({}, kReplayRace));
    ASSERT_NE(serving.port, 0) << serving.process.readAllStandardError().toStdString();

    const std::string json = Fetch(serving.port, "GET", "/live.json");
    ASSERT_EQ(StatusOf(json), 200) << json;
    const QJsonObject snapshot = JsonOf(BodyOf(json));
    EXPECT_TRUE(snapshot.value("determined").toBool());
    EXPECT_EQ(RunningOrder(snapshot), (QStringList{"3", "5", "2", "1", "6", "4"}));

    const std::string page = Fetch(serving.port, "GET", "/stand");
    EXPECT_EQ(StatusOf(page), 200);
    EXPECT_EQ(HeaderOf(page, "Content-Type"), "text/html; charset=utf-8");
    // The results page answers only GET; a POST gets 405.
    EXPECT_EQ(StatusOf(Fetch(serving.port, "POST", "/stand")), 405);

    EXPECT_EQ(serving.Stop(), 0);
}

TEST(ExportServe, AReplayPlaysThePassingsAgainThenDeterminesTheResult) {
    // Untimed: 40 passings a second.
    TServing serving(ServeArgs({"--replay", "40"}, kReplayRace));
    ASSERT_NE(serving.port, 0) << serving.process.readAllStandardError().toStdString();
    THttpTestClient stream(serving.port);
    // Without Connection: close, the event stream stays open and snapshots keep arriving as the
    // replay plays.
    stream.Send("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(stream.ReadUntil(LastIsDetermined)) << stream.Received.substr(0, 2000);

    const auto events = Events(stream.Received);
    ASSERT_GE(events.size(), 2u);
    // The passings come one after the other: the count only grows, and before the end the result is open.
    for (std::size_t k = 1; k < events.size(); ++k)
        EXPECT_GE(events[k].value("passingCount").toInt(), events[k - 1].value("passingCount").toInt());
    // The first snapshot must come before 30 passings and still be open and provisional. That
    // shows the replay plays the passings one after another rather than serving the saved result
    // at once.
    EXPECT_LT(events.front().value("passingCount").toInt(), 30);
    EXPECT_FALSE(events.front().value("determined").toBool());
    EXPECT_TRUE(events.front().value("provisional").toBool());
    EXPECT_EQ(RunningOrder(events.back()), (QStringList{"3", "5", "2", "1", "6", "4"}));
    EXPECT_EQ(serving.Stop(), 0);
}

TEST(ExportServe, ATimedReplayKeepsTheLapTimesOfTheRace) {
    // A race typed with time registration on, laps of 61.25 and 58.5 seconds, saved with its .tim and .tmn.
    QTemporaryDir folder;
    const QString path = folder.filePath("getimed.txt");
    {
        // The clock counts in days, so one second is 1/86400 of a day.
        constexpr double kSecond = 1.0 / 86400.0;
        TFixedClock clock(45000.5);
        TTextPassingList list;
        const TFixedTextMeasure measure;
        TRace race(list, clock, QLocale(QLocale::Dutch, QLocale::Netherlands), measure);
        race.New();
        race.SwitchRegistration(true);
        // Each pair advances the clock by its gap before the number is confirmed. 8 passes at
        // 61.25 s and again at 120.25 s, 59.0 s apart, which is within the one-second tolerance
        // around 58500 ms checked below.
        for (const auto& [number, seconds] : {std::pair{"8", 61.25}, {"9", 0.5}, {"8", 58.5}, {"9", 62.0}}) {
            clock.Advance(seconds * kSecond);
            // The number is appended as a typed line and then confirmed, so the race stamps it
            // with the clock's current time.
            list.Append(QString(number) + u'\n');
            race.ConfirmLine(list.LineCount());
        }
        race.SwitchRegistration(false);
        const TRaceWrite written = race.Save(path);
        // The time records file must be written too, or the saved race would carry no times for
        // the replay to keep.
        ASSERT_TRUE(written.Ok() && written.TimeRecordsFile.Ok());
    }
    // The race as saved, its times as the files keep them.
    double savedFastest = 0;
    {
        TServing saved(ServeArgs({}, path));
        ASSERT_NE(saved.port, 0);
        const QJsonObject snapshot = JsonOf(BodyOf(Fetch(saved.port, "GET", "/live.json")));
        // The fastest lap is taken from the saved race served plainly. It is then the exact value
        // the fast replay must report.
        savedFastest = snapshot.value("fastestLap").toObject().value("ms").toDouble();
        EXPECT_EQ(saved.Stop(), 0);
    }
    EXPECT_NEAR(savedFastest, 58500.0, 1000.0);

    // Two minutes of race in well under a second, with the lap times of the race, not of the replay's clock.
    TServing serving(ServeArgs({"--replay", "500"}, path));
    ASSERT_NE(serving.port, 0) << serving.process.readAllStandardError().toStdString();
    THttpTestClient stream(serving.port);
    stream.Send("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(stream.ReadUntil(LastIsDetermined));
    const QJsonObject last = Events(stream.Received).back();
    EXPECT_TRUE(last.value("timed").toBool());
    EXPECT_EQ(last.value("fastestLap").toObject().value("number").toString(), QString("8"));
    EXPECT_EQ(last.value("fastestLap").toObject().value("ms").toDouble(), savedFastest);
    EXPECT_EQ(serving.Stop(), 0);
}

TEST(ExportServe, WithADayTheDaysSheetsAreServedToo) {
    QTemporaryDir folder;
    const auto put = [&](const char* name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    // A one-heat race in which 7 and 12 each pass twice, in that order.
    put("m1.txt", "7\r\n12\r\n7\r\n12\r\n");
    put("dag.kvd", "evenement = Voorjaarscross\n[MX2]\nmanche 1 = m1.txt\n");
    // Its third line names m2.txt, which is never written, so this day cannot be made.
    put("half.kvd", "[MX2]\nmanche 1 = m1.txt\nmanche 2 = m2.txt\n");

    TServing serving(ServeArgs({"--with-day", folder.filePath("dag.kvd")}, kReplayRace));
    ASSERT_NE(serving.port, 0) << serving.process.readAllStandardError().toStdString();
    const QJsonObject day = JsonOf(BodyOf(Fetch(serving.port, "GET", "/live.json"))).value("day").toObject();
    EXPECT_EQ(day.value("title").toString(), QString("Daguitslag Voorjaarscross"));
    const QJsonArray tables = day.value("tables").toArray();
    ASSERT_EQ(tables.size(), 1);
    // The first row of the day table for rider 7, the winner of m1.
    EXPECT_EQ(tables[0].toObject().value("rows").toArray().at(0).toArray(),
              (QJsonArray{"1", "7", "", "1 (25)", "25", ""}));
    const std::string page = Fetch(serving.port, "GET", "/dag");
    EXPECT_EQ(StatusOf(page), 200);
    // The index page must link the day card to the day page.
    EXPECT_NE(Fetch(serving.port, "GET", "/").find("<a id=\"daycard\" href=\"dag\">"), std::string::npos);
    EXPECT_EQ(serving.Stop(), 0);

    // A day that cannot be made serves nothing: the tool names the day file's line.
    const TRun half = RunExport(ServeArgs({"--with-day", folder.filePath("half.kvd")}, kReplayRace));
    EXPECT_EQ(half.exitCode, 1);
    EXPECT_EQ(QString::fromLocal8Bit(half.err), QString("kalvitor-export: half.kvd:3: wedstrijdbestand m2.txt bestaat "
                                                        "niet\n"));
    EXPECT_TRUE(half.out.isEmpty());
}

TEST(ExportServe, ABusyPortAndMisuseAreSaid) {
    // Binding to port 0 on loopback lets the system pick a free port, which getsockname then reads
    // back. listen keeps that port taken while the tool tries to use it.
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const QString port = QString::number(ntohs(address.sin_port));

    // The socket is closed only after the run, so the port is busy for the tool's whole attempt.
    const TRun busy = RunExport({"--serve", port, "--listen", "127.0.0.1", kReplayRace});
    ::close(holder);
    EXPECT_EQ(busy.exitCode, 1);
    EXPECT_EQ(QString::fromLocal8Bit(busy.err),
              QString("kalvitor-export: Poort %1 is al in gebruik door een ander programma. Kies een andere poort; de "
                      "live uitslagen staan uit.\n")
                  .arg(port));

    struct TCase {
        QStringList Args;
        QString Error;
    };
    // Each misuse ends with exit code 2. Its message is wrapped in the fixed "kalvitor-export: "
    // prefix and the " (zie kalvitor-export --help)" suffix.
    const TCase cases[] = {
        {{"--replay", "10", kReplayRace}, "--replay, --listen, --per-address en --hide-names horen bij --serve"},
        {{"--with-day", "dag.kvd", kReplayRace}, "--with-day hoort bij --serve"},
        {{"--serve", "0", "--with-day"}, "--with-day verwacht een waarde"},
        {{"--serve", "70000", kReplayRace}, "--serve verwacht een poort van 0 tot en met 65535"},
        {{"--serve", "0", "--replay", "0", kReplayRace},
         "--replay verwacht een snelheid van 0,01 tot en met 100000 (met een punt)"},
        {{"--serve", "0", "--result", kReplayRace},
         "kies een van --result, --laptimes, --pdf, --sheet, --check, --compare en --serve"},
    };
    for (const TCase& c : cases) {
        const TRun run = RunExport(c.Args);
        EXPECT_EQ(run.exitCode, 2) << c.Args.join(' ').toStdString();
        EXPECT_EQ(QString::fromLocal8Bit(run.err),
                  QString("kalvitor-export: %1 (zie kalvitor-export --help)\n").arg(c.Error));
    }
}
