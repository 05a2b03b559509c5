#include "live/LiveRoutes.h"

#include "live/LivePages.h"

namespace {

const QByteArray kHtml = QByteArrayLiteral("text/html; charset=utf-8");
const QByteArray kJson = QByteArrayLiteral("application/json; charset=utf-8");
const QByteArray kEventStream = QByteArrayLiteral("text/event-stream; charset=utf-8");
// The pages run their own inline script and style and talk to this server only; nothing else may load.
const QByteArray kPagePolicy =
    QByteArrayLiteral("default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                      "connect-src 'self'; img-src 'self' data:; base-uri 'none'; form-action 'none'; "
                      "frame-ancestors 'none'");

// The path of a request target: the query and fragment are no part of it. An absolute target
// ("http://host/stand"), which a client may send to a proxy, is taken by its path as well.
QByteArrayView PathOf(QByteArrayView target) {
    for (const QByteArrayView scheme : {QByteArrayView("http://"), QByteArrayView("https://")})
        if (target.size() > scheme.size() && target.first(scheme.size()).compare(scheme, Qt::CaseInsensitive) == 0) {
            const QByteArrayView rest = target.sliced(scheme.size());
            const qsizetype slash = rest.indexOf('/');
            target = slash < 0 ? QByteArrayView("/") : rest.sliced(slash);
            break;
        }
    for (qsizetype i = 0; i < target.size(); ++i)
        if (target[i] == '?' || target[i] == '#')
            return target.first(i);
    return target;
}

TLiveResponse Respond(int status, const QByteArray& contentType, const QByteArray& body) {
    TLiveResponse response;
    response.Status = status;
    response.ContentType = contentType;
    response.Body = body;
    response.ContentLength = body.size();
    response.Headers.push_back({QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")});
    response.Headers.push_back({QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff")});
    if (contentType == kHtml) {
        response.Headers.push_back({QByteArrayLiteral("Content-Security-Policy"), kPagePolicy});
        response.Headers.push_back({QByteArrayLiteral("Referrer-Policy"), QByteArrayLiteral("no-referrer")});
    }
    return response;
}

TLiveResponse Page(TLivePage page, int status = 200) {
    return Respond(status, kHtml, LivePageHtml(page));
}

TLiveResponse Route(QByteArrayView path, const TLiveSnapshot& snapshot) {
    if (path == "/" || path == "/index.html")
        return Page(snapshot.HasDay ? TLivePage::IndexWithDay : TLivePage::Index);
    if (path == kLiveStandPath)
        return Page(TLivePage::Stand);
    if (path == kLiveChartPath)
        return Page(TLivePage::Chart);
    if (path == kLiveSpeakerPath)
        return Page(TLivePage::Speaker);
    if (path == kLiveDayPath)
        return Page(TLivePage::Day);
    if (path == kLiveSheetPath)
        return snapshot.ResultSheetHtml.isEmpty() ? Page(TLivePage::NotDetermined, 404)
                                                  : Respond(200, kHtml, snapshot.ResultSheetHtml);
    if (path == kLiveJsonPath)
        return Respond(200, kJson, snapshot.Json);
    if (path == kLiveEventsPath) {
        TLiveResponse response = Respond(200, kEventStream, {});
        response.EventStream = true;
        // A proxy such as nginx passes the stream on as it comes instead of gathering it.
        response.Headers.push_back({QByteArrayLiteral("X-Accel-Buffering"), QByteArrayLiteral("no")});
        return response;
    }
    return Page(TLivePage::NotFound, 404);
}

} // namespace

TLiveResponse RouteLiveRequest(const TLiveRequest& request, const TLiveSnapshot& snapshot) {
    const bool head = request.Method == "HEAD";
    if (!head && request.Method != "GET") {
        TLiveResponse response = Page(TLivePage::NotAllowed, 405);
        response.Allow = QByteArrayLiteral("GET, HEAD");
        return response;
    }
    TLiveResponse response = Route(PathOf(request.Target), snapshot);
    if (head) {
        // The headers a GET would get, without its body; and no stream to keep open.
        response.Body.clear();
        response.EventStream = false;
    }
    return response;
}

QByteArray LiveEventFrame(const TLiveSnapshot& snapshot) {
    QByteArray frame = "id: " + QByteArray::number(snapshot.Serial) + "\nevent: race\ndata: ";
    // The JSON is one line, but a data line must never break: any line break left would end the field.
    QByteArray data = snapshot.Json;
    data.replace('\r', ' ').replace('\n', ' ');
    frame += data;
    frame += "\n\n";
    return frame;
}

QByteArray LiveHeartbeatFrame() {
    return QByteArrayLiteral(": ping\nevent: ping\ndata: 1\n\n");
}
