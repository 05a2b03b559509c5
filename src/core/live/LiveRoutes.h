#pragma once

#include "live/LiveSnapshot.h"

#include <QByteArray>
#include <QByteArrayView>

#include <utility>
#include <vector>

// The live pages' request handling, apart from the HTTP transport: a pure function of the request line and the
// snapshot, so it can be tested and fuzzed without a socket. It reads no file and changes nothing.
struct TLiveRequest {
    QByteArray Method; // as sent: "GET", "HEAD", ...
    QByteArray Target; // the request target: "/", "/stand?x=1", ...
};

struct TLiveResponse {
    int Status = 200;         // 200, 404, 405, ...
    QByteArray ContentType;   // with charset for text
    QByteArray Body;          // empty for HEAD: ContentLength then tells the GET body's length, the body is not sent
    qint64 ContentLength = 0; // the GET body's length, for HEAD as for GET (0 for the event stream)
    QByteArray Allow;         // with 405: "GET, HEAD"
    bool EventStream = false; // the target is the event stream: the transport keeps the connection and pushes
                              // LiveEventFrame for every snapshot, from the one after the client's Last-Event-ID
    // Further headers to send as they are: no caching of what changes every second, no content sniffing, and for
    // the pages a policy that lets them load nothing from anywhere.
    std::vector<std::pair<QByteArray, QByteArray>> Headers;
};

TLiveResponse RouteLiveRequest(const TLiveRequest& request, const TLiveSnapshot& snapshot);

// One event of the stream for a snapshot: "id: N", "event: race", the JSON as data, a blank line.
QByteArray LiveEventFrame(const TLiveSnapshot& snapshot);
// Sent when nothing happened for a while, so proxies and phones keep the stream open: a comment line, then a "ping"
// event that the pages take as a sign of life (a comment never reaches a page's script).
QByteArray LiveHeartbeatFrame();
