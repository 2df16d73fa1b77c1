"""What a program shows in its menus and dialogs, read through the accessibility bus."""

import json
import os
import subprocess
import sys
from dataclasses import dataclass, field

DUMP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "a11y_dump.py")


@dataclass
class Node:
    role: str
    name: str
    states: set[str]
    children: list["Node"] = field(default_factory=list)
    rect: tuple[int, int, int, int] | None = None  # x, y, width, height on the screen

    @staticmethod
    def of(entry: dict) -> "Node":
        rect = tuple(entry["rect"]) if "rect" in entry else None
        return Node(entry["role"], entry["name"], set(entry["states"]),
                    [Node.of(child) for child in entry["children"]], rect)

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()

    def find(self, role: str) -> list["Node"]:
        return [n for n in self.walk() if n.role == role]


@dataclass
class Dialog:
    name: str  # the accessible name, which GTK takes from the message kind ("Information")
    texts: list[str]
    buttons: list[str]
    default_button: str | None
    button_centers: dict[str, tuple[int, int]] = field(default_factory=dict)


def tree(env: dict, pid: int, timeout: float = 20.0) -> list[Node]:
    """The accessible applications of process `pid` (usually one)."""
    result = subprocess.run([sys.executable, DUMP, str(pid)], env=env, capture_output=True,
                            timeout=timeout)
    if result.returncode != 0:
        raise OSError(f"a11y dump failed: {result.stderr.decode('utf-8', 'replace')[-2000:]}")
    return [Node.of(entry) for entry in json.loads(result.stdout or b"[]")]


def showing_menu_items(env: dict, pid: int) -> list[Node]:
    """The items of the program's menus that are on the screen now, top to bottom."""
    items = []
    for app in tree(env, pid):
        for menu in app.find("menu"):
            if "showing" in menu.states:
                items += [n for n in menu.children
                          if n.role in ("menu item", "check menu item") and "showing" in n.states]
    return sorted(items, key=lambda n: n.rect[1] if n.rect else 0)


def dialogs(env: dict, pid: int) -> list[Dialog]:
    """The message dialogs the program shows now. Their titles are the window manager's: read
    them from the X windows."""
    found = []
    for app in tree(env, pid):
        for window in app.children:
            if window.role not in ("alert", "dialog") or "showing" not in window.states:
                continue
            texts = [n.name for n in window.walk() if n.role == "label" and n.name]
            buttons = sorted((n for n in window.walk()
                              if n.role == "push button" and "showing" in n.states),
                             key=lambda n: n.rect[0] if n.rect else 0)
            default = next((b.name for b in buttons if "default" in b.states), None)
            centers = {b.name: (b.rect[0] + b.rect[2] // 2, b.rect[1] + b.rect[3] // 2)
                       for b in buttons if b.rect}
            found.append(Dialog(window.name, texts, [b.name for b in buttons], default, centers))
    return found
