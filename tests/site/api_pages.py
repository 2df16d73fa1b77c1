"""The console page of the page-API tests: a page that runs the scripts a test queues for it and
reports each result, so one test can drive a page step by step while it watches the desktop.

Routes (served by server.py through `serve_get` and `serve_post`):
  GET  /api/console.html?ch=NAME   polls for the scripts queued on channel NAME and runs each as
                                   the body of an async function, without waiting for earlier
                                   ones; reports {"event": "console", ch, id, ok, value | error}
                                   and {"event": "console-ready", ch} when it starts polling.
                                   Other query members are the test's (is_client=1 makes it a game
                                   page for the client).
  POST /api/queue?ch=NAME          body: a script; answers {"id": N}. Each script is handed out
                                   once, so a page that loads again does not run it again.
  GET  /api/next?ch=NAME           the scripts queued on NAME since the last poll: [[id, script]]
"""

import json
import threading
from urllib.parse import parse_qs

import pages

_lock = threading.Lock()
_queued: dict[str, list] = {}
_last_id = 0

CONSOLE = pages.page(
    "console",
    """
<p id="kind">console</p><pre id="out"></pre>
<script>
(function () {
  const channel = new URLSearchParams(location.search).get("ch") || "";
  const AsyncFunction = Object.getPrototypeOf(async function () {}).constructor;
  const out = document.getElementById("out");

  async function run(id, source) {
    let body;
    try {
      const value = await new AsyncFunction(source)();
      body = { event: "console", ch: channel, id, ok: true,
               value: value === undefined ? null : value };
    } catch (e) {
      body = { event: "console", ch: channel, id, ok: false,
               error: e instanceof Error ? e.message : String(e),
               error_name: e && e.name ? e.name : typeof e };
    }
    out.textContent = JSON.stringify(body).slice(0, 300);
    siteReport(body);
  }

  async function poll() {
    try {
      const answer = await fetch("/api/next?ch=" + encodeURIComponent(channel),
                                 { cache: "no-store" });
      for (const [id, source] of await answer.json()) run(id, source);
    } catch (e) {
      // The server went away or the page is leaving; the next poll tries again.
    }
    setTimeout(poll, 50);
  }

  window.addEventListener("load", () => {
    siteReport({ event: "console-ready", ch: channel });
    poll();
  });
})();
</script>
""",
)


def _channel(params: dict) -> str:
    return params.get("ch", [""])[0]


def serve_get(handler, path: str, params: dict) -> bool:
    """Answers the console's GET routes; False for any other path."""
    if path == "/api/console.html":
        handler.answer(200, CONSOLE)
        return True
    if path == "/api/next":
        with _lock:
            scripts = _queued.pop(_channel(params), [])
        handler.answer(200, pages.json_bytes(scripts), "application/json")
        return True
    return False


def serve_post(handler, path: str, query: str, body: bytes) -> bool:
    """Answers the console's POST routes; False for any other path."""
    global _last_id
    if path != "/api/queue":
        return False
    with _lock:
        _last_id += 1
        script_id = _last_id
        _queued.setdefault(_channel(parse_qs(query)), []).append(
            [script_id, body.decode("utf-8", "replace")])
    handler.answer(200, json.dumps({"id": script_id}).encode(), "application/json")
    return True
