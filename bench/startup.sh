#!/usr/bin/env bash
# Start-up benchmark: how long the client takes from launch until its window is on screen and
# the site has served its login page, as a ratio to a bare WebKitGTK window asking for the same
# page in the same run.
#   bench/startup.sh BUILD_DIR [RUNS]
# BUILD_DIR is a build for the stand-in site (./dev test makes build/test); the page request is
# seen in the stand-in site's request log.
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-10}
root=$(cd "$(dirname "$0")/.." && pwd)
port=47443
work=$(mktemp -d)

cleanup() {
    kill "${site:-}" "${xvfb:-}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb :97 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=:97
python3 "$root/tests/site/server.py" --cert "$build/certs" --https-port $port \
    --http-port 47080 --log "$work/site.log" >/dev/null 2>&1 &
site=$!
sleep 1
url="https://127.0.0.1:$port/vtra/client/login.php"

now() { date +%s.%N; }

# Seconds from launch of "$@" until the site has served the login page and the program's window
# is on screen; the program is then ended.
time_client() {
    local start end pid
    : >"$work/site.log"
    start=$(now)
    HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CACHE_HOME=$work/home/cache "$@" \
        >/dev/null 2>&1 &
    pid=$!
    xdotool search --sync --onlyvisible --pid "$pid" >/dev/null
    until grep -q "login.php" "$work/site.log"; do sleep 0.005; done
    end=$(now)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -rf "$work/home"
    echo "$end - $start" | bc
}

client=()
bare=()
for _ in $(seq "$runs"); do
    client+=("$(time_client "$build/vantorra")")
    bare+=("$(time_client "$build/bare_webview" "$url")")
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
c=$(median "${client[@]}")
b=$(median "${bare[@]}")
printf 'client start-up  %.3f s (median of %d)\n' "$c" "$runs"
printf 'bare web view    %.3f s (median of %d)\n' "$b" "$runs"
printf 'ratio            %.2f\n' "$(echo "$c / $b" | bc -l)"
