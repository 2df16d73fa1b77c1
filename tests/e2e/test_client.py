"""The game client itself, built for the stand-in site: start-up, the login page, the game
window, the global shortcuts, the tray menu, the close confirmation and the greet command."""

import json
import urllib.parse

import pytest

from harness import a11y, audio, tray
from harness.client import CLOSE_TEXT, HELP_TEXT, MENU, TITLE, game_title, start_client
from harness.display import SCREEN
from harness.required import missing
from harness.wait import holds_for, wait_until


@pytest.fixture
def client(launch, client_bin, site):
    return start_client(launch, client_bin, site)


def test_starts_centred_fixed_with_the_tray_and_its_menu(client, x, desktop):
    window = client.window()
    wait_until(window.is_viewable, "the window to be shown")
    inner = window.inner_rect()
    assert (inner.width, inner.height) == (600, 430)
    outer = window.outer_rect()
    # Centred on the outer size, each half truncated on its own.
    assert (outer.x, outer.y) == (SCREEN[0] // 2 - outer.width // 2,
                                  SCREEN[1] // 2 - outer.height // 2)
    assert window.size_hints().fixed
    assert not window.can_resize() and not window.can_maximize()
    assert "MAXIMIZE" not in (window.mwm_functions() or set())
    assert window.title() == TITLE

    icon = client.tray_icon()
    tray.open_menu(x, icon)
    wait_until(client.menu_popups, "the tray menu")
    items = wait_until(lambda: a11y.showing_menu_items(desktop.env, client.pid), "its items")
    assert [item.name for item in items] == MENU
    assert [item.role for item in items].count("check menu item") == 1
    mute = items[MENU.index("静音模式")]
    assert mute.role == "check menu item" and "checked" not in mute.states
    x.key("Escape")


def right_click_report(client, x) -> dict:
    """Right-clicks low in the page and returns the page's report of the contextmenu event."""
    inner = client.window().inner_rect()
    before = len(client.site.bodies("contextmenu"))
    x.click(inner.x + inner.width // 2, inner.y + inner.height - 60, button=3)
    return wait_until(lambda: client.site.bodies("contextmenu")[before:],
                      "the page's report of the right click")[0]


def assert_page_opens_no_context_menu(client, x) -> None:
    # The blocker is run once the page has loaded, so a click can come before it: such a
    # click's menu is closed and the click repeated until the page reports a blocked one.
    def blocked() -> bool:
        if right_click_report(client, x)["prevented"]:
            return True
        x.key("Escape")
        wait_until(lambda: not client.popups(), "the early click's menu to close")
        return False

    wait_until(blocked, "the blocker to be in place", timeout=30, interval=0.2)
    assert holds_for(lambda: not client.popups(), 1.0)
    # A menu opened late would hold the pointer and keep this click from the page.
    assert right_click_report(client, x)["prevented"] is True
    assert not client.popups()


def test_no_context_menu_on_the_login_page_after_refresh_or_on_another_page(client, x):
    window = client.window()
    assert_page_opens_no_context_menu(client, x)
    assert not window.is_maximized() and window.size_hints().fixed

    before = client.loads_of("/vtra/client/login.php")
    client.choose("刷新")
    wait_until(lambda: client.loads_of("/vtra/client/login.php") == before + 1, "a reload")
    assert_page_opens_no_context_menu(client, x)

    # Not a game page (no is_client=1): still no context menu.
    client.site.set_login_query("a=1&domain=s7")
    client.log_in()
    client.wait_page("/vtra/client/game.php?a=1&domain=s7")
    assert_page_opens_no_context_menu(client, x)
    assert not window.is_maximized() and window.size_hints().fixed


def test_shortcuts_do_nothing_before_the_first_game_page(client, x):
    window = client.window()
    x.key("F11")
    x.key("alt+a")
    assert holds_for(lambda: window.is_viewable() and not window.is_fullscreen(), 1.5)
    # The same keys act once a game page has come, after anything the early presses caused.
    client.reach_game_page()
    assert window.is_viewable() and not window.is_fullscreen()
    x.key("F11")
    wait_until(window.is_fullscreen, "F11 to act on the game page")


def test_game_page_makes_the_game_window_with_the_server_in_the_title(client):
    client.reach_game_page("a=1&is_client=1&domain=s7")
    window = client.window()
    assert not window.size_hints().fixed
    assert window.can_maximize()
    wait_until(lambda: window.title() == game_title("7"), "the game title")


def test_title_takes_the_first_domain_without_its_s(client):
    client.reach_game_page("is_client=1&domain=Ss1&domain=2")
    wait_until(lambda: client.window().title() == game_title("S1"), "the game title")


def test_f11_toggles_full_screen_once_per_press_and_esc_leaves_it(key_repeat_hold, client, x):
    client.reach_game_page()
    window = client.window()

    x.key("F11")
    wait_until(window.is_fullscreen, "full screen")
    x.key("F11")
    wait_until(lambda: not window.is_fullscreen(), "the windowed state")

    # Held long enough for the server to repeat it: one switch only.
    with x.held("F11"):
        wait_until(window.is_fullscreen, "full screen while F11 is held")
        assert holds_for(window.is_fullscreen, key_repeat_hold)
    # One more press comes after any repeat on the same path: a repeat acted on late would have
    # switched first, and this press would switch back to full screen.
    x.key("F11")
    wait_until(lambda: not window.is_fullscreen(), "the next press to leave full screen")
    assert holds_for(lambda: not window.is_fullscreen(), 0.5)

    x.key("F11")
    wait_until(window.is_fullscreen, "full screen")
    x.key("Escape")
    wait_until(lambda: not window.is_fullscreen(), "Esc to leave full screen")


def test_alt_a_hides_and_brings_back_the_window(client, x):
    client.reach_game_page()
    window = client.window()
    x.key("alt+a")
    wait_until(lambda: not window.is_viewable(), "Alt+A to hide the window")
    assert client.tray_icon()  # the tray icon stays
    x.key("alt+a")
    wait_until(window.is_viewable, "Alt+A to show the window")
    wait_until(lambda: x.active_window() == window.id, "the window to have the focus")


def test_alt_shift_a_does_not_act(client, x):
    client.reach_game_page()
    window = client.window()
    x.key("alt+shift+a")
    assert holds_for(window.is_viewable, 1.0)
    # Alt+A hides the window; had Alt+Shift+A hidden it late, this press would show it again.
    x.key("alt+a")
    wait_until(lambda: not window.is_viewable(), "Alt+A to hide the window")
    assert holds_for(lambda: not window.is_viewable(), 0.5)


@pytest.mark.parametrize("label, path", [("游戏官网", "/vtra/"), ("客服中心", "/service/")])
def test_site_items_start_explorer_with_one_address(client, label, path):
    client.choose(label)
    client.launched_exactly([[client.site.url(path)]])


def refresh_and_wait(client, path: str) -> None:
    """Chooses 刷新 and waits for the reload of `path`: whatever menu items chosen before it set
    off has happened by then."""
    before = client.loads_of(path)
    client.choose("刷新")
    wait_until(lambda: client.loads_of(path) == before + 1, "a reload")


def test_full_screen_item_acts_only_from_the_first_game_page(client, x):
    window = client.window()
    client.choose("全屏模式")
    assert holds_for(lambda: not window.is_fullscreen(), 1.5)
    refresh_and_wait(client, "/vtra/client/login.php")
    assert not window.is_fullscreen()

    query = "a=1&is_client=1&domain=s7"
    client.reach_game_page(query)
    client.choose("全屏模式")
    wait_until(window.is_fullscreen, "full screen")
    with x.focus_elsewhere():  # the full-screen window covers the tray while it has the focus
        client.choose("全屏模式")
        assert holds_for(window.is_fullscreen, 1.0)
        refresh_and_wait(client, "/vtra/client/game.php?" + query)
        assert window.is_fullscreen()


def test_refresh_reloads_the_page(client):
    refresh_and_wait(client, "/vtra/client/login.php")


def test_mute_item_flips_its_mark_each_time(client, x, desktop):
    def mute_checked() -> bool:
        tray.open_menu(x, client.tray_icon())
        items = wait_until(lambda: a11y.showing_menu_items(desktop.env, client.pid), "items")
        x.key("Escape")
        wait_until(lambda: not client.menu_popups(), "the menu to close")
        return "checked" in items[MENU.index("静音模式")].states

    client.choose("静音模式")
    assert mute_checked() is True
    client.choose("静音模式")
    assert mute_checked() is False
    assert client.running()


def start_the_page_sound(client, x, desktop) -> None:
    if desktop.sound_server is None:
        missing("no sound server (pulseaudio, pactl): the engine's mute state is read from "
                    "the mute flag of its sound stream")
    client.reach_game_page("a=1&is_client=1&domain=s7&sound=1")
    inner = client.window().inner_rect()

    def started_by_a_click() -> bool:
        # A click starts the sound; one that comes while the event loop is paused on the game
        # page's second page-load event may be lost, so it is repeated until the page plays.
        x.click(inner.x + inner.width // 2, inner.y + inner.height // 2)
        return holds_for(lambda: not client.site.bodies("audio-playing"), 1.0) is False

    wait_until(started_by_a_click, "the page to play its sound", timeout=20, interval=0)


def mute_flags(desktop) -> list[str]:
    return [s.get("Mute") for s in audio.streams_of_binary(desktop.env, "WebKitWebProcess")]


def sounding(desktop) -> bool:
    # What the player hears: a stream that is neither muted nor corked, and samples that reach
    # the speakers.
    streams = audio.streams_of_binary(desktop.env, "WebKitWebProcess")
    return (bool(streams) and all(s.get("Mute") == "no" and s.get("Corked") == "no"
                                  for s in streams)
            and audio.loudest_sample(desktop.env) > 1000)


def test_mute_item_mutes_the_engine_and_a_second_choice_unmutes(client, x, desktop):
    start_the_page_sound(client, x, desktop)
    wait_until(lambda: mute_flags(desktop) == ["no"], "the page's sound stream, not muted")
    wait_until(lambda: sounding(desktop), "the tone to sound")
    client.choose("静音模式")
    wait_until(lambda: mute_flags(desktop) == ["yes"], "the engine to mute the stream")
    wait_until(lambda: audio.loudest_sample(desktop.env) == 0, "silence")
    client.choose("静音模式")
    wait_until(lambda: mute_flags(desktop) == ["no"], "the engine to unmute the stream")


def test_unmuting_brings_the_sound_back_without_a_reload(client, x, desktop):
    start_the_page_sound(client, x, desktop)
    wait_until(lambda: sounding(desktop), "the tone to sound")
    # Sounding steadily before the mute, so a later silence is the mute's.
    assert holds_for(lambda: sounding(desktop), 2.0)
    client.choose("静音模式")
    wait_until(lambda: mute_flags(desktop) == ["yes"], "the engine to mute the stream")
    client.choose("静音模式")
    wait_until(lambda: sounding(desktop), "the tone to sound again, without a reload",
               timeout=10)
    # The page's own play() keeps it going.
    inner = client.window().inner_rect()
    x.click(inner.x + inner.width // 2, inner.y + inner.height // 2)
    assert holds_for(lambda: sounding(desktop), 2.0)


def test_help_twice_opens_two_dialogs_while_the_tray_works_on(client, desktop):
    client.choose("使用帮助")
    client.choose("使用帮助")
    wait_until(lambda: client.dialog_titles() == ["使用帮助", "使用帮助"], "two help dialogs")
    dialogs = wait_until(lambda: (lambda found: found if len(found) == 2 else None)(
        a11y.dialogs(desktop.env, client.pid)), "both dialogs on the accessibility bus")
    for dialog in dialogs:
        assert HELP_TEXT in dialog.texts
        assert len(dialog.buttons) == 1
    client.choose("客服中心")
    client.launched_exactly([[client.site.url("/service/")]])  # the tray acts with them open


def test_closing_asks_and_minimise_to_tray_hides_until_the_tray_icon_is_clicked(client, x,
                                                                                desktop):
    window = client.window()
    window.request_close()
    wait_until(lambda: client.dialog_titles() == ["请确认"], "the close question")
    dialog = wait_until(lambda: a11y.dialogs(desktop.env, client.pid), "its texts")[0]
    assert CLOSE_TEXT in dialog.texts
    assert dialog.buttons == ["关闭游戏", "最小化到系统托盘"]
    assert dialog.default_button == "关闭游戏"

    client.window_titled("请确认").activate()
    x.key("Escape")
    wait_until(lambda: not window.is_viewable(), "the window to be hidden")
    assert client.stays_running(1.0)

    x.click(*client.tray_icon().center, button=1)
    wait_until(window.is_viewable, "a left click on the tray icon to show the window")
    wait_until(lambda: x.active_window() == window.id, "the window to have the focus")


def test_close_question_holds_back_the_tray_and_shortcuts_until_answered(client, x, desktop):
    client.reach_game_page()
    window = client.window()
    window.request_close()
    wait_until(lambda: client.dialog_titles() == ["请确认"], "the close question")

    x.key("F11")
    tray.open_menu(x, client.tray_icon())
    assert holds_for(lambda: not window.is_fullscreen() and not client.menu_popups(), 1.0)

    # Esc is the game's global shortcut now, so the answer is a click on the button.
    dialog = wait_until(lambda: [d for d in a11y.dialogs(desktop.env, client.pid)
                                 if "最小化到系统托盘" in d.button_centers], "the question's buttons")[0]
    x.click(*dialog.button_centers["最小化到系统托盘"])
    wait_until(lambda: not window.is_viewable(), "the window to be hidden")


def test_closing_confirmed_ends_the_game_with_code_0(client, x):
    client.window().request_close()
    question = client.window_titled("请确认")
    question.activate()
    x.key("Return")
    assert client.wait_exit() == 0


def test_quit_ends_with_code_0_while_the_window_is_hidden(client, x):
    window = client.window()
    window.request_close()
    client.window_titled("请确认").activate()
    x.key("Escape")
    wait_until(lambda: not window.is_viewable(), "the window to be hidden")
    client.choose("退出")
    assert client.wait_exit() == 0


def test_page_calls_greet(client, site):
    calls = [
        ["greet", {"name": "中文 \"引号\"\n第二行"}],
        ["greet", {"name": ""}],
        ["greet", {}],
        ["greet", {"name": 5}],
        ["Greet", {"name": "x"}],
    ]
    spec = json.dumps({"tag": "greet", "calls": calls})
    site.set_login_location("/test/invoke.html#" + urllib.parse.quote(spec, safe=""))
    client.log_in()
    results = wait_until(
        lambda: (lambda found: found if len(found) == len(calls) else None)(
            {b["index"]: b for b in site.bodies("invoke") if b.get("tag") == "greet"}),
        "the greet results", timeout=30)
    assert results[0]["ok"] and results[0]["value"] == "中文 \"引号\"\n第二行"
    assert results[1]["ok"] and results[1]["value"] == ""
    assert results[2]["error"] == \
        "invalid args `name` for command `greet`: command greet missing required key name"
    assert not results[3]["ok"] and \
        results[3]["error"].startswith("invalid args `name` for command `greet`: ")
    assert results[4]["error"] == "Command Greet not found"
