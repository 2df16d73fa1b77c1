#!/usr/bin/env python3
"""Start-up, memory and frame-rate comparison of the client with a bare WebKitGTK window and
Chromium --app, interleaved in one run against the stand-in site. Run through bench/run.sh.

usage: compare.py --build DIR [--rounds 9] [--fps-rounds 3] [--json FILE]

For each contender and round, on a desktop of its own (Xvfb 1920x1080, openbox, trayer):
  window viewable  exec until a window of its process tree is viewable (window_watch)
  page loaded      exec until the login page's own load event reaches the site (the site's
                   clock, the same signal for all three)
  PSS              the whole process tree's proportional set size, 2 s after the page loaded
  fps              frames a second of /bench/canvas and /bench/webgl in the maximised window
Each contender keeps one profile for the run, warmed by one start that is not counted; the order
of the contenders turns every round.
"""

import argparse
import json
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HTTPS_PORT = 47443
HTTP_PORT = 47080
SITE = f"http://127.0.0.1:{HTTP_PORT}"
LOGIN = f"https://127.0.0.1:{HTTPS_PORT}/vtra/client/login.php"
GAME_QUERY = "is_client=1&domain=s7"


def log(*parts):
    print(*parts, file=sys.stderr, flush=True)


# -- the stand-in site ---------------------------------------------------------------------------
def site_call(method: str, path: str, body: bytes | None = None):
    request = urllib.request.Request(SITE + path, data=body, method=method)
    with urllib.request.urlopen(request, timeout=10) as answer:
        data = answer.read()
    return json.loads(data) if data and method == "GET" else None


def wait_report(predicate, timeout: float):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for record in site_call("GET", "/reports"):
            body = record.get("body")
            if isinstance(body, dict) and predicate(body):
                return record
        time.sleep(0.02)
    return None


# -- processes -----------------------------------------------------------------------------------
def children_of(pid: int) -> list[int]:
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as file:
            return [int(child) for child in file.read().split()]
    except OSError:
        return []


def process_tree(pid: int) -> list[int]:
    tree, pending = [], [pid]
    while pending:
        current = pending.pop()
        tree.append(current)
        pending.extend(children_of(current))
    return tree


def tree_pss_kib(pid: int) -> int:
    total = 0
    for member in process_tree(pid):
        try:
            with open(f"/proc/{member}/smaps_rollup") as file:
                for line in file:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def end_tree(process: subprocess.Popen) -> None:
    members = process_tree(process.pid)
    for signal_ in (signal.SIGTERM, signal.SIGKILL):
        for member in members:
            try:
                os.kill(member, signal_)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline and any(os.path.exists(f"/proc/{m}") and
                                                  not _zombie(m) for m in members):
            time.sleep(0.02)
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        pass


def _zombie(pid: int) -> bool:
    try:
        with open(f"/proc/{pid}/stat") as file:
            return file.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


class Desktop:
    """Xvfb, a session bus, openbox and trayer, as the client meets them on a desktop."""

    def __init__(self, work: str):
        self.work = work
        self.processes: list[subprocess.Popen] = []
        runtime = os.path.join(work, "runtime")
        os.makedirs(runtime, mode=0o700)
        read_end, write_end = os.pipe()
        self._start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
                     "-nolisten", "tcp", "-noreset"], os.environ, pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": ":" + number,
                    "XDG_RUNTIME_DIR": runtime, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                              "--print-pid=1"], env=self.env, capture_output=True, text=True,
                             check=True).stdout.split("\n")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus[0].strip()
        self.bus_pid = int(bus[1])
        self._start(["openbox"], self.env)
        if shutil.which("trayer"):
            self._start(["trayer", "--edge", "bottom", "--height", "32"], self.env)
        time.sleep(1)

    def _start(self, command, env, pass_fds=()):
        self.processes.append(subprocess.Popen(command, env=env, pass_fds=pass_fds,
                                               stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))

    def stop(self):
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
        try:
            os.kill(self.bus_pid, signal.SIGTERM)
        except ProcessLookupError:
            pass


# -- contenders ----------------------------------------------------------------------------------
class Contender:
    def __init__(self, name: str, work: str, desktop: Desktop):
        self.name = name
        self.home = os.path.join(work, name)
        os.makedirs(self.home)
        self.env = dict(desktop.env, HOME=self.home,
                        XDG_DATA_HOME=os.path.join(self.home, "data"),
                        XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"))

    def command(self, maximised: bool) -> list[str]:
        raise NotImplementedError


class Client(Contender):
    def __init__(self, build, *rest):
        super().__init__("client", *rest)
        self.binary = os.path.join(build, "vantorra")

    def command(self, maximised):
        return [self.binary]  # a game page maximises the window itself


class Bare(Contender):
    def __init__(self, build, *rest):
        super().__init__("bare", *rest)
        self.binary = os.path.join(build, "bare_webview")

    def command(self, maximised):
        return [self.binary] + (["--maximize"] if maximised else []) + [LOGIN]


class Chromium(Contender):
    def __init__(self, binary, *rest):
        super().__init__("chromium", *rest)
        self.binary = binary

    def command(self, maximised):
        flags = [f"--app={LOGIN}", f"--user-data-dir={self.home}/profile", "--no-first-run",
                 "--no-default-browser-check", "--ignore-certificate-errors",
                 "--password-store=basic",
                 # Chromium's own software WebGL, off by default on a machine without a GPU.
                 "--enable-unsafe-swiftshader"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        # The window's size as the others have it: the client's, or maximised like its game window.
        flags.append("--start-maximized" if maximised else "--window-size=600,430")
        return [self.binary] + flags


def start(contender: Contender, maximised: bool):
    site_call("DELETE", "/reports/clear")
    began = time.time()
    process = subprocess.Popen(contender.command(maximised), env=contender.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    return began, process


def measure_start(contender: Contender, watch: str) -> dict:
    began, process = start(contender, False)
    watcher = subprocess.Popen([watch, str(process.pid), "30"], env=contender.env,
                               stdout=subprocess.PIPE, text=True)
    try:
        load = wait_report(lambda b: b.get("event") == "load" and "login.php" in b.get("href", ""),
                           30)
        viewable = watcher.communicate(timeout=30)[0].strip()
        if load is None or not viewable:
            raise RuntimeError(f"{contender.name}: no window or no page load")
        requested = site_call("GET", "/bench/requested")
        time.sleep(2)
        pss = tree_pss_kib(process.pid) / 1024
    finally:
        if watcher.poll() is None:
            watcher.kill()
        end_tree(process)
    return {"viewable_ms": (float(viewable) - began) * 1000,
            "requested_ms": (requested - began) * 1000,
            "loaded_ms": (load["time"] - began) * 1000, "pss_mib": pss}


def measure_fps(contender: Contender, page: str) -> dict:
    site_call("POST", "/bench/start", f"/bench/{page}?{GAME_QUERY}".encode())
    try:
        _, process = start(contender, True)
        try:
            report = wait_report(lambda b: b.get("event") == "fps", 60)
        finally:
            end_tree(process)
    finally:
        site_call("POST", "/bench/start", b"")
    if report is None:
        raise RuntimeError(f"{contender.name}: {page} reported no frame rate")
    body = report["body"]
    return {"fps": body["fps"], "size": f"{body['width']}x{body['height']}",
            "renderer": body.get("renderer")}


# -- figures -------------------------------------------------------------------------------------
def summary(values: list[float]) -> str:
    if not values:
        return "-"
    median = statistics.median(values)
    return f"{median:8.1f} ({min(values):.1f}–{max(values):.1f})"


def print_table(results: dict, names: list[str]) -> None:
    figures = [("exec → window viewable, ms", "viewable_ms", "≤ 1.05× bare"),
               ("exec → login page requested, ms", "requested_ms", "(where the time goes)"),
               ("exec → login page loaded, ms", "loaded_ms", "≤ 1.00× Chromium"),
               ("whole-tree PSS after load, MiB", "pss_mib", "≤ 1.05× bare, ≤ 0.80× Chromium"),
               ("2D canvas game page, fps", "canvas", "≥ 1.00× Chromium"),
               ("WebGL game page, fps", "webgl", "≥ 1.00× bare")]
    print()
    header = f"{'figure':34} " + " ".join(f"{n + ' median (min–max)':>26}" for n in names)
    print(header + f" {'client÷bare':>12} {'client÷chromium':>16}  goal")
    for title, key, goal in figures:
        cells = [summary(results[n][key]) for n in names]
        medians = {n: statistics.median(results[n][key]) if results[n][key] else None
                   for n in names}
        medians.setdefault("bare", None)
        medians.setdefault("chromium", None)
        ratio = lambda other: (f"{medians['client'] / medians[other]:.2f}"
                               if medians.get(other) and medians.get("client") else "-")
        print(f"{title:34} " + " ".join(f"{c:>26}" for c in cells) +
              f" {ratio('bare'):>12} {ratio('chromium'):>16}  {goal}")
    print()
    for name in names:
        for key in ("canvas", "webgl"):
            info = results[name].get(key + "_info")
            if info:
                print(f"{name} {key}: drawn at {info['size']}, renderer {info['renderer']}")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--fps-rounds", type=int, default=3)
    parser.add_argument("--chromium", default=shutil.which("chromium"))
    parser.add_argument("--only", help="a comma-separated subset of client,bare,chromium")
    parser.add_argument("--json", help="also write every measurement to this file")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    watch = os.path.join(build, "window_watch")

    work = tempfile.mkdtemp(prefix="vantorra-bench-")
    desktop = None
    site = subprocess.Popen([sys.executable, os.path.join(ROOT, "tests/site/server.py"),
                             "--cert", os.path.join(build, "certs"), "--https-port",
                             str(HTTPS_PORT), "--http-port", str(HTTP_PORT), "--log",
                             os.path.join(work, "site.log")])
    try:
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", HTTP_PORT), timeout=1).close()
                break
            except OSError:
                time.sleep(0.1)
        desktop = Desktop(work)
        contenders = [Client(build, work, desktop), Bare(build, work, desktop)]
        if args.chromium:
            contenders.append(Chromium(args.chromium, work, desktop))
        else:
            log("chromium not found: measured without it")
        if args.only:
            contenders = [c for c in contenders if c.name in args.only.split(",")]
        names = [c.name for c in contenders]
        results = {n: {"viewable_ms": [], "requested_ms": [], "loaded_ms": [], "pss_mib": [], "canvas": [],
                       "webgl": []} for n in names}
        for contender in contenders:  # the warm-up start: profiles and caches made, not counted
            measure_start(contender, watch)
        for round_ in range(args.rounds):
            order = contenders[round_ % len(contenders):] + contenders[:round_ % len(contenders)]
            for contender in order:
                figures = measure_start(contender, watch)
                for key, value in figures.items():
                    results[contender.name][key].append(value)
                log(f"round {round_ + 1} {contender.name}: " +
                    ", ".join(f"{k} {v:.1f}" for k, v in figures.items()))
        for round_ in range(args.fps_rounds):
            order = contenders[round_ % len(contenders):] + contenders[:round_ % len(contenders)]
            for page in ("canvas", "webgl"):
                for contender in order:
                    figures = measure_fps(contender, page)
                    results[contender.name][page].append(figures["fps"])
                    results[contender.name][page + "_info"] = figures
                    log(f"fps round {round_ + 1} {contender.name} {page}: {figures['fps']:.1f}"
                        f" at {figures['size']}")
        print_table(results, names)
        if args.json:
            with open(args.json, "w") as file:
                json.dump(results, file, indent=1)
    finally:
        if desktop is not None:
            desktop.stop()
        site.terminate()
        site.wait()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
