#pragma once

#include <QByteArray>

// The live pages: each one a whole HTML document with its style and script inline, so it works on a phone with no
// mobile data. They carry no race data: each fetches live.json, then follows the event stream and draws every
// snapshot it gets, writing race texts only as text, never as markup.
enum class TLivePage {
    Index,         // links to the others
    IndexWithDay,  // the same, its link to the day's sheets shown from the start
    Stand,         // the running order per class
    Chart,         // the lap chart, the newest lap in sight
    Speaker,       // large type: the latest passings, the leader, the fastest lap, who has finished
    Day,           // the open day's sheets: the day result per class, the practice ranking, the start orders
    NotDetermined, // /uitslag before the result is determined; loads the sheet once it is
    NotFound,
    NotAllowed,
    Last = NotAllowed, // keep it the last one: whatever walks every page goes up to it
};

// UTF-8; the same bytes every time.
QByteArray LivePageHtml(TLivePage page);

// The paths of the pages, relative so they also work behind a proxy under a folder of its own.
inline constexpr const char* kLiveStandPath = "/stand";
inline constexpr const char* kLiveChartPath = "/ronden";
inline constexpr const char* kLiveSpeakerPath = "/speaker";
inline constexpr const char* kLiveSheetPath = "/uitslag";
inline constexpr const char* kLiveDayPath = "/dag";
inline constexpr const char* kLiveJsonPath = "/live.json";
inline constexpr const char* kLiveEventsPath = "/events";
