"""The system tray (trayer): where a program's icon sits, and clicking it."""

from .x11 import X, Rect


def tray_icon_rect(x: X, pid: int) -> Rect | None:
    """The rectangle of the icon that process `pid` docked in trayer: the largest embedded
    (XEmbed) window inside trayer's panel whose _NET_WM_PID is the program's. An icon without
    an image docks too, one pixel wide."""
    found = [rect for trayer in x.search("--class", "trayer")
             for wid, rect in x.window(trayer).children_tree() if x.window(wid).pid() == pid]
    return max(found, key=lambda r: r.width * r.height) if found else None


def open_menu(x: X, icon: Rect) -> None:
    """A right click on the icon. The release must follow quickly: a menu opened by a press
    closes on a release that comes late and outside it."""
    x.click(*icon.center, button=3)


def choose_menu_item(x: X, index: int) -> None:
    """With a menu open (and holding the keyboard), chooses item `index` (0 = top)."""
    x.key(*(["Down"] * (index + 1)), "Return")
