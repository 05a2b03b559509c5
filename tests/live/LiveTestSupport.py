"""What the live results' end-to-end tests share: kalvitor-export serving a replay, and free ports."""
import re
import signal
import socket
import subprocess


def free_port():
    """A port nobody listens on now: one the system just handed out and took back."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Serving:
    """kalvitor-export --serve on this machine only, stopped with SIGTERM as Ctrl+C would."""

    def __init__(self, export_bin, race, *more):
        args = [export_bin, "--serve", "0", "--listen", "127.0.0.1", *more, race]
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        match = re.match(r"Live uitslagen op http://127\.0\.0\.1:(\d+)/", line)
        if not match:
            self.process.kill()
            raise RuntimeError("kalvitor-export did not start: %r %r" % (line, self.process.stderr.read()))
        self.port = int(match.group(1))

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        return self.process.wait(timeout=30)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.stop()
