"""Reading X window properties and sending XTest input, through the X command-line tools
(xprop, xwininfo, xdotool), which is what a user's desktop sees of a program."""

import contextlib
import re
import subprocess
import tempfile
import time
from dataclasses import dataclass

from .wait import wait_until


@dataclass(frozen=True)
class Rect:
    x: int
    y: int
    width: int
    height: int

    @property
    def center(self) -> tuple[int, int]:
        return self.x + self.width // 2, self.y + self.height // 2

    def contains(self, x: int, y: int) -> bool:
        return self.x <= x < self.x + self.width and self.y <= y < self.y + self.height


@dataclass(frozen=True)
class SizeHints:
    min_size: tuple[int, int] | None
    max_size: tuple[int, int] | None

    @property
    def fixed(self) -> bool:
        return self.min_size is not None and self.min_size == self.max_size


def _unescape_xprop(text: str) -> str:
    """xprop writes `"` and `\\` escaped and other control bytes as octal escapes."""
    out = bytearray()
    raw = text.encode("utf-8")
    i = 0
    while i < len(raw):
        if raw[i] == 0x5C and i + 1 < len(raw):
            octal = raw[i + 1:i + 4]
            if len(octal) == 3 and all(0x30 <= b <= 0x37 for b in octal):
                out.append(int(octal, 8))
                i += 4
                continue
            out.append(raw[i + 1])
            i += 2
            continue
        out.append(raw[i])
        i += 1
    return out.decode("utf-8", "replace")


class X:
    """The tools, bound to one display."""

    def __init__(self, env: dict):
        self.env = dict(env, LANG="C.UTF-8", LC_ALL="C.UTF-8")

    def run(self, *args: str, check: bool = True) -> str:
        result = subprocess.run(list(args), env=self.env, capture_output=True, timeout=30)
        if check and result.returncode != 0:
            raise OSError(f"{' '.join(args)} failed ({result.returncode}): "
                          f"{result.stderr.decode('utf-8', 'replace').strip()}")
        return result.stdout.decode("utf-8", "replace")

    # -- finding windows --------------------------------------------------------------------------
    def search(self, *criteria: str) -> list[int]:
        """`xdotool search` with the given criteria; an empty list when nothing matches."""
        out = self.run("xdotool", "search", *criteria, check=False)
        return [int(line) for line in out.split()]

    def window(self, wid: int) -> "Window":
        return Window(self, wid)

    def windows_of_pid(self, pid: int) -> list["Window"]:
        return [Window(self, wid) for wid in self.search("--pid", str(pid))]

    def top_level_windows(self, pid: int) -> list["Window"]:
        """The program's managed windows (what a window manager frames), mapped or not."""
        managed = {"_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG"}
        return [window for window in self.windows_of_pid(pid)
                if (window.window_type() or set()) & managed]

    def root_children(self) -> list[tuple[int, str]]:
        """Children of the root window: id and the rest of xwininfo's line."""
        out = self.run("xwininfo", "-root", "-children")
        rows = []
        for line in out.splitlines():
            match = re.match(r"\s+(0x[0-9a-f]+) (.*)$", line)
            if match:
                rows.append((int(match.group(1), 16), match.group(2)))
        return rows

    def mapped_popups(self) -> list["Window"]:
        """Mapped override-redirect windows with some size: open menus, tooltips."""
        popups = []
        for wid, _ in self.root_children():
            info = Window(self, wid).info(check=False)
            if (info.get("Map State") == "IsViewable"
                    and info.get("Override Redirect State") == "yes"
                    and info.get("Class") == "InputOutput"
                    and int(info.get("Width", "0")) > 1 and int(info.get("Height", "0")) > 1):
                popups.append(Window(self, wid))
        return popups

    def root_property(self, name: str) -> str:
        return self.run("xprop", "-root", "-notype", name, check=False)

    def active_window(self) -> int | None:
        match = re.search(r"window id # (0x[0-9a-f]+)", self.root_property("_NET_ACTIVE_WINDOW"))
        return int(match.group(1), 16) if match else None

    def screen_size(self) -> tuple[int, int]:
        out = self.run("xdotool", "getdisplaygeometry")
        width, height = out.split()
        return int(width), int(height)

    # -- input (XTest) ----------------------------------------------------------------------------
    def key(self, *keys: str) -> None:
        self.run("xdotool", "key", "--clearmodifiers", *keys)

    def key_down(self, key: str) -> None:
        self.run("xdotool", "keydown", key)

    def key_up(self, key: str) -> None:
        self.run("xdotool", "keyup", key)

    @contextlib.contextmanager
    def held(self, key: str):
        """Holds `key` down for the block; it is released however the block ends, so a failed
        check never leaves it down for the tests after."""
        self.key_down(key)
        try:
            yield
        finally:
            self.key_up(key)

    @contextlib.contextmanager
    def _focused_xev(self, title: str, geometry: str, *options: str, stdout=None):
        """A small xev window of its own, mapped and holding the focus for the block."""
        xev = subprocess.Popen(["xev", *options, "-name", title, "-geometry", geometry],
                               env=self.env, stdout=stdout or subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        try:
            window = Window(self, wait_until(lambda: self.search("--name", title),
                                             f"the window {title}")[0])
            wait_until(window.is_viewable, f"the window {title} to be mapped")
            window.activate()
            wait_until(lambda: self.active_window() == window.id, f"{title} to have the focus")
            yield window
        finally:
            xev.terminate()
            xev.wait(10)

    def focus_elsewhere(self):
        """Gives the focus to a small window of its own for the block. The window manager keeps
        a full-screen window above the panel only while it has the focus."""
        return self._focused_xev("e2e-focus-taker", "60x60+1700+900")

    def presses_while_held(self, key: str, seconds: float) -> int:
        """How many key presses the X server sends to a window of its own (xev's) while `key`
        is held for `seconds`: more than one when the server auto-repeats held keys."""
        with tempfile.TemporaryDirectory() as folder:
            path = f"{folder}/xev.out"

            def lines(kind: str) -> int:
                with open(path, encoding="utf-8", errors="replace") as output:
                    return sum(1 for line in output if line.startswith(kind))

            with open(path, "w") as output, self._focused_xev(
                    "e2e-key-repeat-probe", "120x120+900+500", "-event", "keyboard",
                    stdout=output):
                with self.held(key):
                    time.sleep(seconds)  # holding the key is the point here, not a wait
                # Each repeat comes as a release and a press; the last release is the real one.
                wait_until(lambda: 0 < lines("KeyPress event") == lines("KeyRelease event"),
                           "the probe to print the key's last release")
                return lines("KeyPress event")

    def type_text(self, text: str) -> None:
        self.run("xdotool", "type", "--delay", "20", text)

    def mouse_location(self) -> tuple[int, int]:
        out = self.run("xdotool", "getmouselocation")
        fields = dict(part.split(":") for part in out.split())
        return int(fields["x"]), int(fields["y"])

    def move_mouse(self, x: int, y: int) -> None:
        # Not `mousemove --sync`: it waits for a motion that never comes when the pointer is
        # there already.
        self.run("xdotool", "mousemove", str(x), str(y))
        wait_until(lambda: self.mouse_location() == (x, y), f"the pointer at ({x}, {y})")

    def click(self, x: int, y: int, button: int = 1) -> None:
        self.move_mouse(x, y)
        self.run("xdotool", "click", str(button))

    def mouse_down(self, x: int, y: int, button: int = 1) -> None:
        self.move_mouse(x, y)
        self.run("xdotool", "mousedown", str(button))

    def mouse_up(self, button: int = 1) -> None:
        self.run("xdotool", "mouseup", str(button))

    def screenshot(self, path: str) -> None:
        self.run("import", "-window", "root", path)


class Window:
    """One X window, by id."""

    def __init__(self, x: X, wid: int):
        self.x = x
        self.id = wid

    def __repr__(self) -> str:
        return f"Window(0x{self.id:x})"

    def __eq__(self, other) -> bool:
        return isinstance(other, Window) and other.id == self.id

    def __hash__(self) -> int:
        return self.id

    # -- properties -------------------------------------------------------------------------------
    def property(self, name: str) -> str | None:
        """The value part of `xprop -notype` for one property; None when it is not set."""
        out = self.x.run("xprop", "-id", str(self.id), "-notype", name, check=False)
        first, _, rest = out.partition("\n")
        if "not found" in first or "no such atom" in first or not first.startswith(name):
            return None
        if first.rstrip().endswith(":"):  # multi-line form
            return rest
        return first.split("=", 1)[1].strip() if "=" in first else ""

    def atoms(self, name: str) -> set[str] | None:
        value = self.property(name)
        if value is None:
            return None
        return {atom.strip() for atom in value.split(",") if atom.strip()}

    def cardinals(self, name: str) -> list[int] | None:
        value = self.property(name)
        if value is None:
            return None
        return [int(part, 0) for part in value.split(",") if part.strip()]

    def title(self) -> str | None:
        value = self.property("_NET_WM_NAME")
        if value is None:
            return None
        if value == "":  # xprop's form of an empty text
            return ""
        if not (value.startswith('"') and value.endswith('"')):
            raise ValueError(f"unexpected _NET_WM_NAME form: {value!r}")
        return _unescape_xprop(value[1:-1])

    def wm_class(self) -> tuple[str, str] | None:
        value = self.property("WM_CLASS")
        if value is None:
            return None
        parts = re.findall(r'"((?:[^"\\]|\\.)*)"', value)
        return (parts + ["", ""])[0], (parts + ["", ""])[1]

    def pid(self) -> int | None:
        values = self.cardinals("_NET_WM_PID")
        return values[0] if values else None

    def window_type(self) -> set[str] | None:
        return self.atoms("_NET_WM_WINDOW_TYPE")

    def state(self) -> set[str]:
        """_NET_WM_STATE without the prefix: {"MAXIMIZED_VERT", "FULLSCREEN", "HIDDEN", ...}."""
        return {atom.removeprefix("_NET_WM_STATE_") for atom in self.atoms("_NET_WM_STATE") or ()}

    def allowed_actions(self) -> set[str]:
        """_NET_WM_ALLOWED_ACTIONS without the prefix: {"MAXIMIZE_HORZ", "RESIZE", ...}."""
        return {atom.removeprefix("_NET_WM_ACTION_")
                for atom in self.atoms("_NET_WM_ALLOWED_ACTIONS") or ()}

    def is_maximized(self) -> bool:
        return {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"} <= self.state()

    def is_fullscreen(self) -> bool:
        return "FULLSCREEN" in self.state()

    def can_maximize(self) -> bool:
        return {"MAXIMIZE_HORZ", "MAXIMIZE_VERT"} <= self.allowed_actions()

    def can_resize(self) -> bool:
        return "RESIZE" in self.allowed_actions()

    def size_hints(self) -> SizeHints:
        value = self.property("WM_NORMAL_HINTS") or ""

        def pair(label: str):
            match = re.search(rf"program specified {label} size: (\d+) by (\d+)", value)
            return (int(match.group(1)), int(match.group(2))) if match else None

        return SizeHints(pair("minimum"), pair("maximum"))

    def mwm_functions(self) -> set[str] | None:
        """The functions the program offers the window manager in _MOTIF_WM_HINTS (None when it
        says nothing about them). Not every window manager honours each of them: openbox, for
        one, keeps its maximise action for a resizable window that leaves MAXIMIZE out."""
        values = self.cardinals("_MOTIF_WM_HINTS")
        if not values or not values[0] & 1:
            return None
        names = {1: "ALL", 2: "RESIZE", 4: "MOVE", 8: "MINIMIZE", 16: "MAXIMIZE", 32: "CLOSE"}
        offered = {name for bit, name in names.items() if values[1] & bit}
        if "ALL" in offered:  # ALL lists the functions taken away
            offered = set(names.values()) - {"ALL"} - offered
        return offered

    def frame_extents(self) -> tuple[int, int, int, int]:
        """left, right, top, bottom; zero when the window manager set none."""
        values = self.cardinals("_NET_FRAME_EXTENTS")
        return tuple(values) if values and len(values) == 4 else (0, 0, 0, 0)

    def wm_state(self) -> str | None:
        """ICCCM WM_STATE: "Normal", "Iconic", or None when withdrawn (hidden by the program)."""
        value = self.property("WM_STATE")
        if value is None:
            return None
        match = re.search(r"window state: (\w+)", value)
        return match.group(1) if match else None

    # -- geometry and mapping ---------------------------------------------------------------------
    def info(self, check: bool = True) -> dict[str, str]:
        out = self.x.run("xwininfo", "-id", str(self.id), check=check)
        fields = {}
        for line in out.splitlines():
            key, sep, value = line.strip().partition(": ")
            if sep:
                fields[key] = value.strip()
        return fields

    def exists(self) -> bool:
        return bool(self.info(check=False))

    def map_state(self) -> str | None:
        """"IsViewable", "IsUnMapped", "IsUnviewable", or None when the window is gone."""
        return self.info(check=False).get("Map State")

    def is_viewable(self) -> bool:
        return self.map_state() == "IsViewable"

    def inner_rect(self) -> Rect:
        """The client area on the screen, without the frame."""
        info = self.info()
        return Rect(int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]),
                    int(info["Width"]), int(info["Height"]))

    def outer_rect(self) -> Rect:
        """The client area with the window manager's frame around it."""
        inner = self.inner_rect()
        left, right, top, bottom = self.frame_extents()
        return Rect(inner.x - left, inner.y - top, inner.width + left + right,
                    inner.height + top + bottom)

    def children_tree(self) -> list[tuple[int, Rect]]:
        """Every descendant with its absolute rectangle."""
        out = self.x.run("xwininfo", "-tree", "-id", str(self.id), check=False)
        found = []
        for line in out.splitlines():
            match = re.match(r"\s+(0x[0-9a-f]+) .*?\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$",
                             line)
            if match:
                wid, width, height, ax, ay = match.groups()
                found.append((int(wid, 16), Rect(int(ax), int(ay), int(width), int(height))))
        return found

    # -- actions ----------------------------------------------------------------------------------
    def activate(self) -> None:
        self.x.run("xdotool", "windowactivate", "--sync", str(self.id))

    def request_close(self) -> None:
        """Asks the window manager to close the window (_NET_CLOSE_WINDOW), which it passes on as
        the close box does: WM_DELETE_WINDOW to the program."""
        self.x.run("wmctrl", "-i", "-c", hex(self.id))

    def alt_f4(self) -> None:
        """The window manager's close key on the window."""
        self.activate()
        self.x.key("alt+F4")

    def click_at(self, dx: int, dy: int, button: int = 1) -> None:
        """Clicks at (dx, dy) inside the client area."""
        inner = self.inner_rect()
        self.x.click(inner.x + dx, inner.y + dy, button)
