#!/usr/bin/env bash
# Runs the end-to-end tests against a build made for the stand-in site.
#   tests/e2e/run.sh BUILD_DIR [pytest arguments...]
# BUILD_DIR holds vantorra, skiff_fixture and certs/cert.pem (the certificate the build trusts);
# screenshots and logs of failing tests go to BUILD_DIR/e2e-results.
set -euo pipefail

# Each run gets a loopback of its own, so the stand-in site's fixed ports never meet another
# run's (./dev run beside ./dev test, or two test runs at once).
if [ -z "${E2E_OWN_NETWORK:-}" ] && [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null; then
    export E2E_OWN_NETWORK=1
    exec unshare --net -- bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi

if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [pytest arguments...]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)

# The Debian packages' Python: pytest and the accessibility bindings are installed for it.
python=${E2E_PYTHON:-/usr/bin/python3}

missing=()
for tool in Xvfb openbox trayer xdotool xprop xwininfo wmctrl import dbus-daemon dbus-send openssl; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
for module in pytest pyatspi; do
    "$python" -c "import $module" 2>/dev/null || missing+=("python module $module")
done
if [ ${#missing[@]} -ne 0 ]; then
    echo "e2e: missing ${missing[*]}" >&2
    echo "e2e: install the Debian packages xvfb openbox trayer xdotool x11-utils wmctrl" \
        "imagemagick dbus-x11 notification-daemon at-spi2-core python3-pyatspi python3-pytest" \
        "fonts-noto-cjk" >&2
    exit 2
fi

# Under CI every program and service the tests name must be there: a missing one is a failure,
# never a skipped test.
if [ "${CI:-}" = true ]; then
    for path in "$build/vantorra" "$build/skiff_fixture"; do
        [ -x "$path" ] || missing+=("$path")
    done
    for tool in pulseaudio pactl /usr/lib/notification-daemon/notification-daemon; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    if [ ${#missing[@]} -ne 0 ]; then
        echo "e2e: CI=true and missing ${missing[*]}" >&2
        exit 2
    fi
fi

export VANTORRA_BIN=$build/vantorra
export SKIFF_FIXTURE_BIN=$build/skiff_fixture
export CERT_DIR=$build/certs
export E2E_RESULTS_DIR=$build/e2e-results
export PYTHONDONTWRITEBYTECODE=1
rm -rf "$E2E_RESULTS_DIR"
mkdir -p "$E2E_RESULTS_DIR"

cd "$here"
status=0
"$python" -m pytest -q -rs -o cache_dir="$build/.pytest_cache" "$@" . || status=$?
if [ $status -ne 0 ]; then
    echo "e2e: failed; screenshots and logs in $E2E_RESULTS_DIR" >&2
fi
exit $status
