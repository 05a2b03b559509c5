/*
 * Builds the HTML of every live page from fixed pieces: one shared style sheet and one shared
 * script, plus, for each page, its own style, its starting main content and a render script.
 * LivePage joins these around a common header that holds the title placeholder, the navigation
 * made by Nav and the status badges; PlainPage makes the bare pages for refused or unknown
 * addresses. In the browser, the shared Live.start takes a page's render function, fetches
 * live.json once, then follows the "events" stream and calls render with each accepted snapshot.
 * LivePageHtml builds every page once on first use and afterwards returns the stored bytes for the
 * requested TLivePage.
 */
#include "live/LivePages.h"

#include <array>

#include <QString>

namespace {

// ---- What every page shares ----

const char* const kStyle = R"LIVE(
:root { --bg: #f2f3f5; --fg: #111; --muted: #555b66; --line: #d3d7de; --card: #fff; --head: #1c2230;
        --accent: #0b57d0; --warnbg: #fff0cc; --warn: #ffb300; --good: #1e7d32; --bad: #b3261e; }
* { box-sizing: border-box; }
html { -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }
body { margin: 0; background: var(--bg); color: var(--fg); font-size: 16px; line-height: 1.35;
       font-family: system-ui, -apple-system, "Segoe UI", Roboto, "DejaVu Sans", Arial, sans-serif; }
[hidden] { display: none !important; }
header { position: sticky; top: 0; z-index: 10; background: var(--head); color: #fff; padding: 8px 12px;
         display: flex; flex-wrap: wrap; align-items: center; gap: 6px 12px; }
header h1 { font-size: 1.15em; margin: 0; flex: 1 1 12em; min-width: 0; overflow-wrap: anywhere; }
bdi { unicode-bidi: isolate; }
nav { display: flex; flex-wrap: wrap; gap: 4px; }
nav a { color: #fff; text-decoration: none; padding: 5px 10px; border-radius: 4px; background: #333c4e;
        font-size: .9em; }
nav a[aria-current="page"] { background: var(--accent); }
.status { display: flex; flex-wrap: wrap; align-items: center; gap: 6px; width: 100%; font-size: .9em; }
.badge { display: inline-block; padding: 2px 9px; border-radius: 11px; font-weight: 700; font-size: .9em; }
.b-prov { background: var(--warn); color: #000; }
.b-final { background: var(--good); color: #fff; }
.b-conn { background: var(--bad); color: #fff; }
.b-flag { background: #fff; color: #000; padding-left: 26px; position: relative; }
.b-flag::before, .chequer { content: ""; background: repeating-conic-gradient(#000 0 25%, #fff 0 50%) 0 0 / 8px 8px; }
.b-flag::before { position: absolute; left: 4px; top: 3px; bottom: 3px; width: 16px; border: 1px solid #000; }
.meta { color: #c9ced8; }
main { padding: 10px 12px 28px; max-width: 1800px; margin: 0 auto; }
h2 { font-size: 1.05em; margin: 16px 0 6px; overflow-wrap: anywhere; }
h2:first-child { margin-top: 4px; }
.empty { color: var(--muted); font-style: italic; }
.tag { display: inline-block; font-size: .75em; font-weight: 700; padding: 1px 6px; border-radius: 8px;
       vertical-align: middle; margin-left: 4px; white-space: nowrap; }
.t-ctl { background: var(--warn); color: #000; }
.t-dsq { background: var(--bad); color: #fff; }
.t-fin { display: inline-block; width: 14px; height: 14px; border: 1px solid #000; vertical-align: -2px;
         margin-left: 4px; background: repeating-conic-gradient(#000 0 25%, #fff 0 50%) 0 0 / 7px 7px; }
.legend { color: var(--muted); font-size: .85em; margin-top: 10px; }
@media (max-width: 640px) {
  header { padding: 6px 8px; gap: 4px 8px; }
  nav { width: 100%; }
  nav a { padding: 4px 8px; font-size: .85em; white-space: nowrap; }
}
@media (min-width: 1400px) { body { font-size: 20px; } }
)LIVE";

// Fetches the snapshot, then follows the stream. EventSource reconnects by itself and sends Last-Event-ID; when it
// gives up, or nothing (not even the 15 s heartbeat) came for 40 s, a new one is made. Every race text goes in with
// textContent, and every text from outside (a start number, a name, a club, a file) that shares its line with other
// text goes in a <bdi> of its own: a direction mark at the end of a name can then never turn the words after it.
const char* const kScript = R"LIVE(
var Live = (function () {
  var latest = -1, current = null, source = null, watchdog = 0, retry = 0, draw = function () {};
  function $(id) { return document.getElementById(id); }
  // `text` is a text, or a list of texts and elements (such as iso's) to put one after the other.
  function el(tag, cls, text) {
    var e = document.createElement(tag);
    if (cls) e.className = cls;
    if (Array.isArray(text)) {
      text.forEach(function (t) {
        if (t !== undefined && t !== null && t !== '')
          e.appendChild(typeof t === 'object' ? t : document.createTextNode(String(t)));
      });
    } else if (text !== undefined && text !== null && text !== '') e.textContent = String(text);
    return e;
  }
  function iso(text) { return el('bdi', '', text); }
  function connected(ok) { $('conn').hidden = ok; }
  function common(d) {
    $('prov').hidden = !d.provisional;
    $('final').hidden = d.provisional;
    $('flag').hidden = !d.flagOut;
    $('title').textContent = d.title;
    document.title = '\u2068' + d.title + '\u2069 \u2013 ' + document.body.getAttribute('data-page');
    $('meta').textContent = d.lastPassingTime ? 'laatste doorkomst ' + d.lastPassingTime : '';
    var day = $('navday');
    if (day) day.hidden = !d.day;
  }
  function take(d, fromStream) {
    if (!d || typeof d.serial !== 'number') return;
    // A fetch that answers late must not undo a newer event; the stream itself always wins.
    if (!fromStream && d.serial < latest) return;
    latest = d.serial;
    current = d;
    common(d);
    draw(d);
  }
  function alive() {
    connected(true);
    clearTimeout(watchdog);
    watchdog = setTimeout(function () { connected(false); connect(); }, 40000);
  }
  function connect() {
    if (source) source.close();
    clearTimeout(retry);
    source = new EventSource('events');
    source.addEventListener('race', function (e) {
      alive();
      try { take(JSON.parse(e.data), true); } catch (x) {}
    });
    source.addEventListener('ping', alive);
    source.onopen = alive;
    source.onerror = function () {
      connected(false);
      if (source.readyState === 2) retry = setTimeout(connect, 3000);
    };
  }
  function load() {
    fetch('live.json', { cache: 'no-store' })
      .then(function (r) { return r.json(); })
      .then(function (d) { take(d, false); })
      .catch(function () { connected(false); });
  }
  function start(render) {
    draw = render;
    window.addEventListener('offline', function () { connected(false); });
    window.addEventListener('online', function () { load(); connect(); });
    load();
    connect();
  }
  function redraw() { if (current) draw(current); }
  return { start: start, redraw: redraw, el: el, iso: iso, $: $ };
})();
)LIVE";

// Holds the pieces LivePage joins into one page. Every member is a NUL-terminated string appended
// exactly as it is, with no escaping, so each must already be valid HTML, CSS or script text.
struct TPageParts {
    const char* Name;    // in the window's title and the navigation
    const char* Current; // the navigation item of this page
    // Sets the class of <body>. Only the speaker page sets one, which its style uses to scale the
    // font; the other pages pass an empty string.
    const char* BodyClass;
    // This style is appended after kStyle in the same <style> element, so its rules win over
    // shared rules of equal specificity.
    const char* Style;
    // This is the starting content of <main id="main">, shown before the script has drawn. Most
    // page scripts replace all of main on each draw; the index script only updates elements inside
    // it.
    const char* Main;
    // This script is appended after kScript in the same <script> element, so it can call
    // Live.start and the other members of Live.
    const char* Script;
};

// Writes the navigation links in a fixed order. The link whose Key equals `current` gets
// aria-current. Any other link with OnlyWith gets that id and starts hidden, so that common() in
// the shared script can show it when the snapshot has a day. On the stand page, for example, the
// day link comes out as <a href="dag" id="navday" hidden>. On the day page it is the current item
// instead and has no id, and common() then finds no navday and skips it.
QByteArray Nav(const char* current) {
    static const struct {
        const char* Href;
        const char* Key;
        const char* Text;
        const char* OnlyWith; // the id of an item that the script shows only while the snapshot has its part
    } items[] = {{"./", "index", "Overzicht", nullptr},      {"stand", "stand", "Stand", nullptr},
                 {"ronden", "ronden", "Ronden", nullptr},    {"speaker", "speaker", "Speaker", nullptr},
                 {"uitslag", "uitslag", "Uitslag", nullptr}, {"dag", "dag", "Daguitslag", "navday"}};
    QByteArray out = "<nav>";
    for (const auto& item : items) {
        out += "<a href=\"";
        out += item.Href;
        out += '"';
        // qstrcmp compares the strings' contents, so `current` need not be the same pointer as the
        // Key literal.
        if (qstrcmp(item.Key, current) == 0) {
            out += " aria-current=\"page\"";
        } else if (item.OnlyWith) {
            out += " id=\"";
            out += item.OnlyWith;
            out += "\" hidden";
        }
        out += '>';
        out += item.Text;
        out += "</a>";
    }
    return out + "</nav>";
}

// Assembles a full page in this order: the head with the shared CSS followed by the page's CSS,
// the header, main, and one script holding the shared code followed by the page's code. The ids
// written here (title, prov, final, flag, conn, meta, main) are the ones the shared script and the
// page scripts look up, so renaming any of them breaks those lookups.
QByteArray LivePage(const TPageParts& parts) {
    QByteArray out = "<!DOCTYPE html>\n<html lang=\"nl\">\n<head>\n<meta charset=\"utf-8\">\n"
                     "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    // The name is inserted as raw bytes; all names passed by MakePage are plain ASCII literals
    // with no characters that need escaping.
    out += parts.Name;
    out += "</title>\n<style>";
    out += kStyle;
    out += parts.Style;
    out += "</style>\n</head>\n<body class=\"";
    out += parts.BodyClass;
    // The shared script reads data-page to set document.title to the race title followed by this
    // name.
    out += "\" data-page=\"";
    out += parts.Name;
    // This heading text stays only until the first snapshot, when common() overwrites it with the
    // race title.
    out += "\">\n<header><h1 id=\"title\">Kalvitor live</h1>";
    out += Nav(parts.Current);
    // These are the badges' starting states before any snapshot arrives: provisional shown, the
    // others hidden. common() then sets prov, final and flag from each snapshot, and connected()
    // shows or hides conn.
    out += "<div class=\"status\"><span id=\"prov\" class=\"badge b-prov\">voorlopig</span>"
           "<span id=\"final\" class=\"badge b-final\" hidden>uitslag bepaald</span>"
           "<span id=\"flag\" class=\"badge b-flag\" hidden>vlag is uit</span>"
           "<span id=\"conn\" class=\"badge b-conn\" hidden>verbinding weg</span>"
           "<span id=\"meta\" class=\"meta\"></span></div></header>\n<main id=\"main\">";
    out += parts.Main;
    out += "</main>\n<script>";
    // The shared script comes first so that Live exists by the time the page's code runs. In it,
    // take() draws every stream event but drops a fetched live.json whose serial is below the last
    // one drawn. common() updates the badges, the title and the day link before the page's render
    // runs. current keeps the last snapshot so Live.redraw can draw it again without a new fetch.
    out += kScript;
    out += parts.Script;
    out += "</script>\n</body>\n</html>\n";
    return out;
}

// ---- The index ----

const char* const kIndexStyle = R"LIVE(
.cards { display: grid; gap: 10px; grid-template-columns: repeat(auto-fill, minmax(260px, 1fr)); margin-top: 6px; }
.cards a { display: block; background: var(--card); border: 1px solid var(--line); border-radius: 8px;
           padding: 14px 16px; color: var(--fg); text-decoration: none; }
.cards a strong { display: block; font-size: 1.2em; color: var(--accent); margin-bottom: 4px; }
.cards a span { color: var(--muted); }
#summary { margin: 4px 0 10px; }
)LIVE";

// This is the first part of the index's main: the summary line and the fixed cards. The div
// holding the cards is left open here; IndexMain writes the day card's opening tag next, and
// kIndexEnd closes the div.
const char* const kIndexCards = R"LIVE(<p id="summary" class="empty">Laden ...</p>
<div class="cards">
<a href="stand"><strong>Stand</strong><span>Per klasse: positie, ronden, achterstand, laatste en snelste ronde, wie binnen is.</span></a>
<a href="ronden"><strong>Rondeschema</strong><span>Het rondeschema zoals het venster het toont, de laatste ronde in beeld.</span></a>
<a href="speaker"><strong>Speaker</strong><span>Grote letters: de laatste doorkomsten, de leider, de snelste ronde, de vlag.</span></a>
<a href="uitslag"><strong>Uitslag</strong><span>De uitslag zoals die wordt gepubliceerd, zodra die bepaald is.</span></a>
)LIVE";

// This is the day card without its opening <a> tag, which IndexMain writes either visible or
// hidden.
const char* const kIndexDayCard =
    R"LIVE(<strong>Daguitslag</strong><span>De punten per klasse over de manches, de training en de startvolgorde.</span></a>
)LIVE";

// This closes the cards' div and adds the dayerror paragraph, which stays hidden until the index
// script has an error to put in it.
const char* const kIndexEnd =
    R"LIVE(<a href="live.json"><strong>live.json</strong><span>De stand als JSON, voor wie een eigen scherm bouwt.</span></a>
</div>
<p id="dayerror" class="empty" hidden></p>)LIVE";

// The link to the day's sheets is there from the first byte when the snapshot has a day, so the overview is right
// before its script has run; the script keeps it right as a day is opened or closed.
QByteArray IndexMain(bool withDay) {
    QByteArray out = kIndexCards;
    // The id daycard is written in both forms so the index script can show or hide the card later.
    out += withDay ? "<a id=\"daycard\" href=\"dag\">" : "<a id=\"daycard\" href=\"dag\" hidden>";
    out += kIndexDayCard;
    out += kIndexEnd;
    return out;
}

// Renders the index on each snapshot. It toggles the day card and the error line, clearing the old
// error before writing a new one. It then counts riders over every class to write one summary
// sentence. For example, classes with 3 and 4 riders and 57 passings give "7 rijders, 57
// doorkomsten", followed by the leader's number and lap when there is a leader. With no riders in
// any class it shows the empty notice and stops before reading passingCount or the leader.
const char* const kIndexScript = R"LIVE(
Live.start(function (d) {
  Live.$('daycard').hidden = !d.day;
  var problem = Live.$('dayerror');
  problem.hidden = !d.dayError;
  problem.replaceChildren();
  if (d.dayError) problem.append('De daguitslag kan niet worden gemaakt: ', Live.iso(d.dayError));
  var riders = 0;
  d.classes.forEach(function (c) { riders += c.riders.length; });
  var s = Live.$('summary');
  s.className = '';
  if (!riders) { s.className = 'empty'; s.textContent = 'Nog geen doorkomsten.'; return; }
  var text = riders + (riders === 1 ? ' rijder' : ' rijders') + ', ' + d.passingCount + ' doorkomsten';
  if (!d.leader) { s.textContent = text + '.'; return; }
  s.replaceChildren(text + '; leider ', Live.iso(d.leader.number), ' in ronde ' + d.leader.laps + '.');
});
)LIVE";

// ---- The running order ----

const char* const kStandStyle = R"LIVE(
table.order { width: 100%; border-collapse: collapse; background: var(--card); }
.order th, .order td { padding: 6px 8px; border-bottom: 1px solid var(--line); text-align: left;
                       white-space: nowrap; vertical-align: top; }
.order th { font-size: .8em; color: var(--muted); background: #e8eaee; vertical-align: bottom; }
.order .n { text-align: right; font-variant-numeric: tabular-nums; }
.order td.pos { font-weight: 800; width: 2.2em; }
.order td.nr { font-weight: 800; width: 4.4em; }
.order .laps { width: 3.6em; }
.order .gap { width: 7em; }
.order td.name, .order td.club { white-space: normal; overflow-wrap: anywhere; }
.order td.name { width: 40%; }
.order .sub { display: none; color: var(--muted); font-size: .85em; font-weight: 400; }
.order tr.ctl td { background: var(--warnbg); }
.order tr.out td { color: var(--muted); }
.order th .short, .legend .ph { display: none; }
@media (max-width: 640px) {
  main { padding: 6px 4px 24px; }
  .order .wide, .order .mid { display: none; }
  .order .sub { display: block; }
  .order th, .order td { padding: 6px 4px; }
  .order td.name { width: auto; }
  .order td.pos { width: 1.8em; }
  .order td.nr { width: 3.4em; }
  .order .laps { width: 2.4em; }
  .order .gap { width: 5.8em; }
  .order th .long { display: none; }
  .order th .short, .legend .ph { display: inline; }
}
@media (max-width: 1000px) { .order .wide { display: none; } }
)LIVE";

// Rebuilds the running order from scratch on each snapshot, as one table per class that has
// riders. The column list is built first and must follow the same conditions and order as the
// cells: name and club only when names are not hidden, last and fastest lap only when timed. A
// rider without a position gets row class "out" and shows its reason in the gap cell. The tags go
// in the name cell, or in the number cell when names are hidden. On narrow screens the CSS hides
// the club and lap columns and shows the short headers and the .sub copies instead.
const char* const kStandScript = R"LIVE(
Live.start(function (d) {
  var el = Live.el, iso = Live.iso, frag = document.createDocumentFragment(), any = false;
  // [long header, short one for a phone, cell class]
  var cols = [['Pos', 'Pos', 'n'], ['Nr', 'Nr', '']];
  if (!d.namesHidden) cols.push(['Naam', 'Naam', ''], ['Club', 'Club', 'wide']);
  cols.push(['Ronden', 'Rnd', 'n laps'], ['Achterstand', 'Achterst.', 'n gap']);
  if (d.timed) cols.push(['Laatste ronde', '', 'n mid'], ['Snelste ronde', '', 'n wide']);
  function header(h) {
    var th = el('th', h[2]);
    th.appendChild(el('span', 'long', h[0]));
    th.appendChild(el('span', 'short', h[1]));
    return th;
  }
  d.classes.forEach(function (c) {
    if (!c.riders.length) return;
    any = true;
    if (c.name) frag.appendChild(el('h2', '', [iso(c.name)]));
    var table = el('table', 'order'), head = el('tr'), body = el('tbody');
    cols.forEach(function (h) { head.appendChild(header(h)); });
    table.appendChild(el('thead')).appendChild(head);
    c.riders.forEach(function (r) {
      var tr = el('tr', (r.inControle ? 'ctl' : '') + (r.position ? '' : ' out'));
      tr.appendChild(el('td', 'pos n', r.position || ''));
      var nr = tr.appendChild(el('td', 'nr', [iso(r.number)]));
      if (r.finished) nr.appendChild(el('span', 't-fin')).title = 'gefinisht';
      var tags = nr;
      if (!d.namesHidden) {
        tags = tr.appendChild(el('td', 'name', [iso(r.name)]));
        if (r.club) tags.appendChild(el('span', 'sub', [iso(r.club)]));
        tr.appendChild(el('td', 'wide club', [iso(r.club)]));
      }
      if (r.inControle) tags.appendChild(el('span', 'tag t-ctl', 'in controle'));
      if (r.status) tags.appendChild(el('span', 'tag t-dsq', r.status));
      tr.appendChild(el('td', 'n laps', r.laps));
      var gap = tr.appendChild(el('td', 'n gap', r.position ? r.gap : r.reason));
      if (d.timed) {
        if (r.lastLap) gap.appendChild(el('span', 'sub', r.lastLap));
        tr.appendChild(el('td', 'n mid', r.lastLap));
        tr.appendChild(el('td', 'n wide', r.fastestLap ? r.fastestLap + ' (' + r.fastestLapNo + ')' : ''));
      }
      body.appendChild(tr);
    });
    table.appendChild(body);
    frag.appendChild(table);
  });
  if (!any) frag.appendChild(el('p', 'empty', 'Nog geen doorkomsten.'));
  var legend = frag.appendChild(el('p', 'legend'));
  legend.appendChild(el('span', 't-fin'));
  legend.appendChild(document.createTextNode(' gefinisht \u00b7 '));
  legend.appendChild(el('span', 'tag t-ctl', 'in controle'));
  legend.appendChild(document.createTextNode(' doorkomst wordt nog gecontroleerd'));
  if (d.timed) legend.appendChild(el('span', 'ph', ' \u00b7 onder de achterstand: de laatste ronde'));
  Live.$('main').replaceChildren(frag);
});
)LIVE";

// ---- The lap chart ----

const char* const kChartStyle = R"LIVE(
main { padding: 8px; }
.chartinfo { margin: 0 0 6px; color: var(--muted); font-size: .9em; }
.chartwrap { display: inline-block; max-width: 100%; vertical-align: top; overflow: auto;
             max-height: calc(100vh - 150px); background: var(--card); border: 1px solid var(--line); }
.k-new, .k-ctl { display: inline-block; width: 1.4em; height: .9em; vertical-align: -1px; }
.k-new { background: var(--accent); }
.k-ctl { background: var(--warnbg); box-shadow: inset 0 0 0 2px var(--warn); }
@media (min-width: 1400px) { .chart th, .chart td { padding: 5px 10px; } }
table.chart { border-collapse: separate; border-spacing: 0; font-variant-numeric: tabular-nums; }
.chart th, .chart td { padding: 4px 7px; border-right: 1px solid var(--line); border-bottom: 1px solid var(--line);
                       text-align: center; min-width: 2.8em; white-space: nowrap; }
.chart thead th { position: sticky; top: 0; z-index: 2; background: #dfe3ea; }
.chart thead th.corner { left: 0; z-index: 3; }
.chart tbody th { position: sticky; left: 0; z-index: 1; background: #eceef2; box-shadow: inset -1px 0 0 var(--line); }
.chart td.res { background: #e6eefc; font-weight: 700; }
.chart thead th.res { background: #c9d8f5; }
.chart td.mark { background: var(--warnbg); box-shadow: inset 0 0 0 2px var(--warn); }
.chart td.sel { background: #ffe08a; }
.chart td.newest { background: var(--accent); color: #fff; font-weight: 800; }
.chart td { cursor: pointer; }
)LIVE";

// This placeholder lasts only until the first snapshot, because the chart script always replaces
// all of main.
const char* const kChartMain = R"LIVE(<p class="empty">Laden ...</p>)LIVE";

// Draws the lap chart. selected and follow sit outside the render, so they survive redraws.
// Following stays on only while the old chart was scrolled to within 40 px of its right edge.
// lapCols counts the lap columns: with firstLap 5 and lapCount 12 it is 8, so header 0 is the
// corner, 1 to 8 are laps, and 9 onward are result columns ("res"). Mark keys are "row,col", where
// row is the 0-based index in rows and col counts column 0. Clicking a cell toggles selected to
// its text with a-z uppercased, which highlights matching lap cells.
const char* const kChartScript = R"LIVE(
var selected = '', follow = true;
// The newest lap at the right edge, and the newest passing's row within sight.
function showNewest() {
  var wrap = document.querySelector('.chartwrap');
  if (!wrap) return;
  wrap.scrollLeft = wrap.scrollWidth;
  var cell = wrap.querySelector('td.newest'), head = wrap.querySelector('thead');
  if (!cell) return;
  var above = head ? head.offsetHeight : 0;
  if (cell.offsetTop < wrap.scrollTop + above || cell.offsetTop + cell.offsetHeight > wrap.scrollTop + wrap.clientHeight)
    wrap.scrollTop = Math.max(0, cell.offsetTop - wrap.clientHeight / 2);
}
// A phone turned, or a window made narrower, keeps the newest lap in sight.
window.addEventListener('resize', function () { if (follow) showNewest(); });
function fold(s) { return String(s).replace(/[a-z]/g, function (c) { return c.toUpperCase(); }); }
Live.start(function (d) {
  var el = Live.el, ch = d.chart, main = Live.$('main');
  var old = main.querySelector('.chartwrap');
  // Follow the newest lap unless the reader has scrolled away from it.
  if (old) follow = old.scrollLeft + old.clientWidth >= old.scrollWidth - 40;
  var top = old ? old.scrollTop : 0, left = old ? old.scrollLeft : 0;
  var frag = document.createDocumentFragment();
  if (!ch.rows.length) {
    frag.appendChild(el('p', 'empty', 'Nog geen doorkomsten.'));
    main.replaceChildren(frag);
    return;
  }
  var lapCols = ch.lapCount > 0 ? ch.lapCount - ch.firstLap + 1 : 0;
  var info = ch.firstLap > 1 ? 'Ronde ' + ch.firstLap + ' t/m ' + ch.lapCount + ' van ' + ch.lapCount
                             : (ch.lapCount === 1 ? '1 ronde' : ch.lapCount + ' ronden');
  frag.appendChild(el('p', 'chartinfo', info + ' \u00b7 tik op een nummer om die rijder te volgen'));
  var marks = {};
  ch.marks.forEach(function (m) { marks[m[0] + ',' + m[1]] = true; });
  var wrap = el('div', 'chartwrap'), table = el('table', 'chart'), head = el('tr'), body = el('tbody');
  ch.headers.forEach(function (h, i) { head.appendChild(el('th', i === 0 ? 'corner' : (i > lapCols ? 'res' : ''), h)); });
  table.appendChild(el('thead')).appendChild(head);
  ch.rows.forEach(function (row, r) {
    var tr = el('tr');
    tr.appendChild(el('th', '', row[0]));
    for (var c = 1; c < row.length; c++) {
      var cls = c > lapCols ? 'res' : '';
      if (marks[r + ',' + c]) cls += ' mark';
      if (selected && c <= lapCols && fold(row[c]) === selected) cls += ' sel';
      if (ch.newest && ch.newest[0] === r && ch.newest[1] === c) cls += ' newest';
      var td = el('td', cls, row[c]);
      if (marks[r + ',' + c]) td.title = 'in controle';
      tr.appendChild(td);
    }
    body.appendChild(tr);
  });
  table.appendChild(body);
  wrap.appendChild(table);
  frag.appendChild(wrap);
  var key = frag.appendChild(el('p', 'legend'));
  key.appendChild(el('span', 'k-new'));
  key.appendChild(document.createTextNode(' laatste doorkomst \u00b7 '));
  key.appendChild(el('span', 'k-ctl'));
  key.appendChild(document.createTextNode(' in controle'));
  main.replaceChildren(frag);
  wrap.scrollTop = top;
  wrap.scrollLeft = left;
  if (follow) showNewest();
  table.onclick = function (e) {
    var t = e.target;
    if (t.tagName !== 'TD' || !t.textContent) return;
    selected = selected === fold(t.textContent) ? '' : fold(t.textContent);
    Live.redraw();
  };
});
)LIVE";

// ---- The speaker ----

const char* const kSpeakerStyle = R"LIVE(
body.speaker { font-size: 22px; }
.spk { display: grid; gap: 12px; grid-template-columns: 1fr; }
.box { background: var(--card); border: 1px solid var(--line); border-radius: 8px; padding: 10px 14px; }
.box h2 { font-size: .65em; text-transform: uppercase; letter-spacing: .06em; color: var(--muted); margin: 0 0 4px; }
.big { font-size: 1.5em; font-weight: 800; line-height: 1.15; overflow-wrap: anywhere; }
.spk, .spk * { min-width: 0; overflow-wrap: anywhere; }
.small { color: var(--muted); font-size: .8em; }
.flagbox { display: flex; align-items: center; gap: 14px; font-weight: 800; font-size: 1.3em; }
.flagbox .chequer { display: inline-block; width: 60px; height: 40px; border: 2px solid #000;
                    background-size: 20px 20px; flex: none; }
.pass { display: grid; grid-template-columns: 3.6em 1fr auto; gap: 0 12px; align-items: baseline;
        padding: 8px 0; border-bottom: 1px solid var(--line); }
.pass:last-child { border-bottom: 0; }
.pass .nr { font-weight: 800; font-size: 1.25em; }
.pass .who { font-weight: 600; overflow-wrap: anywhere; }
.pass .pos { font-weight: 800; text-align: right; white-space: nowrap; }
.pass .lt { grid-column: 2 / -1; color: var(--muted); font-size: .75em; }
.pass.ctl { background: var(--warnbg); }
.up { color: var(--good); } .down { color: var(--bad); } .same { color: var(--muted); font-weight: 600; }
ol.fin { margin: 0; padding-left: 1.8em; }
ol.fin li { padding: 2px 0; }
@media (min-width: 1000px) {
  body.speaker { font-size: 27px; }
  .spk { grid-template-columns: 3fr 2fr; align-items: start; }
  .spk .side { display: grid; gap: 12px; }
}
@media (max-width: 640px) { body.speaker { font-size: 19px; } main { padding: 6px; } }
)LIVE";

// This placeholder lasts only until the first snapshot, because the speaker script replaces all of
// main on every draw.
const char* const kSpeakerMain = R"LIVE(<p class="empty">Laden ...</p>)LIVE";

// Draws the speaker view: the recent passings in a list and, beside it, the flag box while the
// flag is out, then the leader, the fastest lap and the finished riders in order. who() gives the
// number and name, or just the number when the name key is missing because names are hidden. A
// passing's name cell falls back to its class. A positive change shows its count in class "up",
// and a negative one its absolute value in class "down". For example, -2 gives 2 in "down", while
// 0 gives "=". A null or absent change shows nothing.
const char* const kSpeakerScript = R"LIVE(
Live.start(function (d) {
  var el = Live.el, iso = Live.iso;
  function who(x) { return x.name ? [iso(x.number), ' ', iso(x.name)] : [iso(x.number)]; }
  var grid = el('div', 'spk'), list = el('section', 'box'), side = el('div', 'side');
  list.appendChild(el('h2', '', 'Laatste doorkomsten'));
  if (!d.recent.length) list.appendChild(el('p', 'empty', 'Nog geen doorkomsten.'));
  d.recent.forEach(function (p) {
    var row = el('div', 'pass' + (p.inControle ? ' ctl' : ''));
    row.appendChild(el('span', 'nr', [iso(p.number)]));
    row.appendChild(el('span', 'who', [iso(p.name || (p['class'] || ''))]));
    var pos = row.appendChild(el('span', 'pos', p.position ? 'P' + p.position + ' ' : ''));
    if (p.change !== null && p.change !== undefined) {
      var t = p.change > 0 ? '\u25b2' + p.change : p.change < 0 ? '\u25bc' + (-p.change) : '=';
      pos.appendChild(el('span', p.change > 0 ? 'up' : p.change < 0 ? 'down' : 'same', t));
    }
    var line = 'ronde ' + p.lap + (p.lapTime ? ' \u00b7 ' + p.lapTime : '') + (p.afterFlag ? ' \u00b7 binnen' : '');
    var lt = row.appendChild(el('span', 'lt', line));
    if (p.inControle) lt.appendChild(el('span', 'tag t-ctl', 'in controle'));
    list.appendChild(row);
  });
  if (d.flagOut) {
    var f = side.appendChild(el('section', 'box flagbox'));
    f.appendChild(el('span', 'chequer'));
    f.appendChild(el('span', '', 'Vlag is uit'));
  }
  var lead = side.appendChild(el('section', 'box'));
  lead.appendChild(el('h2', '', 'Leider'));
  if (d.leader) {
    lead.appendChild(el('div', 'big', who(d.leader)));
    lead.appendChild(el('div', '', (d.leader.finished ? 'gefinisht na ' : 'ronde ') + d.leader.laps +
                                   (d.leader.finished ? ' ronden' : '')));
  } else lead.appendChild(el('p', 'empty', '-'));
  if (d.fastestLap) {
    var fast = side.appendChild(el('section', 'box'));
    fast.appendChild(el('h2', '', 'Snelste ronde'));
    fast.appendChild(el('div', 'big', d.fastestLap.time));
    fast.appendChild(el('div', '', who(d.fastestLap).concat([', ronde ' + d.fastestLap.lap])));
  }
  if (d.finished.length) {
    var fin = side.appendChild(el('section', 'box'));
    fin.appendChild(el('h2', '', 'Binnen (' + d.finished.length + ')'));
    var ol = fin.appendChild(el('ol', 'fin'));
    d.finished.forEach(function (r) { ol.appendChild(el('li', '', who(r))); });
  }
  grid.appendChild(list);
  grid.appendChild(side);
  Live.$('main').replaceChildren(grid);
});
)LIVE";

// ---- The day's sheets ----

const char* const kDayStyle = R"LIVE(
.dayhead { margin: 2px 0 8px; overflow-wrap: anywhere; }
.dayhead strong { display: block; font-size: 1.1em; }
.dayhead p { margin: 2px 0; color: var(--muted); }
.wide { overflow-x: auto; background: var(--card); border: 1px solid var(--line); }
table.day { width: 100%; border-collapse: collapse; }
.day th, .day td { padding: 6px 8px; border-bottom: 1px solid var(--line); text-align: left; white-space: nowrap; }
.day th { font-size: .8em; color: var(--muted); background: #e8eaee; vertical-align: bottom; }
.day .n { text-align: right; font-variant-numeric: tabular-nums; }
.day td.t { white-space: normal; overflow-wrap: anywhere; min-width: 8em; }
@media (max-width: 640px) {
  main { padding: 6px 4px 24px; }
  .day th, .day td { padding: 6px 4px; }
}
)LIVE";

// The day changes only when the window computes it again: a snapshot with the same day leaves the page, and a
// table scrolled sideways on a phone, alone.
const char* const kDayScript = R"LIVE(
var drawn = null;
Live.start(function (d) {
  var key = JSON.stringify([d.day, d.dayError]);
  if (key === drawn) return;
  drawn = key;
  var el = Live.el, frag = document.createDocumentFragment(), day = d.day;
  if (!day) {
    frag.appendChild(el('p', 'empty', 'Er is geen daguitslag.'));
    if (d.dayError) frag.appendChild(el('p', '', ['De daguitslag kan niet worden gemaakt: ', Live.iso(d.dayError)]));
    Live.$('main').replaceChildren(frag);
    return;
  }
  var head = frag.appendChild(el('div', 'dayhead'));
  head.appendChild(el('strong', '', day.title));
  day.subtitle.forEach(function (line) { head.appendChild(el('p', '', line)); });
  day.tables.forEach(function (t) {
    if (t.title) frag.appendChild(el('h2', '', t.title));
    if (!t.rows.length) { frag.appendChild(el('p', 'empty', 'Nog geen rijders.')); return; }
    var table = frag.appendChild(el('div', 'wide')).appendChild(el('table', 'day'));
    var head = table.appendChild(el('thead')).appendChild(el('tr')), body = table.appendChild(el('tbody'));
    t.columns.forEach(function (c, i) { head.appendChild(el('th', t.numeric[i] ? 'n' : '', c)); });
    t.rows.forEach(function (row) {
      var tr = body.appendChild(el('tr'));
      row.forEach(function (cell, i) { tr.appendChild(el('td', t.numeric[i] ? 'n' : 't', cell)); });
    });
  });
  Live.$('main').replaceChildren(frag);
});
)LIVE";

// ---- The result sheet before it is determined ----

const char* const kNotDeterminedMain = R"LIVE(<p>De uitslag is nog niet bepaald.</p>
<p class="empty">Deze pagina toont de uitslag zodra die in het venster bepaald is. Tot dan: de <a href="stand">stand</a>.</p>)LIVE";

// Reloads the page as soon as a snapshot says the result is determined, so the address is
// requested afresh; nothing else on this page changes.
const char* const kNotDeterminedScript = R"LIVE(
Live.start(function (d) { if (d.determined) location.reload(); });
)LIVE";

// Makes a page for errors with the shared CSS but no header, navigation or script. The title is
// used twice, as the window title and as the heading, and the text goes in as given, with a link
// back to the root.
QByteArray PlainPage(const char* title, const char* text) {
    QByteArray out = "<!DOCTYPE html>\n<html lang=\"nl\">\n<head>\n<meta charset=\"utf-8\">\n"
                     "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    out += title;
    out += "</title>\n<style>";
    out += kStyle;
    out += "</style>\n</head>\n<body>\n<main><h2>";
    out += title;
    out += "</h2>\n<p>";
    out += text;
    out += "</p>\n<p><a href=\"/\">Naar het overzicht</a></p></main>\n</body>\n</html>\n";
    return out;
}

// Builds one page from its parts; LivePageHtml calls it once for each TLivePage value.
QByteArray MakePage(TLivePage page) {
    switch (page) {
    case TLivePage::Index:
    // IndexWithDay differs from Index only in that the day card is visible from the first byte.
    case TLivePage::IndexWithDay: {
        // Only main's constData pointer goes into the parts, so main must live until LivePage
        // returns; as a local of this block it does.
        const QByteArray main = IndexMain(page == TLivePage::IndexWithDay);
        return LivePage({"Overzicht", "index", "", kIndexStyle, main.constData(), kIndexScript});
    }
    case TLivePage::Stand:
        return LivePage({"Stand", "stand", "", kStandStyle, "<p class=\"empty\">Laden ...</p>", kStandScript});
    case TLivePage::Chart:
        return LivePage({"Rondeschema", "ronden", "", kChartStyle, kChartMain, kChartScript});
    case TLivePage::Speaker:
        // This is the only page with a body class, which kSpeakerStyle uses for its larger font
        // sizes.
        return LivePage({"Speaker", "speaker", "speaker", kSpeakerStyle, kSpeakerMain, kSpeakerScript});
    case TLivePage::Day:
        // On the day page, the render does nothing while day and dayError are unchanged. When they
        // change, each table cell is right-aligned where the table's numeric flag for that column
        // is set, and wraps otherwise.
        return LivePage({"Daguitslag", "dag", "", kDayStyle, "<p class=\"empty\">Laden ...</p>", kDayScript});
    case TLivePage::NotDetermined:
        // This page has no style of its own, only the shared CSS, and its script does nothing but
        // wait for the result to be determined.
        return LivePage({"Uitslag", "uitslag", "", "", kNotDeterminedMain, kNotDeterminedScript});
    case TLivePage::NotFound:
        return PlainPage("Niet gevonden", "Deze pagina bestaat niet.");
    case TLivePage::NotAllowed:
        return PlainPage("Niet toegestaan", "Deze pagina's kunnen alleen worden gelezen.");
    }
    // This is reached only for a value outside the listed cases, and gives an empty body.
    return {};
}

} // namespace

QByteArray LivePageHtml(TLivePage page) {
    // Made once each; the magic statics make this safe from the server's thread too.
    constexpr size_t kPages = static_cast<size_t>(TLivePage::NotAllowed) + 1;
    // Each slot i holds MakePage of value i, which assumes TLivePage runs from 0 up to NotAllowed
    // without gaps.
    static const std::array<QByteArray, kPages> pages = [] {
        std::array<QByteArray, kPages> made;
        for (size_t i = 0; i < kPages; ++i)
            made[i] = MakePage(static_cast<TLivePage>(i));
        return made;
    }();
    const auto index = static_cast<size_t>(page);
    // A value outside the table returns an empty array instead of reading past its end.
    return index < pages.size() ? pages[index] : QByteArray();
}
