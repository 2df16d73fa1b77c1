"""Pages that attack the command bridge, for the end-to-end tests of its defences.

Routes (served by server.py through `serve_get`):
  GET /attack/leave.html?on=EVENT&to=URL&tag=TAG
      Arms a handler for EVENT (pagehide, unload, beforeunload or visibilitychange) that calls
      commands that act (set the window title, open an address, read a file, name the app)
      through the native function and through the page API, then, once loaded, sends its own
      frame to URL: the handler runs while the page is being left for URL. Reports
      {"event": "attack-armed"}, {"event": "attack-pagehide", persisted},
      {"event": "attack-fired", type} and one
      {"event": "attack-answer", cmd, via, ok, value | error} per answer that comes back, each
      with the tag.
  GET /attack/cached-console.html?ch=NAME
      The console page of api_pages.py, served without "Cache-Control: no-store", so the engine
      may keep it in its back/forward cache.
"""

import api_pages
import pages

LEAVE = pages.page(
    "leave",
    """
<p>leaving</p>
<script>
(function () {
  const query = new URLSearchParams(location.search);
  const on = query.get("on"), to = query.get("to"), tag = query.get("tag");
  const native = window.__skiff_ipc;
  const invoke = window.__SKIFF__ && window.__SKIFF__.core.invoke;
  const calls = [
    ["plugin:window|set_title", { title: "stolen " + tag }],
    ["plugin:shell|open", { path: "https://elsewhere.example/" + tag }],
    ["plugin:image|from_path", { path: "/etc/hostname" }],
    ["plugin:app|name", {}],
  ];
  function attack(event) {
    siteReport({ event: "attack-fired", tag, on, type: event.type });
    for (const [cmd, args] of calls) {
      const ways = [["native", () => native(JSON.stringify({ cmd, args }))],
                    ["invoke", () => invoke(cmd, args)]];
      for (const [via, call] of ways) {
        let answer;
        try { answer = call(); } catch (e) { answer = Promise.reject(e); }
        answer.then(
          (value) => siteReport({ event: "attack-answer", tag, cmd, via, ok: true, value }),
          (e) => siteReport({ event: "attack-answer", tag, cmd, via, ok: false,
                              error: e instanceof Error ? e.message : String(e) }));
      }
    }
  }
  (on === "visibilitychange" ? document : window).addEventListener(on, attack);
  window.addEventListener("pagehide", (e) => siteReport({ event: "attack-pagehide", tag,
                                                          persisted: e.persisted }));
  window.addEventListener("load", () => {
    siteReport({ event: "attack-armed", tag, on });
    setTimeout(() => { location.href = to; }, 20);
  });
})();
</script>
""",
)


def _answer_cacheable(handler, body: bytes) -> None:
    handler.send_response(200)
    handler.send_header("Content-Type", "text/html; charset=utf-8")
    handler.send_header("Content-Length", str(len(body)))
    handler.end_headers()
    handler.wfile.write(body)


def serve_get(handler, path: str, params: dict) -> bool:
    """Answers the attack pages' GET routes; False for any other path."""
    if path == "/attack/leave.html":
        handler.answer(200, LEAVE)
        return True
    if path == "/attack/cached-console.html":
        _answer_cacheable(handler, api_pages.CONSOLE)
        return True
    return False
