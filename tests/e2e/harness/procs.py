"""Background processes that the harness starts, and stops again by their own ids."""

import ctypes
import os
import signal
import subprocess
import time

_PR_SET_PDEATHSIG = 1


def _die_with_parent() -> None:
    # Runs in the child before exec: a harness killed outright leaves nothing behind.
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def children_of(pid: int) -> list[int]:
    """Direct children of `pid`, read from /proc."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as stat:
                fields = stat.read().rsplit(b")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            found.append(int(entry))
    return found


def descendants_of(pid: int) -> list[int]:
    """Children, grandchildren and so on of `pid`, deepest first."""
    found = []
    for child in children_of(pid):
        found += descendants_of(child)
        found.append(child)
    return found


def alive(pid: int) -> bool:
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            return stat.read().rsplit(b")", 1)[1].split()[0] != b"Z"
    except OSError:
        return False


def stop_pid(pid: int, grace: float = 3.0) -> None:
    """SIGTERM, then SIGKILL after `grace` seconds; for processes that are not our children."""
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + grace
    while alive(pid) and time.monotonic() < deadline:
        time.sleep(0.05)
    if alive(pid):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


class Background:
    """A process started in a session of its own, so that it and whatever it starts (a web
    view's helper processes, say) can be ended together by the group id."""

    def __init__(self, name: str, argv: list[str], env: dict, log_path: str | None = None,
                 **popen_args):
        self.name = name
        self.argv = argv
        self.log_path = log_path
        log = open(log_path, "ab") if log_path else subprocess.DEVNULL
        popen_args.setdefault("stdout", log)
        popen_args.setdefault("stderr", log)
        popen_args.setdefault("stdin", subprocess.DEVNULL)
        self.process = subprocess.Popen(argv, env=env, start_new_session=True,
                                        preexec_fn=_die_with_parent, **popen_args)
        if log is not subprocess.DEVNULL:
            log.close()

    @property
    def pid(self) -> int:
        return self.process.pid

    def running(self) -> bool:
        return self.process.poll() is None

    def stop(self, grace: float = 3.0) -> int | None:
        """Ends the process group that this process leads; returns the exit code."""
        if self.process.poll() is None:
            self._signal_group(signal.SIGTERM)
            try:
                self.process.wait(grace)
            except subprocess.TimeoutExpired:
                self._signal_group(signal.SIGKILL)
                self.process.wait(grace)
        # Helpers of the group may outlive their leader.
        self._signal_group(signal.SIGKILL)
        return self.process.returncode

    def _signal_group(self, sig: int) -> None:
        try:
            os.killpg(self.process.pid, sig)
        except (ProcessLookupError, PermissionError):
            pass
