#!/usr/bin/env bash
# Fetches the test models Debian ships in assimp-testmodels into DEST_DIR/testmodels, once, and
# prints that folder: the seeds of the mesh readers' fuzzing. The package is downloaded and
# unpacked, never installed. A sibling of fetch_meshes.sh, which fetches libcgal-demo's meshes.
# Usage: fetch_testmodels.sh DEST_DIR
# Exit status: 0 with the folder on stdout; 3 when the package cannot be fetched (one line on
# stderr, so callers can go on without it); 2 on a usage error.
set -euo pipefail
# shellcheck source=setup.sh
source "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/setup.sh"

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

umbra_fetch_deb assimp-testmodels "$work" || unavailable "$umbra_fetch_error"
root=$work/pkg/usr/share/assimp-testmodels
[ -d "$root" ] || root=$(find "$work/pkg" -type d -name 'models*' | head -n 1)
[ -n "$root" ] && [ -d "$root" ] || unavailable "no models in the package"

rm -rf "$models"
mv "$root" "$models"
touch "$stamp"
echo "$models"
