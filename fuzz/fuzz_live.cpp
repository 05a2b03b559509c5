// The live pages' request handling: whatever method and target arrive, the answer is one of the known ones, echoes
// nothing of the request, refuses all but GET and HEAD, and a HEAD is its GET without the body. The event frame
// keeps any snapshot text on its one data line.
#include "FuzzSupport.h"

#include "live/LivePages.h"
#include "live/LiveRoutes.h"

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the snapshot's state, the rest is "METHOD TARGET".
    const bool determined = (data[0] & 1) != 0;
    const QByteArray line = FuzzBytes(data + 1, size - 1);
    const qsizetype space = line.indexOf(' ');
    const TLiveRequest request{space < 0 ? line : line.first(space), space < 0 ? QByteArray() : line.sliced(space + 1)};

    TLiveSnapshot snapshot;
    snapshot.Serial = size;
    snapshot.Provisional = !determined;
    snapshot.Json = line;
    if (determined)
        snapshot.ResultSheetHtml = "<!DOCTYPE html>\n<html></html>\n";

    const TLiveResponse response = RouteLiveRequest(request, snapshot);
    const bool allowed = request.Method == "GET" || request.Method == "HEAD";
    FUZZ_REQUIRE(response.Status == 200 || response.Status == 404 || response.Status == 405);
    FUZZ_REQUIRE((response.Status == 405) == !allowed);
    FUZZ_REQUIRE((response.Status == 405) == (response.Allow == "GET, HEAD"));
    FUZZ_REQUIRE(!response.ContentType.isEmpty());
    FUZZ_REQUIRE(!response.EventStream || request.Method == "GET");
    FUZZ_REQUIRE(response.ContentLength >= 0);
    if (request.Method == "HEAD") {
        FUZZ_REQUIRE(response.Body.isEmpty());
        const TLiveResponse get = RouteLiveRequest({"GET", request.Target}, snapshot);
        FUZZ_REQUIRE(get.Status == response.Status && get.ContentType == response.ContentType);
        FUZZ_REQUIRE(get.ContentLength == response.ContentLength && get.Body.size() == response.ContentLength);
    } else {
        FUZZ_REQUIRE(response.ContentLength == response.Body.size());
    }
    // Every body is one of the fixed pages or the snapshot's own: nothing of the request ends up in a page. The pages
    // are taken from the page kinds themselves, so a page added later is known here without a list to keep up.
    if (!response.Body.isEmpty()) {
        static const std::vector<QByteArray> pages = [] {
            std::vector<QByteArray> all;
            for (int page = 0; page <= static_cast<int>(TLivePage::Last); ++page)
                all.push_back(LivePageHtml(static_cast<TLivePage>(page)));
            return all;
        }();
        const bool known = response.Body == snapshot.Json || response.Body == snapshot.ResultSheetHtml ||
                           std::find(pages.begin(), pages.end(), response.Body) != pages.end();
        FUZZ_REQUIRE(known);
    }

    const QByteArray frame = LiveEventFrame(snapshot);
    FUZZ_REQUIRE(frame.count('\n') == 4 && !frame.contains('\r') && frame.endsWith("\n\n"));
    return 0;
}
