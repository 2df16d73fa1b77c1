"""Close requests go to the window-event listeners, which may keep the window open; the process
ends with code 0 once its last window has closed, or with the code it was asked to exit with."""

import pytest

from harness.fixture import start_fixture
from harness.wait import holds_for, wait_until


@pytest.fixture
def fixture(launch, fixture_bin, site):
    return start_fixture(launch, fixture_bin, site.url("/vtra/"))


def close_requests(fixture) -> list[dict]:
    return [e for e in fixture.events("window") if e["kind"] == "close-requested"]


@pytest.mark.parametrize("how", ["window manager", "alt+F4"])
def test_close_request_refused_by_the_listener_keeps_the_window(fixture, how):
    window = fixture.window()
    wait_until(window.is_viewable, "the window to be mapped")
    fixture.command("close_policy", "keep")

    window.request_close() if how == "window manager" else window.alt_f4()

    wait_until(lambda: close_requests(fixture), "a close request")
    assert close_requests(fixture)[0]["kept_open"] is True
    assert holds_for(lambda: fixture.running() and window.is_viewable(), 1.5)
    # A second request comes after anything the first set off: a close let through late would
    # have destroyed the window before it.
    window.request_close()
    wait_until(lambda: len(close_requests(fixture)) == 2, "a second close request")
    assert [e["kept_open"] for e in close_requests(fixture)] == [True, True]
    assert window.is_viewable()
    assert all(e["kind"] != "destroyed" for e in fixture.events("window"))
    assert fixture.command("ping") == "pong"


def test_close_request_not_refused_closes_the_window_and_ends_the_process(fixture):
    window = fixture.window()
    wait_until(window.is_viewable, "the window to be mapped")
    fixture.command("close_policy", "keep")
    window.request_close()
    wait_until(lambda: close_requests(fixture), "a first close request")

    fixture.command("close_policy", "close")
    window.request_close()
    wait_until(lambda: len(close_requests(fixture)) == 2, "a second close request")
    assert fixture.wait_exit() == 0
    kinds = [e["kind"] for e in fixture.events("window")]
    assert kinds.index("destroyed") > [i for i, k in enumerate(kinds) if k == "close-requested"][-1]
    assert "panicked" not in fixture.stderr()


def test_closing_the_last_window_from_the_program_ends_with_code_0(fixture):
    fixture.window()
    fixture.send("close")
    assert fixture.wait_exit() == 0
    # A close the program asks for itself is no close request.
    assert close_requests(fixture) == []


def test_exit_request_ends_with_its_code_while_the_window_is_hidden(fixture):
    fixture.command("hide")
    fixture.send("exit 3")
    assert fixture.wait_exit() == 3
