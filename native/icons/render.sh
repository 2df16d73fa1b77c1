#!/bin/sh
# Renders the checked-in icon set from icon.svg. The build does not run this: re-run it by hand
# after changing icon.svg and check in the outputs.
#   32x32.png 128x128.png 128x128@2x.png  RGBA PNGs
#   icon.icns                             16, 32, 48, 128, 256 and 512 pixels
#   icon.ico                              16, 24, 32, 48, 64 and 256 pixels
set -eu

here=$(cd "$(dirname "$0")" && pwd)
cd "$here"

missing=""
command -v rsvg-convert >/dev/null 2>&1 || missing="$missing librsvg2-bin"
command -v convert >/dev/null 2>&1 || missing="$missing imagemagick"
command -v png2icns >/dev/null 2>&1 || missing="$missing icnsutils"
if [ -n "$missing" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "render.sh: missing Debian packages:$missing (install them as root)" >&2
        exit 1
    fi
    apt-get -o DPkg::Lock::Timeout=600 update
    # shellcheck disable=SC2086 # the list is meant to split into words
    apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends $missing
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One PNG per size, 8-bit RGBA, with no text, time or gamma chunks so that re-rendering an
# unchanged icon.svg gives the same bytes and every decoder reads the same pixels.
render() {
    rsvg-convert --width "$1" --height "$1" --keep-aspect-ratio icon.svg -o "$work/raw-$1.png"
    convert "$work/raw-$1.png" -strip "PNG32:$work/$1.png"
}
for size in 16 24 32 48 64 128 256 512; do
    render "$size"
done

cp "$work/32.png" 32x32.png
cp "$work/128.png" 128x128.png
cp "$work/256.png" 128x128@2x.png
png2icns icon.icns "$work/16.png" "$work/32.png" "$work/48.png" "$work/128.png" \
    "$work/256.png" "$work/512.png" >/dev/null
convert "$work/16.png" "$work/24.png" "$work/32.png" "$work/48.png" "$work/64.png" \
    "$work/256.png" icon.ico

echo "render.sh: wrote 32x32.png 128x128.png 128x128@2x.png icon.icns icon.ico"
