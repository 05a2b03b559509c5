#!/usr/bin/env python3
"""Debian's Chromium, driven by Selenium, on the live pages of a replay: rows appear and positions change as the
replay goes, the result is marked once determined, and at a phone's width no text is cut off. Names that are
unbroken and very long, or end in a direction mark, neither widen a page nor turn the text around them."""
import os
import shutil
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

from LiveTestSupport import Serving

export_bin, race = sys.argv[1:3]
WAIT = 60  # seconds; a bound for a failing run, never a measurement


def browser(width, height, phone=False):
    options = webdriver.ChromeOptions()
    if phone:
        # A window is at least 500 pixels wide; a phone's screen is emulated instead.
        options.add_experimental_option(
            "mobileEmulation", {"deviceMetrics": {"width": width, "height": height, "pixelRatio": 3.0}})
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu",
                     "--window-size=%d,%d" % (width, height), "--lang=nl"):
        options.add_argument(argument)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def running_order(driver):
    # Read in one go inside the page: the page replaces its table with each update.
    return driver.execute_script(
        "return Array.from(document.querySelectorAll('table.order tbody tr td.nr'))"
        ".map(function (e) { return e.textContent.trim(); });")


# Text that does not fit: wider than the page, or clipped by its own box.
CUT_OFF = """
var cut = [];
if (document.documentElement.scrollWidth > window.innerWidth + 1)
  cut.push('page ' + document.documentElement.scrollWidth + ' > ' + window.innerWidth);
document.querySelectorAll('body *').forEach(function (e) {
  if (!e.childNodes.length || e.offsetParent === null) return;
  var own = Array.prototype.some.call(e.childNodes, function (n) { return n.nodeType === 3 && n.data.trim(); });
  if (own && e.scrollWidth > e.clientWidth + 1 && getComputedStyle(e).overflowX !== 'visible')
    cut.push(e.tagName + '.' + e.className + ': ' + e.textContent.slice(0, 40));
});
return cut;
"""


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


# A day of one moto, the race replayed: its sheet goes to /dag beside the race's own pages.
day_folder = tempfile.TemporaryDirectory()
day_file = os.path.join(day_folder.name, "dag.kvd")
with open(day_file, "w", encoding="utf-8") as f:
    f.write("evenement = Voorjaarscross\n[Open]\nmanche 1 = %s\n" % os.path.abspath(race))

# The browser first: it takes longer to start than the replay takes to begin.
driver = browser(1280, 900)
with Serving(export_bin, race, "--replay", "3", "--with-day", day_file) as serving:
    base = "http://127.0.0.1:%d" % serving.port
    try:
        driver.get(base + "/stand")
        seen = []

        def order_shows(condition):
            def check(d):
                order = running_order(d)
                if order and (not seen or seen[-1] != order):
                    seen.append(order)
                return condition(order)
            return check

        # Rows appear one by one in the first lap; the lead changes hands in the second and the fourth.
        def wait_for(condition, what):
            try:
                WebDriverWait(driver, WAIT, 0.05).until(order_shows(condition))
            except Exception:
                fail("the running order never showed %s; it showed %r" % (what, seen))

        wait_for(lambda o: 1 <= len(o) < 6, "the first riders before the others")
        wait_for(lambda o: len(o) == 6, "all six riders")
        wait_for(lambda o: o[:1] == ["2"], "2 in the lead")
        wait_for(lambda o: o[:1] == ["3"], "3 in the lead")
        WebDriverWait(driver, WAIT, 0.05).until(
            lambda d: d.find_element(By.ID, "final").is_displayed() and not d.find_element(By.ID, "prov").is_displayed())
        final = running_order(driver)
        if final != ["3", "5", "2", "1", "6", "4"]:
            fail("the determined order reads %r" % final)
        if len(seen) < 4:
            fail("the page changed only %d times: %r" % (len(seen), seen))
        print("ok: %d orders seen, from %r to %r" % (len(seen), seen[0], final))
    finally:
        driver.quit()

    # The phone: 390 pixels wide, each page read whole.
    driver = browser(390, 844, phone=True)
    try:
        for page in ("/", "/stand", "/speaker", "/ronden", "/uitslag", "/dag"):
            driver.get(base + page)
            WebDriverWait(driver, WAIT, 0.05).until(
                lambda d: not d.find_elements(By.CSS_SELECTOR, "main p.empty") or
                "Laden" not in d.find_element(By.CSS_SELECTOR, "main p.empty").text)
            width = driver.execute_script("return window.innerWidth")
            if width > 400:
                fail("the phone's window is %d pixels wide" % width)
            cut = driver.execute_script(CUT_OFF)
            if cut:
                fail("text cut off on %s at %d px: %r" % (page, width, cut[:5]))
        print("ok: no text cut off at 390 px")
        # The day's page drew its table from the snapshot: the moto's winner first, with his points.
        first = driver.execute_script(
            "var r = document.querySelector('table.day tbody tr');"
            "return r ? Array.from(r.cells).map(function (c) { return c.textContent; }) : null;")
        if not first or first[:2] != ["1", "3"] or "1 (25)" not in first:
            fail("the day's page shows %r as its first row" % (first,))
        if driver.find_element(By.CSS_SELECTOR, "nav a[href='dag']").get_attribute("aria-current") != "page":
            fail("the day's page is not marked in the navigation")
        print("ok: the day's page shows %r" % (first,))
    finally:
        driver.quit()


# Riders with names from outside as they may come: each ends in a right-to-left override, one is unbroken and very
# long, and so is a club.
LONG = "W" * 400
RLO = "\u202e"
odd_folder = tempfile.TemporaryDirectory()
odd_race = os.path.join(odd_folder.name, "race.txt")
shutil.copyfile(race, odd_race)
with open(os.path.join(odd_folder.name, "race.deelnemers.csv"), "w", encoding="utf-8") as f:
    f.write("Nr;Naam;Club;Klasse\n")
    for number, name, club in ((1, "Een", "MC"), (2, "Jan", LONG), (3, LONG, "MC"), (4, "Vier", "MC"), (5, "Vijf", "MC"),
                               (6, "Zes", "MC")):
        f.write("%d;%s%s;%s%s;Open\n" % (number, name, RLO, club, RLO))
odd_day = os.path.join(odd_folder.name, "dag.kvd")
with open(odd_day, "w", encoding="utf-8") as f:
    f.write("evenement = %s\n[Open]\nmanche 1 = race.txt\n" % (LONG + RLO))

# Every text with the override in it stands alone in an element that keeps it apart: a <bdi>, or a block of its own.
ISOLATED = """
var found = 0, bad = [];
var w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
for (var n = w.nextNode(); n; n = w.nextNode()) {
  if (n.data.indexOf('\\u202e') < 0) continue;
  found++;
  var p = n.parentElement;
  var apart = p.tagName === 'BDI' || getComputedStyle(p).display !== 'inline';
  if (p.childNodes.length !== 1 || !apart)
    bad.push(p.tagName + '.' + p.className + ' in ' + JSON.stringify(p.parentElement.textContent.slice(0, 50)));
}
if (document.title.indexOf('\\u202e') >= 0 && document.title.indexOf('\\u2068') < 0) bad.push('the window title');
return [found, bad];
"""

with Serving(export_bin, odd_race, "--replay", "20", "--event", LONG + RLO, "--with-day", odd_day) as serving:
    base = "http://127.0.0.1:%d" % serving.port
    for width, height, phone in ((1280, 900, False), (390, 844, True)):
        driver = browser(width, height, phone)
        try:
            for page, ready in (("/stand", "table.order"), ("/speaker", ".spk"), ("/dag", "table.day")):
                driver.get(base + page)
                WebDriverWait(driver, WAIT, 0.05).until(lambda d: d.find_elements(By.CSS_SELECTOR, ready))
                if page == "/speaker":
                    # The leader's line: his number, then his name (the replay has no times, so no fastest lap).
                    WebDriverWait(driver, WAIT, 0.05).until(lambda d: d.find_elements(By.CSS_SELECTOR, ".big bdi"))
                cut = driver.execute_script(CUT_OFF)
                if cut:
                    fail("long names do not wrap on %s at %d px: %r" % (page, width, cut[:5]))
                found, bad = driver.execute_script(ISOLATED)
                if not found:
                    fail("%s shows no name with the override at %d px" % (page, width))
                if bad:
                    fail("a name's direction mark reaches other text on %s: %r" % (page, bad[:5]))
            print("ok: long and turned names keep to their place at %d px" % width)
        finally:
            driver.quit()
