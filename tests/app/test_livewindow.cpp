/*
 * Drives the window's live results server end to end: the "Live uitslagen" dialog switches it on
 * and off on a typed port, and the choice is kept in the preferences, where the next window reads
 * it. Viewers connect over plain sockets, request /events and read server-sent events, while the
 * test runs the window's event loop so that the server can answer. Race changes, hidden names and
 * the open day each reach those events, and a day is rebuilt only when its dialog closes, a race
 * is saved or the result options are confirmed. Helpers supply a port held by another socket, a
 * port free for the moment, and reads bounded by a deadline.
 */
#include "AppTestSupport.h"
#include "DagUitslag.h"
#include "FileDialogs.h"
#include "LiveResults.h"
#include "LiveUitslagen.h"
#include "Uistag.h"

#include "../server/HttpTestClient.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHostAddress>
#include <QSettings>
#include <QSpinBox>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A listening socket on every address, as another program holding a port would have.
struct TPortHolder {
    // fd stays -1 when no socket could be made, and port stays 0 when bind, listen or getsockname
    // failed. Tests check port != 0 before relying on it.
    int fd = -1;
    quint16 port = 0;
    TPortHolder() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed address has port 0, so the system chooses one; getsockname reads back the
        // port it picked.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        socklen_t size = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(fd, 4) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
    }
    ~TPortHolder() {
        if (fd >= 0)
            ::close(fd);
    }
};

// A port nobody listens on now: one the system just handed out and took back.
quint16 FreePort() {
    // The holder closes its socket when this function returns, so the port is no longer bound by
    // the time the caller uses it.
    TPortHolder holder;
    return holder.port;
}

// Reads from `client` while the window's event loop runs, until `done` holds or a generous deadline passes.
bool ReadWhileRunning(THttpTestClient& client, const std::function<bool(const std::string&)>& done) {
    // Each round lets the window process events so its server can write, then reads for up to 20
    // ms. When ReadMore reports nothing more, the loop ends with a last check of `done`.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done(client.Received)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents();
        if (!client.ReadMore(std::chrono::milliseconds(20)))
            return done(client.Received);
    }
    return true;
}

// One GET over a connection of its own: the whole response, once its body has come as long as it says.
std::string Fetch(quint16 port, const std::string& target) {
    THttpTestClient client(port);
    // The Host value is a fixed placeholder; only the target matters to these requests.
    client.Send("GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n");
    // Done once the headers are complete and the body holds at least Content-Length bytes. A
    // response without that header never counts as done and waits until the deadline or the close,
    // and whatever arrived is returned either way.
    ReadWhileRunning(client, [](const std::string& r) {
        const std::string length = HeaderOf(r, "Content-Length");
        return HasHeaders(r) && !length.empty() && BodyOf(r).size() >= std::stoul(length);
    });
    return client.Received;
}

// The data of the last event `received` holds.
std::string LastEvent(const std::string& received) {
    // Finds the last "\ndata: " and keeps everything up to the next newline, so the result starts
    // with "\ndata: ". With no later newline, npos minus the position keeps the rest of the text.
    const auto at = received.rfind("\ndata: ");
    return at == std::string::npos ? std::string() : received.substr(at, received.find('\n', at + 1) - at);
}

} // namespace

// Each test starts a fresh window whose server reports one fixed address, so links and status
// texts can be compared exactly.
class LiveWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TWindowFixture> fx;

    // Both are looked up by object name on every call and are null if the window has no such
    // child.
    TLiveResults* Live() { return fx->form->findChild<TLiveResults*>("LiveResults"); }
    QLabel* Status() { return fx->form->findChild<QLabel*>("LiveStatus"); }

    // Opens "Live uitslagen ...", lets `use` work the dialog, and closes it with its button.
    void WorkDialog(std::function<void(TLiveUitslagen&)> use) {
        bool answered = false;
        AnswerNextDialog([&](QWidget* dialog) {
            auto* live = qobject_cast<TLiveUitslagen*>(dialog);
            QVERIFY(live);
            answered = true;
            use(*live);
            QTest::mouseClick(live->CloseButton, Qt::LeftButton);
        });
        QVERIFY(fx->Trigger("Liveuitslagen1"));
        QVERIFY(answered);
    }

    // Ctrl+A selects the spin box's text, so the typed number replaces the old port rather than
    // joining it.
    static void TypePort(TLiveUitslagen& dialog, quint16 port) {
        dialog.PortEdit->setFocus();
        QTest::keyClick(dialog.PortEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog.PortEdit, QString::number(port));
    }

    // Clicks near the box's left edge at half its height rather than at the widget's centre.
    static void ClickOn(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }

    void StartServer(quint16 port) {
        WorkDialog([&](TLiveUitslagen& dialog) {
            TypePort(dialog, port);
            ClickOn(dialog.OnBox);
        });
        QVERIFY(Live()->Running());
    }

    // A new race typed in live mode and saved as `name` in the test's folder.
    void SaveRace(const QStringList& lines, const QString& name) {
        // The modified flag is cleared before "Nieuw1", and the save dialog is answered in advance
        // with the path inside the test's folder.
        fx->Memo1()->SetModified(false);
        QVERIFY(fx->Trigger("Nieuw1"));
        for (const QString& line : lines)
            fx->TypeLine(line);
        FileDialogs::SetNextFileName(fx->folder.filePath(name));
        QVERIFY(fx->Trigger("Bewaren1"));
        QVERIFY(QFile::exists(fx->folder.filePath(name)));
    }

    // "Daguitslag ...": opens the day file at `path` with the dialog's own button and closes it.
    void OpenDay(const QString& path) {
        bool answered = false;
        AnswerNextDialog([&](QWidget* widget) {
            auto* dialog = qobject_cast<TDagUitslag*>(widget);
            QVERIFY(dialog);
            answered = true;
            // The open button's file dialog is answered in advance, and the dialog must then
            // report that same path.
            FileDialogs::SetNextFileName(path);
            QTest::mouseClick(dialog->OpenButton, Qt::LeftButton);
            QCOMPARE(dialog->DayPath(), path);
            QTest::mouseClick(dialog->CloseButton, Qt::LeftButton);
        });
        QVERIFY(fx->Trigger("Daguitslag1"));
        QVERIFY(answered);
    }

private slots:
    void init() {
        fx = std::make_unique<TWindowFixture>();
        QVERIFY(Live());
        // Links and status texts are built from this single address.
        Live()->SetAddressSource([] { return QList<QHostAddress>{QHostAddress("192.168.1.20")}; });
    }
    void cleanup() { fx.reset(); }

    void offByDefaultOnTheSettingsMenuOnPort8080() {
        auto* menu = fx->form->findChild<QMenu*>("Instellingen1");
        QVERIFY(menu->actions().contains(fx->form->findChild<QAction*>("Liveuitslagen1")));
        QVERIFY(!Live()->Running());
        QVERIFY(Status()->isHidden());
        WorkDialog([](TLiveUitslagen& dialog) {
            QVERIFY(!dialog.OnBox->isChecked());
            // Off, port 8080, and the links text saying that live results are off.
            QCOMPARE(dialog.PortEdit->value(), 8080);
            QCOMPARE(dialog.Links->text(), QString("De live uitslagen staan uit."));
        });
    }

    void aPortInUseIsSaidInDutchAndTheServerStaysOff() {
        // Another socket holds the port. Switching on must fail with one Dutch message, leave the
        // box unchecked and the port editable, and store "off" in the preferences.
        TPortHolder other;
        QVERIFY(other.port != 0);
        WorkDialog([&](TLiveUitslagen& dialog) {
            TypePort(dialog, other.port);
            ClickOn(dialog.OnBox);
            QVERIFY(!dialog.OnBox->isChecked());
            QVERIFY(dialog.PortEdit->isEnabled());
        });
        QCOMPARE(MessageBoxes::Shown(), QStringList{QString("Poort %1 is al in gebruik door een ander programma. Kies "
                                                            "een andere poort; de live uitslagen staan uit.")
                                                        .arg(other.port)});
        QVERIFY(!Live()->Running());
        QVERIFY(Status()->isHidden());
        QCOMPARE(LoadLiveChoice(*Preferences::Open()).On, false);
    }

    void switchedOnItShowsWhereAndHowManyAndKeepsTheChoiceInThePreferences() {
        const quint16 port = FreePort();
        // The link the dialog and the status line must show for the fixed address and the free
        // port.
        const QString link = QString("http://192.168.1.20:%1/").arg(port);
        std::unique_ptr<THttpTestClient> viewer;
        WorkDialog([&](TLiveUitslagen& dialog) {
            TypePort(dialog, port);
            ClickOn(dialog.OnBox);
            QVERIFY(dialog.OnBox->isChecked());
            QVERIFY(!dialog.PortEdit->isEnabled());
            QVERIFY2(dialog.Links->text().contains(QString("<a href=\"%1\">%1</a>").arg(link)),
                     qPrintable(dialog.Links->text()));
            QVERIFY(!dialog.QrCode->pixmap().isNull());
            QCOMPARE(dialog.QrCode->pixmap().width(), dialog.QrCode->pixmap().height());
            QCOMPARE(dialog.ViewerCount->text(), QString("0 kijkers"));
            // The viewer connects while the dialog is still open, so the count there goes from "0
            // kijkers" to "1 kijker". QTRY keeps the event loop running for up to 10 seconds.
            viewer = std::make_unique<THttpTestClient>(port);
            viewer->Send("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
            QTRY_COMPARE_WITH_TIMEOUT(dialog.ViewerCount->text(), QString("1 kijker"), 10000);
        });
        QVERIFY(MessageBoxes::Shown().isEmpty());
        QVERIFY(Live()->Running());
        QVERIFY(Status()->isVisible());
        QCOMPARE(Status()->text(), QString("Live uitslagen aan: %1 \u00b7 1 kijker").arg(link));
        const TLiveChoice kept = LoadLiveChoice(*Preferences::Open());
        QCOMPARE(kept.On, true);
        QCOMPARE(kept.Port, int(port));
        // The preferences, never the settings record.
        QVERIFY(!QFile::exists(fx->form->SettingsPath()));

        // Off again: the viewer's stream ends and the status line goes.
        WorkDialog([](TLiveUitslagen& dialog) {
            QVERIFY(dialog.OnBox->isChecked());
            ClickOn(dialog.OnBox);
            QVERIFY(!dialog.OnBox->isChecked());
        });
        QVERIFY(!Live()->Running());
        QVERIFY(Status()->isHidden());
        // Switching off ends the viewer's event stream: the connection closes.
        QVERIFY(viewer->ReadUntilClosed());
        QCOMPARE(LoadLiveChoice(*Preferences::Open()).On, false);
    }

    void aTypedLineReachesAViewerWithinTheCoalescingDelay() {
        const quint16 port = FreePort();
        WorkDialog([&](TLiveUitslagen& dialog) {
            TypePort(dialog, port);
            ClickOn(dialog.OnBox);
        });
        QVERIFY(Live()->Running());
        THttpTestClient viewer(port);
        viewer.Send("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
        // On connecting, the viewer first gets a single event without the number 4711.
        QVERIFY(ReadWhileRunning(viewer, [](const std::string& r) { return EventIds(r).size() == 1; }));
        QVERIFY(viewer.Received.find("\"4711\"") == std::string::npos);
        fx->TypeLine("4711");
        // After the line is typed, a later event follows whose part after the last "\nid: "
        // contains "4711", and event ids increase.
        QVERIFY(ReadWhileRunning(viewer, [](const std::string& r) {
            return EventIds(r).size() >= 2 && r.find("\"4711\"", r.rfind("\nid: ")) != std::string::npos;
        }));
        const auto ids = EventIds(viewer.Received);
        QVERIFY(ids.back() > ids.front());
    }

    void hiddenNamesReachTheViewersAndAreKept() {
        const quint16 port = FreePort();
        WorkDialog([&](TLiveUitslagen& dialog) {
            TypePort(dialog, port);
            ClickOn(dialog.OnBox);
        });
        THttpTestClient viewer(port);
        viewer.Send("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
        // The names flag goes from false in the first event to true once the box is clicked, and
        // the preferences keep it.
        QVERIFY(ReadWhileRunning(
            viewer, [](const std::string& r) { return r.find("\"namesHidden\":false") != std::string::npos; }));
        WorkDialog([](TLiveUitslagen& dialog) {
            QVERIFY(!dialog.HideNamesBox->isChecked());
            ClickOn(dialog.HideNamesBox);
        });
        QVERIFY(ReadWhileRunning(
            viewer, [](const std::string& r) { return r.find("\"namesHidden\":true") != std::string::npos; }));
        QCOMPARE(LoadLiveChoice(*Preferences::Open()).HideNames, true);
    }

    void theOpenDayReachesTheViewersWhenTheDayDialogClosesAndAfterASave() {
        const quint16 port = FreePort();
        StartServer(port);
        THttpTestClient viewer(port);
        viewer.Send("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(ReadWhileRunning(viewer, [](const std::string& r) {
            // With no day open, the events carry a null day and an empty error.
            return r.find("\"day\":null,\"dayError\":\"\"") != std::string::npos;
        }));
        QVERIFY(!Live()->Day());

        // The day names a second moto that is not there yet: the pages say why there is no day, without this
        // machine's folders.
        SaveRace({"7", "12", "9", "7", "12", "9"}, "m1.txt");
        const QString dayPath = fx->folder.filePath("dag.kvd");
        // The day file names m1.txt and m2.txt, and only m1.txt exists. The error points at the
        // fourth line of the day file ("manche 2") and names the race file without any folder.
        PutTestFile(dayPath, "evenement = Voorjaarscross\n[MX2]\nmanche 1 = m1.txt\nmanche 2 = m2.txt\n");
        QVERIFY(!Live()->Day());
        OpenDay(dayPath);
        QVERIFY(Live()->Day());
        QCOMPARE(Live()->Day()->Error, QString("dag.kvd:4: wedstrijdbestand m2.txt bestaat niet"));
        QVERIFY(ReadWhileRunning(viewer, [](const std::string& r) {
            return LastEvent(r).find("\"day\":null,\"dayError\":\"dag.kvd:4: wedstrijdbestand m2.txt bestaat niet\"") !=
                   std::string::npos;
        }));

        // Typing the second moto reads no race file: the day stays the one made when the dialog closed.
        const TLiveDayPtr before = Live()->Day();
        fx->Memo1()->SetModified(false);
        QVERIFY(fx->Trigger("Nieuw1"));
        for (const char* line : {"12", "9", "7", "12", "9", "7"})
            fx->TypeLine(line);
        QCOMPARE(Live()->Day().get(), before.get());
        // Saved, it is in the day: 12 wins on points.
        FileDialogs::SetNextFileName(fx->folder.filePath("m2.txt"));
        QVERIFY(fx->Trigger("Bewaren1"));
        QVERIFY(Live()->Day());
        QCOMPARE(Live()->Day()->Error, QString());
        QVERIFY(ReadWhileRunning(viewer, [](const std::string& r) {
            const std::string last = LastEvent(r);
            return last.find("\"title\":\"Daguitslag Voorjaarscross\"") != std::string::npos &&
                   last.find("[\"1\",\"12\",\"\",\"2 (22)\",\"1 (25)\",\"47\",\"\"]") != std::string::npos;
        }));
        // Each page is fetched over a connection of its own: the index links to the day page,
        // which answers with its own title.
        const std::string index = Fetch(port, "/");
        QCOMPARE(StatusOf(index), 200);
        QVERIFY(index.find("<a id=\"daycard\" href=\"dag\">") != std::string::npos);
        const std::string page = Fetch(port, "/dag");
        QCOMPARE(StatusOf(page), 200);
        QVERIFY(page.find("<title>Daguitslag</title>") != std::string::npos);

        // Names hidden: the day's tables lose their name column.
        WorkDialog([](TLiveUitslagen& dialog) { ClickOn(dialog.HideNamesBox); });
        // Names hidden, the day's columns run from Pos to Beslissing without Naam, and no "Naam"
        // appears anywhere in the last event.
        QVERIFY(ReadWhileRunning(viewer, [](const std::string& r) {
            const std::string last = LastEvent(r);
            return last.find("\"namesHidden\":true") != std::string::npos &&
                   last.find("\"columns\":[\"Pos\",\"Nr\",\"Manche 1\",\"Manche 2\",\"Totaal\",\"Beslissing\"]") !=
                       std::string::npos;
        }));
        QVERIFY(LastEvent(viewer.Received).find("Naam") == std::string::npos);
        QCOMPARE(MessageBoxes::Shown(), QStringList());
    }

    void theDayIsInTheFirstSnapshotWhenTheServerStartsWithTheWindow() {
        const quint16 port = FreePort();
        // The shared fixture goes first, so the one built here, with its files and preferences
        // written before the window starts, is the only window.
        fx.reset();
        TWindowFixture next([&](TWindowFixture& f) {
            // m1 goes 7, 12, 7, 12, so 7 wins the only moto: "1 (25)" with a total of 25.
            PutTestFile(f.folder.filePath("m1.txt"), "7\r\n12\r\n7\r\n12\r\n");
            PutTestFile(f.folder.filePath("dag.kvd"), "evenement = Najaarscross\n[MX1]\nmanche 1 = m1.txt\n");
            Preferences::SetFile(f.folder.filePath("kalvitor.conf"));
            SaveLiveChoice(*Preferences::Open(), TLiveChoice{true, port, false});
            Preferences::Open()->setValue("Daguitslag/Bestand", f.folder.filePath("dag.kvd"));
        });
        auto* live = next.form->findChild<TLiveResults*>("LiveResults");
        QVERIFY(live->Running());
        QVERIFY(live->Day());
        QCOMPARE(live->Day()->Error, QString());
        // Fetched at once, before any change to the race asked for a snapshot.
        const std::string json = Fetch(port, "/live.json");
        QCOMPARE(StatusOf(json), 200);
        QVERIFY2(BodyOf(json).find("\"title\":\"Daguitslag Najaarscross\"") != std::string::npos, json.c_str());
        QVERIFY(BodyOf(json).find("[\"1\",\"7\",\"\",\"1 (25)\",\"25\",\"\"]") != std::string::npos);

        // The day's motos are ranked with the result options: confirming them reads the day again.
        for (const char* number : {"3", "4", "3", "4"})
            next.TypeLine(number);
        const TLiveDayPtr before = live->Day();
        bool confirmed = false;
        // Confirming the result options with their Button1 must build a new day object without
        // error.
        AnswerNextDialog([&](QWidget* dialog) {
            auto* options = qobject_cast<TUitslagInstel*>(dialog);
            QVERIFY(options);
            confirmed = true;
            QTest::mouseClick(options->Button1, Qt::LeftButton);
        });
        QVERIFY(next.Trigger("Uitslagen1"));
        QVERIFY(confirmed);
        QVERIFY(live->Day());
        QVERIFY(live->Day().get() != before.get());
        QCOMPARE(live->Day()->Error, QString());
    }

    void theChoiceStartsTheServerWithTheNextWindow() {
        const quint16 port = FreePort();
        fx.reset();
        // Only the preferences are written: on, at this port, names shown. The server starts with
        // the window and shows its link in the status line.
        TWindowFixture next([&](TWindowFixture& f) {
            Preferences::SetFile(f.folder.filePath("kalvitor.conf"));
            SaveLiveChoice(*Preferences::Open(), TLiveChoice{true, port, false});
        });
        auto* live = next.form->findChild<TLiveResults*>("LiveResults");
        QVERIFY(live->Running());
        QCOMPARE(live->Port(), int(port));
        auto* status = next.form->findChild<QLabel*>("LiveStatus");
        QVERIFY(status->isVisible());
        QVERIFY2(status->text().startsWith("Live uitslagen aan: http://"), qPrintable(status->text()));
    }
};

QTEST_MAIN(LiveWindowTest)
#include "test_livewindow.moc"
