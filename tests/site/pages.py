"""The stand-in site's pages: HTML for each route, and the shared reporting script."""

import html
import io
import json
import math
import struct
import wave

# Every page loads this first: it reports the page's load and its context-menu events to the
# server, over a channel of its own (a same-origin POST), independent of the shell's bridge.
REPORT_SCRIPT = """
<script>
(function () {
  const top_ = window === window.top;
  function report(body) {
    body.href = location.href;
    body.top = top_;
    const text = JSON.stringify(body);
    if (!(navigator.sendBeacon && navigator.sendBeacon("/report", new Blob([text], {type: "text/plain"}))))
      fetch("/report", {method: "POST", body: text, keepalive: true});
  }
  window.siteReport = report;
  window.addEventListener("load", () => report({
    event: "load", title: document.title, has_skiff: typeof window.__SKIFF__ }));
  window.addEventListener("contextmenu", (e) => {
    // Read after dispatch, when every listener (a blocker added later too) has run.
    setTimeout(() => report({ event: "contextmenu", prevented: e.defaultPrevented }), 0);
  });
})();
</script>
"""

STYLE = """
<style>
  body { font: 16px sans-serif; margin: 0; padding: 8px; }
  .big { display: block; box-sizing: border-box; width: 100%; height: 64px; margin: 0 0 8px 0;
         font-size: 20px; }
  pre { white-space: pre-wrap; word-break: break-all; }
</style>
"""


def page(title: str, body: str, head: str = "") -> bytes:
    text = (
        "<!DOCTYPE html>\n<html lang=\"zh\"><head><meta charset=\"utf-8\">"
        f"<title>{html.escape(title)}</title>{STYLE}{REPORT_SCRIPT}{head}</head>"
        f"<body>{body}</body></html>\n"
    )
    return text.encode("utf-8")


def login(default_query: str) -> bytes:
    # The submit button comes first and has the focus, so a click near the top of the view or a
    # press of Enter logs in.
    return page(
        "Vantorra 登录",
        f"""
<form method="post" action="/vtra/client/login.php" id="login">
  <button class="big" type="submit" id="enter" autofocus>进入游戏</button>
  <label>账号 <input name="user" value="tester"></label>
  <label>密码 <input name="password" type="password" value="secret"></label><br>
  <label>服务器 <input name="domain" id="domain" value="s7"></label><br>
  <label>完整查询 <input name="query" id="query" size="40"
         value="{html.escape(default_query)}"></label>
</form>
<p id="kind">login</p>
""",
    )


def game(path: str, query: str, sound: bool, busy_seconds: float = 0) -> bytes:
    # The engine may hold back autoplay; a click on the page (a user's gesture) starts it then.
    audio = """
<audio id="sound" src="/test/tone.wav" autoplay loop></audio>
<script>
const sound = document.getElementById("sound");
sound.addEventListener("playing", () => siteReport({ event: "audio-playing" }));
document.addEventListener("click", () => sound.play());
</script>""" if sound else ""
    # Keeps the page's engine from drawing for a while, as a heavy game page does.
    busy = f"""
<script>
const busyUntil = Date.now() + {busy_seconds * 1000};
while (Date.now() < busyUntil) {{}}
</script>""" if busy_seconds > 0 else ""
    return page(
        "Vantorra 游戏",
        f"""
<h1 id="kind">game</h1>{busy}
<p>path: <code id="path">{html.escape(path)}</code></p>
<p>query: <code id="query">{html.escape(query)}</code></p>
{audio}
""",
    )


def simple(kind: str, title: str) -> bytes:
    return page(title, f'<h1 id="kind">{html.escape(kind)}</h1>')


# Runs the script given in the fragment as the body of an async function and reports its value
# or its error. Used for the bridge's calls from a page, and from a frame of another origin.
RUN = page(
    "run",
    """
<p id="kind">run</p><pre id="out"></pre>
<script>
(async function () {
  const source = decodeURIComponent(location.hash.slice(1));
  if (!source) return;
  const AsyncFunction = Object.getPrototypeOf(async function () {}).constructor;
  let body;
  try {
    const value = await new AsyncFunction(source)();
    body = { event: "run", ok: true, value: value === undefined ? null : value };
  } catch (e) {
    body = { event: "run", ok: false, error: e instanceof Error ? e.message : String(e),
             error_name: e && e.name ? e.name : typeof e };
  }
  document.getElementById("out").textContent = JSON.stringify(body);
  siteReport(body);
})();
</script>
""",
)

# Calls each command of the list in the fragment through the shell's page API and reports each
# result: {"tag": T, "parallel": bool, "calls": [[command, args], ...]}.
INVOKE = page(
    "invoke",
    """
<p id="kind">invoke</p><pre id="out"></pre>
<script>
(async function () {
  const spec = JSON.parse(decodeURIComponent(location.hash.slice(1)) || "{}");
  const calls = spec.calls || [];
  async function one(call, index) {
    const [cmd, args] = call;
    try {
      const value = await window.__SKIFF__.core.invoke(cmd, args);
      siteReport({ event: "invoke", tag: spec.tag, index, cmd, ok: true,
                   value: value === undefined ? null : value });
    } catch (e) {
      siteReport({ event: "invoke", tag: spec.tag, index, cmd, ok: false,
                   error: e instanceof Error ? e.message : String(e) });
    }
  }
  if (spec.parallel) await Promise.all(calls.map(one));
  else for (let i = 0; i < calls.length; i++) await one(calls[i], i);
  siteReport({ event: "invoke-done", tag: spec.tag, count: calls.length });
})();
</script>
""",
)


def frame(src: str) -> bytes:
    return page(
        "frame",
        f"""
<p id="kind">frame</p>
<iframe id="child" src="{html.escape(src)}" width="560" height="200"></iframe>
""",
    )


# Links that ask for a new window; each is a tall block so a test can click it by position.
def links(other_origin: str) -> bytes:
    return page(
        "links",
        f"""
<a class="big" id="same" href="/vtra/" target="_blank"
   onclick="siteReport({{event: 'click', link: 'same'}})">same origin, new window</a>
<a class="big" id="other" href="{html.escape(other_origin)}/vtra/" target="_blank"
   onclick="siteReport({{event: 'click', link: 'other'}})">other origin, new window</a>
<button class="big" id="open"
   onclick="siteReport({{event: 'click', link: 'open', result: String(window.open('/service/'))}})"
   >window.open</button>
""",
    )


# alert, confirm and prompt, started by a button or at once with ?auto=alert|confirm|prompt.
DIALOGS = page(
    "dialogs",
    """
<button class="big" id="alert" onclick="ask('alert')">alert</button>
<button class="big" id="confirm" onclick="ask('confirm')">confirm</button>
<button class="big" id="prompt" onclick="ask('prompt')">prompt</button>
<script>
function ask(kind) {
  siteReport({ event: "dialog-open", kind });
  const value = window[kind]("stand-in " + kind);
  siteReport({ event: "dialog-answer", kind, value: value === undefined ? null : value });
}
const auto = new URLSearchParams(location.search).get("auto");
if (auto) window.addEventListener("load", () => setTimeout(() => ask(auto), 200));
</script>
""",
)

# A looping tone; the page reports when it plays so a test knows sound is going.
AUDIO = page(
    "audio",
    """
<p id="kind">audio</p>
<audio id="sound" src="/test/tone.wav" autoplay loop controls></audio>
<script>
const sound = document.getElementById("sound");
sound.addEventListener("playing", () => siteReport({ event: "audio-playing", muted: sound.muted }));
sound.addEventListener("error", () => siteReport({ event: "audio-error",
                                                   code: sound.error ? sound.error.code : null }));
document.addEventListener("click", () => sound.play());
</script>
""",
)


def slow_page_parts() -> tuple[bytes, bytes]:
    """A page cut in two: the first part fills the view and reports that it shows; the second
    ends the document."""
    text = page("slow", '<div id="kind" style="height: 2000px">slow</div>'
                '<script>siteReport({ event: "slow-shown" });</script>'
                '<!--' + "x" * 8192 + '-->')
    cut = text.index(b"</body>")
    return text[:cut], text[cut:]


def tone_wav(seconds: float = 1.0, rate: int = 22050, hertz: float = 440.0) -> bytes:
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        frames = bytearray()
        for i in range(int(seconds * rate)):
            frames += struct.pack("<h", int(12000 * math.sin(2 * math.pi * hertz * i / rate)))
        w.writeframes(bytes(frames))
    return out.getvalue()


def json_bytes(value) -> bytes:
    return json.dumps(value, ensure_ascii=False).encode("utf-8")
