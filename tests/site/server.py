#!/usr/bin/env python3
"""Local stand-in of the maker's web site, for the end-to-end tests.

usage: server.py --cert DIR [--https-port 47443] [--http-port 47080] [--log FILE]

Serves the same pages over HTTPS (DIR/cert.pem, DIR/key.pem from make-cert.sh) and plain HTTP on
127.0.0.1. The certificate names 127.0.0.1 and localhost, so https://localhost:PORT is a second
origin served by the same process.

Routes:
  GET  /vtra/client/login.php     login form; POST to it answers 303 to a game page:
                                  /vtra/client/game.php?<query field>, or, with that field empty,
                                  ?a=1&is_client=1&domain=<domain field>
  GET  /vtra/                     site base          GET /service/   customer service
  GET  /test/run.html#JS          runs JS (async function body), reports value or error
  GET  /test/invoke.html#JSON     {"tag", "parallel", "calls": [[cmd, args], ...]} through
                                  window.__SKIFF__.core.invoke, reports each result
  GET  /test/frame.html?src=URL   a page with an iframe of URL
  GET  /test/links.html           target=_blank links and window.open
  GET  /test/dialogs.html[?auto=alert|confirm|prompt]
  GET  /test/audio.html           a looping tone (/test/tone.wav, served in byte ranges)
  GET  /test/slow.html?seconds=N  a page whose first part comes at once (it reports
                                  "slow-shown"), its end N seconds later (default 5)
  GET  /redirect?to=URL           302 to URL
  GET  /status/CODE               an empty answer with that status
  POST /report                    records the body (JSON or text) with the request's host,
                                  scheme, Origin and Referer
  GET  /reports                   the records, a JSON list, oldest first
  POST|DELETE /reports/clear      forgets them
  POST /control/login-query       body: the game-page query of the next login when the form's
                                  query field is empty (empty: the default)
  POST /control/login-location    body: where the next login leads instead of a game page, a
                                  path with query and fragment (empty: a game page as above)
  /api/...                        the page-API console (api_pages.py)
  /attack/...                     pages that attack the command bridge (attack_pages.py)
  /hostile/...                    answers for the attack tests (hostile_pages.py), also served
                                  over HTTPS on the next port
  /bench/...                      game pages for the frame-rate benchmarks (bench_pages.py)
  any other path                  a game-like page that shows its path and query; with
                                  sound=1 it plays a tone, with busy=N its script keeps the
                                  engine busy for N seconds
"""

import argparse
import json
import logging
import os
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import api_pages  # noqa: E402
import attack_pages  # noqa: E402
import bench_pages  # noqa: E402
import hostile_pages  # noqa: E402
import pages  # noqa: E402

MAX_BODY = 1 << 20
DEFAULT_GAME_QUERY = "a=1&is_client=1&domain=s7"



def byte_range(header: str, size: int) -> tuple[int, int] | None:
    """The first and last byte that a single "bytes=" range asks of a body of `size` bytes; None
    when it cannot be met. Several ranges are met by the first alone. ValueError when the header
    is not a byte range, which a server ignores."""
    unit, _, spec = header.partition("=")
    start, dash, end = spec.split(",")[0].strip().partition("-")
    if unit.strip() != "bytes" or not dash or not (start + end).isdigit():
        raise ValueError(header)
    if not start:  # the last `end` bytes
        return (max(size - int(end), 0), size - 1) if int(end) > 0 and size > 0 else None
    first, last = int(start), min(int(end) if end else size - 1, size - 1)
    return (first, last) if first <= last else None


class SiteState:
    """What the pages reported, and the test's settings; shared by every listener."""

    def __init__(self, https_port: int):
        self.lock = threading.Lock()
        self.reports = []
        self.sequence = 0
        self.login_query = ""
        self.login_location = ""
        self.https_port = https_port
        # Longer than a test listens: the engine's media player now and then stalls where it
        # loops back to the start, which would be laid on whatever the test did.
        self.tone = pages.tone_wav(seconds=30)

    def add_report(self, record: dict) -> None:
        with self.lock:
            self.sequence += 1
            record["seq"] = self.sequence
            self.reports.append(record)

    def all_reports(self) -> list:
        with self.lock:
            return list(self.reports)

    def clear_reports(self) -> None:
        with self.lock:
            self.reports.clear()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "VantorraStandIn/1"
    state: SiteState  # set per server class
    scheme: str

    def log_message(self, fmt, *args):
        logging.info("%s %s %s", self.scheme, self.headers.get("Host", "-"), fmt % args)

    # -- answers ---------------------------------------------------------------------------------
    def answer(self, status: int, body: bytes = b"", content_type: str = "text/html; charset=utf-8",
               headers: dict | None = None) -> None:
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        for key, value in (headers or {}).items():
            self.send_header(key, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def answer_ranged(self, body: bytes, content_type: str) -> None:
        """`body` as a static file server gives it: whole, or the one byte range asked for. The
        engine's media player seeks (a loop back to the start, say) with a range request and
        stalls on an answer that ignores it."""
        whole = {"Accept-Ranges": "bytes"}
        if "Range" not in self.headers:
            return self.answer(200, body, content_type, whole)
        try:
            asked = byte_range(self.headers["Range"], len(body))
        except ValueError:
            return self.answer(200, body, content_type, whole)
        if asked is None:
            return self.answer(416, b"", content_type, {"Content-Range": f"bytes */{len(body)}"})
        first, last = asked
        return self.answer(206, body[first:last + 1], content_type,
                           {"Accept-Ranges": "bytes",
                            "Content-Range": f"bytes {first}-{last}/{len(body)}"})

    def answer_slowly(self, seconds: float) -> None:
        """A page whose first part shows at once and whose end comes `seconds` later."""
        first, rest = pages.slow_page_parts()
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(first) + len(rest)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if self.command == "HEAD":
            return
        self.wfile.write(first)
        self.wfile.flush()
        time.sleep(seconds)
        self.wfile.write(rest)

    def read_body(self) -> bytes | None:
        length = int(self.headers.get("Content-Length") or 0)
        if length > MAX_BODY:
            # Read and dropped, so the sender gets the answer rather than a reset connection.
            while length > 0:
                chunk = self.rfile.read(min(length, 1 << 16))
                if not chunk:
                    break
                length -= len(chunk)
            self.answer(413, b"too large", "text/plain")
            return None
        return self.rfile.read(length) if length else b""

    # -- routes ----------------------------------------------------------------------------------
    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        url = urlsplit(self.path)
        path, query = url.path, url.query
        params = parse_qs(query)
        state = self.state
        if bench_pages.serve_get(self, path, params):
            return
        if path == "/vtra/client/login.php":
            return self.answer(200, pages.login(state.login_query))
        if path == "/vtra/":
            return self.answer(200, pages.simple("site-base", "Vantorra 官网"))
        if path == "/service/":
            return self.answer(200, pages.simple("service", "Vantorra 客服中心"))
        if path == "/reports":
            return self.answer(200, pages.json_bytes(state.all_reports()), "application/json")
        if path == "/test/run.html":
            return self.answer(200, pages.RUN)
        if path == "/test/invoke.html":
            return self.answer(200, pages.INVOKE)
        if path == "/test/frame.html":
            return self.answer(200, pages.frame(params.get("src", ["about:blank"])[0]))
        if path == "/test/links.html":
            return self.answer(200, pages.links(f"https://localhost:{state.https_port}"))
        if path == "/test/dialogs.html":
            return self.answer(200, pages.DIALOGS)
        if path == "/test/audio.html":
            return self.answer(200, pages.AUDIO)
        if path == "/test/slow.html":
            return self.answer_slowly(float(params.get("seconds", ["5"])[0]))
        if path == "/test/tone.wav":
            return self.answer_ranged(state.tone, "audio/wav")
        if path == "/redirect":
            target = params.get("to", ["/vtra/"])[0]
            return self.answer(302, b"", headers={"Location": target})
        if path.startswith("/status/"):
            code = int(path.removeprefix("/status/") or 500)
            return self.answer(code, f"status {code}".encode(), "text/plain")
        if path == "/favicon.ico":
            return self.answer(404, b"", "text/plain")
        if api_pages.serve_get(self, path, params) or hostile_pages.serve_get(self, path, params):
            return
        if attack_pages.serve_get(self, path, params):
            return
        sound = params.get("sound") == ["1"]
        busy = float(params.get("busy", ["0"])[0])
        return self.answer(200, pages.game(path, query, sound, busy))

    def do_POST(self):
        url = urlsplit(self.path)
        body = self.read_body()
        if body is None:
            return
        if url.path == "/report":
            return self.record_report(body)
        if bench_pages.serve_post(self, url.path, body):
            return
        if url.path == "/reports/clear":
            self.state.clear_reports()
            return self.answer(204)
        if url.path == "/control/login-query":
            self.state.login_query = body.decode("utf-8")
            return self.answer(204)
        if url.path == "/control/login-location":
            self.state.login_location = body.decode("utf-8")
            return self.answer(204)
        if url.path == "/vtra/client/login.php":
            return self.log_in(body)
        if api_pages.serve_post(self, url.path, url.query, body):
            return
        return self.answer(404, b"no such form", "text/plain")

    def do_DELETE(self):
        if urlsplit(self.path).path == "/reports/clear":
            self.state.clear_reports()
            return self.answer(204)
        return self.answer(404, b"", "text/plain")

    def record_report(self, body: bytes) -> None:
        text = body.decode("utf-8", "replace")
        try:
            content = json.loads(text)
        except ValueError:
            content = text
        self.state.add_report({
            "time": time.time(),
            "scheme": self.scheme,
            "host": self.headers.get("Host"),
            "origin": self.headers.get("Origin"),
            "referer": self.headers.get("Referer"),
            "body": content,
        })
        self.answer(204)

    def log_in(self, body: bytes) -> None:
        if self.state.login_location:
            return self.answer(303, b"", headers={"Location": self.state.login_location})
        form = parse_qs(body.decode("utf-8", "replace"), keep_blank_values=True)
        # A query the test set after the form was shown counts as if typed into it.
        query = form.get("query", [""])[0] or self.state.login_query
        if not query:
            domain = form.get("domain", [""])[0]
            query = f"a=1&is_client=1&domain={domain}" if domain else DEFAULT_GAME_QUERY
        self.answer(303, b"", headers={"Location": f"/vtra/client/game.php?{query}"})


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # Failed handshakes and dropped connections go to the log, never to the terminal.
        logging.warning("connection from %s failed: %s", client_address, sys.exc_info()[1])


def make_server(port: int, scheme: str, state: SiteState, context: ssl.SSLContext | None):
    handler = type(f"{scheme.capitalize()}Handler", (Handler,), {"state": state, "scheme": scheme})
    server = Server(("127.0.0.1", port), handler)
    if context is not None:
        # The handshake happens on the request's own thread, so a stalled client holds up no one.
        server.socket = context.wrap_socket(server.socket, server_side=True,
                                            do_handshake_on_connect=False)
    return server


def main() -> int:
    parser = argparse.ArgumentParser(description="Stand-in of the maker's web site.")
    parser.add_argument("--cert", required=True, help="folder with cert.pem and key.pem")
    parser.add_argument("--https-port", type=int, default=47443)
    parser.add_argument("--http-port", type=int, default=47080)
    parser.add_argument("--log", default=os.path.join(os.environ.get("TMPDIR", "/tmp"),
                                                      "vantorra-site.log"),
                        help="request log (never the terminal)")
    args = parser.parse_args()

    logging.basicConfig(filename=args.log, level=logging.INFO,
                        format="%(asctime)s %(threadName)s %(message)s")
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(args.cert, "cert.pem"),
                            os.path.join(args.cert, "key.pem"))
    state = SiteState(args.https_port)
    try:
        servers = [make_server(args.https_port, "https", state, context),
                   make_server(args.http_port, "http", state, None)]
        servers += hostile_pages.extra_servers(make_server, args.https_port, state, context)
    except OSError as error:
        print(f"stand-in site: cannot listen: {error}", file=sys.stderr)
        return 1
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    logging.info("listening: https %d, http %d", args.https_port, args.http_port)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
