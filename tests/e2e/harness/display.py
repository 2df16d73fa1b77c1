"""The test desktop: Xvfb on a free display, a session bus with a notification service, openbox,
trayer and, where installed, a sound server. Started once per test session and always torn down, in reverse order."""

import os
import shutil
import subprocess
import tempfile

from .audio import start_sound_server
from .procs import Background, descendants_of, stop_pid
from .wait import WaitTimeout, wait_until
from .x11 import X

SCREEN = (1920, 1080)
NOTIFICATION_DAEMON = "/usr/lib/notification-daemon/notification-daemon"
TRAY_HEIGHT = 32


class Desktop:
    def __init__(self, log_dir: str):
        self.log_dir = log_dir
        self.runtime_dir = tempfile.mkdtemp(prefix="e2e-runtime-")
        os.chmod(self.runtime_dir, 0o700)
        self.processes: list[Background] = []
        self.bus_pid: int | None = None
        self.display: str | None = None
        self.env: dict = {}
        self.x: X | None = None
        self.sound_server: Background | None = None

    # -- start -----------------------------------------------------------------------------------
    def start(self) -> "Desktop":
        try:
            self._start_x()
            self._start_bus()
            self._start_window_manager()
            self._start_tray()
            self.sound_server = start_sound_server(self.env, self._log("pulseaudio"))
            if self.sound_server is not None:
                self.processes.append(self.sound_server)
        except BaseException:
            self.stop()
            raise
        return self

    def _log(self, name: str) -> str:
        return os.path.join(self.log_dir, f"{name}.log")

    def _start_x(self) -> None:
        # -displayfd: the server picks a free display number itself and writes it to us.
        read_end, write_end = os.pipe()
        xvfb = Background("Xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                   f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp", "-noreset"],
                          dict(os.environ), self._log("xvfb"), pass_fds=(write_end,))
        self.processes.append(xvfb)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError(f"Xvfb did not start; see {self._log('xvfb')}")
                number += chunk
        self.display = ":" + number.decode().strip()
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "DISPLAY": self.display,
            "XDG_RUNTIME_DIR": self.runtime_dir,
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "HOME": os.environ.get("HOME", "/root"),
        }
        self.x = X(self.env)
        wait_until(lambda: self.x.run("xdotool", "getdisplaygeometry", check=False),
                   "the X server to answer")

    def _start_bus(self) -> None:
        out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                              "--print-pid=1"], env=self.env, capture_output=True, text=True,
                             timeout=30, check=True).stdout.split("\n")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = out[0].strip()
        self.bus_pid = int(out[1])
        self.x.env.update(self.env)
        if os.path.exists(NOTIFICATION_DAEMON):
            self.processes.append(Background("notification-daemon", [NOTIFICATION_DAEMON],
                                             self.env, self._log("notification-daemon")))
            wait_until(self.notification_service_running, "the notification service")

    def notification_service_running(self) -> bool:
        out = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
             "string:org.freedesktop.Notifications"],
            env=self.env, capture_output=True, text=True, timeout=10).stdout
        return "boolean true" in out

    def _start_window_manager(self) -> None:
        self.processes.append(Background("openbox", ["openbox", "--sm-disable"], self.env,
                                         self._log("openbox")))
        wait_until(lambda: "window id" in self.x.root_property("_NET_SUPPORTING_WM_CHECK"),
                   "openbox to manage the screen")

    def _start_tray(self) -> None:
        def panel_mapped() -> bool:
            return any(self.x.window(w).is_viewable() for w in self.x.search("--class", "trayer"))

        # Now and then trayer's panel stays unmapped when it starts alongside the window
        # manager; a second start maps it.
        for attempt in range(3):
            trayer = Background(
                "trayer",
                ["trayer", "--edge", "top", "--align", "left", "--widthtype", "request",
                 "--heighttype", "pixel", "--height", str(TRAY_HEIGHT), "--SetDockType", "true",
                 "--SetPartialStrut", "true", "--expand", "true", "--transparent", "false",
                 "--tint", "0x808080"],
                self.env, self._log("trayer"))
            self.processes.append(trayer)
            try:
                wait_until(panel_mapped, "trayer's panel", timeout=5)
                return
            except WaitTimeout:
                trayer.stop()
                self.processes.remove(trayer)
        raise WaitTimeout(f"trayer's panel did not appear; see {self._log('trayer')}")

    # -- stop ------------------------------------------------------------------------------------
    def stop(self) -> None:
        for process in reversed(self.processes):
            process.stop()
        self.processes.clear()
        if self.bus_pid is not None:
            # Services the bus started on demand (the accessibility bus, for one) are ours too.
            for child in descendants_of(self.bus_pid):
                stop_pid(child)
            stop_pid(self.bus_pid)
            self.bus_pid = None
        shutil.rmtree(self.runtime_dir, ignore_errors=True)
