"""Window operations of skiff's gtk backend, each checked against what the X server and the
window manager show, and against skiff's own queries."""

import pytest

from harness.display import SCREEN
from harness.fixture import TITLE, start_fixture
from harness.wait import wait_until


@pytest.fixture
def start(launch, fixture_bin, site):
    def start_on(*options: str, url: str | None = None):
        return start_fixture(launch, fixture_bin, url or site.url("/vtra/"), *options)

    return start_on


def test_window_starts_as_defined_and_queries_agree_with_x(start):
    fixture = start("--fixed")
    window = fixture.window()
    wait_until(window.is_viewable, "the window to be mapped")

    inner = window.inner_rect()
    assert (inner.width, inner.height) == (600, 430)
    hints = window.size_hints()
    assert hints.fixed and hints.min_size == (600, 430)
    actions = window.allowed_actions()
    assert not window.can_maximize() and "RESIZE" not in actions, actions
    assert window.title() == TITLE

    state = fixture.query()
    outer = window.outer_rect()
    assert state["title"] == TITLE
    assert state["visible"] is True
    assert state["resizable"] is False and state["maximizable"] is False
    assert state["inner_size"] == {"width": 600, "height": 430}
    assert state["inner_position"] == {"x": inner.x, "y": inner.y}
    assert state["outer_size"] == {"width": outer.width, "height": outer.height}
    assert state["outer_position"] == {"x": outer.x, "y": outer.y}
    assert state["monitor"]["position"] == {"x": 0, "y": 0}
    assert state["monitor"]["size"] == {"width": SCREEN[0], "height": SCREEN[1]}


def test_hidden_window_is_unmapped_until_shown_and_hides_again(start):
    fixture = start("--hidden")
    assert fixture.query()["visible"] is False
    window = fixture.window()
    assert not window.is_viewable()

    fixture.command("show")
    wait_until(window.is_viewable, "the window to be mapped")
    assert fixture.query()["visible"] is True

    fixture.command("hide")
    wait_until(lambda: not window.is_viewable(), "the window to be unmapped")
    assert window.wm_state() is None  # withdrawn, not minimised
    assert fixture.query()["visible"] is False
    assert fixture.running()


@pytest.mark.parametrize("title", [
    "双线7服 - skiff fixture - Morvik游戏   |   小提示：1.F11键进入全屏/Esc键取消全屏.",
    'quotes " and \\ back-slash',
    "",
])
def test_title_reaches_the_window_manager_unchanged(start, title):
    fixture = start()
    window = fixture.window()
    fixture.command("set_title", {"value": title})
    wait_until(lambda: window.title() == title, f"the title {title!r}")
    assert fixture.query()["title"] == title


def test_maximize_and_unmaximize(start):
    fixture = start()
    window = fixture.window()
    before = window.outer_rect()

    fixture.command("maximize")
    wait_until(window.is_maximized, "_NET_WM_STATE maximised")
    wait_until(lambda: window.outer_rect().width == SCREEN[0], "the frame across the screen")
    wait_until(lambda: fixture.query()["maximized"] is True, "the fixture to see it maximised")

    fixture.command("unmaximize")
    wait_until(lambda: not window.is_maximized(), "the maximised state to end")
    wait_until(lambda: window.outer_rect() == before, "the window's earlier place and size")
    wait_until(lambda: fixture.query()["maximized"] is False, "the fixture to see it restored")


def test_fixed_window_made_maximizable_maximized_then_resizable_ends_maximized(start):
    # A window created not resizable carries fixed-size hints that keep a window manager from
    # maximising it; the sequence must still end maximised and resizable.
    fixture = start("--fixed")
    window = fixture.window()
    wait_until(window.is_viewable, "the window to be mapped")

    fixture.command("set_maximizable", True)
    fixture.command("maximize")
    fixture.command("set_resizable", True)

    wait_until(window.is_maximized, "_NET_WM_STATE maximised")
    wait_until(lambda: window.can_maximize() and window.can_resize(),
               "maximise and resize among the allowed actions")
    assert not window.size_hints().fixed
    wait_until(lambda: window.inner_rect().width > 600 and window.inner_rect().height > 430,
               "the maximised size")
    wait_until(lambda: (lambda state: (state["maximizable"], state["maximized"],
                                       state["resizable"]) == (True, True, True))(fixture.query()),
               "the fixture to see it maximisable, maximised and resizable")


def test_maximizable_flag_is_offered_to_the_window_manager(start):
    # Openbox keeps its own maximise action for a resizable window, so the check is on what the
    # program offers: the maximise function of its window-manager hints.
    fixture = start()
    window = fixture.window()
    wait_until(lambda: "MAXIMIZE" in (window.mwm_functions() or {"MAXIMIZE"}),
               "maximise among the offered functions")

    fixture.command("set_maximizable", False)
    wait_until(lambda: window.mwm_functions() is not None and
               "MAXIMIZE" not in window.mwm_functions(), "maximise to leave the offered functions")
    assert {"RESIZE", "MOVE", "CLOSE"} <= window.mwm_functions()  # only maximising is taken away
    assert fixture.query()["maximizable"] is False

    fixture.command("set_maximizable", True)
    wait_until(lambda: "MAXIMIZE" in (window.mwm_functions() or {"MAXIMIZE"}),
               "maximise among the offered functions again")
    assert fixture.query()["maximizable"] is True


def test_resizable_flag_sets_and_lifts_fixed_size_hints(start):
    fixture = start()
    window = fixture.window()
    fixture.command("set_resizable", False)
    wait_until(lambda: window.size_hints().fixed, "fixed-size hints")
    assert fixture.query()["resizable"] is False
    fixture.command("set_resizable", True)
    wait_until(lambda: not window.size_hints().fixed, "the fixed-size hints to go")
    assert fixture.query()["resizable"] is True


def test_fullscreen_is_borderless_on_the_monitor_and_returns(start):
    fixture = start()
    window = fixture.window()
    before = window.outer_rect()

    fixture.command("set_fullscreen", True)
    wait_until(window.is_fullscreen, "_NET_WM_STATE fullscreen")
    wait_until(lambda: window.inner_rect() == window.outer_rect() and
               (window.inner_rect().width, window.inner_rect().height) == SCREEN,
               "the window to cover the monitor without a frame")
    assert fixture.query()["fullscreen"] is True

    fixture.command("set_fullscreen", False)
    wait_until(lambda: not window.is_fullscreen(), "the full-screen state to end")
    wait_until(lambda: window.outer_rect() == before, "the window's earlier place and size")
    assert fixture.query()["fullscreen"] is False


def test_minimize(start):
    fixture = start()
    window = fixture.window()
    fixture.command("minimize")
    wait_until(lambda: window.wm_state() == "Iconic", "WM_STATE iconic")
    assert "HIDDEN" in window.state()
    wait_until(lambda: fixture.query()["minimized"] is True, "the fixture to see it minimised")


def test_focus_takes_the_active_window_back(start, launch, fixture_bin, site, x):
    first = start()
    first_window = first.window()
    wait_until(lambda: x.active_window() == first_window.id, "the first window to be active")

    other = start_fixture(launch, fixture_bin, site.url("/service/"), "--title", "other",
                          name="other")
    other_window = other.app.window_titled("other")
    wait_until(lambda: x.active_window() == other_window.id, "the second window to be active")
    # The program learns of the change through its own event queue, after the window manager.
    wait_until(lambda: first.query()["focused"] is False, "the first fixture to lose the focus")

    first.command("focus")
    wait_until(lambda: x.active_window() == first_window.id, "the first window to be active")
    wait_until(lambda: first.query()["focused"] is True, "the first fixture to have the focus")


def test_outer_position_and_centring_include_the_frame(start):
    fixture = start("--fixed")
    window = fixture.window()
    wait_until(window.is_viewable, "the window to be mapped")

    fixture.command("set_outer_position", {"x": 100, "y": 200})
    wait_until(lambda: (window.outer_rect().x, window.outer_rect().y) == (100, 200),
               "the frame's top-left corner at (100, 200)")
    assert fixture.query()["outer_position"] == {"x": 100, "y": 200}

    fixture.command("place_centre")
    outer = window.outer_rect()
    # Each half is truncated on its own; the frame makes the outer height odd.
    expected = (SCREEN[0] // 2 - outer.width // 2, SCREEN[1] // 2 - outer.height // 2)
    wait_until(lambda: (window.outer_rect().x, window.outer_rect().y) == expected,
               f"the frame's top-left corner at {expected}")
