"""What the player meets in the real client: ending the game with events held back behind the
close question, reloading by keyboard, page loads through redirects and slow pages, shortcuts a
page registers, the window's icon and the colour shown where no page has drawn yet."""

import os
import subprocess

import pytest

from harness import a11y
from harness.client import start_client
from harness.wait import holds_for, wait_until
from test_client_page_api import game_console

HERE = os.path.dirname(os.path.abspath(__file__))
ICON_PNG = os.path.join(HERE, "..", "..", "native", "icons", "32x32.png")


@pytest.fixture
def client(launch, client_bin, site):
    return start_client(launch, client_bin, site)


def screen_pixels(desktop, left: int, top: int, width: int, height: int) -> bytes:
    """The screen's RGB bytes in that rectangle, rows from the top."""
    return subprocess.run(
        ["import", "-window", "root", "-crop", f"{width}x{height}+{left}+{top}", "-depth", "8",
         "rgb:-"], env=desktop.env, capture_output=True, check=True, timeout=30).stdout


def dark_share(rgb: bytes) -> float:
    """The share of pixels darker than light grey."""
    pixels = len(rgb) // 3
    dark = sum(1 for i in range(0, pixels * 3, 3) if max(rgb[i], rgb[i + 1], rgb[i + 2]) < 200)
    return dark / pixels if pixels else 0.0


def test_ending_the_game_after_keys_and_clicks_held_back_by_the_question_exits_with_0(
        client, x, desktop):
    client.reach_game_page()
    window = client.window()
    window.request_close()
    wait_until(lambda: client.dialog_titles() == ["请确认"], "the close question")
    # The system-wide shortcuts and a tray click wait behind the question.
    x.key("Escape")
    x.key("alt+a")
    x.click(*client.tray_icon().center, button=1)
    assert holds_for(lambda: client.dialog_titles() == ["请确认"], 0.5)

    dialog = wait_until(lambda: a11y.dialogs(desktop.env, client.pid), "the question's buttons")[0]
    x.click(*dialog.button_centers["关闭游戏"])
    assert client.wait_exit() == 0
    assert "panicked" not in client.stderr()


@pytest.mark.parametrize("keys", ["ctrl+r", "F5"])
def test_ctrl_r_and_f5_reload_the_page_while_the_window_has_the_focus(client, x, keys):
    window = client.window()
    window.activate()
    wait_until(lambda: x.active_window() == window.id, "the window to have the focus")
    before = client.loads_of("/vtra/client/login.php")
    x.key(keys)
    wait_until(lambda: client.loads_of("/vtra/client/login.php") == before + 1,
               "the site to see the page requested again")


def test_reload_keys_are_not_taken_from_other_windows(client, x):
    # A second window of the desktop has the focus: the keys are the window's, not system-wide.
    client.reach_game_page()
    before = client.loads_of("/vtra/client/game.php?a=1&is_client=1&domain=s7")
    dialog_title = "请确认"
    client.window().request_close()
    question = client.window_titled(dialog_title)
    question.activate()
    wait_until(lambda: x.active_window() == question.id, "the question to have the focus")
    x.key("F5")
    assert holds_for(lambda: client.loads_of(
        "/vtra/client/game.php?a=1&is_client=1&domain=s7") == before, 1.5)


def test_a_right_click_while_a_slow_page_loads_opens_no_context_menu(client, x, site):
    site.set_login_location("/test/slow.html?seconds=8")
    client.log_in()
    site.wait_for_event("slow-shown")
    assert not site.bodies("load") or all(
        b["href"] != site.url("/test/slow.html?seconds=8") for b in site.bodies("load"))
    window = client.window()
    inner = window.inner_rect()
    x.click(inner.x + inner.width // 2, inner.y + inner.height // 2, button=3)
    body = site.wait_for(lambda b: b.get("event") == "contextmenu"
                         and b["href"] == site.url("/test/slow.html?seconds=8"),
                         "the slow page's context-menu report")["body"]
    assert body["prevented"] is True
    assert holds_for(lambda: not [p for p in x.mapped_popups() if p.pid() == client.pid], 1.0)


def test_a_page_registered_ctrl_f11_acts_like_f11(client, site, x):
    console = game_console(client, site)
    window = client.window()
    console.run("await window.__SKIFF__.globalShortcut.register('Ctrl+F11', () => 0);")
    x.key("ctrl+F11")
    wait_until(window.is_fullscreen, "Ctrl+F11 to turn full screen on")
    x.key("ctrl+F11")
    wait_until(lambda: not window.is_fullscreen(), "Ctrl+F11 to turn it off")


def test_a_refused_page_shortcut_holds_no_grab(client, site, x):
    console = game_console(client, site)
    error = console.error("await window.__SKIFF__.globalShortcut.register('q', () => 0);")
    assert "refused" in error
    # Not grabbed: the key reaches the focused page as typing.
    console.run("""
        const field = document.createElement("input");
        field.id = "typed";
        document.body.prepend(field);
        field.addEventListener("keydown", (e) => siteReport({ event: "typed", key: e.key }));
        field.focus();
    """)
    window = client.window()
    window.activate()
    wait_until(lambda: x.active_window() == window.id, "the window to have the focus")
    x.key("q")
    assert site.wait_for_event("typed")["key"] == "q"


def icon_cardinals(x, window) -> list[int] | None:
    """_NET_WM_ICON as numbers: width, height, then one ARGB value per pixel, for each size."""
    out = x.run("xprop", "-id", str(window.id), "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON",
                check=False)
    if "=" not in out:
        return None
    return [int(part, 0) for part in out.split("=", 1)[1].split(",") if part.strip()]


def test_window_main_shows_the_default_icon(client, x, desktop):
    window = client.window()
    values = wait_until(lambda: icon_cardinals(x, window), "the window's icon")
    width, height = values[0], values[1]
    assert (width, height) == (32, 32)
    argb = values[2:2 + width * height]
    expected = subprocess.run(["convert", ICON_PNG, "-depth", "8", "rgba:-"],
                              env=desktop.env, capture_output=True, check=True,
                              timeout=30).stdout
    assert len(expected) == 32 * 32 * 4
    shown = bytearray()
    for pixel in argb:
        shown += bytes([(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF,
                        (pixel >> 24) & 0xFF])
    assert bytes(shown) == expected


def test_help_dialog_shows_the_information_icon(client, x, desktop):
    client.choose("使用帮助")
    wait_until(lambda: client.dialog_titles() == ["使用帮助"], "the help dialog")
    icons = wait_until(
        lambda: [n for app in a11y.tree(desktop.env, client.pid) for w in app.children
                 if w.role in ("alert", "dialog") for n in w.find("icon")
                 if "showing" in n.states and n.rect], "an icon in the dialog")
    left, top, width, height = icons[0].rect
    assert width >= 32 and height >= 32
    # Drawn, not an empty place: the picture has more than one colour.
    pixels = screen_pixels(desktop, left, top, width, height)
    assert len({pixels[i:i + 3] for i in range(0, len(pixels), 3)}) > 4


def test_no_dark_frame_where_the_window_grows_ahead_of_a_busy_page(client, x, desktop, site):
    # The game page keeps its engine busy, so it cannot draw the area the maximised window
    # gains; what shows there is the window's own background.
    query = "a=1&is_client=1&domain=s7&busy=6"
    site.set_login_query(query)
    client.log_in()
    window = client.window()
    wait_until(window.is_maximized, "the window to be maximised", timeout=30)
    inner = window.inner_rect()
    # Outside the 600 by 430 the page had before.
    strip = screen_pixels(desktop, inner.x + 620, inner.y + 450, inner.width - 640,
                          inner.height - 470)
    assert dark_share(strip) < 0.01
