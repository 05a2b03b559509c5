// The live results under load: 500 viewers on one server on this machine. Measures the time from a confirmed line
// to the update at the last viewer (median and 99th percentile), the memory per viewer, and the cost of Enter with
// and without viewers. Prints the figures; asserts nothing (speed is measured here, never in a test).
#include "LiveServer.h"
#include "files/Settings.h"
#include "live/LiveRoutes.h"
#include "live/LiveSnapshot.h"
#include "model/DateTime.h"
#include "model/PassingList.h"
#include "model/TextMeasure.h"
#include "race/Race.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kViewers = 500;
constexpr int kRiders = 40;
constexpr int kUpdates = 100;
constexpr double kSecond = 1.0 / 86400.0;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// The viewers: sockets on the event stream, read by one thread with epoll, each noting the newest id it has read.
class TViewers {
public:
    TViewers(quint16 port, int count) : newest_(static_cast<std::size_t>(count)) {
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(port);
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const std::string request = "GET /events HTTP/1.1\r\nHost: bench\r\nAccept: text/event-stream\r\n\r\n";
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0 ||
                ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
                std::perror("viewer");
                std::exit(1);
            }
            fds_.push_back(fd);
            tails_.emplace_back();
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u32 = static_cast<std::uint32_t>(i);
            epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
        }
        reader_ = std::thread([this] { Read(); });
    }
    ~TViewers() {
        stop_ = true;
        reader_.join();
        for (int fd : fds_)
            ::close(fd);
        ::close(epoll_);
    }

    // Waits until every viewer has read event `id`; the moment the last one did.
    Clock::time_point WaitForAll(quint64 id) {
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (std::all_of(newest_.begin(), newest_.end(), [&](quint64 n) { return n >= id; }))
                    return lastArrival_;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

private:
    void Read() {
        std::vector<epoll_event> events(256);
        std::vector<char> buffer(1 << 16);
        while (!stop_) {
            const int n = epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), 50);
            for (int k = 0; k < n; ++k) {
                const auto i = events[static_cast<std::size_t>(k)].data.u32;
                const ssize_t got = ::recv(fds_[i], buffer.data(), buffer.size(), MSG_DONTWAIT);
                if (got <= 0)
                    continue;
                const auto now = Clock::now();
                // Only the ids matter: keep a short tail so an id cut between two reads is still seen.
                std::string& tail = tails_[i];
                tail.append(buffer.data(), static_cast<std::size_t>(got));
                quint64 newest = 0;
                for (auto at = tail.find("\nid: "); at != std::string::npos; at = tail.find("\nid: ", at + 1)) {
                    const auto end = tail.find('\n', at + 5);
                    if (end != std::string::npos)
                        newest = std::max<quint64>(newest, std::stoull(tail.substr(at + 5, end - at - 5)));
                }
                if (tail.size() > 32)
                    tail.erase(0, tail.size() - 32);
                if (newest > 0) {
                    std::lock_guard lock(mutex_);
                    if (newest > newest_[i]) {
                        newest_[i] = newest;
                        lastArrival_ = now;
                    }
                }
            }
        }
    }

    int epoll_ = -1;
    std::vector<int> fds_;
    std::vector<std::string> tails_;
    std::mutex mutex_;
    std::vector<quint64> newest_;
    Clock::time_point lastArrival_{};
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

// A timed race of 40 riders over 20 laps, passings in a plausible order: the list the pages show.
struct TBenchRace {
    TFixedClock clock{45000.5};
    TTextPassingList list;
    TFixedTextMeasure measure;
    TSettingsRec settings = StartupSettings(TFontSpec{"Arial", 10, 0, 0});
    TRace race{list, clock, QLocale(QLocale::Dutch, QLocale::Netherlands), measure};
    int next = 0;

    TBenchRace() {
        race.New();
        race.SwitchRegistration(true);
    }
    // One passing typed and confirmed, as Enter in the window; answers how long the race took for it.
    Clock::duration Enter() {
        const int rider = 1 + (next * 7) % kRiders;
        ++next;
        clock.Advance((1.5 + (next % 5) * 0.3) * kSecond);
        list.Append(QString::number(rider) + u'\n');
        const auto start = Clock::now();
        race.ConfirmLine(list.LineCount());
        return Clock::now() - start;
    }
};

void Report(const char* what, const std::vector<double>& values) {
    std::printf("%-52s median %8.3f ms   p99 %8.3f ms   (%zu)\n", what, Percentile(values, 0.5),
                Percentile(values, 0.99), values.size());
}
} // namespace

int main() {
    // Two sockets a viewer in this one process, more than the usual 1024 descriptors.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    TBenchRace bench;
    for (int i = 0; i < 300; ++i)
        bench.Enter();

    // Enter without a server, at the pace of the loop with viewers below: one every 10 ms.
    std::vector<double> enterAlone;
    for (int i = 0; i < 1000; ++i) {
        enterAlone.push_back(Ms(bench.Enter()));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    TLiveHandlers handlers{RouteLiveRequest, LiveEventFrame, LiveHeartbeatFrame()};
    TLiveServerLimits limits;
    limits.MaxConnections = 2 * kViewers;
    limits.MaxPerAddress = 2 * kViewers;
    TLiveServer server(handlers, limits);
    quint64 serial = 0;
    const TLiveOptions options;
    server.Publish(MakeLiveSnapshot(bench.race, bench.settings, options, ++serial));
    const auto started = server.Start(QStringLiteral("127.0.0.1"), 0);
    if (!started) {
        std::fprintf(stderr, "server: %s\n", started.Detail.c_str());
        return 1;
    }
    const long rssBefore = ResidentKb();
    {
        TViewers viewers(started.Port, kViewers);
        viewers.WaitForAll(serial);
        while (server.Viewers() < kViewers)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const long rssWith = ResidentKb();

        std::vector<double> build, transport, total, enterWith;
        std::size_t jsonBytes = 0;
        for (int u = 0; u < kUpdates; ++u) {
            const auto enterStart = Clock::now();
            enterWith.push_back(Ms(bench.Enter()));
            const auto built = Clock::now();
            auto snapshot = MakeLiveSnapshot(bench.race, bench.settings, options, ++serial);
            jsonBytes = static_cast<std::size_t>(snapshot->Json.size());
            const auto published = Clock::now();
            server.Publish(std::move(snapshot));
            const auto last = viewers.WaitForAll(serial);
            build.push_back(Ms(published - built));
            transport.push_back(Ms(last - published));
            total.push_back(Ms(last - enterStart));
            // Beyond the server's push interval, so each update goes out at once; Enter goes on meanwhile.
            const auto until = Clock::now() + limits.MinPushInterval + std::chrono::milliseconds(20);
            while (Clock::now() < until) {
                enterWith.push_back(Ms(bench.Enter()));
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        std::printf("Live results under load: %d viewers on 127.0.0.1, %d riders, snapshot JSON %zu bytes, %d "
                    "updates\n",
                    kViewers, kRiders, jsonBytes, kUpdates);
        Report("snapshot built (window thread)", build);
        Report("snapshot handed over -> last of 500 viewers has it", transport);
        Report("Enter -> last viewer (without the 150 ms gathering)", total);
        Report("Enter, no server", enterAlone);
        Report("Enter, 500 viewers being updated", enterWith);
        std::printf("memory per viewer: %.1f KB resident in this process (the server's side and the viewers' own "
                    "sockets together)\n",
                    static_cast<double>(rssWith - rssBefore) / kViewers);
        std::printf("dropped readers: %d\n", server.DroppedReaders());
    }
    server.Stop();
    return 0;
}
