"""The installed client: installed into a prefix with `cmake --install` or as the Debian package
that `cpack` makes, started with the build tree out of its reach, and seen as the desktop's menu
sees it."""

import configparser
import json
import os
import re
import subprocess
import sys

from .procs import descendants_of

CPACK_TIMEOUT = 600
APT_TIMEOUT = 600


def run(argv: list[str], timeout: float = 300, **kwargs) -> subprocess.CompletedProcess:
    """Runs a tool to the end; a failure shows its output."""
    done = subprocess.run(argv, capture_output=True, text=True, timeout=timeout, **kwargs)
    if done.returncode != 0:
        raise AssertionError(f"{argv} failed with {done.returncode}:\n{done.stdout}\n{done.stderr}")
    return done


def install_into(build: str, prefix: str) -> None:
    run(["cmake", "--install", build, "--prefix", prefix])


def build_debian_package(build: str, out: str) -> str:
    """Runs cpack in the build tree; the path of the one package it made in `out`."""
    run(["cpack", "-G", "DEB", "-B", out], cwd=build, timeout=CPACK_TIMEOUT)
    packages = [name for name in os.listdir(out) if name.endswith(".deb")]
    assert len(packages) == 1, packages
    return os.path.join(out, packages[0])


def package_fields(deb: str) -> dict[str, str]:
    """The control fields of a package, as `dpkg-deb -I` lists them."""
    info = run(["dpkg-deb", "-I", deb]).stdout
    return dict(re.findall(r"^ ([A-Za-z-]+): (.*)$", info, re.MULTILINE))


def apt(*args: str) -> None:
    run(["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=300", *args], timeout=APT_TIMEOUT,
        env={**os.environ, "DEBIAN_FRONTEND": "noninteractive"})


def installed_version(package: str) -> str | None:
    """The version of `package` that dpkg has installed, or None."""
    done = subprocess.run(["dpkg-query", "-W", "-f", "${db:Status-Status} ${Version}", package],
                          capture_output=True, text=True)
    status, _, version = done.stdout.partition(" ")
    return version if done.returncode == 0 and status == "installed" else None


def without_tree(tree: str, argv: list[str]) -> list[str]:
    """`argv` run in a mount namespace of its own where `tree` is an empty directory: the
    program and every process it starts see nothing of what was there. Needs root."""
    return ["unshare", "--mount", "--propagation", "private", "--", "sh", "-c",
            'mount -t tmpfs tmpfs "$1" && shift && exec "$@"', "sh", tree, *argv]


def desktop_entry(path: str) -> dict[str, str]:
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return dict(parser["Desktop Entry"])


def loaded_modules(pid: int, file_name: str) -> set[str]:
    """Paths of the files named `file_name` mapped by `pid`'s descendants (the web processes)."""
    found = set()
    for child in descendants_of(pid):
        try:
            with open(f"/proc/{child}/maps", encoding="utf-8", errors="replace") as maps:
                for line in maps:
                    fields = line.split(maxsplit=5)
                    if len(fields) == 6 and os.path.basename(fields[5].rstrip("\n")) == file_name:
                        found.add(fields[5].rstrip("\n"))
        except OSError:
            continue
    return found


_MENU_PROBE = r"""
import json, sys
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gio, Gtk
desktop_id, size = sys.argv[1], int(sys.argv[2])
listed = [a for a in Gio.AppInfo.get_all() if a.get_id() == desktop_id]
entry = listed[0] if listed else None
icon = entry.get_icon() if entry else None
found = Gtk.IconTheme.get_default().lookup_by_gicon(icon, size, 0) if icon else None
print(json.dumps({
    "listed": entry is not None,
    "shown": bool(entry and entry.should_show()),
    "name": entry.get_name() if entry else None,
    "categories": entry.get_categories() if entry else None,
    "executable": entry.get_executable() if entry else None,
    "icon_file": found.get_filename() if found else None,
}))
"""


def menu_entry(env: dict, desktop_id: str, size: int) -> dict:
    """What the desktop's menu makes of the entry `desktop_id` (GIO's application list and GTK's
    icon theme, as a menu reads them): whether it is listed and shown, its name, categories and
    command, and the icon file drawn at `size` pixels."""
    done = run([sys.executable, "-c", _MENU_PROBE, desktop_id, str(size)], timeout=60, env=env)
    return json.loads(done.stdout)
