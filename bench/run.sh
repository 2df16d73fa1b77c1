#!/usr/bin/env bash
# The client against a bare WebKitGTK window and Chromium --app: start-up, memory and game-page
# frame rates, interleaved in one run, then the hot-path micro-benchmarks. See bench/README.md.
#   bench/run.sh [ROUNDS] [FPS_ROUNDS]
set -euo pipefail

# A loopback of its own, so the stand-in site's fixed ports never meet a test run's.
if [ -z "${BENCH_OWN_NETWORK:-}" ] && [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null; then
    export BENCH_OWN_NETWORK=1
    exec unshare --net -- bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi

rounds=${1:-9}
fps_rounds=${2:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench
cd "$root"

missing=()
for package in chromium xvfb openbox trayer dbus-x11 libbenchmark-dev; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if [ ${#missing[@]} -ne 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

# A release build for the stand-in site.
[ -f "$build/certs/cert.pem" ] || bash tests/site/make-cert.sh "$build/certs" >/dev/null
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DVANTORRA_SITE_HOST=127.0.0.1:47443 -DVANTORRA_TEST_TRUST_CERT="$build/certs/cert.pem" \
    >/dev/null
cmake --build "$build" -j"${JOBS:-5}" >/dev/null

python3 bench/compare.py --build "$build" --rounds "$rounds" --fps-rounds "$fps_rounds" \
    --json "$build/compare.json"
echo "Every measurement: $build/compare.json"
echo
"$build/vantorra_bench" --benchmark_min_time=0.2
echo
"$build/skiff_bridge_bench" --benchmark_min_time=0.2
