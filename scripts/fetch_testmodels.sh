#!/usr/bin/env bash
# Fetches the test models Debian ships in assimp-testmodels into DEST_DIR/testmodels, once, and
# prints that folder: the seeds of the mesh readers' fuzzing. The package is downloaded and
# unpacked, never installed. A sibling of fetch_meshes.sh, which fetches libcgal-demo's meshes.
# Usage: fetch_testmodels.sh DEST_DIR
# Exit status: 0 with the folder on stdout; 3 when the package cannot be fetched (one line on
# stderr, so callers can go on without it); 2 on a usage error.
set -euo pipefail

if [ $# -ne 1 ] || [ -z "$1" ]; then
    echo "usage: fetch_testmodels.sh DEST_DIR" >&2
    exit 2
fi
mkdir -p "$1"
dest=$(cd "$1" && pwd)
models=$dest/testmodels
# Written last, so a run cut short leaves no stamp and the next one starts again.
stamp=$models/.fetched
if [ -f "$stamp" ]; then
    echo "$models"
    exit 0
fi
exec 9>"$dest/.fetch_testmodels.lock"
flock 9
if [ -f "$stamp" ]; then
    echo "$models"
    exit 0
fi

unavailable() {
    echo "fetch_testmodels.sh: cannot fetch the test models (Debian package assimp-testmodels): $1" >&2
    exit 3
}
work=$(mktemp -d "$dest/.fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT

sudo=()
sandbox=()
if [ "$(id -u)" -eq 0 ]; then
    # As root, apt hands the download to the _apt user, which cannot write here.
    sandbox=(-o APT::Sandbox::User=root)
else
    sudo=(sudo -n)
fi
download() {
    (cd "$work" && apt-get -qq "${sandbox[@]}" download assimp-testmodels) >"$work/apt.log" 2>&1
}
if ! download; then
    "${sudo[@]}" apt-get update -qq >>"$work/apt.log" 2>&1 || true
    download || unavailable "$(grep -m 1 -E '^(E|W):' "$work/apt.log" || tail -n 1 "$work/apt.log")"
fi
deb=$(find "$work" -maxdepth 1 -name 'assimp-testmodels_*.deb' | head -n 1)
[ -n "$deb" ] || unavailable "apt-get download left no .deb"
dpkg-deb -x "$deb" "$work/pkg" || unavailable "cannot unpack $(basename "$deb")"
root=$work/pkg/usr/share/assimp-testmodels
[ -d "$root" ] || root=$(find "$work/pkg" -type d -name 'models*' | head -n 1)
[ -n "$root" ] && [ -d "$root" ] || unavailable "no models in $(basename "$deb")"

rm -rf "$models"
mv "$root" "$models"
touch "$stamp"
echo "$models"
