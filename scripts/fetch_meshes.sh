#!/usr/bin/env bash
# Fetches the OFF meshes Debian ships in libcgal-demo into DEST_DIR/meshes, once, and prints
# that folder. The package is downloaded and unpacked, never installed.
# Usage: fetch_meshes.sh DEST_DIR
# Exit status: 0 with the folder on stdout; 3 when the package cannot be fetched (one line on
# stderr, so callers can skip); 2 on a usage error.
set -euo pipefail
# setup.sh beside it, in the source tree and where the install puts both.
# shellcheck source=setup.sh
source "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/setup.sh"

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

umbra_fetch_deb libcgal-demo "$work" || unavailable "$umbra_fetch_error"
data=$work/pkg/usr/share/doc/libcgal-dev/data.tar.gz
[ -f "$data" ] || unavailable "no usr/share/doc/libcgal-dev/data.tar.gz in the package"
tar -xzf "$data" -C "$work" data/meshes || unavailable "no data/meshes in data.tar.gz"
ls "$work"/data/meshes/*.off >/dev/null 2>&1 || unavailable "no .off files in data/meshes"

rm -rf "$meshes"
mv "$work/data/meshes" "$meshes"
touch "$stamp"
echo "$meshes"
