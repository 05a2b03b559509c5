#include "LiveServer.h"

// GCC 12 in C++20 needs <utility> before Asio: its awaitable header uses std::exchange without including it.
#include <utility>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/status.hpp>

namespace net = boost::asio;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {
// The request line and the headers together; larger is refused with 431.
constexpr std::uint32_t kHeaderLimit = 8 * 1024;
// What a stream's reader may send us (nothing, really) is read in pieces this big and thrown away.
constexpr std::size_t kDiscardSize = 512;
// A refused or finished connection is read and thrown away for this long before it is closed, so the answer is not
// lost to a reset from data the peer still had on its way.
constexpr auto kLingerTime = std::chrono::milliseconds(1000);
constexpr std::size_t kLingerBytes = 64 * 1024;
// What the kernel may hold for one event stream's reader. Left to itself it grows a stuck reader's queue to megabytes
// of kernel memory, and a few hundred such readers push the whole machine's TCP memory into pressure; this much still
// carries a large snapshot to a phone at Wi-Fi speed.
constexpr int kStreamSendBuffer = 64 * 1024;
// When accepting fails (out of descriptors, or the system short of memory) the loop waits before it tries again, at
// first briefly and then up to this long, instead of spinning on a listening socket that stays ready.
constexpr auto kAcceptBackoffFirst = std::chrono::milliseconds(10);
constexpr auto kAcceptBackoffMost = std::chrono::milliseconds(500);

std::string StatusLine(int status) {
    std::string reason(http::obsolete_reason(static_cast<http::status>(status)));
    if (reason.empty() || reason == "<unknown-status>")
        reason = "Status";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
}

// Headers every answer carries unless the router gave its own: nothing is cached on the way, nothing is guessed,
// and a page reaches nothing outside this server.
const std::pair<const char*, const char*> kDefaultHeaders[] = {
    {"Cache-Control", "no-store"},
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
    {"Content-Security-Policy", "default-src 'self' 'unsafe-inline' data:"},
};

using THeaders = std::vector<std::pair<QByteArray, QByteArray>>;

std::string DefaultHeaders(const THeaders& given = {}) {
    std::string text;
    for (const auto& [name, value] : kDefaultHeaders) {
        const bool overridden = std::any_of(given.begin(), given.end(), [name = name](const auto& header) {
            return header.first.compare(QByteArray(name), Qt::CaseInsensitive) == 0;
        });
        if (!overridden)
            text += std::string(name) + ": " + value + "\r\n";
    }
    return text;
}

// A header the router hands over goes out only as one well-formed line: no line break can start another header or
// end the head early.
bool SafeHeader(const QByteArray& name, const QByteArray& value) {
    if (name.isEmpty())
        return false;
    for (char c : name) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-'))
            return false;
    }
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

std::string PlainAnswer(int status, const std::string& text, const char* extra = "") {
    return StatusLine(status) + DefaultHeaders() +
           "Content-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(text.size()) + "\r\n" +
           extra + "Connection: close\r\n\r\n" + text;
}

std::optional<quint64> ParseEventId(std::string_view text) {
    quint64 value = 0;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return value;
}
} // namespace

class TLiveServer::TImpl {
public:
    class TConnection;

    TImpl(TLiveHandlers handlers, TLiveServerLimits limits) : handlers_(std::move(handlers)), limits_(limits) {}

    TLiveStartResult Start(const QString& address, quint16 port);
    void Stop();
    void Publish(TLiveSnapshotPtr snapshot);

    // All below: the server's thread only.
    void Accept();
    void OnAccept(boost::system::error_code ec, tcp::socket socket);
    void AcceptLater();
    void Admit(tcp::socket socket);
    bool MakeRoom(const std::string& address);
    void Refuse(tcp::socket& socket);
    void PushSoon();
    void PushNow();
    void Heartbeat();
    QByteArray CurrentFrame();
    void Closed(TConnection* connection, const std::string& address, bool wasStream);

    const TLiveHandlers handlers_;
    const TLiveServerLimits limits_;
    TLiveSnapshot empty_;

    net::io_context io_{1};
    std::optional<net::executor_work_guard<net::io_context::executor_type>> work_;
    std::thread thread_;
    std::optional<tcp::acceptor> acceptor_;
    std::optional<net::steady_timer> pushTimer_;
    std::optional<net::steady_timer> heartbeatTimer_;
    std::optional<net::steady_timer> acceptTimer_;
    Clock::duration acceptBackoff_{};

    TLiveSnapshotPtr latest_; // the newest snapshot; the router answers from it
    quint64 frameSerial_ = 0; // the snapshot the cached frame was built from
    bool frameBuilt_ = false;
    QByteArray frame_;
    bool pushArmed_ = false;
    Clock::time_point lastPush_{};
    std::set<TConnection*> connections_;
    std::set<TConnection*> streams_;
    std::map<std::string, int> perAddress_;
    bool stopping_ = false;

    std::atomic<bool> running_{false};
    std::atomic<quint16> port_{0};
    std::atomic<int> viewers_{0};
    std::atomic<int> connectionCount_{0};
    std::atomic<int> dropped_{0};
    std::atomic<int> refused_{0};
    std::atomic<int> acceptFailures_{0};
};

// One connection: requests one after the other until it becomes an event stream, times out or closes.
class TLiveServer::TImpl::TConnection : public std::enable_shared_from_this<TConnection> {
public:
    TConnection(TImpl& server, tcp::socket socket, std::string address)
        : server_(server), socket_(std::move(socket)), timer_(socket_.get_executor()), address_(std::move(address)) {}
    ~TConnection() { Close(); }

    void Begin() { ReadRequest(); }
    void Offer(); // a newer snapshot is there: send it when the last event has gone
    void SendHeartbeat();
    void Close();
    // Ends the connection with a reset: the kernel lets go of whatever it still held for the peer at once.
    void Abort();
    // Waiting for a request (none yet, or part of one) since when; such a connection is what goes first when the
    // server is full, as it has nothing of the race yet.
    bool AwaitingRequest() const { return awaitingRequest_ && !closed_; }
    Clock::time_point AwaitingSince() const { return awaitingSince_; }
    const std::string& Address() const { return address_; }

private:
    void Arm(Clock::duration after);
    void Disarm() { timer_.cancel(); }
    void ReadRequest();
    void OnHeader(boost::system::error_code ec);
    void Answer(const TLiveResponse& response, bool head, bool keepAlive);
    void AnswerAndLinger(std::string text) { SendAnswer(std::move(text), true); }
    // Writes a whole answer; then the connection reads the next request, or with `linger` ends its side and
    // drains what the client still sends before closing.
    void SendAnswer(std::string text, bool linger);
    void Linger();
    void StartStream(bool head, std::optional<quint64> lastEventId);
    void WatchForClose();
    void Write(QByteArray data, quint64 serial);

    TImpl& server_;
    tcp::socket socket_;
    net::steady_timer timer_;
    std::string address_;
    boost::beast::flat_buffer buffer_{kHeaderLimit * 2};
    std::optional<http::request_parser<http::empty_body>> parser_;
    std::string answer_;
    std::array<char, kDiscardSize> discard_{};
    std::size_t lingered_ = 0;
    bool stream_ = false;
    bool writing_ = false;
    bool closed_ = false;
    bool awaitingRequest_ = false;
    Clock::time_point awaitingSince_{};
    QByteArray inFlight_; // held until the write is done; the only buffer a stream ever has
    quint64 sentSerial_ = 0;
    bool sentAny_ = false;
    Clock::time_point lastWrite_{};
};

void TLiveServer::TImpl::TConnection::Arm(Clock::duration after) {
    timer_.expires_after(after);
    timer_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
        // A wait cancelled by a later Arm, or overtaken by one, is not a timeout.
        if (ec || self->timer_.expiry() > Clock::now())
            return;
        if (self->stream_ && self->writing_) {
            ++self->server_.dropped_;
            self->Abort();
            return;
        }
        self->Close();
    });
}

void TLiveServer::TImpl::TConnection::Close() {
    if (closed_)
        return;
    closed_ = true;
    boost::system::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    timer_.cancel();
    // Counted free at once, so a full server can take the next connection without waiting for the handlers.
    server_.Closed(this, address_, stream_);
}

void TLiveServer::TImpl::TConnection::Abort() {
    if (closed_)
        return;
    boost::system::error_code ignored;
    socket_.set_option(net::socket_base::linger(true, 0), ignored);
    socket_.close(ignored); // with a zero linger, close sends the reset; a shutdown first would queue a goodbye
    Close();
}

void TLiveServer::TImpl::TConnection::ReadRequest() {
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    awaitingRequest_ = true;
    awaitingSince_ = Clock::now();
    Arm(server_.limits_.IdleTimeout);
    http::async_read_header(
        socket_, buffer_, *parser_,
        [self = shared_from_this()](boost::system::error_code ec, std::size_t) { self->OnHeader(ec); });
}

void TLiveServer::TImpl::TConnection::OnHeader(boost::system::error_code ec) {
    awaitingRequest_ = false;
    if (closed_)
        return;
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
        AnswerAndLinger(PlainAnswer(431, "Verzoek te groot.\n"));
        return;
    }
    if (ec == http::error::end_of_stream || ec == net::error::eof || ec == net::error::operation_aborted ||
        ec == net::error::connection_reset) {
        Close();
        return;
    }
    if (ec) {
        AnswerAndLinger(PlainAnswer(400, "Onjuist verzoek.\n"));
        return;
    }
    Disarm();
    const auto& request = parser_->get();
    // A GET has no body, and a message framed by Transfer-Encoding is where two readers of the same bytes disagree
    // on where the next request starts (an unknown coding, one not last, one folded onto a second line): whatever it
    // says, the request is refused and nothing after it is read as a request.
    if (request.find(http::field::transfer_encoding) != request.end()) {
        AnswerAndLinger(PlainAnswer(400, "Onjuist verzoek.\n"));
        return;
    }
    TLiveRequest routed;
    const auto method = request.method_string();
    const auto target = request.target();
    routed.Method = QByteArray(method.data(), static_cast<qsizetype>(method.size()));
    routed.Target = QByteArray(target.data(), static_cast<qsizetype>(target.size()));
    const bool hasBody = parser_->chunked() || parser_->content_length().value_or(0) > 0;
    const bool readOnly = request.method() == http::verb::get || request.method() == http::verb::head;
    if (readOnly && hasBody) {
        AnswerAndLinger(PlainAnswer(400, "Onjuist verzoek.\n"));
        return;
    }
    const TLiveSnapshot& snapshot = server_.latest_ ? *server_.latest_ : server_.empty_;
    const TLiveResponse response = server_.handlers_.Route(routed, snapshot);
    const bool head = request.method() == http::verb::head;
    if (response.EventStream && response.Status == 200 && readOnly) {
        std::optional<quint64> lastEventId;
        if (auto it = request.find("Last-Event-ID"); it != request.end())
            lastEventId = ParseEventId(std::string_view(it->value().data(), it->value().size()));
        StartStream(head, lastEventId);
        return;
    }
    // Whatever else came with a refused method is not read; the connection ends after the answer.
    Answer(response, head, readOnly && request.keep_alive());
}

void TLiveServer::TImpl::TConnection::Answer(const TLiveResponse& response, bool head, bool keepAlive) {
    std::string text = StatusLine(response.Status);
    for (const auto& [name, value] : response.Headers) {
        if (SafeHeader(name, value))
            text += name.toStdString() + ": " + value.toStdString() + "\r\n";
    }
    text += DefaultHeaders(response.Headers);
    if (!response.ContentType.isEmpty() && SafeHeader("Content-Type", response.ContentType))
        text += "Content-Type: " + response.ContentType.toStdString() + "\r\n";
    if (!response.Allow.isEmpty() && SafeHeader("Allow", response.Allow))
        text += "Allow: " + response.Allow.toStdString() + "\r\n";
    // HEAD tells the length the GET body has, whether the router left the body out or not.
    const qint64 length = head ? std::max<qint64>(response.ContentLength, response.Body.size()) : response.Body.size();
    text += "Content-Length: " + std::to_string(length) + "\r\n";
    text += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!head)
        text.append(response.Body.constData(), static_cast<std::size_t>(response.Body.size()));
    SendAnswer(std::move(text), !keepAlive);
}

void TLiveServer::TImpl::TConnection::SendAnswer(std::string text, bool linger) {
    answer_ = std::move(text);
    Arm(server_.limits_.WriteTimeout);
    net::async_write(socket_, net::buffer(answer_),
                     [self = shared_from_this(), linger](boost::system::error_code ec, std::size_t) {
                         if (ec || self->closed_) {
                             self->Close();
                             return;
                         }
                         if (!linger) {
                             self->answer_.clear();
                             self->ReadRequest();
                             return;
                         }
                         boost::system::error_code ignored;
                         self->socket_.shutdown(tcp::socket::shutdown_send, ignored);
                         self->Arm(kLingerTime);
                         self->Linger();
                     });
}

void TLiveServer::TImpl::TConnection::Linger() {
    socket_.async_read_some(net::buffer(discard_),
                            [self = shared_from_this()](boost::system::error_code ec, std::size_t n) {
                                self->lingered_ += n;
                                if (ec || self->closed_ || self->lingered_ > kLingerBytes) {
                                    self->Close();
                                    return;
                                }
                                self->Linger();
                            });
}

void TLiveServer::TImpl::TConnection::StartStream(bool head, std::optional<quint64> lastEventId) {
    std::string text = StatusLine(200) + DefaultHeaders() +
                       "Content-Type: text/event-stream; charset=utf-8\r\n"
                       "X-Accel-Buffering: no\r\n\r\n";
    if (head) {
        AnswerAndLinger(std::move(text));
        return;
    }
    stream_ = true;
    boost::system::error_code ignored;
    socket_.set_option(net::socket_base::send_buffer_size(kStreamSendBuffer), ignored);
    server_.streams_.insert(this);
    ++server_.viewers_;
    text += "retry: 3000\n\n";
    QByteArray first(text.data(), static_cast<qsizetype>(text.size()));
    // A reader that comes back after a short break resumes where it was: it already has that snapshot, and each
    // snapshot is whole, so the next one leaves no gap. An id from before a restart, or from the future, gets the
    // snapshot as it now stands.
    if (server_.latest_) {
        const quint64 current = server_.latest_->Serial;
        if (!lastEventId || *lastEventId != current)
            first += server_.CurrentFrame();
        sentAny_ = true;
        sentSerial_ = current;
    }
    Write(first, sentSerial_);
    WatchForClose();
}

void TLiveServer::TImpl::TConnection::WatchForClose() {
    // A stream's reader sends nothing; what it does send is thrown away, and its end closes the stream at once
    // instead of at the next event.
    socket_.async_read_some(net::buffer(discard_),
                            [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
                                if (ec || self->closed_) {
                                    self->Close();
                                    return;
                                }
                                self->WatchForClose();
                            });
}

void TLiveServer::TImpl::TConnection::Write(QByteArray data, quint64 serial) {
    writing_ = true;
    lastWrite_ = Clock::now();
    inFlight_ = std::move(data);
    sentSerial_ = serial;
    Arm(server_.limits_.WriteTimeout);
    net::async_write(socket_, net::buffer(inFlight_.constData(), static_cast<std::size_t>(inFlight_.size())),
                     [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
                         self->writing_ = false;
                         self->inFlight_.clear();
                         if (ec || self->closed_) {
                             self->Close();
                             return;
                         }
                         self->Disarm();
                         self->Offer();
                     });
}

void TLiveServer::TImpl::TConnection::Offer() {
    if (!stream_ || closed_ || writing_ || !server_.latest_)
        return;
    if (sentAny_ && sentSerial_ == server_.latest_->Serial)
        return;
    if (server_.pushArmed_)
        return; // the coalesced push offers it again
    sentAny_ = true;
    Write(server_.CurrentFrame(), server_.latest_->Serial);
}

void TLiveServer::TImpl::TConnection::SendHeartbeat() {
    if (!stream_ || closed_ || writing_ || Clock::now() - lastWrite_ < server_.limits_.Heartbeat / 2)
        return;
    Write(server_.handlers_.HeartbeatFrame, sentSerial_);
}

TLiveStartResult TLiveServer::TImpl::Start(const QString& address, quint16 port) {
    TLiveStartResult result;
    boost::system::error_code ec;
    const auto ip = net::ip::make_address(address.toStdString(), ec);
    if (ec) {
        result.Error = TLiveStartError::BadAddress;
        result.Detail = ec.message();
        return result;
    }
    io_.restart();
    stopping_ = false;
    acceptor_.emplace(io_);
    const tcp::endpoint endpoint(ip, port);
    acceptor_->open(endpoint.protocol(), ec);
    if (!ec)
        acceptor_->set_option(net::socket_base::reuse_address(true), ec);
    if (!ec)
        acceptor_->bind(endpoint, ec);
    if (!ec)
        acceptor_->listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        result.Error = ec == net::error::address_in_use  ? TLiveStartError::PortInUse
                       : ec == net::error::access_denied ? TLiveStartError::NoPermission
                                                         : TLiveStartError::Other;
        result.Detail = ec.message();
        acceptor_.reset();
        return result;
    }
    result.Port = acceptor_->local_endpoint().port();
    port_ = result.Port;
    pushTimer_.emplace(io_);
    heartbeatTimer_.emplace(io_);
    acceptTimer_.emplace(io_);
    acceptBackoff_ = {};
    dropped_ = 0;
    refused_ = 0;
    acceptFailures_ = 0;
    work_.emplace(io_.get_executor());
    Accept();
    Heartbeat();
    running_ = true;
    thread_ = std::thread([this] { io_.run(); });
    return result;
}

void TLiveServer::TImpl::Stop() {
    if (!running_)
        return;
    net::post(io_, [this] {
        stopping_ = true;
        boost::system::error_code ignored;
        acceptor_->close(ignored);
        pushTimer_->cancel();
        heartbeatTimer_->cancel();
        acceptTimer_->cancel();
        for (TConnection* connection : std::vector<TConnection*>(connections_.begin(), connections_.end()))
            connection->Close();
    });
    // With every socket and timer closed, the thread runs out of work once their handlers are done.
    work_.reset();
    thread_.join();
    acceptor_.reset();
    pushTimer_.reset();
    heartbeatTimer_.reset();
    acceptTimer_.reset();
    running_ = false;
    port_ = 0;
}

void TLiveServer::TImpl::Publish(TLiveSnapshotPtr snapshot) {
    if (!snapshot)
        return;
    if (!running_) {
        latest_ = std::move(snapshot);
        return;
    }
    net::post(io_, [this, snapshot = std::move(snapshot)]() mutable {
        latest_ = std::move(snapshot);
        PushSoon();
    });
}

void TLiveServer::TImpl::Accept() {
    acceptor_->async_accept(
        [this](boost::system::error_code ec, tcp::socket socket) { OnAccept(ec, std::move(socket)); });
}

void TLiveServer::TImpl::OnAccept(boost::system::error_code ec, tcp::socket socket) {
    if (stopping_ || ec == net::error::operation_aborted)
        return;
    if (ec) {
        // Out of descriptors or memory: the listening socket stays ready, so trying again at once would only spin.
        // A connection that free up, or a slower try, lets the next one in.
        ++acceptFailures_;
        if (ec == net::error::no_descriptors || ec.value() == ENFILE)
            MakeRoom({});
        AcceptLater();
        return;
    }
    acceptBackoff_ = {};
    Admit(std::move(socket));
    Accept();
}

void TLiveServer::TImpl::AcceptLater() {
    acceptBackoff_ = acceptBackoff_ == Clock::duration{}
                         ? Clock::duration(kAcceptBackoffFirst)
                         : std::min<Clock::duration>(acceptBackoff_ * 2, kAcceptBackoffMost);
    acceptTimer_->expires_after(acceptBackoff_);
    acceptTimer_->async_wait([this](boost::system::error_code ec) {
        if (!ec && !stopping_)
            Accept();
    });
}

void TLiveServer::TImpl::Admit(tcp::socket socket) {
    boost::system::error_code endpointError;
    const auto peer = socket.remote_endpoint(endpointError);
    if (endpointError)
        return; // reset before it was taken: nothing to answer, and the loop goes on
    std::string address = peer.address().to_string();
    const bool full = static_cast<int>(connections_.size()) >= limits_.MaxConnections;
    const bool addressFull = perAddress_[address] >= limits_.MaxPerAddress;
    if ((full || addressFull) && !MakeRoom(addressFull ? address : std::string())) {
        Refuse(socket);
        return;
    }
    ++perAddress_[address];
    auto connection = std::make_shared<TConnection>(*this, std::move(socket), std::move(address));
    connections_.insert(connection.get());
    ++connectionCount_;
    connection->Begin();
}

// Frees one place (on the whole server, or of one address) by closing the connection that has waited longest for its
// request. A stream, or one being answered, already has what it came for and keeps its place: the caps can then keep
// out only connections that send nothing useful, never a viewer who is watching.
bool TLiveServer::TImpl::MakeRoom(const std::string& address) {
    TConnection* oldest = nullptr;
    for (TConnection* connection : connections_) {
        if (!connection->AwaitingRequest() || (!address.empty() && connection->Address() != address))
            continue;
        if (!oldest || connection->AwaitingSince() < oldest->AwaitingSince())
            oldest = connection;
    }
    if (!oldest)
        return false;
    oldest->Abort();
    return true;
}

void TLiveServer::TImpl::Refuse(tcp::socket& socket) {
    // One try to say why, without waiting on the peer, then the connection is gone.
    ++refused_;
    const std::string text = PlainAnswer(503, "Te veel verbindingen; probeer het zo opnieuw.\n", "Retry-After: 5\r\n");
    boost::system::error_code ignored;
    socket.non_blocking(true, ignored);
    socket.write_some(net::buffer(text), ignored);
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

void TLiveServer::TImpl::Closed(TConnection* connection, const std::string& address, bool wasStream) {
    connections_.erase(connection);
    --connectionCount_;
    if (wasStream) {
        streams_.erase(connection);
        --viewers_;
    }
    auto it = perAddress_.find(address);
    if (it != perAddress_.end() && --it->second <= 0)
        perAddress_.erase(it);
}

QByteArray TLiveServer::TImpl::CurrentFrame() {
    if (!frameBuilt_ || frameSerial_ != latest_->Serial) {
        frame_ = handlers_.EventFrame(*latest_);
        frameSerial_ = latest_->Serial;
        frameBuilt_ = true;
    }
    return frame_;
}

void TLiveServer::TImpl::PushSoon() {
    if (pushArmed_ || stopping_)
        return;
    const auto due = lastPush_ + limits_.MinPushInterval;
    if (Clock::now() >= due) {
        PushNow();
        return;
    }
    pushArmed_ = true;
    pushTimer_->expires_at(due);
    pushTimer_->async_wait([this](boost::system::error_code ec) {
        pushArmed_ = false;
        if (!ec && !stopping_)
            PushNow();
    });
}

void TLiveServer::TImpl::PushNow() {
    lastPush_ = Clock::now();
    for (TConnection* stream : streams_)
        stream->Offer();
}

void TLiveServer::TImpl::Heartbeat() {
    heartbeatTimer_->expires_after(limits_.Heartbeat);
    heartbeatTimer_->async_wait([this](boost::system::error_code ec) {
        if (ec || stopping_)
            return;
        for (TConnection* stream : streams_)
            stream->SendHeartbeat();
        Heartbeat();
    });
}

TLiveServer::TLiveServer(TLiveHandlers handlers, TLiveServerLimits limits)
    : impl_(std::make_unique<TImpl>(std::move(handlers), limits)) {}

TLiveServer::~TLiveServer() {
    Stop();
}

TLiveStartResult TLiveServer::Start(const QString& address, quint16 port) {
    Stop();
    return impl_->Start(address, port);
}

void TLiveServer::Stop() {
    impl_->Stop();
}

bool TLiveServer::Running() const {
    return impl_->running_;
}

quint16 TLiveServer::Port() const {
    return impl_->port_;
}

void TLiveServer::Publish(TLiveSnapshotPtr snapshot) {
    impl_->Publish(std::move(snapshot));
}

int TLiveServer::Viewers() const {
    return impl_->viewers_;
}

int TLiveServer::Connections() const {
    return impl_->connectionCount_;
}

int TLiveServer::DroppedReaders() const {
    return impl_->dropped_;
}

int TLiveServer::RefusedConnections() const {
    return impl_->refused_;
}

int TLiveServer::AcceptFailures() const {
    return impl_->acceptFailures_;
}

QString LiveStartErrorText(const TLiveStartResult& result, quint16 port) {
    switch (result.Error) {
    case TLiveStartError::None:
        return {};
    case TLiveStartError::PortInUse:
        return QStringLiteral("Poort %1 is al in gebruik door een ander programma. Kies een andere poort; de live "
                              "uitslagen staan uit.")
            .arg(port);
    case TLiveStartError::NoPermission:
        return QStringLiteral("Kalvitor mag poort %1 niet gebruiken (poorten onder 1024 zijn voor de beheerder). "
                              "Kies een poort van 1024 of hoger; de live uitslagen staan uit.")
            .arg(port);
    case TLiveStartError::BadAddress:
    case TLiveStartError::Other:
        break;
    }
    return QStringLiteral("De live uitslagen kunnen niet starten op poort %1: %2")
        .arg(port)
        .arg(QString::fromStdString(result.Detail));
}
