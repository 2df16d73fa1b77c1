"""Desktop services of the gtk backend, through the fixture: the tray icon in trayer and its
menu, message dialogs, global shortcuts, launched processes and notifications."""


import pytest

from harness import a11y, tray
from harness.display import TRAY_HEIGHT
from harness.fixture import start_fixture
from harness.silent_bus import silent_session_bus
from harness.wait import holds_for, wait_until

TRAY = {
    "id": "fixture-tray",
    "tooltip": "Fixture 托盘",
    "items": [
        {"id": "alpha", "label": "Alpha 一"},
        {"id": "mute", "label": "Mute 静音", "check": True, "checked": False},
        {"id": "omega", "label": "Omega 末"},
    ],
    # Shown in an order of its own.
    "order": ["omega", "alpha", "mute"],
}
SHOWN_LABELS = ["Omega 末", "Alpha 一", "Mute 静音"]


@pytest.fixture
def fixture(launch, fixture_bin, site):
    return start_fixture(launch, fixture_bin, site.url("/vtra/"), "--acl-site", "127.0.0.1:47443")


def tray_events(fixture, kind: str | None = None) -> list[dict]:
    return [e for e in fixture.events("tray") if kind is None or e["kind"] == kind]


def clicks(fixture) -> list[tuple[str, str]]:
    return [(e["button"], e["state"]) for e in tray_events(fixture, "click")]


# -- tray ----------------------------------------------------------------------------------------

def test_tray_icon_docks_in_trayer_and_shows_a_tooltip_on_hover(fixture, x):
    fixture.command("tray", TRAY)
    icon = fixture.tray_icon()
    assert icon.width > 1 and icon.height > 1
    assert fixture.popups() == []

    x.move_mouse(icon.center[0] - 2, icon.center[1])
    x.move_mouse(*icon.center)
    # GTK's tooltip windows are not on the accessibility bus, so the text itself is not
    # readable from here; the popup of the program over the icon is.
    tip = wait_until(fixture.popups, "a tooltip over the icon")[0]
    assert abs(tip.inner_rect().center[0] - icon.center[0]) < tip.inner_rect().width


def test_right_press_opens_the_menu_at_the_cursor_in_its_shown_order(fixture, x, desktop):
    fixture.command("tray", TRAY)
    icon = fixture.tray_icon()
    # Off the icon's centre, so a menu placed at the cursor and one placed at the icon differ.
    cursor = (icon.x + icon.width - 4, icon.y + icon.height // 2)
    x.click(*cursor, button=3)

    popup = wait_until(fixture.menus, "the menu to open")[0]
    menu = popup.inner_rect()
    assert abs(menu.x - cursor[0]) <= 1, (menu, cursor)
    # GTK keeps menus inside the work area, below trayer's strut.
    assert menu.y <= max(cursor[1], TRAY_HEIGHT) + 1, (menu, cursor)
    items = wait_until(lambda: a11y.showing_menu_items(desktop.env, fixture.pid),
                       "the menu's items")
    assert [item.name for item in items] == SHOWN_LABELS
    x.key("Escape")


def test_left_click_reaches_the_icon_handler_and_opens_no_menu(fixture, x):
    fixture.command("tray", TRAY)
    icon = fixture.tray_icon()
    x.click(*icon.center, button=1)
    wait_until(lambda: ("left", "up") in clicks(fixture), "a left release on the icon")
    assert clicks(fixture) == [("left", "down"), ("left", "up")]
    assert all(e["id"] == TRAY["id"] for e in tray_events(fixture))
    # The icon's tooltip may show meanwhile; a menu may not.
    assert holds_for(lambda: not fixture.menus(), 0.5)
    # A menu opened late would hold the pointer and take this second click from the icon.
    x.click(*icon.center, button=1)
    wait_until(lambda: len(clicks(fixture)) >= 4, "a second left click on the icon")
    assert clicks(fixture) == [("left", "down"), ("left", "up")] * 2
    assert not fixture.menus()


def test_menu_on_left_click_when_asked(fixture, x):
    fixture.command("tray", {**TRAY, "menu_on_left_click": True})
    x.click(*fixture.tray_icon().center, button=1)
    wait_until(fixture.menus, "the menu to open on a left click")
    x.key("Escape")


def test_choosing_items_delivers_their_ids_and_flips_the_check_mark(fixture, x, desktop):
    fixture.command("tray", TRAY)
    icon = fixture.tray_icon()

    def choose(index: int) -> dict:
        before = len(fixture.events("menu"))
        tray.open_menu(x, icon)
        wait_until(fixture.popups, "the menu to open")
        tray.choose_menu_item(x, index)
        return fixture.wait_event("menu", after=before)

    assert choose(1) == {"event": "menu", "id": "alpha"}
    assert choose(2) == {"event": "menu", "id": "mute", "checked": True}

    tray.open_menu(x, icon)
    items = wait_until(lambda: a11y.showing_menu_items(desktop.env, fixture.pid), "the items")
    assert ["checked" in item.states for item in items] == [False, False, True]
    x.key("Escape")
    wait_until(lambda: not fixture.popups(), "the menu to close")

    assert choose(2) == {"event": "menu", "id": "mute", "checked": False}


def test_image_of_the_wrong_size_leaves_the_icon_without_image_but_docked(fixture):
    assert fixture.command("tray", {**TRAY, "image": "bad"}) == TRAY["id"]
    assert fixture.tray_icon().width <= 1  # docked, with nothing to show


# -- dialogs --------------------------------------------------------------------------------------

DIALOG = {"text": "确认要关闭吗?", "title": "请确认", "ok": "关闭", "cancel": "最小化", "on": "worker"}


def open_dialogs(desktop, fixture) -> list:
    return a11y.dialogs(desktop.env, fixture.pid)


@pytest.mark.parametrize("key, answer", [("Return", True), ("Escape", False)])
def test_dialog_shows_its_texts_and_answers_by_key(fixture, x, desktop, key, answer):
    fixture.command("dialog", {**DIALOG, "tag": key})
    dialog = wait_until(lambda: open_dialogs(desktop, fixture), "the dialog")[0]
    assert fixture.dialog_titles() == [DIALOG["title"]]
    assert DIALOG["text"] in dialog.texts
    assert dialog.buttons == [DIALOG["ok"], DIALOG["cancel"]]
    assert dialog.default_button == DIALOG["ok"]
    window = fixture.window_titled(DIALOG["title"])
    window.activate()
    x.key(key)
    assert fixture.wait_event("dialog-answer")["answer"] is answer
    wait_until(lambda: not open_dialogs(desktop, fixture), "the dialog to close")


def test_dialog_without_title_or_labels_has_the_package_name_and_one_button(fixture, desktop, x):
    fixture.command("dialog", {"text": "只有确定", "on": "worker"})
    dialog = wait_until(lambda: open_dialogs(desktop, fixture), "the dialog")[0]
    assert fixture.dialog_titles() == ["skiff-fixture"]
    assert "只有确定" in dialog.texts and len(dialog.buttons) == 1
    fixture.window_titled("skiff-fixture").request_close()  # the close box
    assert fixture.wait_event("dialog-answer")["answer"] is False


def test_two_worker_dialogs_are_open_at_once(fixture, desktop, x):
    fixture.command("dialog", {**DIALOG, "title": "first", "tag": 1})
    fixture.command("dialog", {**DIALOG, "title": "second", "tag": 2})
    wait_until(lambda: fixture.dialog_titles() == ["first", "second"], "both dialogs")
    assert len(open_dialogs(desktop, fixture)) == 2
    assert fixture.command("ping") == "pong"  # the loop runs on
    for title in ("second", "first"):
        fixture.window_titled(title).activate()
        x.key("Escape")
    wait_until(lambda: len(fixture.events("dialog-answer")) == 2, "both answers")


def test_loop_thread_dialog_holds_back_a_shortcut_press_until_answered(fixture, x, desktop):
    fixture.command("shortcuts", {"keys": ["alt+b"]})
    # Run from the loop thread, the command waits for the answer there.
    fixture.send("dialog " + '{"text": "wait", "title": "loop dialog", "on": "here", '
                 '"ok": "OK", "cancel": "Cancel"}')
    dialog_window = fixture.window_titled("loop dialog")
    x.key("alt+b")
    assert holds_for(lambda: not fixture.events("shortcut"), 1.0)

    dialog_window.activate()
    x.key("Return")
    pressed = fixture.wait_event("shortcut", lambda e: e["state"] == "pressed")
    assert pressed["key"] == "KeyB"
    answers = fixture.events("dialog-answer")
    assert answers and answers[0]["answer"] is True


# -- global shortcuts ------------------------------------------------------------------------------

def test_held_shortcut_is_reported_once_then_released(key_repeat_hold, fixture, x):
    fixture.command("shortcuts", {"keys": ["f11", "alt+a"]})
    # Held long enough for the server's auto-repeat to send a run of presses.
    with x.held("F11"):
        fixture.wait_event("shortcut")
        assert holds_for(lambda: len(fixture.events("shortcut")) <= 1, key_repeat_hold)
    # Alt+A comes after anything the held key sent, on the same path.
    x.key("alt+a")
    fixture.wait_event("shortcut", lambda e: (e["key"], e["state"]) == ("KeyA", "released"))
    events = [(e["key"], e["mods"], e["state"]) for e in fixture.events("shortcut")]
    assert events == [("F11", 0, "pressed"), ("F11", 0, "released"),
                      ("KeyA", 1, "pressed"), ("KeyA", 1, "released")]


# Each bad request and the exact text it fails with: a crash ("the command got no reply") or
# another layer answering shows as another text.
BAD_REQUESTS = [
    ("shortcuts", {"keys": ["alt+nosuchkey"]},
     "invalid shortcut `alt+nosuchkey`: unknown key `nosuchkey`"),
    ("launch", {"program": "no-such-program-here", "args": []},
     "cannot start `no-such-program-here`: No such file or directory"),
    ("launch", {"args": ["x"]}, "argument `program` must be a string"),
]


@pytest.mark.parametrize("command, args, error", BAD_REQUESTS,
                         ids=["unknown key", "no such program", "no program"])
def test_bad_requests_fail_with_their_own_text(fixture, command, args, error):
    assert fixture.command_error(command, args) == error
    assert fixture.command("ping") == "pong"


def test_combination_held_by_another_client_cannot_be_registered(fixture, launch, fixture_bin,
                                                                 site, x):
    other = start_fixture(launch, fixture_bin, site.url("/service/"), "--title", "holder",
                          name="holder")
    other.command("shortcuts", {"keys": ["ctrl+alt+k"]})
    assert fixture.command_error("shortcuts", {"keys": ["ctrl+alt+k"]}) == \
        "failed to register shortcut ctrl+alt+KeyK: the key combination is held by another program"
    # The refused plug-in is not kept: the holder still gets the key, the fixture does not.
    x.key("ctrl+alt+k")
    other.wait_event("shortcut", lambda e: e["state"] == "pressed")
    assert fixture.events("shortcut") == []


# -- processes and notifications --------------------------------------------------------------------

def test_explorer_starts_the_address_handler_with_its_one_argument(fixture):
    address = "https://127.0.0.1:47443/service/?q=a b&x=中"
    fixture.command("launch", {"program": "explorer", "args": [address]})
    fixture.launched_exactly([[address]])


def notify_calls(title: str) -> list:
    return [["plugin:notification|notify", {"options": {"title": title, "body": "正文"}}]]


def test_notification_reaches_the_notification_service(launch, fixture_bin, site, desktop):
    url = site.invoke_page(notify_calls("通知标题"), tag="notify")
    start_fixture(launch, fixture_bin, url, "--acl-site", "127.0.0.1:47443")
    result = site.wait_for_event("invoke", tag="notify")
    assert result["ok"], result
    daemon = next(p for p in desktop.processes if p.name == "notification-daemon")
    wait_until(lambda: any(label.name == "通知标题"
                           for app in a11y.tree(desktop.env, daemon.pid) for label in app.walk()),
               "the notification on the screen")


def test_notification_without_a_service_is_an_error(launch, fixture_bin, site, desktop,
                                                    tmp_path):
    with silent_session_bus(tmp_path, desktop.env) as bus:
        url = site.invoke_page(notify_calls("nobody listens"), tag="silent")
        app = launch([fixture_bin, "--acl-site", "127.0.0.1:47443", url], name="fixture",
                     extra_env={"DBUS_SESSION_BUS_ADDRESS": bus})
        result = site.wait_for_event("invoke", tag="silent")
        assert (result["ok"], result["error"]) == (
            False, "invalid args `options` for command `plugin:notification|notify`: "
            "failed to show notification: no notification service is running")
        assert app.running()
