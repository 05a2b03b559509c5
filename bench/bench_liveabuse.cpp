// The live server against the faults a race day's Wi-Fi brings, measured on this machine: a connection reset before
// it is taken, a process out of descriptors, event streams whose readers never read, and idle or slow connections
// that try to fill the caps. Prints its figures; asserts nothing (these are measurements, never tests).
//
//   kalvitor_live_abuse [reset|descriptors|never-reading|idle|slowloris]...   (all of them without an argument)
#include "LiveServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Builds a snapshot whose JSON holds the serial and `padding` bytes of 'x': 0 gives the smallest
// body, while 512 * 1024 makes each snapshot about half a megabyte for the event streams to carry.
TLiveSnapshotPtr Snapshot(quint64 serial, int padding) {
    auto snapshot = std::make_shared<TLiveSnapshot>();
    snapshot->Serial = serial;
    snapshot->Json = "{\"serial\":" + QByteArray::number(serial) + ",\"pad\":\"" + QByteArray(padding, 'x') + "\"}";
    return snapshot;
}

// Any target other than /events gets a short plain-text page, "stand " and the serial, with its
// length set. /events gets an event stream with no body, whose frames are an id line and a data
// line ended by a blank line. The heartbeat is a comment line.
TLiveHandlers Handlers() {
    TLiveHandlers handlers;
    handlers.Route = [](const TLiveRequest& request, const TLiveSnapshot& snapshot) {
        TLiveResponse response;
        response.ContentType = "text/plain";
        if (request.Target == "/events") {
            response.EventStream = true;
        } else {
            response.Body = "stand " + QByteArray::number(snapshot.Serial) + "\n";
            response.ContentLength = response.Body.size();
        }
        return response;
    };
    handlers.EventFrame = [](const TLiveSnapshot& snapshot) {
        return "id: " + QByteArray::number(snapshot.Serial) + "\ndata: " + snapshot.Json + "\n\n";
    };
    handlers.HeartbeatFrame = ": hartslag\n\n";
    return handlers;
}

// A socket to the server on 127.0.0.1 from `from` (any 127.x.y.z); -1 when it could not connect.
int Connect(quint16 port, const std::string& from, int receiveBuffer = 0) {
    // The socket is bound to the address in `from`, so each scenario's connections come from the
    // 127.x.y.z address it names, and the page asker is never one of the flood's own addresses.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // The receive buffer is set before connecting because the window is settled when the
    // connection is made. NeverReading's 4096 keeps the client side small, so what a never-reading
    // stream costs lands on the server's side.
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    // The local port stays 0, so bind lets the kernel choose one for each connection.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One viewer's request for a page: whether a 200 came within `deadline`.
bool Answered(quint16 port, const std::string& from, std::chrono::milliseconds deadline) {
    const int fd = Connect(port, from);
    if (fd < 0)
        return false;
    const std::string request = "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string got;
    const auto end = Clock::now() + deadline;
    // Reads until the 12 bytes of "HTTP/1.1 200" are in. Each poll waits only for what is left of
    // the deadline, so a slow server cannot stretch the wait. A close, an error or a timeout
    // leaves `got` short, and the compare below then yields false.
    while (got.size() < 12) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return got.compare(0, 12, "HTTP/1.1 200") == 0;
}

// Linger on with a zero timeout makes close send a reset instead of an orderly end, dropping
// anything unsent.
void ResetClose(int fd) {
    const linger abrupt{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
    ::close(fd);
}

// The kernel's TCP memory, all sockets of the machine together, in bytes.
long long KernelTcpBytes() {
    // The TCP line of sockstat reads "TCP: inuse n orphan n tw n alloc n mem n", with mem counted
    // in pages, so it is multiplied by the page size. Returns -1 when the file or the key is
    // missing.
    std::ifstream sockstat("/proc/net/sockstat");
    std::string word;
    while (sockstat >> word) {
        if (word == "TCP:") {
            std::string key;
            long long value = 0;
            while (sockstat >> key >> value)
                if (key == "mem")
                    return value * ::sysconf(_SC_PAGESIZE);
        }
    }
    return -1;
}

// Counts the processor time of every thread in the process, the server's included, in
// milliseconds.
double ProcessCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The server runs in this process, so each flood connection uses two descriptors, the client's end
// and the accepted one. The idle flood's 2,000 connections alone need about 4,000, above common
// soft limits.
void RaiseDescriptorLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

// ---- The scenarios ----

void Reset() {
    TLiveServer server(Handlers());
    server.Publish(Snapshot(1, 0));
    const quint16 port = server.Start("127.0.0.1", 0).Port;
    int answered = 0;
    constexpr int kTrials = 5;
    for (int i = 0; i < kTrials; ++i) {
        const int fd = Connect(port, "127.0.0.2");
        if (fd >= 0)
            ResetClose(fd);
        answered += Answered(port, "127.0.0.3", 3s) ? 1 : 0;
    }
    std::printf("reset: after a connection reset at once, a viewer was answered %d of %d times\n", answered, kTrials);
}

void Descriptors() {
    // Output is flushed before the fork so buffered text is not printed by both processes. The
    // child alone lowers its limit and fills its descriptor table; the parent only waits for it.
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child != 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
        return;
    }
    // Set before the server starts, so the server's own listening descriptors count within the 64.
    const rlimit few{64, 64};
    ::setrlimit(RLIMIT_NOFILE, &few);
    TLiveServer server(Handlers());
    server.Publish(Snapshot(1, 0));
    const quint16 port = server.Start("127.0.0.1", 0).Port;
    std::vector<int> taken;
    // Opens /dev/null until the table is full, then frees one descriptor so the viewer's socket
    // can be made. That leaves none for the server to accept the viewer with.
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        taken.push_back(fd);
    ::close(taken.back());
    taken.pop_back();
    const int viewer = Connect(port, "127.0.0.1");
    const std::string request = "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    ::send(viewer, request.data(), request.size(), MSG_NOSIGNAL);
    // Gives the request 200 ms to arrive, then measures processor time over 2 s while accepting is
    // impossible. A server that spins on failing accepts shows a high share of a core here.
    std::this_thread::sleep_for(200ms);
    const double before = ProcessCpuMs();
    const auto start = Clock::now();
    std::this_thread::sleep_for(2s);
    const double cpu = ProcessCpuMs() - before;
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    for (int fd : taken)
        ::close(fd);
    pollfd p{viewer, POLLIN, 0};
    // Poll reports a reply and an end of stream alike within the 3 s.
    const bool recovered = ::poll(&p, 1, 3000) > 0;
    std::printf("descriptors: out of descriptors the server used %.0f ms of processor in %.0f ms (%.0f %% of a core); "
                "the waiting viewer was %s once descriptors came free\n",
                cpu, wall, 100.0 * cpu / wall, recovered ? "answered" : "not answered");
    std::fflush(stdout);
    // _Exit ends the child without returning into main, where it would run the later scenarios,
    // and without running destructors.
    std::_Exit(0);
}

void NeverReading() {
    constexpr int kStreams = 100;
    TLiveServer server(Handlers());
    server.Publish(Snapshot(1, 0));
    const quint16 port = server.Start("127.0.0.1", 0).Port;
    const long long base = KernelTcpBytes();
    std::vector<int> streams;
    for (int i = 0; i < kStreams; ++i) {
        const int fd = Connect(port, "127.0.1." + std::to_string(1 + i / 10), 4096);
        if (fd < 0)
            continue;
        const std::string request = "GET /events HTTP/1.1\r\nHost: x\r\n\r\n";
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        streams.push_back(fd);
    }
    // Large snapshots, a few a second, as a busy race sends them; the readers take none of it.
    long long peak = base;
    quint64 serial = 1;
    const auto end = Clock::now() + 8s;
    // For 8 s a half-megabyte snapshot is published every 250 ms, with the kernel's TCP memory
    // sampled after each for the peak.
    while (Clock::now() < end) {
        server.Publish(Snapshot(++serial, 512 * 1024));
        std::this_thread::sleep_for(250ms);
        peak = std::max(peak, KernelTcpBytes());
    }
    const int viewersBeforeDrop = server.Viewers();
    // The write timeout (10 s) drops them; what the kernel still holds after that is what a dropped reader costs.
    const auto dropEnd = Clock::now() + 20s;
    // Publishing goes on so the server still has writes pending on the stalled streams. The loop
    // stops when none are left or after 20 s.
    while (server.Viewers() > 0 && Clock::now() < dropEnd) {
        server.Publish(Snapshot(++serial, 512 * 1024));
        std::this_thread::sleep_for(250ms);
        peak = std::max(peak, KernelTcpBytes());
    }
    std::this_thread::sleep_for(1s);
    const long long afterDrop = KernelTcpBytes();
    std::printf("never-reading: %zu streams (%d open after 8 s) took the kernel's TCP memory from %.1f MB to a peak of "
                "%.1f MB, %.0f KB a stream; %d dropped, and 1 s after the last drop it stood at %.1f MB\n",
                streams.size(), viewersBeforeDrop, base / 1e6, peak / 1e6,
                (peak - base) / 1024.0 / static_cast<double>(streams.size()), server.DroppedReaders(), afterDrop / 1e6);
    for (int fd : streams)
        ::close(fd);
}

// Many connections that take places and give nothing back, kept up by reconnecting as the server closes them; a
// viewer from another address asks for a page all the while. `trickle`: each sends a byte of a header a second.
void Flood(const char* name, int addresses, int perAddress, bool trickle) {
    TLiveServer server(Handlers());
    server.Publish(Snapshot(1, 0));
    const quint16 port = server.Start("127.0.0.1", 0).Port;
    std::atomic<bool> done{false};
    std::thread attacker([&] {
        // One slot per connection, with -1 for a free slot. Slot i uses address i / perAddress:
        // with 16 per address, slot 37 gives 2, so 127.0.2.3.
        std::vector<int> fds(static_cast<std::size_t>(addresses * perAddress), -1);
        auto last = Clock::now();
        while (!done) {
            for (std::size_t i = 0; i < fds.size() && !done; ++i) {
                if (fds[i] >= 0) {
                    pollfd p{fds[i], POLLIN, 0};
                    // A zero timeout keeps the sweep from blocking on any one connection.
                    if (::poll(&p, 1, 0) > 0) { // answered or closed: that place is taken again
                        ::close(fds[i]);
                        fds[i] = -1;
                    }
                }
                if (fds[i] < 0) {
                    const int a = static_cast<int>(i) / perAddress;
                    fds[i] = Connect(port, "127.0.2." + std::to_string(1 + a));
                    // In trickle mode each new connection sends a request line at once. Below,
                    // every open connection gets one more byte about once a second, so its header
                    // never ends.
                    if (fds[i] >= 0 && trickle)
                        ::send(fds[i], "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL);
                }
            }
            if (trickle && Clock::now() - last > 1s) {
                last = Clock::now();
                for (int fd : fds)
                    if (fd >= 0)
                        ::send(fd, "X", 1, MSG_NOSIGNAL);
            }
            std::this_thread::sleep_for(20ms);
        }
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    });
    std::this_thread::sleep_for(3s); // the places are taken
    int answered = 0;
    int asked = 0;
    const auto end = Clock::now() + 30s;
    while (Clock::now() < end) {
        ++asked;
        answered += Answered(port, "127.0.3.1", 2s) ? 1 : 0;
        std::this_thread::sleep_for(200ms);
    }
    // The flooding thread is stopped and joined, closing its sockets, before the server's refusal
    // count is read.
    done = true;
    attacker.join();
    std::printf("%s: with %d connections from %d addresses kept up, a viewer was answered %d of %d times (%d refused "
                "in all)\n",
                name, addresses * perAddress, addresses, answered, asked, server.RefusedConnections());
}
} // namespace

int main(int argc, char** argv) {
    RaiseDescriptorLimit();
    std::vector<std::string> which(argv + 1, argv + argc);
    // With no arguments every scenario runs. Named ones always run in the order below, whatever
    // order they were given in.
    const auto wanted = [&](const char* name) {
        return which.empty() || std::find(which.begin(), which.end(), name) != which.end();
    };
    if (wanted("reset"))
        Reset();
    if (wanted("descriptors"))
        Descriptors();
    if (wanted("never-reading"))
        NeverReading();
    // The idle flood keeps 125 × 16 = 2,000 silent connections open; the slowloris one keeps 40 ×
    // 16 = 640 trickling.
    if (wanted("idle"))
        Flood("idle", 125, 16, false);
    if (wanted("slowloris"))
        Flood("slowloris", 40, 16, true);
    return 0;
}
