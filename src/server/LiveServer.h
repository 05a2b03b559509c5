#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <QByteArray>
#include <QString>

#include "live/LiveRoutes.h"

// How much the live server lets the network take. An open Wi-Fi at a race track is hostile ground: every bound
// here keeps a phone, a script or a broken proxy from taking memory, sockets or time from the race office.
struct TLiveServerLimits {
    // In total, and from one address (a phone opens a page and its stream, a few tabs at most). At a cap, the
    // connection that has waited longest without sending a whole request makes way for the newcomer; only when
    // every place is taken by a stream or an answer under way is the newcomer told to come back later.
    int MaxConnections = 600;
    int MaxPerAddress = 16;
    std::chrono::milliseconds IdleTimeout{15000};   // to send a whole request on a connection without a stream
    std::chrono::milliseconds WriteTimeout{10000};  // a reader that takes longer for one event is dropped
    std::chrono::milliseconds Heartbeat{15000};     // a stream with nothing new hears this often that it is alive
    std::chrono::milliseconds MinPushInterval{250}; // fast typing reaches the viewers a few times a second at most
};

// What the transport asks of the pages: the router, an event for a snapshot, and the heartbeat.
struct TLiveHandlers {
    std::function<TLiveResponse(const TLiveRequest&, const TLiveSnapshot&)> Route;
    std::function<QByteArray(const TLiveSnapshot&)> EventFrame;
    QByteArray HeartbeatFrame;
};

enum class TLiveStartError { None, PortInUse, NoPermission, BadAddress, Other };

struct TLiveStartResult {
    TLiveStartError Error = TLiveStartError::None;
    quint16 Port = 0;   // the port it listens on (the one the system chose when asked for port 0)
    std::string Detail; // the system's own words when it failed
    explicit operator bool() const { return Error == TLiveStartError::None; }
};

// The read-only HTTP server of the live pages, with its own thread. The caller hands it immutable snapshots; it
// never reaches back, so nothing a viewer sends can stall or change the race. Every member is safe to call from the
// thread that made the server.
class TLiveServer {
public:
    explicit TLiveServer(TLiveHandlers handlers, TLiveServerLimits limits = {});
    ~TLiveServer();
    TLiveServer(const TLiveServer&) = delete;
    TLiveServer& operator=(const TLiveServer&) = delete;

    // Listens on `address` ("0.0.0.0" for the whole network) and `port`; 0 lets the system choose one.
    TLiveStartResult Start(const QString& address, quint16 port);
    void Stop(); // closes every connection and waits for the server's thread
    bool Running() const;
    quint16 Port() const;

    // The race as it now stands; viewers get it within the push interval. Cheap: the snapshot is shared.
    void Publish(TLiveSnapshotPtr snapshot);

    int Viewers() const;            // event streams open now
    int Connections() const;        // every open connection, streams included
    int DroppedReaders() const;     // streams closed because the reader could not keep up, since Start
    int RefusedConnections() const; // over one of the caps, since Start
    int AcceptFailures() const;     // times taking a connection failed (out of descriptors, say), since Start

private:
    class TImpl;
    std::unique_ptr<TImpl> impl_;
};

// The Dutch message for a failed start on `port`, for the window and the command-line tool alike.
QString LiveStartErrorText(const TLiveStartResult& result, quint16 port);
