#pragma once

// A plain blocking socket client for the live server's tests: it sends bytes exactly as written and reads what
// comes back, so the tests see the server as a phone or a script would.
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

class THttpTestClient {
public:
    // From `from` (any 127.x.y.z address is this machine) to the server on 127.0.0.1; a small receive buffer
    // makes a reader that the server fills quickly.
    explicit THttpTestClient(std::uint16_t port, const char* from = "127.0.0.1", int receiveBuffer = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0)
            return;
        if (receiveBuffer > 0)
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~THttpTestClient() { Close(); }
    THttpTestClient(const THttpTestClient&) = delete;
    THttpTestClient& operator=(const THttpTestClient&) = delete;

    bool Connected() const { return fd_ >= 0; }
    void Close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    // Closes with a reset instead of an orderly end, as a phone that drops off the network or a port scanner does.
    void Reset() {
        const linger abrupt{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
        Close();
    }
    // True when the peer ended the connection with a reset rather than an orderly end.
    bool WasReset() const { return reset_; }

    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // Reads until `done` holds for what came so far, the peer closes, or the deadline passes (a test failure, not
    // a measurement). True when `done` held.
    bool ReadUntil(const std::function<bool(const std::string&)>& done,
                   std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (!done(Received)) {
            if (closed_ || !ReadSome(end))
                return done(Received);
        }
        return true;
    }

    // True when the peer closed the connection (an orderly end or a reset) before the deadline.
    bool ReadUntilClosed(std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (!closed_) {
            if (!ReadSome(end))
                break;
        }
        return closed_;
    }

    // One read of what is there, waiting at most `wait`; false once the peer has closed.
    bool ReadMore(std::chrono::milliseconds wait) {
        if (!closed_)
            ReadSome(std::chrono::steady_clock::now() + wait);
        return !closed_;
    }

    std::string Received;

private:
    bool ReadSome(std::chrono::steady_clock::time_point end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buffer[65536];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                return true;
            reset_ = n < 0 && errno == ECONNRESET;
            closed_ = true;
            return true;
        }
        Received.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    int fd_ = -1;
    bool closed_ = false;
    bool reset_ = false;
};

// The status code of the first response in `received`, or 0 before its status line is complete.
inline int StatusOf(const std::string& received) {
    if (received.size() < 12 || received.compare(0, 5, "HTTP/") != 0)
        return 0;
    return std::stoi(received.substr(9, 3));
}

inline bool HasHeaders(const std::string& received) {
    return received.find("\r\n\r\n") != std::string::npos;
}

// The value of a header of the first response, empty when it has none.
inline std::string HeaderOf(const std::string& received, const std::string& name) {
    const auto end = received.find("\r\n\r\n");
    const std::string head = received.substr(0, end);
    std::string lower = head;
    std::string key = "\r\n" + name + ":";
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto at = lower.find(key);
    if (at == std::string::npos)
        return {};
    auto from = at + key.size();
    while (from < head.size() && head[from] == ' ')
        ++from;
    return head.substr(from, head.find("\r\n", from) - from);
}

inline std::string BodyOf(const std::string& received) {
    const auto end = received.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : received.substr(end + 4);
}

// The ids of the events in an event stream, in the order they came.
inline std::vector<unsigned long long> EventIds(const std::string& received) {
    std::vector<unsigned long long> ids;
    for (std::size_t at = received.find("\nid: "); at != std::string::npos; at = received.find("\nid: ", at + 1))
        ids.push_back(std::stoull(received.substr(at + 5)));
    return ids;
}
