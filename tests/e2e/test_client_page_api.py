"""The page API on the real client, from the maker's pages: each group of `window.__SKIFF__`
answers, and what it answers or does is checked against what the desktop shows: the X window, the
tray, the dialogs, the notification service, the keyboard and the stand-in xdg-open."""

import json
import os

import pytest

from harness import a11y
from harness.client import Client, TITLE, game_title, start_client
from harness.display import SCREEN
from harness.required import missing
from harness.silent_bus import silent_session_bus
from harness.wait import holds_for, wait_until
from test_client_access import Console, granted_commands, open_console, run_all

IDENTIFIER = "vtra.morvik.example"
GAME_QUERY = "is_client=1&domain=s7"


@pytest.fixture
def client(launch, client_bin, site):
    return start_client(launch, client_bin, site)


def game_console(client, site):
    """A console that is a game page: the window is maximised and the program's global
    shortcuts (and with them the global-shortcut plug-in) are in place once it is."""
    console = open_console(client, site, query=GAME_QUERY)
    window = client.window()
    wait_until(lambda: window.is_maximized() and window.can_resize()
               and window.title() == game_title("7"), "the game window", timeout=30)
    return console


# Arguments that keep a command from opening anything on the screen; the others get none.
QUIET_ARGS = {
    "plugin:dialog|open": {"options": {"filters": 5}},
    "plugin:dialog|save": {"options": {"filters": 5}},
    "plugin:webview|internal_toggle_devtools": {"label": "no-such-window"},
    "plugin:window|internal_toggle_maximize": {"label": "no-such-window"},
    "plugin:tray|new": {"options": {"icon": 987654}},
}


def test_every_granted_command_answers_from_a_game_page(client, site):
    console = game_console(client, site)
    calls = [[command, QUIET_ARGS.get(command, {})] for command in granted_commands()]
    assert len(calls) == 107
    outcomes = run_all(console, calls)
    unserved = {command: outcome for command, outcome in outcomes.items()
                if not outcome["ok"] and outcome["error"] in (
                    f"Command {command} not found", f"Command {command} not allowed by ACL")}
    assert unserved == {}
    assert len(outcomes) == 107
    # Answers, not only the absence of refusals.
    assert outcomes["plugin:app|name"]["value"] == "Vantorra"
    # Served by the plug-in, which the game page added: no shortcut given is an argument error.
    assert "shortcut" in outcomes["plugin:global-shortcut|is_registered"]["error"]
    assert outcomes["plugin:window|theme"]["value"] in ("light", "dark")


def test_app_answers_the_package_name_and_versions(client, site):
    console = open_console(client, site)
    names = console.run("""
        const app = window.__SKIFF__.app;
        return [await app.getName(), await app.getVersion(), await app.getSkiffVersion()];
    """)
    assert names[:2] == ["Vantorra", "1.2.5"]
    assert isinstance(names[2], str) and len(names[2].split(".")) == 3, names


def test_event_emitted_by_the_page_comes_back_to_its_listener(client, site):
    console = open_console(client, site)
    got = console.run("""
        const event = window.__SKIFF__.event;
        const heard = [];
        let wake = null;
        const next = () => new Promise((resolve) => { wake = resolve; });
        await event.listen("vt-ping", (message) => { heard.push(message); if (wake) wake(); });

        let arrival = next();
        await event.emit("vt-ping", { n: 1, text: "中文 \\"引号\\"" });
        await arrival;
        // To another window's label: not this listener's. Events arrive in order, so the one
        // sent after it shows that it was passed over.
        await event.emitTo("elsewhere", "vt-ping", { n: 2 });
        await event.emit("vt-other", { n: 3 });
        arrival = next();
        await event.emitTo("main", "vt-ping", { n: 4 });
        await arrival;

        let heardOnce;
        const once = new Promise((resolve) => { heardOnce = resolve; });
        await event.once("vt-once", heardOnce);
        await event.emit("vt-once", [1, 2, 3]);
        return { heard, once: await once };
    """)
    heard = got["heard"]
    assert [m["payload"] for m in heard] == [{"n": 1, "text": "中文 \"引号\""}, {"n": 4}]
    assert all(m["event"] == "vt-ping" for m in heard)
    assert heard[0]["id"] == heard[1]["id"]  # one listener
    assert got["once"]["event"] == "vt-once" and got["once"]["payload"] == [1, 2, 3]

    assert "event names" in console.error(
        "await window.__SKIFF__.event.emit('bad name; alert(1)', 1);")


def test_listener_in_a_frame_of_the_maker_page_gets_its_event(client, site):
    top = open_console(client, site)
    child = Console(site)
    top.add_frame(child, host="127.0.0.1")
    child.run(f"""
        await window.__SKIFF__.event.listen("vt-frame", (message) => siteReport(
            {{ event: "frame-heard", ch: {json.dumps(child.channel)}, message }}));
        await window.__SKIFF__.event.emit("vt-frame", {{ from: "frame" }});
    """)
    heard = site.wait_for_event("frame-heard", ch=child.channel)
    assert heard["message"]["payload"] == {"from": "frame"}


WINDOW_QUERIES = """
    const w = window.__SKIFF__.window;
    return {
      title: await w.title(), visible: await w.isVisible(), maximized: await w.isMaximized(),
      fullscreen: await w.isFullscreen(), minimized: await w.isMinimized(),
      resizable: await w.isResizable(), maximizable: await w.isMaximizable(),
      focused: await w.isFocused(), inner: await w.innerSize(), outer: await w.outerSize(),
      innerPosition: await w.innerPosition(), outerPosition: await w.outerPosition(),
      monitor: await w.currentMonitor(), primary: await w.primaryMonitor(),
      monitors: await w.availableMonitors(), scale: await w.scaleFactor(),
      decorated: await w.isDecorated(), closable: await w.isClosable(),
      cursor: await w.cursorPosition(), webview: await window.__SKIFF__.webview.size(),
    };
"""


@pytest.mark.parametrize("page", ["login-sized page", "game page"])
def test_window_queries_match_the_x_window(client, site, x, page):
    console = game_console(client, site) if page == "game page" else open_console(client, site)
    window = client.window()
    window.activate()
    wait_until(lambda: x.active_window() == window.id, "the window to have the focus")
    answers = console.run(WINDOW_QUERIES)

    inner, outer = window.inner_rect(), window.outer_rect()
    assert answers["title"] == window.title()
    assert answers["visible"] is window.is_viewable() is True
    assert answers["maximized"] is window.is_maximized() is (page == "game page")
    assert answers["fullscreen"] is window.is_fullscreen() is False
    assert answers["minimized"] is False and window.wm_state() == "Normal"
    assert answers["resizable"] is window.can_resize()
    assert answers["maximizable"] is window.can_maximize()
    assert answers["focused"] is True
    assert answers["inner"] == {"width": inner.width, "height": inner.height}
    assert answers["webview"] == answers["inner"]
    assert answers["innerPosition"] == {"x": inner.x, "y": inner.y}
    assert answers["outer"] == {"width": outer.width, "height": outer.height}
    assert answers["outerPosition"] == {"x": outer.x, "y": outer.y}
    screen = {"position": {"x": 0, "y": 0}, "size": {"width": SCREEN[0], "height": SCREEN[1]},
              "scaleFactor": 1}
    assert answers["monitor"] == {**screen, "name": answers["monitor"]["name"]}
    assert answers["primary"] == answers["monitor"] and answers["monitors"] == [answers["monitor"]]
    assert answers["scale"] == 1
    assert answers["decorated"] is (window.frame_extents() != (0, 0, 0, 0)) is True
    assert answers["closable"] is True
    assert answers["cursor"] == dict(zip("xy", x.mouse_location()))


def test_set_title_and_toggle_maximize_change_the_x_window(client, site):
    console = game_console(client, site)
    window = client.window()
    title = "页面的标题 \"引号\" & <b>"
    console.run(f"await window.__SKIFF__.window.setTitle({json.dumps(title)});")
    wait_until(lambda: window.title() == title, "the new title on the X window")
    assert console.run("return await window.__SKIFF__.window.title();") == title

    console.run("await window.__SKIFF__.window.toggleMaximize();")
    wait_until(lambda: not window.is_maximized(), "the window to be restored")
    assert console.run("return await window.__SKIFF__.window.isMaximized();") is False
    console.run("await window.__SKIFF__.window.toggleMaximize();")
    wait_until(window.is_maximized, "the window to be maximised again")


def test_visibility_and_full_screen_queries_follow_the_program_keys(client, site, x):
    console = game_console(client, site)
    window = client.window()
    query = "return [await window.__SKIFF__.window.isVisible(), " \
            "await window.__SKIFF__.window.isFullscreen()];"
    x.key("F11")
    wait_until(window.is_fullscreen, "full screen")
    assert console.run(query) == [True, True]
    x.key("Escape")
    wait_until(lambda: not window.is_fullscreen(), "the windowed state")
    x.key("alt+a")
    wait_until(lambda: not window.is_viewable(), "the boss key to hide the window")
    assert console.run(query) == [False, False]
    x.key("alt+a")
    wait_until(window.is_viewable, "the window to come back")
    assert console.run(query) == [True, False]


def test_toggle_maximize_leaves_a_window_that_may_not_be_maximised(client, site):
    console = open_console(client, site)
    window = client.window()
    console.run("await window.__SKIFF__.window.toggleMaximize();")
    assert holds_for(lambda: not window.is_maximized() and window.size_hints().fixed, 1.0)
    # A title set through the same bridge lands after whatever the toggle did.
    console.run("await window.__SKIFF__.window.setTitle('之后');")
    wait_until(lambda: window.title() == "之后", "the later title")
    assert not window.is_maximized() and window.size_hints().fixed


def test_path_commands_compute_paths_and_stay_inside_the_folders(client, site):
    console = open_console(client, site)
    paths = console.run("""
        const p = window.__SKIFF__.path;
        return {
          join: await p.join("存档", "a", "../b", "", "c/"),
          normalize: await p.normalize("/x//y/./z/.."),
          dirname: await p.dirname("/x/y/z.txt"),
          basename: await p.basename("/x/y/z.txt", ".txt"),
          extname: await p.extname("archive.tar.gz"),
          absolute: [await p.isAbsolute("/x"), await p.isAbsolute("x/y")],
          resolve: await p.resolve("/a", "b", "../c"),
          relative: await p.resolve("x", "./y/"),
          home: await p.homeDir(),
          appData: await p.appDataDir(),
          saves: await p.resolveDirectory("AppConfig", "saves/1.json"),
        };
    """)
    env = client.app.env
    assert paths == {
        "join": "存档/b/c/",
        "normalize": "/x/y",
        "dirname": "/x/y",
        "basename": "z",
        "extname": ".gz",
        "absolute": [True, False],
        "resolve": "/a/c",
        "relative": os.path.join(client.app.root, "x", "y"),  # from the program's folder
        "home": env["HOME"],
        "appData": os.path.join(env["XDG_DATA_HOME"], IDENTIFIER),
        "saves": os.path.join(env["XDG_CONFIG_HOME"], IDENTIFIER, "saves", "1.json"),
    }
    # Computed only: nothing was made on the way.
    assert not os.path.exists(os.path.dirname(paths["saves"]))
    for way_out in ("../../etc/passwd", "/etc/passwd"):
        assert console.error(f"await window.__SKIFF__.path.resolveDirectory('AppData', "
                             f"{json.dumps(way_out)});")


def test_image_keeps_its_pixels_until_closed(client, site):
    console = open_console(client, site)
    got = console.run("""
        const { Image } = window.__SKIFF__.image;
        const pixels = [255, 0, 0, 255, 0, 255, 0, 128];
        const image = await Image.new(new Uint8Array(pixels), 2, 1);
        const answers = { size: await image.size(), rgba: Array.from(await image.rgba()) };
        try { await Image.new([1, 2, 3], 2, 1); } catch (e) { answers.short = e.message; }
        await image.close();
        try { await image.size(); } catch (e) { answers.stale = e.message; }
        try { await window.__SKIFF__.resources.close(987654); }
        catch (e) { answers.foreign = e.message; }
        return answers;
    """)
    assert got["size"] == {"width": 2, "height": 1}
    assert got["rgba"] == [255, 0, 0, 255, 0, 255, 0, 128]
    assert "3 bytes" in got["short"] and "8" in got["short"]
    assert got["stale"] and got["foreign"]


MENU_SCRIPT = """
    const { Menu, MenuItem, CheckMenuItem } = window.__SKIFF__.menu;
    const channel = new URLSearchParams(location.search).get("ch");
    const start = await MenuItem.new({ id: "start", text: "开始",
        action: (id) => siteReport({ event: "page-menu", ch: channel, id }) });
    const mute = await CheckMenuItem.new({ id: "mute", text: "静音", checked: true });
    const menu = await Menu.new({ id: "page-menu" });
    await menu.append([start, mute]);
"""


def test_menu_holds_its_items_in_order(client, site):
    console = open_console(client, site)
    got = console.run(MENU_SCRIPT + """
        const items = await menu.items();
        await start.setText("重新开始");
        const answers = {
          ids: items.map((item) => item.id), kinds: items.map((item) => item.kind),
          texts: [await items[0].text(), await items[1].text()],
          checked: await items[1].isChecked(), found: (await menu.get("mute")).id,
        };
        try { await menu.popup(); } catch (e) { answers.popup = e.message; }
        return answers;
    """)
    assert got["ids"] == ["start", "mute"]
    assert got["kinds"] == ["MenuItem", "Check"]
    assert got["texts"] == ["重新开始", "静音"]
    assert got["checked"] is True and got["found"] == "mute"
    assert got["popup"]


def docked_windows(x, pid: int) -> dict:
    """The windows that process `pid` has embedded in trayer's panel, with their rectangles."""
    return {wid: rect for trayer in x.search("--class", "trayer")
            for wid, rect in x.window(trayer).children_tree() if x.window(wid).pid() == pid}


def test_page_tray_icon_docks_shows_its_menu_and_leaves_when_closed(client, site, x, desktop):
    console = open_console(client, site)
    client.tray_icon()  # the program's own icon first
    before = docked_windows(x, client.pid)
    console.run(MENU_SCRIPT + """
        const { Image } = window.__SKIFF__.image;
        const icon = await Image.new(new Uint8Array(16 * 16 * 4).fill(200), 16, 16);
        window.pageTray = await window.__SKIFF__.tray.TrayIcon.new(
            { id: "page-tray", icon, menu, tooltip: "页面托盘" });
    """)
    added = wait_until(lambda: {w: r for w, r in docked_windows(x, client.pid).items()
                                if w not in before}, "the page's icon in the tray")
    icon = max(added.values(), key=lambda r: r.width * r.height)
    assert icon.width > 1 and icon.height > 1

    x.click(*icon.center, button=3)
    items = wait_until(lambda: a11y.showing_menu_items(desktop.env, client.pid), "its menu")
    assert [item.name for item in items] == ["开始", "静音"]
    assert "checked" in items[1].states
    x.key("Down", "Return")
    assert site.wait_for_event("page-menu", ch=console.channel)["id"] == "start"

    console.run("await window.pageTray.close();")
    wait_until(lambda: set(docked_windows(x, client.pid)) <= set(before),
               "the page's icon to leave the tray")
    assert client.tray_icon()  # the program's own stays

    # An icon the page leaves behind goes with its document.
    console.run("await window.__SKIFF__.tray.TrayIcon.new({ id: 'left-behind' });")
    wait_until(lambda: set(docked_windows(x, client.pid)) - set(before), "the second icon")
    console.navigate()
    wait_until(lambda: set(docked_windows(x, client.pid)) <= set(before),
               "the icon to leave the tray with its page")


def test_positioner_moves_the_window_to_the_places_of_the_formula(client, site):
    console = open_console(client, site)
    window = client.window()
    outer = window.outer_rect()
    places = {
        "BottomRight": (SCREEN[0] - outer.width, SCREEN[1] - outer.height),
        "Center": (SCREEN[0] // 2 - outer.width // 2, SCREEN[1] // 2 - outer.height // 2),
    }
    for name, (left, top) in places.items():
        console.run(f"await window.__SKIFF__.positioner.moveWindow({json.dumps(name)});")
        wait_until(lambda: (window.outer_rect().x, window.outer_rect().y) == (left, top),
                   f"the window at {name} ({left}, {top})")
    assert "position" in console.error(
        "await window.__SKIFF__.positioner.moveWindow('Middle');")


def test_page_registers_a_global_shortcut_and_receives_its_presses(client, site, x):
    console = game_console(client, site)
    shortcuts = "window.__SKIFF__.globalShortcut"
    assert console.run(f"return await {shortcuts}.isRegistered('F11');") is True
    assert console.run(f"return await {shortcuts}.isRegistered('ctrl+alt+j');") is False
    console.run(f"""
        await {shortcuts}.register("Ctrl+Alt+J", (event) => siteReport(
            {{ event: "page-shortcut", ch: {json.dumps(console.channel)}, ...event }}));
    """)
    assert console.run(f"return await {shortcuts}.isRegistered('ctrl+alt+j');") is True
    assert "already registered" in console.error(f"await {shortcuts}.register('f11', () => 0);")

    def reached():
        found = [b for b in site.bodies("page-shortcut") if b["ch"] == console.channel]
        return found if len(found) >= 2 else None

    x.key("ctrl+alt+j")
    presses = wait_until(reached, "the press and release to reach the page")
    assert [(p["shortcut"], p["state"]) for p in presses] == \
        [("Ctrl+Alt+J", "Pressed"), ("Ctrl+Alt+J", "Released")]

    console.run(f"await {shortcuts}.unregister('Ctrl+Alt+J');")
    assert console.run(f"return await {shortcuts}.isRegistered('ctrl+alt+j');") is False

    # A page's shortcuts end with its document.
    console.run(f"await {shortcuts}.register('ctrl+alt+k', () => 0);")
    following = console.navigate(GAME_QUERY)
    assert following.run(f"return await {shortcuts}.isRegistered('ctrl+alt+k');") is False
    assert following.run(f"return await {shortcuts}.isRegistered('f11');") is True


def notification_shown(desktop, title: str) -> bool:
    daemon = next(p for p in desktop.processes if p.name == "notification-daemon")
    return any(node.name == title for app in a11y.tree(desktop.env, daemon.pid)
               for node in app.walk())


def test_notifications_reach_the_notification_service(client, site, desktop):
    if not desktop.notification_service_running():
        missing("no notification service on the test desktop (notification-daemon)")
    console = open_console(client, site)
    assert console.run("""
        return await window.__SKIFF__.notification.sendNotification(
            { title: "通知一 N1", body: "正文" });
    """) is None
    wait_until(lambda: notification_shown(desktop, "通知一 N1"), "the notification on screen")

    # The page's own Notification goes the same way.
    console.run("new Notification('页面通知 N2', { body: '二' });")
    wait_until(lambda: notification_shown(desktop, "页面通知 N2"), "the page's notification")
    assert console.run("return await window.__SKIFF__.notification.isPermissionGranted();")
    assert "not supported" in console.error(
        "await window.__SKIFF__.notification.cancel([1]);")


def test_notification_without_a_service_is_an_error_reply(launch, client_bin, site, desktop,
                                                          tmp_path):
    with silent_session_bus(tmp_path, desktop.env) as bus:
        app = launch([client_bin], name="vantorra", extra_env={"DBUS_SESSION_BUS_ADDRESS": bus})
        client = Client(app, site)
        client.wait_page("/vtra/client/login.php")
        console = open_console(client, site)
        assert console.error("await window.__SKIFF__.notification.sendNotification('无人接收');")
        assert client.running()


@pytest.mark.parametrize("key, answer", [("Return", True), ("Escape", False)])
def test_dialog_plugin_confirm_answers_by_key(client, site, desktop, key, answer):
    console = open_console(client, site)
    script = console.start("""
        return await window.__SKIFF__.dialog.confirm("删除存档吗?",
            { title: "确认 T", okLabel: "删除", cancelLabel: "保留" });
    """)
    window = client.window_titled("确认 T")
    dialog = wait_until(lambda: a11y.dialogs(desktop.env, client.pid), "the dialog's texts")[0]
    assert "删除存档吗?" in dialog.texts
    assert dialog.buttons == ["删除", "保留"] and dialog.default_button == "删除"
    window.activate()
    client.x.key(key)
    body = console.outcome(script)
    assert body["ok"] and body["value"] is answer, body


def test_dialog_plugin_message_answers_null_once_closed(client, site, desktop):
    console = open_console(client, site)
    script = console.start("return await window.__SKIFF__.dialog.message('存档已保存', "
                           "{ title: '消息 M', kind: 'warning' });")
    window = client.window_titled("消息 M")
    dialog = wait_until(lambda: a11y.dialogs(desktop.env, client.pid), "the dialog's texts")[0]
    assert "存档已保存" in dialog.texts and len(dialog.buttons) == 1
    window.activate()
    client.x.key("Return")
    body = console.outcome(script)
    assert body["ok"] and body["value"] is None


def script_dialog(client, desktop):
    """The page's own dialog: a native dialog window of the program, and its texts."""
    wait_until(lambda: client.dialog_titles(), "a native dialog")
    return wait_until(lambda: a11y.dialogs(desktop.env, client.pid), "the dialog's texts")[0]


@pytest.mark.parametrize("choice", [0, 1], ids=["ok", "cancel"])
def test_page_confirm_is_native_and_answers_the_clicked_button(client, site, x, desktop,
                                                                choice):
    console = open_console(client, site)
    script = console.start("const answer = confirm('继续游戏吗?'); "
                           "return { type: typeof answer, answer };")
    dialog = script_dialog(client, desktop)
    assert "继续游戏吗?" in dialog.texts and len(dialog.buttons) == 2
    assert client.dialog_titles() == [TITLE]
    x.click(*dialog.button_centers[dialog.buttons[choice]])
    assert console.outcome(script)["value"] == {"type": "boolean", "answer": choice == 0}


def test_page_alert_is_native_and_holds_the_page_until_closed(client, site, x, desktop):
    console = open_console(client, site)
    script = console.start("alert('提示: 已连接'); return 'after';")
    dialog = script_dialog(client, desktop)
    assert "提示: 已连接" in dialog.texts and len(dialog.buttons) == 1
    # The page waits on the dialog: nothing it runs answers meanwhile.
    waiting = console.start("return 'meanwhile';")
    assert holds_for(lambda: not [b for b in site.bodies("console")
                                  if b["ch"] == console.channel], 1.0)
    x.click(*dialog.button_centers[dialog.buttons[0]])
    assert console.outcome(script)["value"] == "after"
    assert console.outcome(waiting)["value"] == "meanwhile"


LINKS = [
    ("javascript", "javascript:void(document.title = 'ran')"),
    ("file", "file:///etc/hostname"),
    ("mailto", "mailto:kefu@example.com?subject=%E4%BD%A0%E5%A5%BD"),
    ("https", "https://127.0.0.1:47443/service/?via=link&q=%E4%B8%AD"),
]


def test_blank_links_with_outside_addresses_reach_xdg_open_and_others_do_not(client, site, x):
    console = open_console(client, site)
    rects = console.run(f"""
        const rects = {{}};
        for (const [name, href] of {json.dumps(LINKS)}) {{
          const link = document.createElement("a");
          link.href = href;
          link.target = "_blank";
          link.textContent = name;
          link.style.cssText = "display:block;height:40px;margin:2px;background:#ddd";
          document.body.prepend(link);
        }}
        for (const link of document.querySelectorAll("a[target=_blank]")) {{
          const r = link.getBoundingClientRect();
          rects[link.textContent] = [r.left, r.top, r.width, r.height];
        }}
        return rects;
    """)
    window = client.window()
    inner = window.inner_rect()

    def click(name: str) -> None:
        left, top, width, height = rects[name]
        x.click(inner.x + int(left + width / 2), inner.y + int(top + height / 2))

    for name in ("javascript", "file"):
        click(name)
    # The mailto link comes after them: had either reached xdg-open, it would show before it.
    click("mailto")
    client.launched_exactly([[dict(LINKS)["mailto"]]])
    click("https")
    client.launched_exactly([[dict(LINKS)["mailto"]], [dict(LINKS)["https"]]])


def test_shell_open_refuses_other_schemes_and_passes_an_address_as_one_argument(client, site):
    console = open_console(client, site)
    refused = ["file:///etc/passwd", "FILE:///etc/passwd", "javascript:alert(1)", "/etc/passwd",
               "etc/passwd", "smb://host/share", "vbscript:msgbox", ""]
    for path in refused:
        error = console.error(f"await window.__SKIFF__.shell.open({json.dumps(path)});")
        assert "http, https, mailto and tel" in error, (path, error)
    assert console.error("await window.__SKIFF__.shell.open('https://127.0.0.1:47443/', "
                         "'firefox');")

    address = "https://127.0.0.1:47443/service/?q=a b&x=$(touch /tmp/vt-e2e)"
    assert console.run(f"return await window.__SKIFF__.shell.open({json.dumps(address)});") is None
    # Serialised by the URL parser, and one argument: no shell splits it or runs what it names.
    client.launched_exactly(
        [["https://127.0.0.1:47443/service/?q=a%20b&x=$(touch%20/tmp/vt-e2e)"]])

