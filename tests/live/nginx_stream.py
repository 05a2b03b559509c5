#!/usr/bin/env python3
"""Debian's nginx, configured with the file the documentation ships, in front of a replay: the event stream must
come through it as it happens, the pages too, and anything but reading is turned away."""
import http.client
import json
import os
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

from LiveTestSupport import Serving, free_port

export_bin, doc_conf, race = sys.argv[1:4]
NGINX = "/usr/sbin/nginx"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def start_nginx(folder, upstream, port):
    with open(doc_conf) as f:
        site = f.read()
    if "server 127.0.0.1:8080;" not in site or "listen 80;" not in site:
        fail("the shipped configuration no longer names 127.0.0.1:8080 and port 80")
    site = site.replace("server 127.0.0.1:8080;", "server 127.0.0.1:%d;" % upstream)
    site = site.replace("listen 80;", "listen 127.0.0.1:%d;" % port)
    with open(os.path.join(folder, "site.conf"), "w") as f:
        f.write(site)
    # Everything nginx writes stays in the test's own folder; it runs in the foreground as one process.
    temp = "".join("%s_temp_path %s;" % (kind, folder) for kind in
                   ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
    with open(os.path.join(folder, "nginx.conf"), "w") as f:
        f.write("daemon off; master_process off; pid %s/nginx.pid; error_log %s/error.log;\n"
                "events { worker_connections 256; }\n"
                "http { access_log off; %s include %s/site.conf; }\n" % (folder, folder, temp, folder))
    process = subprocess.Popen([NGINX, "-p", folder, "-c", os.path.join(folder, "nginx.conf")])
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        try:
            with urllib.request.urlopen("http://127.0.0.1:%d/live.json" % port, timeout=5):
                return process
        except (ConnectionError, urllib.error.URLError):
            time.sleep(0.05)
    process.kill()
    fail("nginx did not answer: " + open(os.path.join(folder, "error.log")).read())


def read_events(port, until):
    """Event snapshots as they arrive through the proxy, until `until` holds for the list so far."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    connection.request("GET", "/events", headers={"Accept": "text/event-stream"})
    response = connection.getresponse()
    if response.status != 200:
        fail("the stream through nginx answered %d" % response.status)
    events, data = [], None
    while not until(events):
        line = response.readline()
        if not line:
            fail("the stream through nginx ended after %d events" % len(events))
        line = line.decode("utf-8").rstrip("\n")
        if line.startswith("data: "):
            data = line[6:]
        elif line == "" and data is not None:
            events.append(json.loads(data))
            data = None
    connection.close()
    return events


with tempfile.TemporaryDirectory() as folder, Serving(export_bin, race, "--replay", "8", "--per-address", "1000") as serving:
    port = free_port()
    nginx = start_nginx(folder, serving.port, port)
    try:
        # A replay of about four seconds: the events come through while it runs, the result at its end.
        events = read_events(port, lambda e: bool(e) and e[-1]["determined"])
        counts = [e["passingCount"] for e in events]
        if len(events) < 3:
            fail("only %d events came through nginx: %r" % (len(events), counts))
        if counts != sorted(counts) or events[0]["determined"]:
            fail("the events came out of order: %r" % counts)
        with urllib.request.urlopen("http://127.0.0.1:%d/stand" % port, timeout=30) as page:
            if page.status != 200 or "text/html" not in page.headers["Content-Type"]:
                fail("the running order through nginx: %d %s" % (page.status, page.headers["Content-Type"]))
        request = urllib.request.Request("http://127.0.0.1:%d/stand" % port, data=b"x", method="POST")
        try:
            urllib.request.urlopen(request, timeout=30)
            fail("a POST went through nginx")
        except urllib.error.HTTPError as refused:
            if refused.code not in (403, 405):
                fail("a POST through nginx answered %d" % refused.code)
        print("ok: %d events through nginx, passings %r" % (len(events), counts))
    finally:
        nginx.terminate()
        nginx.wait(timeout=30)
