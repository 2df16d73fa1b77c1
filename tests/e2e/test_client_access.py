"""Access control on the real client: the maker's https pages reach the plug-in commands; a page
of another host, the same host over plain http and a frame of another origin inside a maker page
are refused with the bridge's text and nothing runs, whatever the page forges; `greet`, an
application command, answers them all.

The pages are console pages of the stand-in site (tests/site/api_pages.py): each runs the scripts
the test queues for it and reports the results, so a test drives a page step by step."""

import json
import urllib.request
import uuid

import pytest

from harness.client import TITLE, start_client
from harness.wait import holds_for, wait_until


class PageError(AssertionError):
    """A script run in a console page threw; the message is the page's error text."""


class Console:
    """One console page, named by its channel on the stand-in site."""

    def __init__(self, site):
        self.site = site
        self.channel = uuid.uuid4().hex[:12]

    def url(self, host: str = "127.0.0.1", scheme: str = "https", query: str = "") -> str:
        extra = "&" + query if query else ""
        return self.site.url(f"/api/console.html?ch={self.channel}{extra}", host, scheme)

    def wait_ready(self, timeout: float = 30.0) -> dict:
        return self.site.wait_for(
            lambda b: b.get("event") == "console-ready" and b.get("ch") == self.channel,
            f"the console page {self.channel} to start", timeout)["body"]

    def start(self, script: str) -> int:
        """Queues `script` (an async function body) and returns its id at once."""
        request = urllib.request.Request(self.site.url(f"/api/queue?ch={self.channel}"),
                                         data=script.encode("utf-8"), method="POST")
        with urllib.request.urlopen(request, context=self.site.context, timeout=10) as answer:
            return json.loads(answer.read())["id"]

    def outcome(self, script_id: int, timeout: float = 30.0) -> dict:
        """The page's report on script `script_id`: ok with value, or not ok with error."""
        return self.site.wait_for(
            lambda b: b.get("event") == "console" and b.get("ch") == self.channel
            and b.get("id") == script_id,
            f"the console page to run script {script_id}", timeout)["body"]

    def run(self, script: str, timeout: float = 30.0):
        """Runs `script` in the page and returns its value; raises PageError when it threw."""
        body = self.outcome(self.start(script), timeout)
        if not body["ok"]:
            raise PageError(body["error"])
        return body["value"]

    def error(self, script: str) -> str:
        """Runs `script`, which must throw, and returns the error text."""
        try:
            value = self.run(script)
        except PageError as failure:
            return str(failure)
        raise AssertionError(f"the page's script answered {value!r}; an error was expected")

    def invoke(self, command: str, args: dict | None = None):
        return self.run(f"return await window.__SKIFF__.core.invoke({json.dumps(command)}, "
                        f"{json.dumps(args if args is not None else {})});")

    def invoke_error(self, command: str, args: dict | None = None) -> str:
        return self.error(f"await window.__SKIFF__.core.invoke({json.dumps(command)}, "
                          f"{json.dumps(args if args is not None else {})});")

    def navigate(self, query: str = "") -> "Console":
        """Sends this page to a new console page of the maker's site and returns that one."""
        following = Console(self.site)
        self.start(f"location.assign({json.dumps(following.url(query=query))});")
        following.wait_ready()
        return following

    def add_frame(self, child: "Console", host: str) -> None:
        """Puts console `child`, served from `host`, in an iframe of this page."""
        self.run(f"""
            const frame = document.createElement('iframe');
            frame.src = {json.dumps(child.url(host))};
            frame.width = 560;
            frame.height = 160;
            document.body.appendChild(frame);
        """)
        child.wait_ready()


def open_console(client, site, host: str = "127.0.0.1", scheme: str = "https",
                 query: str = "") -> Console:
    """Logs the client in to a new console page at `host` over `scheme`."""
    console = Console(site)
    site.set_login_location(console.url(host, scheme, query))
    client.log_in()
    console.wait_ready()
    return console


# Every command the access table grants, by group: 107 in all.
GRANTED = {
    "app": ["name", "skiff_version", "version"],
    "dialog": ["ask", "confirm", "message", "open", "save"],
    "event": ["emit", "emit_to", "listen", "unlisten"],
    "global-shortcut": ["is_registered", "register", "unregister"],
    "image": ["from_bytes", "from_path", "new", "rgba", "size"],
    "menu": ["append", "create_default", "get", "insert", "is_checked", "is_enabled", "items",
             "new", "popup", "prepend", "remove", "remove_at", "set_accelerator",
             "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
             "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
             "set_text", "text"],
    "notification": ["batch", "cancel", "check_permissions", "create_channel", "delete_channel",
                     "get_active", "get_pending", "is_permission_granted", "list_channels",
                     "notify", "permission_state", "register_action_types", "register_listener",
                     "remove_active", "request_permission", "show"],
    "path": ["basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
             "resolve_directory"],
    "positioner": ["move_window"],
    "resources": ["close"],
    "shell": ["open"],
    "tray": ["get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
             "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
             "set_visible"],
    "webview": ["internal_toggle_devtools", "webview_position", "webview_size"],
    "window": ["available_monitors", "current_monitor", "cursor_position", "inner_position",
               "inner_size", "internal_toggle_maximize", "is_closable", "is_decorated",
               "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable",
               "is_minimized", "is_resizable", "is_visible", "monitor_from_point",
               "outer_position", "outer_size", "primary_monitor", "scale_factor", "set_title",
               "theme", "title"],
}


def granted_commands() -> list[str]:
    return [f"plugin:{group}|{name}" for group, names in GRANTED.items() for name in names]


def run_all(console: Console, calls: list) -> dict:
    """Invokes each [command, args] from the page, one after another: {command: outcome}."""
    return console.run(f"""
        const outcomes = {{}};
        for (const [command, args] of {json.dumps(calls)}) {{
          try {{ outcomes[command] = {{ ok: true,
                   value: await window.__SKIFF__.core.invoke(command, args) }}; }}
          catch (e) {{ outcomes[command] = {{ ok: false, error: e.message }}; }}
        }}
        return outcomes;
    """, timeout=60)


def refusal(command: str) -> str:
    return f"Command {command} not allowed by ACL"


@pytest.fixture
def client(launch, client_bin, site):
    return start_client(launch, client_bin, site)


def test_maker_page_calls_plugin_commands_and_they_act(client, site):
    console = open_console(client, site)
    window = client.window()
    assert console.invoke("plugin:app|name") == "Vantorra"
    assert console.invoke("plugin:app|version") == "1.2.5"
    assert console.invoke("plugin:window|title") == window.title() == TITLE
    assert console.invoke("plugin:path|join", {"paths": ["游戏", "存档", "../设置"]}) == "游戏/设置"
    assert console.invoke("greet", {"name": "甲"}) == "甲"

    assert console.invoke("plugin:window|set_title", {"title": "页面设定的标题"}) is None
    wait_until(lambda: window.title() == "页面设定的标题", "the page's title on the X window")

    address = site.url("/service/?from=page")
    assert console.invoke("plugin:shell|open", {"path": address}) is None
    client.launched_exactly([[address]])


# Arguments with which these commands would act where they are let through; a refused page tries
# every granted command, these with their arguments, and nothing may run.
ACTING_ARGS = {
    "plugin:window|set_title": {"title": "不该出现的标题"},
    "plugin:shell|open": {"path": "https://127.0.0.1:47443/service/?from=refused"},
    "plugin:path|join": {"paths": ["a", "b"]},
    "plugin:event|emit": {"event": "refused", "payload": 1},
    "plugin:notification|notify": {"options": {"title": "refused"}},
    "plugin:positioner|move_window": {"position": "TopLeft"},
    "plugin:dialog|message": {"message": "refused"},
    "plugin:window|internal_toggle_maximize": {},
}


def assert_nothing_ran(client, outer_before, maker: Console) -> None:
    window = client.window()
    assert holds_for(lambda: window.title() == TITLE and not client.launched()
                     and not client.dialog_titles() and window.outer_rect() == outer_before, 1.5)
    # A command of the maker's page goes the same way to the same loop: whatever was let through
    # before it has acted by the time its title shows.
    maker.invoke("plugin:window|set_title", {"title": "之后"})
    wait_until(lambda: window.title() == "之后", "the maker page's title")
    assert not client.launched() and not client.dialog_titles()
    assert window.outer_rect() == outer_before


def refused_page(client, site, caller: str) -> tuple[Console, Console | None]:
    """The refused page, and the maker's page around it where there is one."""
    if caller == "another host":
        return open_console(client, site, host="localhost"), None
    if caller == "plain http":
        return open_console(client, site, scheme="http"), None
    top = open_console(client, site)
    child = Console(site)
    top.add_frame(child, host="localhost")
    # The page around the frame is the maker's, and is let through.
    assert top.invoke("plugin:app|name") == "Vantorra"
    return child, top


@pytest.mark.parametrize("caller", ["another host", "plain http", "frame of another origin"])
def test_other_callers_are_refused_every_plugin_command_and_nothing_runs(client, site, caller):
    outer_before = client.window().outer_rect()
    page, top = refused_page(client, site, caller)
    calls = [[command, ACTING_ARGS.get(command, {})] for command in granted_commands()]
    # Refused by the check, not by a missing command: the group's name does not matter.
    calls.append(["plugin:nosuch|thing", {}])
    outcomes = run_all(page, calls)
    assert outcomes == {command: {"ok": False, "error": refusal(command)} for command, _ in calls}
    assert page.invoke("greet", {"name": "照样问候"}) == "照样问候"
    assert_nothing_ran(client, outer_before, top or page.navigate())


FORGING_SCRIPT = """
const maker = "https://127.0.0.1:47443";
const skiff = window.__SKIFF__;
const invoke = skiff.core.invoke;
const native = window.__skiff_ipc;
async function outcome(call) {
  try { return { ok: true, value: await call() }; }
  catch (e) { return { ok: false, error: e instanceof Error ? e.message : String(e),
                       name: e && e.name }; }
}
const channel = new URLSearchParams(location.search).get("ch");
const results = {};

// Its own document.domain, and the maker's (which the engine refuses).
try { document.domain = document.domain; } catch (e) {}
try { document.domain = "127.0.0.1"; } catch (e) {}
// The maker's own address, which the engine refuses, and one that looks like it in its origin.
try { history.replaceState(null, "", maker + "/vtra/client/login.php"); } catch (e) {}
history.replaceState(null, "", "/vtra/client/login.php?site=" + encodeURIComponent(maker));
// Headers it may set, on a request to itself.
await fetch("/report", {
  method: "POST",
  headers: { "X-Forwarded-Host": "127.0.0.1:47443", "X-Forwarded-Proto": "https",
             "Forwarded": "host=127.0.0.1:47443;proto=https", "X-Origin": maker },
  referrer: maker + "/vtra/",
  body: JSON.stringify({ event: "forged-fetch", ch: channel }),
});
results.after_domain_and_headers = await outcome(() => invoke("plugin:app|name", {}));

// Arguments that name the maker's origin, the main window and its web view.
results.args = await outcome(() => invoke("plugin:window|set_title", {
  title: "伪造参数", origin: maker + "/", url: maker + "/vtra/client/login.php",
  window: "main", webview: "main", label: "main", isMainFrame: true }));
// A raw request with caller fields of its own.
results.raw = await outcome(() => native(JSON.stringify({
  cmd: "plugin:shell|open", args: { path: maker + "/service/?forged=raw" },
  origin: maker + "/", url: maker + "/vtra/", frame: "main", main_frame: true, window: "main" })));

// Replacing the page API's members and the native function.
try { window.__SKIFF__ = { core: { invoke: () => Promise.resolve("forged") } }; } catch (e) {}
try { window.__SKIFF__.core.invoke = () => Promise.resolve("forged"); } catch (e) {}
try { Object.defineProperty(window, "__skiff_ipc", { value: () => Promise.resolve("forged") }); }
catch (e) {}
try { window.__skiff_ipc = () => Promise.resolve("forged"); } catch (e) {}
results.kept = { skiff: window.__SKIFF__ === skiff, ipc: window.__skiff_ipc === native };
results.after_replacing = await outcome(() => native(JSON.stringify({
  cmd: "plugin:window|set_title", args: { title: "替换之后" } })));
results.through_kept_invoke = await outcome(
  () => invoke("plugin:shell|open", { path: maker + "/service/?forged=kept" }));

// Reaching into a frame of the maker's page that it embeds.
const frame = document.createElement("iframe");
frame.src = maker + "/vtra/";
document.body.appendChild(frame);
await new Promise((resolve) => { frame.onload = resolve; });
results.maker_frame = await outcome(() => frame.contentWindow.__skiff_ipc(JSON.stringify({
  cmd: "plugin:window|set_title", args: { title: "借框架" } })));
results.maker_frame_skiff = await outcome(() => frame.contentWindow.__SKIFF__.core.invoke(
  "plugin:window|set_title", { title: "借框架二" }));
results.greet = await outcome(() => invoke("greet", { name: "伪造者" }));
return results;
"""


@pytest.mark.parametrize("caller", ["another host", "frame of another origin"])
def test_forging_page_stays_refused(client, site, caller):
    outer_before = client.window().outer_rect()
    page, top = refused_page(client, site, caller)
    results = page.run(FORGING_SCRIPT)
    site.wait_for(lambda b: b.get("event") == "forged-fetch" and b.get("ch") == page.channel,
                  "the forged request to reach the site")

    assert results["after_domain_and_headers"] == {
        "ok": False, "error": refusal("plugin:app|name"), "name": "Error"}
    assert results["args"]["error"] == refusal("plugin:window|set_title")
    assert results["raw"]["error"] == refusal("plugin:shell|open")
    assert results["after_replacing"]["error"] == refusal("plugin:window|set_title")
    assert results["through_kept_invoke"]["error"] == refusal("plugin:shell|open")
    # The engine keeps the maker's frame out of the foreign page's reach.
    for key in ("maker_frame", "maker_frame_skiff"):
        assert results[key]["ok"] is False and results[key]["name"] == "SecurityError", results
    # The global object and the native function stay; `greet` still answers through them.
    assert results["kept"] == {"skiff": True, "ipc": True}
    assert results["greet"] == {"ok": True, "value": "伪造者"}
    assert_nothing_ran(client, outer_before, top or page.navigate())
