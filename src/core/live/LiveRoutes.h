#pragma once

#include "live/LiveSnapshot.h"

#include <QByteArray>
#include <QByteArrayView>

// The live pages' request handling, apart from the HTTP transport: a pure function of the request line and the
// snapshot, so it can be tested and fuzzed without a socket. It reads no file and changes nothing.
struct TLiveRequest {
    QByteArray Method; // as sent: "GET", "HEAD", ...
    QByteArray Target; // the request target: "/", "/stand?x=1", ...
};

struct TLiveResponse {
    int Status = 200;         // 200, 404, 405, ...
    QByteArray ContentType;   // with charset for text
    QByteArray Body;          // for HEAD: the GET body's length is sent, the body is not
    QByteArray Allow;         // with 405: "GET, HEAD"
    bool EventStream = false; // the target is the event stream: the transport keeps the connection and pushes
                              // LiveEventFrame for every snapshot, from the one after the client's Last-Event-ID
};

TLiveResponse RouteLiveRequest(const TLiveRequest& request, const TLiveSnapshot& snapshot);

// One event of the stream for a snapshot: "id: N", "event: race", the JSON as data, a blank line.
QByteArray LiveEventFrame(const TLiveSnapshot& snapshot);
// The comment line sent when nothing happened for a while, so proxies and phones keep the stream open.
QByteArray LiveHeartbeatFrame();
