"""Driving the real client: its window, its tray menu, and logging in on the stand-in site."""

from . import a11y, tray
from .app import App
from .display import SCREEN
from .site import Site
from .wait import wait_until
from .x11 import Window

TITLE = "Vantorra"
# The tray menu, top to bottom.
MENU = ["游戏官网", "客服中心", "全屏模式", "静音模式", "刷新", "使用帮助", "退出"]
HELP_TEXT = "1.F11键进入全屏/Esc键取消全屏. \n2.Alt + A 为老板键. \n3.按Ctrl+R键刷新游戏."
CLOSE_TEXT = "确认要关闭该游戏吗?"


def game_title(domain: str, previous: str = TITLE) -> str:
    return ("双线" + domain + "服 - " + previous +
            " - Morvik游戏   |   小提示：1.F11键进入全屏/Esc键取消全屏. 2.Alt + A 为老板键. "
            "3.按Ctrl+R键刷新游戏.")


class Client:
    def __init__(self, app: App, site: Site):
        self.app = app
        self.site = site
        self.x = app.x

    def __getattr__(self, name):
        return getattr(self.app, name)

    def window(self) -> Window:
        return self.app.main_window(TITLE)

    def wait_page(self, path_and_query: str, timeout: float = 30.0) -> dict:
        url = self.site.url(path_and_query)
        return self.site.wait_for(lambda b: b.get("event") == "load" and b["href"] == url,
                                  f"the client to load {url}", timeout)["body"]

    def loads_of(self, path_and_query: str) -> int:
        url = self.site.url(path_and_query)
        return sum(1 for b in self.site.bodies("load") if b["href"] == url)

    def log_in(self) -> None:
        """Clicks the login form's button, which stands at the top of the page."""
        window = self.window()
        wait_until(window.is_viewable, "the client's window")
        inner = window.inner_rect()
        self.x.click(inner.x + inner.width // 2, inner.y + 40)

    def reach_game_page(self, query: str = "a=1&is_client=1&domain=s7") -> None:
        """Logs in to the game page with `query` and waits until the client has made the
        window a game window."""
        self.site.set_login_query(query)
        self.log_in()
        self.wait_page("/vtra/client/game.php?" + query)
        window = self.window()
        wait_until(lambda: window.is_maximized() and window.can_resize(),
                   "the game window: maximised and resizable", timeout=30)

    def choose(self, label: str) -> None:
        """Chooses a tray menu item by its label. The menu that opens must be the tray's: a
        window over the panel would take the click and open a menu of its own."""
        icon = self.app.tray_icon()
        tray.open_menu(self.x, icon)
        wait_until(self.menu_popups, "the tray menu to open")
        wait_until(lambda: [item.name for item in
                            a11y.showing_menu_items(self.x.env, self.app.pid)] == MENU,
                   "the open menu to be the tray menu")
        tray.choose_menu_item(self.x, MENU.index(label))
        # Away from the icon, where no tooltip opens.
        self.x.move_mouse(SCREEN[0] // 2, SCREEN[1] - 2)
        wait_until(lambda: not self.menu_popups(), "the tray menu to close")

    def menu_popups(self) -> list[Window]:
        """The program's open menus (popups tall enough for the seven items, not tooltips)."""
        return [p for p in self.x.mapped_popups()
                if p.pid() == self.app.pid and p.inner_rect().height > 7 * 10]


def start_client(launch, binary: str, site: Site) -> Client:
    client = Client(launch([binary], name="vantorra"), site)
    client.wait_page("/vtra/client/login.php")
    return client
