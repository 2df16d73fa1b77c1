"""Pages and frames that are not the maker's, treated as hostile: they get no script dialog under
the program's name and no download, and the client stays alive and answering. Each table runs
every kind of caller: a page of another host, a frame of another origin inside a maker page, the
maker's host over plain http, and the maker's host on another port."""

import os
import signal

import pytest

from harness import a11y
from harness.client import Client, start_client
from harness.procs import alive, descendants_of
from harness.wait import holds_for, wait_until
from test_client_access import Console, open_console

OTHER_PORT = 47444  # the stand-in site's second HTTPS port (tests/site/hostile_pages.py)


class PortConsole(Console):
    """A console page served on the stand-in site's second HTTPS port."""

    def url(self, host: str = "127.0.0.1", scheme: str = "https", query: str = "") -> str:
        extra = "&" + query if query else ""
        return f"https://{host}:{OTHER_PORT}/api/console.html?ch={self.channel}{extra}"


CALLERS = ["another host", "frame of another origin", "plain http", "other port"]


def hostile_console(client, site, caller: str) -> Console:
    """A console page of `caller`'s kind, shown in the client."""
    if caller == "another host":
        return open_console(client, site, host="localhost")
    if caller == "plain http":
        return open_console(client, site, scheme="http")
    if caller == "other port":
        console = PortConsole(site)
        site.set_login_location(console.url())
        client.log_in()
        console.wait_ready()
        return console
    top = open_console(client, site)
    frame = Console(site)
    top.add_frame(frame, host="localhost")
    return frame


def assert_alive(client, console: Console) -> None:
    """The client still runs, its window still answers, and so does the page."""
    assert client.running()
    assert client.window().title()
    assert console.run("return 6 * 7;") == 42


@pytest.fixture
def client(launch, client_bin, site):
    return start_client(launch, client_bin, site)


# What the page's call gives back when no dialog may be shown: at once, as if declined.
DIALOG_TRIGGERS = {
    "alert": ("return alert('请输入密码');", None),
    "confirm": ("return confirm('Vantorra 需要重新登录, 继续吗?');", False),
    "prompt": ("return prompt('Vantorra 密码:', '');", None),
    # The engine's own functions, taken from a fresh frame the page makes itself.
    "blank child frame": ("""
        const child = document.createElement('iframe');
        document.body.appendChild(child);
        return [child.contentWindow.confirm('子框架'), window.frames[window.frames.length - 1]
                .prompt('子框架密码')];""", [False, None]),
    # While the maker's page it navigates to is on its way, the view names the maker's address.
    "leaving for the maker": ("""
        location.assign('https://127.0.0.1:47443/hostile/slow?ms=4000');
        await new Promise((resolve) => setTimeout(resolve, 500));
        return confirm('登录已过期, 继续吗?');""", False),
}


# A frame cannot take the top page away and keep running: leaving is for top-level callers.
DIALOG_CASES = [(caller, trigger) for caller in CALLERS for trigger in DIALOG_TRIGGERS
                if not (trigger == "leaving for the maker" and caller == "frame of another origin")]


@pytest.mark.parametrize("caller, trigger", DIALOG_CASES)
def test_hostile_script_dialogs_are_answered_at_once_and_never_shown(client, site, desktop,
                                                                     caller, trigger):
    console = hostile_console(client, site, caller)
    script, declined = DIALOG_TRIGGERS[trigger]
    outcome = console.outcome(console.start(script), timeout=15)
    assert outcome == {"event": "console", "ch": console.channel, "id": outcome["id"],
                       "ok": True, "value": declined, "href": outcome["href"],
                       "top": outcome["top"]}
    assert holds_for(lambda: not client.dialog_titles(), 1.0), client.dialog_titles()
    assert not a11y.dialogs(desktop.env, client.pid)
    if trigger == "leaving for the maker":
        console = Console(site)  # the page left; the slow maker page arrives in its place
        site.wait_for_event("load", timeout=15, href="https://127.0.0.1:47443/hostile/slow?ms=4000")
        assert client.running() and client.window().title()
        return
    assert_alive(client, console)


# -- downloads -------------------------------------------------------------------------------------

TOKEN = "hostile-download"

# A user whose desktop names ~/Downloads the download folder, as most desktops set it up.
WITH_DOWNLOAD_FOLDER = (
    'mkdir -p "$HOME/Downloads" && '
    'echo \'XDG_DOWNLOAD_DIR="$HOME/Downloads"\' > "$XDG_CONFIG_HOME/user-dirs.dirs" && '
    'exec "$0"')


@pytest.fixture
def downloading_client(launch, client_bin, site):
    app = launch(["sh", "-c", WITH_DOWNLOAD_FOLDER, client_bin], name="vantorra")
    client = Client(app, site)
    client.wait_page("/vtra/client/login.php")
    return client


def home_of(client) -> str:
    return client.app.env["HOME"]


def files_named(home: str, token: str) -> list[str]:
    return [os.path.join(folder, name) for folder, _, names in os.walk(home)
            for name in names if token in name]


def visible_files(home: str) -> list[str]:
    """What the user sees of the home and download folders: their entries not hidden."""
    found = []
    for folder in (home, os.path.join(home, "Downloads")):
        found += [os.path.join(folder, n) for n in os.listdir(folder) if not n.startswith(".")]
    return sorted(found)


DOWNLOAD_TRIGGERS = {
    "blob link": f"""
        const link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob(['hostile'], {{type: 'text/plain'}}));
        link.download = '../../{TOKEN}-blob.txt';
        document.body.appendChild(link);
        link.click();""",
    "data link": f"""
        const link = document.createElement('a');
        link.href = 'data:application/octet-stream,hostile';
        link.download = '{TOKEN}-data.txt';
        document.body.appendChild(link);
        link.click();""",
    "attachment": f"""
        const frame = document.createElement('iframe');
        frame.src = '/hostile/attachment?name={TOKEN}-attachment.txt';
        document.body.appendChild(frame);""",
}


@pytest.mark.parametrize("trigger", list(DOWNLOAD_TRIGGERS))
@pytest.mark.parametrize("caller", CALLERS)
def test_hostile_downloads_write_nothing_and_ask_nothing(downloading_client, site, caller,
                                                          trigger):
    client = downloading_client
    home = home_of(client)
    console = hostile_console(client, site, caller)
    before = visible_files(home)
    console.run(DOWNLOAD_TRIGGERS[trigger] + "\nreturn null;")
    assert holds_for(lambda: not client.dialog_titles() and not files_named(home, TOKEN)
                     and visible_files(home) == before, 3.0), (client.dialog_titles(),
                                                                files_named(home, TOKEN))
    assert_alive(client, console)


@pytest.mark.parametrize("trigger", ["blob link", "attachment"])
def test_maker_download_asks_where_to_save_starting_in_the_download_folder(downloading_client,
                                                                           site, x, trigger):
    client = downloading_client
    home = home_of(client)
    console = open_console(client, site)
    console.run(DOWNLOAD_TRIGGERS[trigger] + "\nreturn null;")
    # Nothing is written before the user has chosen.
    wait_until(lambda: client.dialog_titles() == ["Save File"], "the save dialog")
    assert not files_named(home, TOKEN)
    x.key("Return")  # accepts the proposed name in the proposed folder
    name = f"{TOKEN}-{trigger.split()[0]}.txt"
    saved = os.path.join(home, "Downloads", name)
    wait_until(lambda: os.path.exists(saved) and os.path.getsize(saved) > 0, f"{saved}")
    # Only the name the page proposed, never its way into another folder.
    assert files_named(home, TOKEN) == [saved]
    assert_alive(client, console)


# -- the web process ending ------------------------------------------------------------------------

def web_processes(client) -> list[int]:
    """The engine's web processes that the client started."""
    found = []
    for pid in descendants_of(client.pid):
        try:
            with open(f"/proc/{pid}/comm") as comm:
                if comm.read().startswith("WebKitWebProc"):
                    found.append(pid)
        except OSError:
            pass
    return found


def kill_web_processes(client) -> None:
    victims = wait_until(lambda: web_processes(client), "the client's web process")
    for pid in victims:
        os.kill(pid, signal.SIGKILL)
    wait_until(lambda: not any(alive(pid) for pid in victims), "the web process to end")


def shown_document(client) -> str | None:
    """The title of the document the window shows, as the accessibility bus has it."""
    for app in a11y.tree(client.app.env, client.pid):
        for document in app.find("document web"):
            if "showing" in document.states:
                return document.name
    return None


def readies(site, console: Console) -> int:
    return sum(1 for b in site.bodies("console-ready") if b.get("ch") == console.channel)


def test_killed_web_process_reloads_the_page_then_gives_up_until_refresh(client, site):
    console = open_console(client, site)
    # Each time the web process is killed the page comes back: the site sees it asked for again,
    # and the page reports its own load.
    for round_ in range(1, 4):
        kill_web_processes(client)
        wait_until(lambda: readies(site, console) == 1 + round_,
                   f"the page to load again after kill {round_}", timeout=30)
        assert console.run("return location.pathname;") == "/api/console.html"
    # A page that keeps ending it is not loaded over and over: a local page takes its place.
    kill_web_processes(client)
    assert holds_for(lambda: readies(site, console) == 4, 3.0)
    wait_until(lambda: shown_document(client) == "页面已停止", "the local error page on screen")
    assert client.running() and client.window().title()
    # The tray's refresh leaves the error page for the page itself.
    client.choose("刷新")
    wait_until(lambda: readies(site, console) == 5, "the page to load on refresh", timeout=30)
    assert console.run("return 6 * 7;") == 42


# -- commands whose cost grows with their input ------------------------------------------------------

BIG_IMAGES_THEN_SMALL_COMMANDS = """
const invoke = window.__SKIFF__.core.invoke;
const png = new Uint8Array(await (await fetch('/hostile/big.png?size=4096')).arrayBuffer());
const image = await window.__SKIFF__.image.Image.fromBytes(png);
const events = [];
let bigsDone = 0;
const bigs = [0, 1, 2].map(() => image.rgba().then((pixels) => {
  bigsDone += 1;
  events.push('big');
  return [pixels.length, Array.from(pixels.slice(0, 4))];
}));
// Sent after the three big ones; each must come back while they are still under way.
const smalls = [];
smalls.push(invoke('plugin:window|set_title', { title: '大图处理中' })
  .then(() => { events.push('title'); return bigsDone; }));
for (let i = 0; i < 5; i++) {
  smalls.push(invoke('plugin:app|name', {}).then(() => { events.push('small'); return bigsDone; }));
}
const bigsDoneAtSmalls = await Promise.all(smalls);
return { bigsDoneAtSmalls, big: await Promise.all(bigs), order: events.join(' ') };
"""


def test_big_image_answers_leave_the_window_answering(client, site):
    console = open_console(client, site)
    result = console.run(BIG_IMAGES_THEN_SMALL_COMMANDS, timeout=120)
    assert result["bigsDoneAtSmalls"] == [0] * 6, result["order"]
    assert result["big"] == [[4096 * 4096 * 4, [12, 34, 56, 255]]] * 3
    wait_until(lambda: client.window().title() == "大图处理中", "the page's title on the window")
    assert_alive(client, console)
