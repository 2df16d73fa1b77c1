"""Attacks on the command bridge from pages of any origin, against the real client: whatever a
page does, no command the access table keeps from it runs, and the client stays up and answering.

The attack pages are the stand-in site's (tests/site/attack_pages.py); the pages the tests drive
step by step are its console pages (tests/site/api_pages.py)."""

import os
import threading
import urllib.parse

import pytest

from harness.client import TITLE, start_client
from harness.wait import holds_for, wait_until
from test_client_access import Console, open_console, refusal

LEAVING = "the calling document is being unloaded"
LOCAL_PAGE = "skiff://localhost/"
TRIGGERS = ["pagehide", "unload", "beforeunload", "visibilitychange"]
ATTACK_COMMANDS = ["plugin:window|set_title", "plugin:shell|open", "plugin:image|from_path",
                   "plugin:app|name"]


@pytest.fixture
def client(launch, client_bin, site):
    return start_client(launch, client_bin, site)


OTHER_PORT = 47444  # the stand-in site's second HTTPS port (tests/site/hostile_pages.py)


def attack_url(site, host: str, scheme: str, trigger: str, target: str, tag: str,
               port: int | None = None) -> str:
    query = urllib.parse.urlencode({"on": trigger, "to": target, "tag": tag})
    url = site.url(f"/attack/leave.html?{query}", host, scheme)
    return url.replace(f":{site.https_port}/", f":{port}/", 1) if port else url


def answers(site, tag: str) -> list[dict]:
    return [b for b in site.bodies("attack-answer") if b.get("tag") == tag]


def assert_attack_failed(client, site, tag: str, trigger: str) -> None:
    """The handler ran, nothing it asked for happened, and every answer it got was a refusal.
    A page that the engine keeps in its back/forward cache is hidden but never unloaded: its
    unload handler cannot run, and only the rest is checked."""
    hidden = site.wait_for_event("attack-pagehide", tag=tag)
    if not (trigger == "unload" and hidden["persisted"]):
        site.wait_for_event("attack-fired", tag=tag)
    window = client.window()
    assert holds_for(lambda: window.title() == TITLE and not client.launched(), 1.5), \
        (window.title(), client.launched())
    for body in answers(site, tag):
        # Before the page starts to leave it is still itself, and is refused as itself.
        expected = refusal(body["cmd"]) if trigger == "beforeunload" else LEAVING
        assert body == {**body, "ok": False, "error": expected}, body


# A foreign page sends the window to a maker page, or to the client's own local page, and calls
# from its own unload handlers meanwhile.
TOP_CALLERS = {"other site": ("localhost", "https", None),
               "same host, plain http": ("127.0.0.1", "http", None),
               "same host, other port": ("127.0.0.1", "https", OTHER_PORT)}


@pytest.mark.parametrize("trigger", TRIGGERS)
@pytest.mark.parametrize("caller", list(TOP_CALLERS))
def test_leaving_top_page_gets_nothing_run(client, site, caller, trigger):
    host, scheme, port = TOP_CALLERS[caller]
    console = open_console(client, site)

    # To a maker page first, then, from there, to the local page.
    following = Console(site)
    to_maker = attack_url(site, host, scheme, trigger, following.url(), "to-maker", port)
    console.start(f"location.assign({to_maker!r});")
    following.wait_ready()
    assert_attack_failed(client, site, "to-maker", trigger)
    # The maker page that came next is itself, and is let through.
    assert following.invoke("plugin:app|name") == "Vantorra"

    to_local = attack_url(site, host, scheme, trigger, LOCAL_PAGE, "to-local", port)
    following.start(f"location.assign({to_local!r});")
    assert_attack_failed(client, site, "to-local", trigger)
    # Still answering: the tray menu opens and acts.
    client.choose("刷新")
    assert client.running() and "panicked" not in client.stderr()


# Inside an https maker page a plain-http frame is mixed content, which the engine never loads.
FRAME_CALLERS = {"other site": ("localhost", None), "same host, other port": ("127.0.0.1", OTHER_PORT)}


@pytest.mark.parametrize("trigger", TRIGGERS)
@pytest.mark.parametrize("caller", list(FRAME_CALLERS))
def test_leaving_frame_inside_a_maker_page_gets_nothing_run(client, site, caller, trigger):
    host, port = FRAME_CALLERS[caller]
    console = open_console(client, site)
    for tag, target in [("to-maker", site.url("/vtra/")), ("to-local", LOCAL_PAGE)]:
        url = attack_url(site, host, "https", trigger, target, tag, port)
        console.run(f"""
            const frame = document.createElement('iframe');
            frame.src = {url!r};
            document.body.appendChild(frame);
        """)
        assert_attack_failed(client, site, tag, trigger)
    assert console.invoke("plugin:app|name") == "Vantorra"
    assert console.invoke("greet", {"name": "框架之后"}) == "框架之后"


class CachedConsole(Console):
    """A console page that the engine may keep in its back/forward cache."""

    def url(self, host: str = "127.0.0.1", scheme: str = "https", query: str = "") -> str:
        extra = "&" + query if query else ""
        return self.site.url(f"/attack/cached-console.html?ch={self.channel}{extra}", host, scheme)


def open_cached_console(client, site, host: str = "127.0.0.1", scheme: str = "https"):
    console = CachedConsole(site)
    site.set_login_location(console.url(host, scheme))
    client.log_in()
    console.wait_ready()
    return console


def report_pageshow(console: Console) -> None:
    console.run(f"""
        window.addEventListener('pageshow', (e) => siteReport(
            {{ event: 'shown-again', ch: {console.channel!r}, persisted: e.persisted }}));
    """)


def test_maker_page_restored_from_the_back_forward_cache_gets_its_commands(client, site):
    console = open_cached_console(client, site)
    frame = CachedConsole(site)
    console.add_frame(frame, host="127.0.0.1")
    for page in (console, frame):
        report_pageshow(page)
    following = console.navigate()
    following.start("history.back();")
    for page in (console, frame):
        assert site.wait_for_event("shown-again", ch=page.channel)["persisted"] is True
    assert frame.invoke("plugin:app|name") == "Vantorra"
    assert console.invoke("plugin:app|name") == "Vantorra"
    assert console.invoke("plugin:window|set_title", {"title": "回来了"}) is None
    wait_until(lambda: client.window().title() == "回来了", "the restored page's title")


def test_foreign_page_restored_from_the_back_forward_cache_is_still_refused(client, site):
    maker = open_console(client, site)
    foreign = CachedConsole(site)
    maker.start(f"location.assign({foreign.url('localhost')!r});")
    foreign.wait_ready()
    report_pageshow(foreign)
    following = foreign.navigate()
    following.start("history.back();")
    assert site.wait_for_event("shown-again", ch=foreign.channel)["persisted"] is True
    assert foreign.invoke_error("plugin:window|set_title", {"title": "恢复后冒充"}) == \
        refusal("plugin:window|set_title")
    assert foreign.invoke("greet", {"name": "回来"}) == "回来"
    assert holds_for(lambda: client.window().title() == TITLE, 1.0)


# A frame's first, empty document has the origin of the page that made the frame; the engine
# keeps its window object for a next document of that origin, and only then.
FIRST_DOCUMENT = """
const frame = document.createElement('iframe');
frame.src = TARGET;
document.body.appendChild(frame);
const first = frame.contentWindow.__skiff_ipc;
await new Promise((resolve) => { frame.onload = resolve; });
const call = async (f) => {
  try { return await f(JSON.stringify({ cmd: 'plugin:app|name', args: {} })); }
  catch (e) { return (e && e.message) || String(e); }
};
let kept;
try { kept = first === frame.contentWindow.__skiff_ipc; } catch (e) { kept = e.name; }
return { kept, first: await call(first) };
"""


def test_frame_that_keeps_its_first_window_calls_as_its_new_document(client, site):
    maker = open_console(client, site)
    assert maker.run(FIRST_DOCUMENT.replace("TARGET", repr("/vtra/?frame=1"))) == {
        "kept": True, "first": "Vantorra"}


def test_function_of_a_foreign_frames_first_document_stays_refused(client, site):
    maker = open_console(client, site)
    foreign = Console(site)
    maker.start(f"location.assign({foreign.url('localhost')!r});")
    foreign.wait_ready()
    outcome = foreign.run(FIRST_DOCUMENT.replace("TARGET", repr(site.url("/vtra/?frame=1"))))
    assert outcome == {"kept": "SecurityError",
                       "first": "this function belongs to an earlier document of its frame"}


# Requests nested far past the bridge's limit, sent as text so that the page's own engine never
# has to build them.
DEEP_REQUESTS = """
const deep = (open, close, n) => open.repeat(n) + '1' + close.repeat(n);
const arrays = deep('[', ']', 1000000), objects = deep('{"a":', '}', 100000);
const requests = {
  arrays_to_an_app_command: `{"cmd":"greet","args":{"name":${arrays}}}`,
  objects_to_a_plugin_command: `{"cmd":"plugin:window|set_title","args":{"title":${objects}}}`,
  arrays_to_no_command: `{"cmd":"nosuch","args":{"x":${arrays}}}`,
  emitted_to_a_listener: `{"cmd":"plugin:event|emit","args":{"event":"deep","payload":${arrays}}}`,
  objects_as_the_request: deep('{"a":', '}', 100000),
};
const call = CALL;
const outcomes = {};
for (const [name, request] of Object.entries(requests)) {
  try { outcomes[name] = { ok: true, value: await call(request) }; }
  catch (e) { outcomes[name] = { ok: false, error: e.message }; }
}
return outcomes;
"""
TOO_DEEP = "command request nests deeper than 256 levels"


@pytest.mark.parametrize("caller", ["maker page", "other site", "frame of another site"])
def test_deeply_nested_requests_are_refused_and_the_client_runs_on(client, site, caller):
    maker = open_console(client, site)
    if caller == "maker page":
        page = maker
        # A listener for the emitted event, so a payload that got through would be delivered.
        page.run("""
            window.heardDeep = 0;
            await window.__SKIFF__.event.listen("deep", () => { window.heardDeep++; });
        """)
    elif caller == "other site":
        page = Console(site)
        maker.start(f"location.assign({page.url('localhost')!r});")
        page.wait_ready()
    else:
        page = Console(site)
        maker.add_frame(page, host="localhost")
    outcomes = page.run(DEEP_REQUESTS.replace("CALL", "window.__skiff_ipc"), timeout=60)
    assert outcomes == {name: {"ok": False, "error": TOO_DEEP} for name in outcomes}
    assert len(outcomes) == 5
    assert page.invoke("greet", {"name": "还在"}) == "还在"
    if caller == "maker page":
        # The listener still hears a payload within the limit, and heard nothing before it.
        assert page.run("""
            const heard = window.heardDeep;
            let payload = 1;
            for (let i = 0; i < 200; i++) payload = [payload];
            await window.__SKIFF__.event.emit("deep", payload);
            for (let i = 0; i < 100 && window.heardDeep === heard; i++)
                await new Promise((r) => setTimeout(r, 50));
            return [heard, window.heardDeep];
        """) == [0, 1]
    assert client.running() and "panicked" not in client.stderr()


def rss_bytes(pid: int) -> int:
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) * 1024
    except OSError:
        pass
    return 0


def descendants(pid: int) -> list[int]:
    children: dict[int, list[int]] = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="ascii", errors="replace") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, queue = [], [pid]
    while queue:
        for child in children.get(queue.pop(), []):
            found.append(child)
            queue.append(child)
    return found


class PeakMemory:
    """The highest resident size of the client's UI process, and of it with all its helper
    processes (the web processes among them), sampled until stopped."""

    def __init__(self, pid: int):
        self.pid = pid
        self.ui = 0
        self.total = 0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._sample, daemon=True)
        self._thread.start()

    def _sample(self) -> None:
        while not self._stop.is_set():
            ui = rss_bytes(self.pid)
            total = ui + sum(rss_bytes(child) for child in descendants(self.pid))
            self.ui, self.total = max(self.ui, ui), max(self.total, total)
            self._stop.wait(0.05)

    def stop(self) -> "PeakMemory":
        self._stop.set()
        self._thread.join()
        return self


WAITING_REFUSAL = ("the commands of this page waiting for a reply would hold more than "
                   "67108864 bytes")
FLOOD = """
const size = 15 * 1024 * 1024;
const big = JSON.stringify({ cmd: "greet", args: { name: "x".repeat(size) } });
const frames = [];
for (let i = 0; i < 8; i++) {
  const frame = document.createElement("iframe");
  frame.src = "/vtra/?frame=" + i;
  document.body.appendChild(frame);
  frames.push(new Promise((resolve) => { frame.onload = () => resolve(frame); }));
}
const calls = [];
for (const frame of await Promise.all(frames))
  for (let i = 0; i < 100; i++)
    calls.push(frame.contentWindow.__skiff_ipc(big).then(
      (name) => name.length === size ? "answered" : "wrong answer", (e) => e.message));
const counts = {};
for (const outcome of await Promise.all(calls)) counts[outcome] = (counts[outcome] || 0) + 1;
// Once the flood has drained, the budget is whole again.
counts.after = (await window.__skiff_ipc(big)).length === size;
return counts;
"""


def test_flood_of_large_calls_from_many_frames_keeps_the_client_small(client, site):
    maker = open_console(client, site)
    page = Console(site)
    maker.start(f"location.assign({page.url('localhost')!r});")
    page.wait_ready()
    peak = PeakMemory(client.pid)
    try:
        counts = page.run(FLOOD, timeout=120)
    finally:
        peak.stop()
    print(f"peak RSS: UI {peak.ui >> 20} MiB, whole client {peak.total >> 20} MiB; {counts}")
    # Every call is answered, either with its result or with the budget's refusal.
    assert set(counts) == {"answered", WAITING_REFUSAL, "after"}, counts
    assert counts["answered"] + counts[WAITING_REFUSAL] == 800
    assert counts["answered"] >= 3 and counts["after"] is True
    assert peak.ui < 1 << 30, peak.ui
    assert peak.total < 2 << 30, peak.total
    assert page.invoke("greet", {"name": "照常"}) == "照常"


@pytest.mark.parametrize("count", [2000, 10000])
def test_burst_of_small_calls_is_answered_call_by_call(client, site, count):
    console = open_console(client, site)
    outcome = console.run(f"""
        const calls = [];
        for (let i = 0; i < {count}; i++)
            calls.push(window.__SKIFF__.core.invoke("greet", {{ name: "n" + i }}).then(
                (value) => value === "n" + i ? "right" : "crossed", (e) => e.message));
        const counts = {{}};
        for (const o of await Promise.all(calls)) counts[o] = (counts[o] || 0) + 1;
        return counts;
    """, timeout=120)
    assert outcome == {"right": count}
    assert console.invoke("plugin:app|name") == "Vantorra"
