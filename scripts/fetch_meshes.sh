#!/usr/bin/env bash
# Fetches the OFF meshes Debian ships in libcgal-demo into DEST_DIR/meshes, once, and prints
# that folder. The package is downloaded and unpacked, never installed.
# Usage: fetch_meshes.sh DEST_DIR
# Exit status: 0 with the folder on stdout; 3 when the package cannot be fetched (one line on
# stderr, so callers can skip); 2 on a usage error.
set -euo pipefail

if [ $# -ne 1 ] || [ -z "$1" ]; then
    echo "usage: fetch_meshes.sh DEST_DIR" >&2
    exit 2
fi
mkdir -p "$1"
dest=$(cd "$1" && pwd)
meshes=$dest/meshes
# Written last, so a run cut short leaves no stamp and the next one starts again.
stamp=$meshes/.fetched

if [ -f "$stamp" ]; then
    echo "$meshes"
    exit 0
fi

# Several test runs may start at once (ctest -j, the sanitizer tree): one fetches, the others
# wait for its stamp.
exec 9>"$dest/.fetch_meshes.lock"
flock 9
if [ -f "$stamp" ]; then
    echo "$meshes"
    exit 0
fi

unavailable() {
    echo "fetch_meshes.sh: cannot fetch the test meshes (Debian package libcgal-demo): $1" >&2
    exit 3
}

work=$(mktemp -d "$dest/.fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT

sudo=()
sandbox=()
if [ "$(id -u)" -eq 0 ]; then
    sandbox=(-o APT::Sandbox::User=root)
else
    # -n: under ctest no one is there to type a password; it fails at once instead.
    sudo=(sudo -n)
fi

# As root, apt hands the download to the unprivileged _apt user, which cannot write into a
# directory root owns; root downloading as itself is what the caller asked for.
download() {
    (cd "$work" && apt-get -qq "${sandbox[@]}" download libcgal-demo) >"$work/apt.log" 2>&1
}
if ! download; then
    # On a fresh machine the package lists can be empty.
    "${sudo[@]}" apt-get update -qq >>"$work/apt.log" 2>&1 || true
    download || unavailable "$(grep -m 1 -E '^(E|W):' "$work/apt.log" || tail -n 1 "$work/apt.log")"
fi

deb=$(find "$work" -maxdepth 1 -name 'libcgal-demo_*.deb' | head -n 1)
[ -n "$deb" ] || unavailable "apt-get download left no .deb"
dpkg-deb -x "$deb" "$work/pkg" || unavailable "cannot unpack $(basename "$deb")"
data=$work/pkg/usr/share/doc/libcgal-dev/data.tar.gz
[ -f "$data" ] || unavailable "no usr/share/doc/libcgal-dev/data.tar.gz in $(basename "$deb")"
tar -xzf "$data" -C "$work" data/meshes || unavailable "no data/meshes in data.tar.gz"
ls "$work"/data/meshes/*.off >/dev/null 2>&1 || unavailable "no .off files in data/meshes"

rm -rf "$meshes"
mv "$work/data/meshes" "$meshes"
touch "$stamp"
echo "$meshes"
