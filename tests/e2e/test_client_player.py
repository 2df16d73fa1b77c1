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
