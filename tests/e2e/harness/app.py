"""The program under test: started with a clean home and the stand-in xdg-open first on PATH;
its standard output read as JSON event lines (the fixture prints one per event), its standard
error kept in a file, its exit code waited for."""

import json
import os
import subprocess
import threading
import time

from .procs import Background
from .wait import holds_for, wait_until
from .x11 import Window, X

E2E_BIN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bin")


def clean_environment(desktop_env: dict, root: str) -> dict:
    """A fresh user: home, XDG folders and the launched-program record under `root`."""
    home = os.path.join(root, "home")
    env = dict(desktop_env)
    env.update({
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_STATE_HOME": os.path.join(home, ".local", "state"),
        "PATH": os.path.abspath(E2E_BIN) + os.pathsep + desktop_env.get("PATH", "/usr/bin:/bin"),
        "XDG_OPEN_RECORD": os.path.join(root, "xdg-open.jsonl"),
        "GDK_BACKEND": "x11",
    })
    for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
        os.makedirs(env[key], exist_ok=True)
    return env


class App:
    def __init__(self, name: str, argv: list[str], env: dict, root: str, x: X):
        self.name = name
        self.root = root
        self.env = env
        self.x = x
        self.stderr_path = os.path.join(root, f"{name}.stderr.txt")
        self.stdout_path = os.path.join(root, f"{name}.stdout.txt")
        self.lines: list[str] = []
        self._lock = threading.Lock()
        with open(self.stderr_path, "wb") as stderr:
            self.process = Background(name, argv, env, stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, stderr=stderr, cwd=root)
        self._reader = threading.Thread(target=self._read_stdout, daemon=True)
        self._reader.start()
        self._main_window: Window | None = None

    # -- output ----------------------------------------------------------------------------------
    def _read_stdout(self) -> None:
        with open(self.stdout_path, "w", encoding="utf-8") as copy:
            for raw in self.process.process.stdout:
                line = raw.decode("utf-8", "replace").rstrip("\n")
                copy.write(line + "\n")
                copy.flush()
                with self._lock:
                    self.lines.append(line)

    def events(self, event: str | None = None) -> list[dict]:
        """The JSON lines printed so far (optionally those whose "event" is `event`)."""
        with self._lock:
            lines = list(self.lines)
        found = []
        for line in lines:
            try:
                value = json.loads(line)
            except ValueError:
                continue
            if isinstance(value, dict) and (event is None or value.get("event") == event):
                found.append(value)
        return found

    def wait_event(self, event: str, predicate=lambda e: True, timeout: float = 20.0,
                   after: int = 0) -> dict:
        """The first event line of kind `event` (past the first `after` of them) that satisfies
        `predicate`."""
        def find():
            for value in self.events(event)[after:]:
                if predicate(value):
                    return value
            return None

        return wait_until(find, f"{self.name} to print a {event} event", timeout)

    def stderr(self) -> str:
        with open(self.stderr_path, encoding="utf-8", errors="replace") as stderr:
            return stderr.read()

    def launched(self) -> list[list[str]]:
        """The argument lists that the stand-in xdg-open was started with."""
        try:
            with open(self.env["XDG_OPEN_RECORD"], encoding="utf-8") as record:
                return [json.loads(line) for line in record if line.strip()]
        except FileNotFoundError:
            return []

    def launched_exactly(self, expected: list[list[str]], settle: float = 1.0) -> None:
        """Waits for the stand-in xdg-open's record to reach `expected` and checks that it stays
        so for `settle` seconds: an address opened twice shows."""
        wait_until(lambda: len(self.launched()) >= len(expected), "the stand-in xdg-open to run")
        assert holds_for(lambda: self.launched() == expected, settle), self.launched()

    # -- input -----------------------------------------------------------------------------------
    def send(self, line: str) -> None:
        """One command line on the program's standard input."""
        stdin = self.process.process.stdin
        stdin.write(line.encode("utf-8") + b"\n")
        stdin.flush()

    # -- life ------------------------------------------------------------------------------------
    @property
    def pid(self) -> int:
        return self.process.pid

    def running(self) -> bool:
        return self.process.running()

    def wait_exit(self, timeout: float = 20.0) -> int:
        try:
            return self.process.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"{self.name} did not exit within {timeout:g} s") from None

    def stays_running(self, seconds: float) -> bool:
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if not self.running():
                return False
            time.sleep(0.1)
        return self.running()

    def stop(self) -> int | None:
        try:
            self.process.process.stdin.close()
        except OSError:
            pass
        return self.process.stop()

    # -- windows ---------------------------------------------------------------------------------
    def window_titled(self, title: str, timeout: float = 20.0) -> Window:
        """The program's managed window with that title (waits for it to exist)."""
        def find():
            for window in self.x.top_level_windows(self.pid):
                if window.title() == title:
                    return window
            return None

        return wait_until(find, f"a window of {self.name} titled {title!r}", timeout)

    def dialog_titles(self) -> list[str]:
        """Titles of the program's mapped dialog windows."""
        return sorted(w.title() or "" for w in self.x.windows_of_pid(self.pid)
                      if "_NET_WM_WINDOW_TYPE_DIALOG" in (w.window_type() or set())
                      and w.is_viewable())

    def main_window(self, title: str, timeout: float = 30.0) -> Window:
        """The program's main window, found once by its first title and kept by id, since the
        title changes later."""
        if self._main_window is None:
            self._main_window = self.window_titled(title, timeout)
        return self._main_window

    def popups(self) -> list[Window]:
        """The program's own mapped popups (menus, tooltips): another program's bubble or an
        earlier test's tooltip is not among them."""
        return [p for p in self.x.mapped_popups() if p.pid() == self.pid]

    def menus(self) -> list[Window]:
        """The program's popups that are not tooltips: its open menus."""
        return [p for p in self.popups()
                if "_NET_WM_WINDOW_TYPE_TOOLTIP" not in (p.window_type() or set())]

    def tray_icon(self, timeout: float = 20.0):
        from .tray import tray_icon_rect
        return wait_until(lambda: tray_icon_rect(self.x, self.pid),
                          f"{self.name}'s icon in the tray", timeout)
