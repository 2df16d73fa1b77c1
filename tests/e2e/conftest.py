"""Fixtures of the end-to-end tests.

Environment: SKIFF_FIXTURE_BIN (the skiff fixture program), VANTORRA_BIN (the client built for
the stand-in site), CERT_DIR (cert.pem and key.pem the build trusts; made here when unset),
E2E_RESULTS_DIR (screenshots and logs of failing tests).
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile

import pytest

from harness.app import App, clean_environment
from harness.display import Desktop
from harness.required import missing
from harness.site import Site

HERE = os.path.dirname(os.path.abspath(__file__))
_desktop: Desktop | None = None


def pytest_configure(config):
    # A run stopped with SIGTERM (a driver's time-out) still tears the desktop down.
    def interrupt(signum, frame):
        raise KeyboardInterrupt(f"signal {signum}")

    signal.signal(signal.SIGTERM, interrupt)


def _binary(variable: str) -> str | None:
    path = os.environ.get(variable)
    return path if path and os.access(path, os.X_OK) else None


@pytest.fixture(scope="session")
def results_dir() -> str:
    path = os.environ.get("E2E_RESULTS_DIR") or os.path.join(tempfile.gettempdir(),
                                                             "vantorra-e2e-results")
    os.makedirs(path, exist_ok=True)
    return path


@pytest.fixture(scope="session")
def log_dir(results_dir) -> str:
    path = os.path.join(results_dir, "logs")
    os.makedirs(path, exist_ok=True)
    return path


@pytest.fixture(scope="session")
def cert_dir(tmp_path_factory) -> str:
    path = os.environ.get("CERT_DIR") or str(tmp_path_factory.mktemp("cert"))
    subprocess.run([os.path.join(HERE, "..", "site", "make-cert.sh"), path], check=True)
    return path


@pytest.fixture(scope="session")
def site_server(cert_dir, log_dir):
    site = Site(cert_dir, log_dir).start()
    yield site
    site.stop()


@pytest.fixture
def site(site_server) -> Site:
    """The stand-in site with an empty record and the default login destination."""
    site_server.clear()
    site_server.set_login_query("")
    site_server.set_login_location("")
    return site_server


@pytest.fixture(scope="session")
def desktop(log_dir):
    global _desktop
    _desktop = Desktop(log_dir).start()
    yield _desktop
    _desktop.stop()
    _desktop = None


@pytest.fixture
def x(desktop):
    return desktop.x


@pytest.fixture
def fixture_bin() -> str:
    path = _binary("SKIFF_FIXTURE_BIN")
    if path is None:
        missing("the skiff fixture program (target skiff_fixture) is not built: "
                    "SKIFF_FIXTURE_BIN is unset or not executable")
    return path


@pytest.fixture
def client_bin() -> str:
    path = _binary("VANTORRA_BIN")
    if path is None:
        missing("the vantorra client is not built for the stand-in site: "
                    "VANTORRA_BIN is unset or not executable")
    return path


@pytest.fixture
def launch(desktop, tmp_path, request, results_dir):
    """Starts a program under test: launch(argv, name=...) -> App. Every program started is
    ended when the test ends, and its output kept with the results when the test failed."""
    started: list[App] = []

    def start(argv: list[str], name: str = "app", extra_env: dict | None = None) -> App:
        root = tmp_path / f"{name}-{len(started)}"
        root.mkdir()
        env = clean_environment(desktop.env, str(root))
        env.update(extra_env or {})
        app = App(name, argv, env, str(root), desktop.x)
        started.append(app)
        return app

    yield start

    failed = _failed(request.node)
    for app in started:
        app.stop()
        if failed:
            target = os.path.join(results_dir, _safe_name(request.node.nodeid))
            for path in (app.stderr_path, app.stdout_path):
                if os.path.exists(path):
                    shutil.copy(path, f"{target}.{os.path.basename(path)}")


def _safe_name(nodeid: str) -> str:
    return re.sub(r"[^A-Za-z0-9_.-]+", "_", nodeid)


def _failed(item) -> bool:
    return any(getattr(item, f"rep_{when}", None) is not None and
               getattr(item, f"rep_{when}").failed for when in ("setup", "call"))


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    setattr(item, f"rep_{report.when}", report)
    # Taken here, before the test's fixtures end its programs: the screen as the failure left it.
    if report.failed and report.when in ("setup", "call") and _desktop is not None:
        results = os.environ.get("E2E_RESULTS_DIR") or os.path.join(tempfile.gettempdir(),
                                                                    "vantorra-e2e-results")
        path = os.path.join(results, _safe_name(item.nodeid) + ".png")
        try:
            _desktop.x.screenshot(path)
            report.sections.append(("screenshot", path))
        except (OSError, subprocess.SubprocessError) as error:
            report.sections.append(("screenshot", f"failed: {error}"))


@pytest.fixture(scope="session")
def key_repeat_hold(desktop) -> float:
    """Seconds to hold a key so that the X server sends repeats of it. The server is shown to
    repeat held keys first: a check for one action per press proves nothing without repeats."""
    seconds = 1.5
    presses = desktop.x.presses_while_held("a", seconds)
    assert presses >= 3, f"the X server sent {presses} press(es) of a key held {seconds} s"
    return seconds
