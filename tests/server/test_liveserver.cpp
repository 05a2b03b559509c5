#include "LiveServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

#include "HttpTestClient.h"

using namespace std::chrono_literals;

namespace {
// A router of the test's own with the shape of the real one: a page, the JSON, the stream, and 405 for anything
// but reading. It notes every request it is asked, so the tests see that the transport passes them on as sent.
struct TTestRouter {
    std::mutex Mutex;
    std::condition_variable Changed;
    std::vector<TLiveRequest> Seen;
    bool Holding = false; // "/hold" keeps the server's one thread in the router until Release
    bool Released = false;

    void WaitUntilHolding() {
        std::unique_lock lock(Mutex);
        Changed.wait(lock, [this] { return Holding; });
    }
    void Release() {
        std::lock_guard lock(Mutex);
        Released = true;
        Changed.notify_all();
    }

    TLiveResponse operator()(const TLiveRequest& request, const TLiveSnapshot& snapshot) {
        {
            std::unique_lock lock(Mutex);
            Seen.push_back(request);
            if (request.Target == "/hold") {
                Holding = true;
                Changed.notify_all();
                Changed.wait(lock, [this] { return Released; });
            }
        }
        TLiveResponse response;
        if (request.Method != "GET" && request.Method != "HEAD") {
            response.Status = 405;
            response.Allow = "GET, HEAD";
            response.ContentType = "text/plain; charset=utf-8";
            response.Body = "Alleen lezen.\n";
        } else if (request.Target == "/" || request.Target.startsWith("/stand") || request.Target == "/hold") {
            response.ContentType = "text/html; charset=utf-8";
            response.Body = "<p>stand " + QByteArray::number(snapshot.Serial) + " " + request.Target + "</p>";
        } else if (request.Target == "/race.json") {
            response.ContentType = "application/json";
            response.Body = snapshot.Json;
        } else if (request.Target == "/headers") {
            response.ContentType = "text/plain; charset=utf-8";
            response.Body = "kop";
            response.Headers = {{"Cache-Control", "no-cache"},
                                {"X-Extra", "een"},
                                {"X-Split", "twee\r\nSet-Cookie: x=1"},
                                {"Bad Name", "drie"}};
        } else if (request.Target == "/events") {
            response.ContentType = "text/event-stream";
            response.EventStream = true;
        } else {
            response.Status = 404;
            response.ContentType = "text/plain; charset=utf-8";
            response.Body = "Niet gevonden.\n";
        }
        // As the pages' router does: HEAD gets the length of the GET body and no body.
        response.ContentLength = response.Body.size();
        if (request.Method == "HEAD")
            response.Body.clear();
        return response;
    }
};

TLiveSnapshotPtr Snapshot(quint64 serial, int padding = 0) {
    auto snapshot = std::make_shared<TLiveSnapshot>();
    snapshot->Serial = serial;
    snapshot->Json = "{\"serial\":" + QByteArray::number(serial) + ",\"pad\":\"" + QByteArray(padding, 'x') + "\"}";
    return snapshot;
}

TLiveServerLimits TestLimits() {
    TLiveServerLimits limits;
    limits.MinPushInterval = 0ms;
    return limits;
}

class LiveServerTest : public ::testing::Test {
protected:
    void StartServer(TLiveServerLimits limits = TestLimits()) {
        TLiveHandlers handlers;
        handlers.Route = [this](const TLiveRequest& request, const TLiveSnapshot& snapshot) {
            return router_(request, snapshot);
        };
        handlers.EventFrame = [](const TLiveSnapshot& snapshot) {
            return "id: " + QByteArray::number(snapshot.Serial) + "\nevent: race\ndata: " + snapshot.Json + "\n\n";
        };
        handlers.HeartbeatFrame = ": hartslag\n\n";
        server_ = std::make_unique<TLiveServer>(handlers, limits);
        server_->Publish(Snapshot(1));
        const auto started = server_->Start("127.0.0.1", 0);
        ASSERT_TRUE(started) << started.Detail;
        port_ = started.Port;
        ASSERT_NE(port_, 0);
    }

    // A whole answer to one request that ends the connection.
    std::string Fetch(const std::string& request) {
        THttpTestClient client(port_);
        EXPECT_TRUE(client.Connected());
        client.Send(request);
        EXPECT_TRUE(client.ReadUntilClosed());
        return client.Received;
    }

    // Opens the event stream and waits for its headers.
    std::unique_ptr<THttpTestClient> OpenStream(const char* from = "127.0.0.1", const std::string& extra = "",
                                                int receiveBuffer = 0) {
        auto client = std::make_unique<THttpTestClient>(port_, from, receiveBuffer);
        EXPECT_TRUE(client->Connected());
        client->Send("GET /events HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\n" + extra + "\r\n");
        EXPECT_TRUE(client->ReadUntil([](const std::string& r) { return HasHeaders(r); }));
        return client;
    }

    // The highest id in `text` whose line is whole.
    static unsigned long long NewestCompleteEvent(const std::string& text) {
        unsigned long long newest = 0;
        for (auto at = text.find("id: "); at != std::string::npos; at = text.find("id: ", at + 1)) {
            const auto end = text.find('\n', at);
            if (end != std::string::npos && end > at + 4)
                newest = std::max(newest, std::stoull(text.substr(at + 4, end - at - 4)));
        }
        return newest;
    }

    static bool HasEvent(const std::string& received, unsigned long long id) {
        const auto ids = EventIds(received);
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }

    // Waits (without measuring anything) until the server's own count reaches `value`.
    template <class F> static bool Eventually(F&& condition) {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    TTestRouter router_;
    std::unique_ptr<TLiveServer> server_;
    quint16 port_ = 0;
};

TEST_F(LiveServerTest, EveryRequestGoesThroughTheRouterAsSent) {
    StartServer();
    struct TCase {
        std::string Method, Target;
        int Status;
        std::string ContentType, Body, Allow;
    };
    const TCase cases[] = {
        {"GET", "/", 200, "text/html; charset=utf-8", "<p>stand 1 /</p>", ""},
        {"GET", "/stand?klasse=MX2&x=%20", 200, "text/html; charset=utf-8", "<p>stand 1 /stand?klasse=MX2&x=%20</p>",
         ""},
        {"GET", "/race.json", 200, "application/json", "{\"serial\":1,\"pad\":\"\"}", ""},
        {"GET", "/../../etc/passwd", 404, "text/plain; charset=utf-8", "Niet gevonden.\n", ""},
        {"POST", "/", 405, "text/plain; charset=utf-8", "Alleen lezen.\n", "GET, HEAD"},
        {"DELETE", "/race.json", 405, "text/plain; charset=utf-8", "Alleen lezen.\n", "GET, HEAD"},
        {"BREW", "/", 405, "text/plain; charset=utf-8", "Alleen lezen.\n", "GET, HEAD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Method + " " + c.Target);
        router_.Seen.clear();
        const auto answer = Fetch(c.Method + " " + c.Target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(StatusOf(answer), c.Status);
        EXPECT_EQ(HeaderOf(answer, "Content-Type"), c.ContentType);
        EXPECT_EQ(HeaderOf(answer, "Allow"), c.Allow);
        EXPECT_EQ(HeaderOf(answer, "Content-Length"), std::to_string(c.Body.size()));
        EXPECT_EQ(BodyOf(answer), c.Body);
        std::lock_guard lock(router_.Mutex);
        ASSERT_EQ(router_.Seen.size(), 1u);
        EXPECT_EQ(router_.Seen[0].Method.toStdString(), c.Method);
        EXPECT_EQ(router_.Seen[0].Target.toStdString(), c.Target);
    }
}

TEST_F(LiveServerTest, HeadSendsTheLengthOfTheBodyButNotTheBody) {
    StartServer();
    const auto answer = Fetch("HEAD /race.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(StatusOf(answer), 200);
    EXPECT_EQ(HeaderOf(answer, "Content-Length"), std::to_string(std::string("{\"serial\":1,\"pad\":\"\"}").size()));
    EXPECT_EQ(BodyOf(answer), "");
}

TEST_F(LiveServerTest, TheRoutersHeadersGoOutOnlyAsWellFormedLinesAndTakeThePlaceOfTheDefaults) {
    StartServer();
    const auto answer = Fetch("GET /headers HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(StatusOf(answer), 200);
    EXPECT_EQ(HeaderOf(answer, "X-Extra"), "een");
    EXPECT_EQ(HeaderOf(answer, "X-Split"), "");
    EXPECT_EQ(HeaderOf(answer, "Set-Cookie"), "");
    EXPECT_EQ(answer.find("drie"), std::string::npos);
    EXPECT_EQ(HeaderOf(answer, "Cache-Control"), "no-cache");
    EXPECT_EQ(answer.find("no-store"), std::string::npos);
    EXPECT_EQ(HeaderOf(answer, "X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(BodyOf(answer), "kop");
}

TEST_F(LiveServerTest, KeepAliveAnswersRequestsOneAfterTheOther) {
    StartServer();
    THttpTestClient client(port_);
    client.Send("GET / HTTP/1.1\r\nHost: x\r\n\r\nGET /race.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(client.ReadUntilClosed());
    EXPECT_EQ(StatusOf(client.Received), 200);
    EXPECT_NE(client.Received.find("<p>stand 1 /</p>HTTP/1.1 200"), std::string::npos) << client.Received;
    EXPECT_NE(client.Received.find("{\"serial\":1,"), std::string::npos);
}

TEST_F(LiveServerTest, APostWithABodyIsRefusedWithoutReadingIt) {
    StartServer();
    const std::string body(100000, 'a');
    const auto answer = Fetch("POST /race.json HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\n\r\n" + body);
    EXPECT_EQ(StatusOf(answer), 405);
    EXPECT_EQ(HeaderOf(answer, "Allow"), "GET, HEAD");
    EXPECT_EQ(HeaderOf(answer, "Connection"), "close");
}

TEST_F(LiveServerTest, RequestLineAndHeadersAreLimitedTo8Kb) {
    StartServer();
    struct TCase {
        std::size_t HeaderBytes;
        int Status;
    };
    const TCase cases[] = {{7 * 1024, 200}, {9 * 1024, 431}, {64 * 1024, 431}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.HeaderBytes);
        const std::string start = "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\nX-Pad: ";
        const std::string request = start + std::string(c.HeaderBytes - start.size() - 4, 'p') + "\r\n\r\n";
        ASSERT_EQ(request.size(), c.HeaderBytes);
        EXPECT_EQ(StatusOf(Fetch(request)), c.Status);
    }
    // A long target counts as well.
    EXPECT_EQ(StatusOf(Fetch("GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n")), 431);
}

TEST_F(LiveServerTest, GarbageGetsABadRequest) {
    StartServer();
    EXPECT_EQ(StatusOf(Fetch("HELLO\r\n\r\n")), 400);
    EXPECT_EQ(StatusOf(Fetch("GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nabcde")), 400);
}

TEST_F(LiveServerTest, TheStreamStartsWithTheSnapshotAndGetsEachNewOne) {
    StartServer();
    auto stream = OpenStream();
    EXPECT_EQ(StatusOf(stream->Received), 200);
    EXPECT_EQ(HeaderOf(stream->Received, "Content-Type"), "text/event-stream; charset=utf-8");
    EXPECT_EQ(HeaderOf(stream->Received, "X-Accel-Buffering"), "no");
    ASSERT_TRUE(stream->ReadUntil([](const std::string& r) { return HasEvent(r, 1); }));
    EXPECT_NE(stream->Received.find("data: {\"serial\":1,"), std::string::npos);
    EXPECT_EQ(server_->Viewers(), 1);

    server_->Publish(Snapshot(2));
    ASSERT_TRUE(stream->ReadUntil([](const std::string& r) { return HasEvent(r, 2); }));
    server_->Publish(Snapshot(3));
    ASSERT_TRUE(stream->ReadUntil([](const std::string& r) { return HasEvent(r, 3); }));
    EXPECT_EQ(EventIds(stream->Received), (std::vector<unsigned long long>{1, 2, 3}));

    // Pages asked after a new snapshot answer from it.
    EXPECT_EQ(BodyOf(Fetch("GET /race.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")),
              "{\"serial\":3,\"pad\":\"\"}");

    stream->Close();
    EXPECT_TRUE(Eventually([&] { return server_->Viewers() == 0; }));
}

TEST_F(LiveServerTest, ReconnectingWithLastEventIdResumesOrGetsAFreshSnapshot) {
    StartServer();
    server_->Publish(Snapshot(5));
    {
        auto first = OpenStream();
        ASSERT_TRUE(first->ReadUntil([](const std::string& r) { return HasEvent(r, 5); }));
    }
    struct TCase {
        std::string LastEventId;
        unsigned long long FirstEvent; // what the reader gets first after it reconnects
    };
    const TCase cases[] = {
        {"5", 6},  // it has the newest: nothing again, then the next one
        {"3", 5},  // behind: the newest, which holds everything it missed
        {"99", 5}, // an id from a server before a restart
        {"abc", 5},
    };
    quint64 serial = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.LastEventId);
        auto stream = OpenStream("127.0.0.1", "Last-Event-ID: " + c.LastEventId + "\r\n");
        if (c.FirstEvent > serial) {
            server_->Publish(Snapshot(++serial));
            ASSERT_TRUE(stream->ReadUntil([&](const std::string& r) { return HasEvent(r, serial); }));
            server_->Publish(Snapshot(5)); // back to the state of the other cases
            serial = 5;
            ASSERT_TRUE(stream->ReadUntil([&](const std::string& r) { return EventIds(r).size() == 2; }));
        } else {
            ASSERT_TRUE(stream->ReadUntil([](const std::string& r) { return !EventIds(r).empty(); }));
        }
        EXPECT_EQ(EventIds(stream->Received).front(), c.FirstEvent);
    }
}

TEST_F(LiveServerTest, FastChangesAreCoalescedAndTheLastOneArrives) {
    auto limits = TestLimits();
    limits.MinPushInterval = 300ms;
    StartServer(limits);
    auto stream = OpenStream();
    ASSERT_TRUE(stream->ReadUntil([](const std::string& r) { return HasEvent(r, 1); }));
    for (quint64 serial = 2; serial <= 60; ++serial)
        server_->Publish(Snapshot(serial));
    ASSERT_TRUE(stream->ReadUntil([](const std::string& r) { return HasEvent(r, 60); }));
    const auto ids = EventIds(stream->Received);
    EXPECT_LT(ids.size(), 30u);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(ids.back(), 60u);
}

TEST_F(LiveServerTest, AQuietStreamHearsAHeartbeat) {
    auto limits = TestLimits();
    limits.Heartbeat = 100ms;
    StartServer(limits);
    auto stream = OpenStream();
    ASSERT_TRUE(
        stream->ReadUntil([](const std::string& r) { return r.find("\n\n: hartslag\n\n") != std::string::npos; }));
    EXPECT_EQ(EventIds(stream->Received), (std::vector<unsigned long long>{1}));
}

TEST_F(LiveServerTest, OneAddressGetsNoMoreThanItsShare) {
    auto limits = TestLimits();
    limits.MaxPerAddress = 2;
    StartServer(limits);
    auto a = OpenStream("127.0.0.1");
    auto b = OpenStream("127.0.0.1");
    EXPECT_EQ(StatusOf(a->Received), 200);
    EXPECT_EQ(StatusOf(b->Received), 200);
    ASSERT_TRUE(Eventually([&] { return server_->Viewers() == 2; }));

    THttpTestClient third(port_, "127.0.0.1");
    ASSERT_TRUE(third.ReadUntilClosed());
    EXPECT_EQ(StatusOf(third.Received), 503);
    EXPECT_EQ(HeaderOf(third.Received, "Retry-After"), "5");

    // Another address is not held back by the first one's share.
    auto other = OpenStream("127.0.0.2");
    EXPECT_EQ(StatusOf(other->Received), 200);

    // A share that comes free can be used again.
    a->Close();
    ASSERT_TRUE(Eventually([&] { return server_->Viewers() == 2; }));
    auto again = OpenStream("127.0.0.1");
    EXPECT_EQ(StatusOf(again->Received), 200);
    EXPECT_EQ(server_->RefusedConnections(), 1);
}

TEST_F(LiveServerTest, TheServerTakesNoMoreConnectionsThanItsCap) {
    auto limits = TestLimits();
    limits.MaxConnections = 3;
    StartServer(limits);
    auto a = OpenStream("127.0.0.1");
    auto b = OpenStream("127.0.0.2");
    auto c = OpenStream("127.0.0.3");
    ASSERT_TRUE(Eventually([&] { return server_->Connections() == 3; }));
    THttpTestClient fourth(port_, "127.0.0.4");
    ASSERT_TRUE(fourth.ReadUntilClosed());
    EXPECT_EQ(StatusOf(fourth.Received), 503);
}

TEST_F(LiveServerTest, AnIdleConnectionWithoutAStreamIsClosedAndAStreamIsNot) {
    auto limits = TestLimits();
    limits.IdleTimeout = 200ms;
    StartServer(limits);
    auto stream = OpenStream();
    ASSERT_TRUE(stream->ReadUntil([](const std::string& r) { return HasEvent(r, 1); }));

    THttpTestClient silent(port_);
    THttpTestClient halfway(port_);
    halfway.Send("GET / HTTP/1.1\r\nHost: x\r\n");
    EXPECT_TRUE(silent.ReadUntilClosed());
    EXPECT_TRUE(halfway.ReadUntilClosed());
    EXPECT_EQ(silent.Received, "");

    // The stream, quiet for longer than that, still gets the next snapshot.
    server_->Publish(Snapshot(2));
    EXPECT_TRUE(stream->ReadUntil([](const std::string& r) { return HasEvent(r, 2); }));
}

TEST_F(LiveServerTest, ASlowReaderIsDroppedWhileTheOthersKeepUp) {
    auto limits = TestLimits();
    limits.WriteTimeout = 1500ms;
    StartServer(limits);
    // This one asks for the stream and then reads nothing at all.
    auto slow = OpenStream("127.0.0.2", "", 4096);
    auto fast = OpenStream("127.0.0.1");
    ASSERT_TRUE(Eventually([&] { return server_->Viewers() == 2; }));

    // The good reader runs beside the test and tells the newest event it has read whole.
    std::mutex mutex;
    std::condition_variable changed;
    unsigned long long fastHas = 0;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        std::string tail;
        while (!done && fast->ReadMore(100ms)) {
            tail += fast->Received;
            fast->Received.clear();
            const auto newest = NewestCompleteEvent(tail);
            // The events are big and only their ids matter: keep just enough to see an id cut in two.
            if (tail.size() > 64)
                tail.erase(0, tail.size() - 64);
            std::lock_guard lock(mutex);
            if (newest > fastHas) {
                fastHas = newest;
                changed.notify_all();
            }
        }
    });
    const auto fastReached = [&](quint64 serial) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 20s, [&] { return fastHas >= serial; });
    };

    // Big snapshots, one after the other as fast as the good reader takes them, until the server gives up on the
    // slow one: far more than the socket buffers between the server and the slow reader can hold.
    quint64 serial = 1;
    bool kept = true;
    const auto giveUp = std::chrono::steady_clock::now() + 60s;
    while (kept && server_->DroppedReaders() == 0 && std::chrono::steady_clock::now() < giveUp) {
        server_->Publish(Snapshot(++serial, 256 * 1024));
        kept = fastReached(serial);
    }
    EXPECT_TRUE(kept);
    EXPECT_EQ(server_->DroppedReaders(), 1);
    // The one that kept up is still there and gets what comes next.
    server_->Publish(Snapshot(++serial));
    EXPECT_TRUE(fastReached(serial));
    done = true;
    reader.join();
    fast->Close();
    // Dropped with a reset, so the kernel does not go on holding what the reader never took.
    EXPECT_TRUE(slow->ReadUntilClosed());
    EXPECT_TRUE(slow->WasReset());
    EXPECT_TRUE(Eventually([&] { return server_->Viewers() == 0; }));
}

TEST_F(LiveServerTest, AConnectionResetBeforeItIsTakenDoesNotStopTheServer) {
    StartServer();
    // The server's one thread is kept in the router, so these connections are reset while they wait to be taken,
    // as a port scan or a phone leaving the Wi-Fi does at the wrong moment.
    THttpTestClient holder(port_);
    holder.Send("GET /hold HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    router_.WaitUntilHolding();
    for (int i = 0; i < 3; ++i) {
        THttpTestClient gone(port_, "127.0.0.2");
        ASSERT_TRUE(gone.Connected());
        gone.Reset();
    }
    router_.Release();
    ASSERT_TRUE(holder.ReadUntilClosed());
    EXPECT_EQ(StatusOf(holder.Received), 200);

    const auto answer = Fetch("GET /race.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(StatusOf(answer), 200);
    EXPECT_EQ(BodyOf(answer), "{\"serial\":1,\"pad\":\"\"}");
}

// In a child process with few descriptors: the server runs out of them while a viewer waits. Returns what went
// wrong, 0 when nothing did.
int RunOutOfDescriptors() {
    const rlimit few{48, 48};
    if (::setrlimit(RLIMIT_NOFILE, &few) != 0)
        return 10;
    TLiveHandlers handlers;
    TTestRouter router;
    handlers.Route = [&router](const TLiveRequest& request, const TLiveSnapshot& snapshot) {
        return router(request, snapshot);
    };
    handlers.EventFrame = [](const TLiveSnapshot&) { return QByteArray("data: x\n\n"); };
    TLiveServer server(handlers, TestLimits());
    const auto started = server.Start("127.0.0.1", 0);
    if (!started)
        return 11;
    // Every descriptor but one taken; the viewer's own socket takes the last, so the server has none to accept with.
    std::vector<int> taken;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        taken.push_back(fd);
    if (errno != EMFILE || taken.empty())
        return 12;
    ::close(taken.back());
    taken.pop_back();
    THttpTestClient viewer(started.Port);
    if (!viewer.Connected())
        return 13;
    viewer.Send("GET /race.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const auto waitFor = [](auto condition) {
        for (int i = 0; i < 4000 && !condition(); ++i)
            std::this_thread::sleep_for(5ms);
        return condition();
    };
    if (!waitFor([&] { return server.AcceptFailures() > 0; }))
        return 14;
    // A second at the limit: a loop that spins fails to accept many thousands of times in it, one that waits a
    // handful of times.
    std::this_thread::sleep_for(1s);
    const int failures = server.AcceptFailures();
    std::fprintf(stderr, "accept failed %d times in a second without descriptors\n", failures);
    if (failures > 50)
        return 15;
    if (!viewer.Received.empty())
        return 16;
    // Descriptors come free again: the viewer that waited is answered.
    for (int fd : taken)
        ::close(fd);
    if (!viewer.ReadUntilClosed() || StatusOf(viewer.Received) != 200)
        return 17;
    THttpTestClient next(started.Port);
    next.Send("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    if (!next.ReadUntilClosed() || StatusOf(next.Received) != 200)
        return 18;
    return 0;
}

TEST(LiveServerDescriptors, OutOfDescriptorsTheServerWaitsAndRecovers) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        std::_Exit(RunOutOfDescriptors());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see RunOutOfDescriptors for what this number means";
}

TEST_F(LiveServerTest, AnyTransferEncodingIsRefusedAndNothingAfterItIsReadAsARequest) {
    StartServer();
    const std::string smuggled = "GET /race.json HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string encodings[] = {
        "Transfer-Encoding: chunked\r\n",       "Transfer-Encoding: xchunked\r\n",
        "Transfer-Encoding: chunked, gzip\r\n", "Transfer-Encoding: identity\r\n",
        "Transfer-Encoding:\r\n chunked\r\n", // folded onto the next line
    };
    for (const auto& encoding : encodings) {
        SCOPED_TRACE(encoding);
        router_.Seen.clear();
        const auto answer = Fetch("GET / HTTP/1.1\r\nHost: x\r\n" + encoding + "\r\n0\r\n\r\n" + smuggled);
        EXPECT_EQ(StatusOf(answer), 400);
        EXPECT_EQ(HeaderOf(answer, "Connection"), "close");
        EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << answer;
        std::lock_guard lock(router_.Mutex);
        EXPECT_TRUE(router_.Seen.empty());
    }
}

TEST_F(LiveServerTest, AtTheCapConnectionsWithoutARequestMakeWayForAViewer) {
    auto limits = TestLimits();
    limits.MaxConnections = 4;
    limits.MaxPerAddress = 3;
    StartServer(limits);
    // The whole server, then one address's share, taken by connections that send nothing or only part of a request.
    std::vector<std::unique_ptr<THttpTestClient>> idle;
    for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
        idle.push_back(std::make_unique<THttpTestClient>(port_, from));
        idle.back()->Send("GET / HTTP/1.1\r\n");
    }
    auto stream = OpenStream("127.0.0.5");
    ASSERT_TRUE(stream->ReadUntil([](const std::string& r) { return HasEvent(r, 1); }));
    ASSERT_TRUE(Eventually([&] { return server_->Connections() == 4; }));

    const auto answer = Fetch("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(StatusOf(answer), 200);
    // The one that waited longest went, with a reset; the others and the stream stay.
    EXPECT_TRUE(idle[0]->ReadUntilClosed());
    EXPECT_TRUE(idle[0]->WasReset());
    EXPECT_TRUE(idle[1]->ReadMore(100ms));
    server_->Publish(Snapshot(2));
    EXPECT_TRUE(stream->ReadUntil([](const std::string& r) { return HasEvent(r, 2); }));
    EXPECT_EQ(server_->RefusedConnections(), 0);

    // The same within one address: its own idle connections make way, not another address's.
    std::vector<std::unique_ptr<THttpTestClient>> own;
    for (int i = 0; i < 2; ++i)
        own.push_back(std::make_unique<THttpTestClient>(port_, "127.0.0.5"));
    EXPECT_TRUE(idle[1]->ReadUntilClosed()); // the server was full again: the next oldest went for the second
    THttpTestClient viewer(port_, "127.0.0.5");
    viewer.Send("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(viewer.ReadUntilClosed());
    EXPECT_EQ(StatusOf(viewer.Received), 200);
    EXPECT_TRUE(own[0]->ReadUntilClosed());
    EXPECT_TRUE(idle[2]->ReadMore(100ms)); // older, but of another address
    EXPECT_TRUE(stream->ReadMore(100ms));
}

TEST_F(LiveServerTest, StreamsThatHaveTheirSnapshotAreNeverPushedOutByNewcomers) {
    auto limits = TestLimits();
    limits.MaxConnections = 2;
    StartServer(limits);
    auto a = OpenStream("127.0.0.2");
    auto b = OpenStream("127.0.0.3");
    ASSERT_TRUE(a->ReadUntil([](const std::string& r) { return HasEvent(r, 1); }));
    ASSERT_TRUE(b->ReadUntil([](const std::string& r) { return HasEvent(r, 1); }));
    for (int i = 0; i < 3; ++i) {
        THttpTestClient newcomer(port_, "127.0.0.4");
        ASSERT_TRUE(newcomer.ReadUntilClosed());
        EXPECT_EQ(StatusOf(newcomer.Received), 503);
    }
    server_->Publish(Snapshot(2));
    EXPECT_TRUE(a->ReadUntil([](const std::string& r) { return HasEvent(r, 2); }));
    EXPECT_TRUE(b->ReadUntil([](const std::string& r) { return HasEvent(r, 2); }));
    EXPECT_EQ(server_->Viewers(), 2);
}

TEST_F(LiveServerTest, StopEndsEveryStreamAndABusyPortIsReported) {
    StartServer();
    auto stream = OpenStream();
    ASSERT_TRUE(stream->ReadUntil([](const std::string& r) { return HasEvent(r, 1); }));

    TLiveServer second(TLiveHandlers{}, TestLimits());
    const auto busy = second.Start("127.0.0.1", port_);
    EXPECT_EQ(busy.Error, TLiveStartError::PortInUse);
    EXPECT_FALSE(second.Running());
    EXPECT_EQ(LiveStartErrorText(busy, port_),
              QString("Poort %1 is al in gebruik door een ander programma. Kies een andere poort; de live uitslagen "
                      "staan uit.")
                  .arg(port_));

    server_->Stop();
    EXPECT_FALSE(server_->Running());
    EXPECT_TRUE(stream->ReadUntilClosed());
    EXPECT_EQ(server_->Connections(), 0);

    // The port is free again: the server can be started on it once more.
    const auto restarted = server_->Start("127.0.0.1", port_);
    EXPECT_TRUE(restarted) << restarted.Detail;
    auto again = OpenStream();
    EXPECT_TRUE(again->ReadUntil([](const std::string& r) { return HasEvent(r, 1); }));
}
} // namespace
