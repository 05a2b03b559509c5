#include "AppTestSupport.h"
#include "LiveResults.h"
#include "LiveUitslagen.h"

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
    int fd = -1;
    quint16 port = 0;
    TPortHolder() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
    TPortHolder holder;
    return holder.port;
}

// Reads from `client` while the window's event loop runs, until `done` holds or a generous deadline passes.
bool ReadWhileRunning(THttpTestClient& client, const std::function<bool(const std::string&)>& done) {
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
} // namespace

class LiveWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TWindowFixture> fx;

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

    static void TypePort(TLiveUitslagen& dialog, quint16 port) {
        dialog.PortEdit->setFocus();
        QTest::keyClick(dialog.PortEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog.PortEdit, QString::number(port));
    }

    static void ClickOn(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }

private slots:
    void init() {
        fx = std::make_unique<TWindowFixture>();
        QVERIFY(Live());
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
            QCOMPARE(dialog.PortEdit->value(), 8080);
            QCOMPARE(dialog.Links->text(), QString("De live uitslagen staan uit."));
        });
    }

    void aPortInUseIsSaidInDutchAndTheServerStaysOff() {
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
        QVERIFY(ReadWhileRunning(viewer, [](const std::string& r) { return EventIds(r).size() == 1; }));
        QVERIFY(viewer.Received.find("\"4711\"") == std::string::npos);
        fx->TypeLine("4711");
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

    void theChoiceStartsTheServerWithTheNextWindow() {
        const quint16 port = FreePort();
        fx.reset();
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
