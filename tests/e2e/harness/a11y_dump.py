"""Prints the accessibility tree of one process as JSON: what a screen reader would find in its
windows, menus and dialogs (names, roles, checked and default states).

usage: python3 a11y_dump.py PID
Run as a process of its own, with the display's DISPLAY and DBUS_SESSION_BUS_ADDRESS, so a
program that stops answering cannot hold up the test beyond the caller's time-out.
"""

import json
import sys

import pyatspi

STATES = {
    "checked": pyatspi.STATE_CHECKED,
    "showing": pyatspi.STATE_SHOWING,
    "visible": pyatspi.STATE_VISIBLE,
    "default": pyatspi.STATE_IS_DEFAULT,
    "focused": pyatspi.STATE_FOCUSED,
    "enabled": pyatspi.STATE_ENABLED,
    "active": pyatspi.STATE_ACTIVE,
}
# Web content is the engine's business and large; the harness reads pages through the site.
SKIPPED_ROLES = {"document web", "document frame"}
# Roles whose place on the screen the tests compare (button order, menu order) or look at.
PLACED_ROLES = {"push button", "menu item", "check menu item", "icon"}


def node(accessible, depth: int) -> dict | None:
    """The subtree of `accessible`; None when it went away while being read (a menu or dialog
    closing), which the bus reports as an error."""
    try:
        return read_node(accessible, depth)
    except Exception:  # noqa: BLE001 - GLib.GError and friends, whatever the binding raises
        return None


def read_node(accessible, depth: int) -> dict:
    state_set = accessible.getState()
    entry = {
        "role": accessible.getRoleName(),
        "name": accessible.name or "",
        "states": [label for label, state in STATES.items() if state_set.contains(state)],
        "children": [],
    }
    if entry["role"] in PLACED_ROLES:
        try:
            box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            entry["rect"] = [box.x, box.y, box.width, box.height]
        except Exception:  # noqa: BLE001 - no component interface: no place
            pass
    if depth < 25 and entry["role"] not in SKIPPED_ROLES:
        for index in range(accessible.childCount):
            try:
                child = node(accessible.getChildAtIndex(index), depth + 1)
            except Exception:  # noqa: BLE001 - the child went away
                continue
            if child is not None:
                entry["children"].append(child)
    return entry


def main() -> int:
    pid = int(sys.argv[1])
    desktop = pyatspi.Registry.getDesktop(0)
    apps = []
    for app in desktop:
        try:
            if app is None or app.get_process_id() != pid:
                continue
        except Exception:  # noqa: BLE001 - an application leaving the bus
            continue
        entry = node(app, 0)
        if entry is not None:
            apps.append(entry)
    json.dump(apps, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
