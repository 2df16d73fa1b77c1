"""Driving the skiff fixture program: its command lines on standard input and the JSON event
lines it prints."""

import json

from .app import App
from .wait import wait_until

TITLE = "skiff fixture"


class CommandFailed(AssertionError):
    def __init__(self, line: str, error: str):
        super().__init__(f"{line!r} failed: {error}")
        self.error = error


class Fixture:
    def __init__(self, app: App):
        self.app = app

    def __getattr__(self, name):
        return getattr(self.app, name)

    def command(self, name: str, value=None, timeout: float = 20.0):
        """Runs one command and returns its result value; raises CommandFailed with the
        command's error text when it failed. `value` is text (the argument "value") or a dict
        (the arguments as a JSON object)."""
        line = name
        if isinstance(value, dict):
            line += " " + json.dumps(value, ensure_ascii=False)
        elif value is not None:
            line += " " + (str(value).lower() if isinstance(value, bool) else str(value))
        before = len(self.app.events("result"))
        self.app.send(line)
        result = self.app.wait_event("result", timeout=timeout, after=before)
        if not result["ok"]:
            raise CommandFailed(line, result["error"])
        return result.get("value")

    def command_error(self, name: str, value=None) -> str:
        """Runs a command that must fail and returns its error text."""
        try:
            self.command(name, value)
        except CommandFailed as failure:
            return failure.error
        raise AssertionError(f"{name} {value!r} succeeded, an error was expected")

    def query(self) -> dict:
        return self.command("query")

    def window(self):
        return self.app.main_window(TITLE)

    def page_loads(self) -> list[tuple[str, str]]:
        return [(e["phase"], e["url"]) for e in self.app.events("page-load")]

    def wait_loaded(self, url: str, timeout: float = 30.0) -> None:
        wait_until(lambda: ("finished", url) in self.page_loads(),
                   f"the page {url} to finish loading", timeout)

    def invocations(self, command: str | None = None) -> list[dict]:
        return [e for e in self.app.events("invoke") if command is None or e["command"] == command]


def start_fixture(launch, binary: str, url: str, *options: str, name: str = "fixture") -> Fixture:
    """Starts the fixture on `url` and waits for its set-up to have run."""
    fixture = Fixture(launch([binary, *options, url], name=name))
    fixture.app.wait_event("setup", timeout=30)
    return fixture
