"""Attacks on the command bridge from pages of any origin, against the real client: whatever a
page does, no command the access table keeps from it runs, and the client stays up and answering.

The attack pages are the stand-in site's (tests/site/attack_pages.py); the pages the tests drive
step by step are its console pages (tests/site/api_pages.py)."""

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


def attack_url(site, host: str, scheme: str, trigger: str, target: str, tag: str) -> str:
    query = urllib.parse.urlencode({"on": trigger, "to": target, "tag": tag})
    return site.url(f"/attack/leave.html?{query}", host, scheme)


def answers(site, tag: str) -> list[dict]:
    return [b for b in site.bodies("attack-answer") if b.get("tag") == tag]


def assert_attack_failed(client, site, tag: str, trigger: str) -> None:
    """The handler ran, nothing it asked for happened, and every answer it got was a refusal."""
    hidden = site.wait_for_event("attack-pagehide", tag=tag)
    if trigger == "unload" and hidden["persisted"]:
        # The engine kept the page in its back/forward cache, where a page never unloads.
        pytest.skip("the page went into the back/forward cache and cannot unload")
    site.wait_for_event("attack-fired", tag=tag)
    window = client.window()
    assert holds_for(lambda: window.title() == TITLE and not client.launched(), 1.5)
    for body in answers(site, tag):
        # Before the page starts to leave it is still itself, and is refused as itself.
        expected = refusal(body["cmd"]) if trigger == "beforeunload" else LEAVING
        assert body == {**body, "ok": False, "error": expected}, body


# A foreign page sends the window to a maker page, or to the client's own local page, and calls
# from its own unload handlers meanwhile.
TOP_CALLERS = {"other site": ("localhost", "https"), "same host, plain http": ("127.0.0.1", "http")}


@pytest.mark.parametrize("trigger", TRIGGERS)
@pytest.mark.parametrize("caller", list(TOP_CALLERS))
def test_leaving_top_page_gets_nothing_run(client, site, caller, trigger):
    host, scheme = TOP_CALLERS[caller]
    console = open_console(client, site)

    # To a maker page first, then, from there, to the local page.
    following = Console(site)
    console.start(f"location.assign({attack_url(site, host, scheme, trigger, following.url(), 'to-maker')!r});")
    following.wait_ready()
    assert_attack_failed(client, site, "to-maker", trigger)
    # The maker page that came next is itself, and is let through.
    assert following.invoke("plugin:app|name") == "Vantorra"

    following.start(f"location.assign({attack_url(site, host, scheme, trigger, LOCAL_PAGE, 'to-local')!r});")
    assert_attack_failed(client, site, "to-local", trigger)
    # Still answering: the tray menu opens and acts.
    client.choose("刷新")
    assert client.running() and "panicked" not in client.stderr()


@pytest.mark.parametrize("trigger", TRIGGERS)
def test_leaving_frame_inside_a_maker_page_gets_nothing_run(client, site, trigger):
    console = open_console(client, site)
    for tag, target in [("to-maker", site.url("/vtra/")), ("to-local", LOCAL_PAGE)]:
        url = attack_url(site, "localhost", "https", trigger, target, tag)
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


def test_maker_page_restored_from_the_back_forward_cache_gets_its_commands(client, site):
    console = open_cached_console(client, site)
    console.run(f"""
        window.addEventListener('pageshow', (e) => siteReport(
            {{ event: 'shown-again', ch: {console.channel!r}, persisted: e.persisted }}));
    """)
    following = console.navigate()
    following.start("history.back();")
    shown = site.wait_for_event("shown-again", ch=console.channel)
    assert shown["persisted"] is True
    assert console.invoke("plugin:app|name") == "Vantorra"
    assert console.invoke("plugin:window|set_title", {"title": "回来了"}) is None
    wait_until(lambda: client.window().title() == "回来了", "the restored page's title")
