"""The client installed like a desktop program: into a prefix with `cmake --install` and as the
Debian package that `cpack` makes. Each installed client is started with its build tree out of
reach and must show its window, load the login page and answer a page command (its web-process
extension found where it was installed); the desktop entry, metainfo and icons that come with it
must validate and be what the desktop's menu shows."""

import filecmp
import json
import os
import urllib.parse
import xml.etree.ElementTree as ElementTree

import pytest

from harness import install
from harness.client import Client
from harness.wait import wait_until

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# The test build keeps the default maker's domain.
IDENTIFIER = "vtra.morvik.example"
DESKTOP_ID = IDENTIFIER + ".desktop"
VERSION = "1.2.5"
EXTENSION = "libskiff-bridge.so"
# The theme's size directory of each PNG of native/icons.
ICONS = {"32x32": "32x32.png", "128x128": "128x128.png", "128x128@2": "128x128@2x.png"}


def need_root(what: str) -> None:
    if os.geteuid() == 0:
        return
    if os.environ.get("CI") == "true":
        pytest.fail(f"{what} needs root, and CI runs as root")
    pytest.skip(f"{what} needs root")


@pytest.fixture(scope="module")
def build_dir() -> str:
    binary = os.environ.get("VANTORRA_BIN")
    if not binary or not os.access(binary, os.X_OK):
        pytest.skip("the vantorra client is not built: VANTORRA_BIN is unset or not executable")
    return os.path.dirname(os.path.realpath(binary))


@pytest.fixture(scope="module")
def prefix(build_dir, tmp_path_factory) -> str:
    path = str(tmp_path_factory.mktemp("prefix"))
    install.install_into(build_dir, path)
    return path


def installed_extension(root: str) -> str:
    """The one bridge extension under `root`."""
    found = [os.path.join(directory, EXTENSION) for directory, _, files in os.walk(root)
             if EXTENSION in files]
    assert len(found) == 1, found
    return found[0]


def start_without_build_tree(launch, site, build_dir: str, argv: list[str]) -> Client:
    client = Client(launch(install.without_tree(build_dir, argv), name="vantorra"), site)
    client.wait_page("/vtra/client/login.php")
    return client


def check_runs_as_installed(client: Client, build_dir: str, executable: str, extension: str,
                            window_class: str) -> None:
    """The window is up with the desktop entry's class, the build tree is out of the client's
    reach, the web process loaded the installed extension and a page command gets its answer."""
    assert os.path.realpath(f"/proc/{client.pid}/exe") == os.path.realpath(executable)
    window = client.window()
    wait_until(window.is_viewable, "the installed client's window")
    assert window.wm_class()[1] == window_class
    # What the client sees where the build tree was: nothing.
    assert os.listdir(f"/proc/{client.pid}/root{build_dir}") == []

    modules = wait_until(lambda: install.loaded_modules(client.pid, EXTENSION),
                         "a web process with the bridge extension")
    assert {os.path.realpath(m) for m in modules} == {os.path.realpath(extension)}

    spec = json.dumps({"tag": "installed", "calls": [["greet", {"name": "安装"}]]})
    client.site.set_login_location("/test/invoke.html#" + urllib.parse.quote(spec, safe=""))
    client.log_in()
    answer = client.site.wait_for(
        lambda b: b.get("event") == "invoke" and b.get("tag") == "installed",
        "the installed client's answer to greet", timeout=30)["body"]
    assert answer["ok"] and answer["value"] == "安装", answer


def test_installed_files_validate_and_the_menu_shows_the_entry_with_its_icon(prefix, desktop):
    share = os.path.join(prefix, "share")
    entry_path = os.path.join(share, "applications", DESKTOP_ID)
    install.run(["desktop-file-validate", entry_path])
    assert install.desktop_entry(entry_path) == {
        "Type": "Application",
        "Name": "Vantorra",
        "Comment": "Vantorra",
        "Exec": "vantorra",
        "Icon": IDENTIFIER,
        "Terminal": "false",
        "Categories": "Game;",
        "StartupWMClass": IDENTIFIER,
    }

    metainfo_path = os.path.join(share, "metainfo", IDENTIFIER + ".metainfo.xml")
    install.run(["appstreamcli", "validate", "--no-net", metainfo_path])
    metainfo = ElementTree.parse(metainfo_path).getroot()
    assert metainfo.findtext("id") == IDENTIFIER
    assert metainfo.findtext("launchable[@type='desktop-id']") == DESKTOP_ID
    assert [r.get("version") for r in metainfo.iter("release")] == [VERSION]

    for size, source in ICONS.items():
        icon = os.path.join(share, "icons", "hicolor", size, "apps", IDENTIFIER + ".png")
        assert filecmp.cmp(icon, os.path.join(REPO, "native", "icons", source), shallow=False), \
            icon

    # As for a player who installed into a prefix of their own: its bin and share directories
    # are where the desktop looks.
    env = dict(desktop.env, XDG_DATA_DIRS=share + os.pathsep + "/usr/share",
               PATH=os.path.join(prefix, "bin") + os.pathsep + desktop.env["PATH"])
    menu = install.menu_entry(env, DESKTOP_ID, 128)
    assert menu == {
        "listed": True,
        "shown": True,
        "name": "Vantorra",
        "categories": "Game;",
        "executable": "vantorra",
        "icon_file": os.path.join(share, "icons", "hicolor", "128x128", "apps",
                                  IDENTIFIER + ".png"),
    }


def test_installed_client_runs_with_the_build_tree_gone(prefix, build_dir, launch, site):
    need_root("hiding the build tree in a mount namespace")
    client = start_without_build_tree(launch, site, build_dir,
                                      [os.path.join(prefix, "bin", "vantorra")])
    check_runs_as_installed(client, build_dir, os.path.join(prefix, "bin", "vantorra"),
                            installed_extension(prefix), IDENTIFIER)


def test_debian_package_installs_runs_from_the_menu_entry_and_uninstalls(build_dir, tmp_path,
                                                                         launch, site, desktop):
    need_root("installing the Debian package")
    deb = install.build_debian_package(build_dir, str(tmp_path / "deb"))
    fields = install.package_fields(deb)
    assert (fields["Package"], fields["Version"], fields["Maintainer"]) == \
        ("vantorra", VERSION, "morvik.example")
    # Computed from the binaries: the libraries they link, with the versions their symbols need.
    depends = {d.split(" ")[0]: d for d in fields["Depends"].split(", ")}
    for library in ("libc6", "libstdc++6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libx11-6"):
        assert library in depends, fields["Depends"]
    assert depends["libc6"].startswith("libc6 (>= "), fields["Depends"]

    install.apt("install", "--reinstall", deb)
    try:
        assert install.installed_version("vantorra") == VERSION
        entry = install.desktop_entry(f"/usr/share/applications/{DESKTOP_ID}")
        menu = install.menu_entry(dict(desktop.env, XDG_DATA_DIRS="/usr/share"), DESKTOP_ID, 128)
        assert menu["listed"] and menu["shown"] and menu["name"] == "Vantorra"
        assert menu["icon_file"] == f"/usr/share/icons/hicolor/128x128/apps/{IDENTIFIER}.png"

        client = start_without_build_tree(launch, site, build_dir, entry["Exec"].split())
        check_runs_as_installed(client, build_dir, "/usr/bin/vantorra",
                                installed_extension("/usr/lib"), entry["StartupWMClass"])
        client.choose("退出")
        assert client.wait_exit() == 0
    finally:
        install.apt("purge", "vantorra")
    assert install.installed_version("vantorra") is None
    assert not os.path.exists("/usr/bin/vantorra")
    assert not os.path.exists(f"/usr/share/applications/{DESKTOP_ID}")
