// The live pages' request handling without a socket: which target gets what, what methods are refused, HEAD, the
// event stream's frames, and that the pages are whole documents that load nothing from elsewhere.

#include "live/LiveRoutes.h"

#include "files/Settings.h"
#include "model/PassingList.h"
#include "model/TextMeasure.h"
#include "race/Race.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A snapshot with serial 41; only a determined one carries a result sheet page, which is why
// "/uitslag" answers 404 in the route table and 200 in TheSheetOnceDetermined.
TLiveSnapshot Snapshot(bool determined) {
    TLiveSnapshot snapshot;
    snapshot.Serial = 41;
    snapshot.Provisional = !determined;
    // The JSON says provisional even for a determined snapshot; the tests only look for the serial
    // in it, so it need not match the flag.
    snapshot.Json = R"({"serial":41,"provisional":true})";
    if (determined)
        snapshot.ResultSheetHtml = "<!DOCTYPE html>\n<html lang=\"nl\"><title>Uitslag heat 1</title></html>\n";
    return snapshot;
}

// Defaults to the provisional snapshot, which every route-table row is judged against.
TLiveResponse Get(const char* target, const TLiveSnapshot& snapshot = Snapshot(false)) {
    return RouteLiveRequest({"GET", target}, snapshot);
}

// One expected answer per request target; an empty BodyHas is found in any body, so the
// event-stream rows check no body text.
struct TRouteCase {
    const char* Target;
    int Status;
    const char* ContentType;
    const char* BodyHas; // a text the body must contain
    bool EventStream;
};

// Beside the known pages, the rows cover a query and a fragment after a path (same page), an
// absolute-form target, case and a trailing slash, dot segments plain and percent-encoded, an
// empty target, "*" and a file never served; each of those answers the not-found page.
const TRouteCase kRoutes[] = {
    {"/", 200, "text/html; charset=utf-8", "href=\"stand\"", false},
    {"/index.html", 200, "text/html; charset=utf-8", "href=\"speaker\"", false},
    {"/stand", 200, "text/html; charset=utf-8", "Achterstand", false},
    {"/stand?klasse=MX2&x=<b>", 200, "text/html; charset=utf-8", "Achterstand", false},
    {"/stand#boven", 200, "text/html; charset=utf-8", "Achterstand", false},
    {"http://kalvitor.local:8080/stand", 200, "text/html; charset=utf-8", "Achterstand", false},
    {"/ronden", 200, "text/html; charset=utf-8", "Rondeschema", false},
    {"/speaker", 200, "text/html; charset=utf-8", "Laatste doorkomsten", false},
    {"/uitslag", 404, "text/html; charset=utf-8", "nog niet bepaald", false},
    {"/dag", 200, "text/html; charset=utf-8", "Er is geen daguitslag.", false},
    {"/live.json", 200, "application/json; charset=utf-8", "\"serial\":41", false},
    {"/live.json?t=123", 200, "application/json; charset=utf-8", "\"serial\":41", false},
    {"/events", 200, "text/event-stream; charset=utf-8", "", true},
    {"/events?lastEventId=3", 200, "text/event-stream; charset=utf-8", "", true},
    {"/Stand", 404, "text/html; charset=utf-8", "bestaat niet", false},
    {"/stand/", 404, "text/html; charset=utf-8", "bestaat niet", false},
    {"/../etc/passwd", 404, "text/html; charset=utf-8", "bestaat niet", false},
    {"/%2e%2e/race.txt", 404, "text/html; charset=utf-8", "bestaat niet", false},
    {"", 404, "text/html; charset=utf-8", "bestaat niet", false},
    {"*", 404, "text/html; charset=utf-8", "bestaat niet", false},
    {"/favicon.ico", 404, "text/html; charset=utf-8", "bestaat niet", false},
};

// Parameterised so each row of kRoutes runs and fails as its own test.
class LiveRoute : public testing::TestWithParam<TRouteCase> {};

TEST_P(LiveRoute, GetAndHead) {
    const TRouteCase& c = GetParam();
    const TLiveResponse get = Get(c.Target);
    EXPECT_EQ(get.Status, c.Status);
    EXPECT_EQ(get.ContentType, c.ContentType);
    EXPECT_TRUE(get.Body.contains(c.BodyHas)) << get.Body.left(200).toStdString();
    // The announced length must match the body exactly, also for the event stream's first answer.
    EXPECT_EQ(get.ContentLength, get.Body.size());
    EXPECT_EQ(get.EventStream, c.EventStream);
    // Allow is expected only on a refused method, as in OnlyGetAndHeadAreAllowed.
    EXPECT_TRUE(get.Allow.isEmpty());

    // HEAD: the same status and headers, the GET body's length, no body, and no stream held open.
    const TLiveResponse head = RouteLiveRequest({"HEAD", c.Target}, Snapshot(false));
    // HEAD must mirror GET on the same snapshot in every header, differing only in carrying no
    // body and holding no stream open.
    EXPECT_EQ(head.Status, get.Status);
    EXPECT_EQ(head.ContentType, get.ContentType);
    EXPECT_TRUE(head.Body.isEmpty());
    EXPECT_EQ(head.ContentLength, get.Body.size());
    EXPECT_FALSE(head.EventStream);
    EXPECT_EQ(head.Headers, get.Headers);
}

// Tests are named by row index because targets such as "/../etc/passwd" and "" hold characters a
// test name cannot.
INSTANTIATE_TEST_SUITE_P(Targets, LiveRoute, testing::ValuesIn(kRoutes),
                         [](const testing::TestParamInfo<TRouteCase>& info) { return std::to_string(info.index); });

TEST(LiveRoutes, OnlyGetAndHeadAreAllowed) {
    // "get", "Head" and the empty method are refused too, so method names must match exactly in
    // upper case.
    for (const char* method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS", "TRACE", "CONNECT", "get", "Head", ""}) {
        for (const char* target : {"/", "/stand", "/live.json", "/events", "/nergens"}) {
            const TLiveResponse response = RouteLiveRequest({method, target}, Snapshot(true));
            // Refusal comes before routing: even the unknown "/nergens" answers 405, not 404.
            EXPECT_EQ(response.Status, 405) << method << ' ' << target;
            EXPECT_EQ(response.Allow, "GET, HEAD") << method;
            EXPECT_FALSE(response.EventStream);
            EXPECT_EQ(response.ContentLength, response.Body.size());
        }
    }
}

// Once determined, "/uitslag" serves the snapshot's sheet page byte for byte, and HEAD announces
// that same length.
TEST(LiveRoutes, TheSheetOnceDetermined) {
    const TLiveSnapshot determined = Snapshot(true);
    const TLiveResponse sheet = Get("/uitslag", determined);
    EXPECT_EQ(sheet.Status, 200);
    EXPECT_EQ(sheet.ContentType, "text/html; charset=utf-8");
    EXPECT_EQ(sheet.Body, determined.ResultSheetHtml);
    const TLiveResponse head = RouteLiveRequest({"HEAD", "/uitslag"}, determined);
    EXPECT_EQ(head.ContentLength, determined.ResultSheetHtml.size());
}

TEST(LiveRoutes, NothingChangesWhatIsStoredOrCaches) {
    for (const char* target : {"/", "/stand", "/live.json", "/events", "/nergens"}) {
        const TLiveResponse response = Get(target);
        // Looks a header up by exact name; an absent header reads as an empty array.
        const auto header = [&](const char* name) {
            for (const auto& [key, value] : response.Headers)
                if (key == name)
                    return value;
            return QByteArray();
        };
        EXPECT_EQ(header("Cache-Control"), "no-store") << target;
        EXPECT_EQ(header("X-Content-Type-Options"), "nosniff") << target;
        // So X-Accel-Buffering must be missing or empty on every target but "/events".
        EXPECT_EQ(header("X-Accel-Buffering"), response.EventStream ? "no" : "") << target;
        if (response.ContentType.startsWith("text/html")) {
            // Only HTML answers are held to a policy that starts by allowing nothing.
            EXPECT_TRUE(header("Content-Security-Policy").startsWith("default-src 'none'")) << target;
        }
    }
}

// Every page stands alone: no file, font or script from anywhere, and race texts go in as text only.
TEST(LiveRoutes, PagesAreSelfContainedAndWriteRaceTextsAsText) {
    // "/uitslag" comes from the provisional snapshot here, so its not-found page must also be a
    // whole page with the live scripts and the status texts.
    for (const char* target : {"/", "/stand", "/ronden", "/speaker", "/uitslag"}) {
        const QString page = QString::fromUtf8(Get(target).Body);
        EXPECT_TRUE(page.startsWith("<!DOCTYPE html>")) << target;
        EXPECT_TRUE(page.contains("lang=\"nl\"")) << target;
        EXPECT_TRUE(page.contains("name=\"viewport\"")) << target;
        EXPECT_TRUE(page.contains(">voorlopig<")) << target;
        EXPECT_TRUE(page.contains(">verbinding weg<")) << target;
        EXPECT_TRUE(page.contains("new EventSource('events')")) << target;
        EXPECT_TRUE(page.contains("fetch('live.json'")) << target;
        // Each of these texts would either fetch something from elsewhere or write text as markup.
        for (const char* outside : {"http:", "https:", "<link", "src=", "@import", "url(", "innerHTML", "outerHTML",
                                    "insertAdjacentHTML", "document.write", "eval("})
            EXPECT_FALSE(page.contains(QLatin1String(outside))) << target << ": " << outside;
    }
}

TEST(LiveRoutes, LiveJsonOfARaceParsesAndCarriesTheSerial) {
    TFixedClock clock{45000.5};
    TTextPassingList passingList;
    TFixedTextMeasure measure;
    const TSettingsRec settings = StartupSettings(TFontSpec{"Arial", 10, 0, 0});
    TRace race{passingList, clock, QLocale(QLocale::Dutch, QLocale::Netherlands), measure};
    race.New();
    // A number with characters that mean something in HTML, JSON and the event stream.
    for (const char* line : {"5", "<b>\"6\"</b>\\", "5"}) {
        passingList.Append(QString::fromUtf8(line) + u'\n');
        race.ConfirmLine(passingList.LineCount());
    }
    const TLiveSnapshotPtr snapshot = MakeLiveSnapshot(race, settings, {}, 123456789012ULL);
    const TLiveResponse response = Get("/live.json", *snapshot);
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(response.Body, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(o["serial"].toInteger(), 123456789012LL);
    EXPECT_EQ(o["classes"][0]["riders"][1]["number"].toString(), "<b>\"6\"</b>\\");

    const QByteArray frame = LiveEventFrame(*snapshot);
    EXPECT_TRUE(frame.startsWith("id: 123456789012\nevent: race\ndata: {"));
    EXPECT_TRUE(frame.endsWith("}\n\n"));
    // One data line: the frame has exactly the line breaks of its three fields and the blank line.
    EXPECT_EQ(frame.count('\n'), 4);
    EXPECT_FALSE(frame.contains('\r'));
    // The frame's data must parse to the same object that "/live.json" served.
    EXPECT_EQ(QJsonDocument::fromJson(frame.sliced(frame.indexOf("data: ") + 6).trimmed()).object(), o);
}

TEST(LiveRoutes, HeartbeatKeepsTheStreamOpenAndIsSeenByThePages) {
    const QByteArray beat = LiveHeartbeatFrame();
    // A line starting with ':' is a comment in the event-stream format, ignored by readers; the
    // ping event after it is what the pages see.
    EXPECT_TRUE(beat.startsWith(':'));
    EXPECT_TRUE(beat.contains("\nevent: ping\ndata: "));
    EXPECT_TRUE(beat.endsWith("\n\n"));
    EXPECT_FALSE(beat.contains("id:")); // leaves the reader's last event id as it is
}

} // namespace
