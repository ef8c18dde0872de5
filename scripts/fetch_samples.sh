#!/usr/bin/env bash
# Fetches the lab's sample meshes, once, into the samples folder and prints that folder:
# Debian's libcgal-demo (OFF meshes, bunny00.off among them) at its top, and assimp-testmodels
# (OBJ, PLY, STL, glTF and more) under assimp/. The packages are downloaded and unpacked, never
# installed. umbrascope-lab reads a relative --mesh name from there when the working folder does
# not hold it. Installed as umbrascope-samples.
# The folder: $XDG_CACHE_HOME/umbrascope/meshes, else ~/.cache/umbrascope/meshes; one per user,
# shared by every clone and by an installed lab, and kept apart from any source tree.
# Exit status: 0 with the folder on stdout; 3 when libcgal-demo cannot be fetched (one line on
# stderr); 2 on a usage error. assimp-testmodels missing is only a warning. A run that has to
# fetch says so first, in one line on stderr.
set -euo pipefail

case ${1:-} in
'') ;;
-h | --help)
    sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "${BASH_SOURCE[0]}"
    exit 0
    ;;
*)
    echo "usage: ${0##*/} (no arguments; see --help)" >&2
    exit 2
    ;;
esac

# A relative variable would move with the working folder: only absolute ones count, as in the lab.
cache=${XDG_CACHE_HOME:-}
if [ "${cache:0:1}" != / ]; then
    if [ "${HOME:-}" = "" ] || [ "${HOME:0:1}" != / ]; then
        echo "${0##*/}: neither XDG_CACHE_HOME nor HOME is an absolute path" >&2
        exit 2
    fi
    cache=$HOME/.cache
fi

# fetch_meshes.sh and setup.sh beside this script in a source tree, or where the install puts them.
here=$(cd "$(dirname "$(realpath "${BASH_SOURCE[0]}")")" && pwd)
[ -f "$here/fetch_meshes.sh" ] || here=$here/../libexec/umbrascope
[ -f "$here/fetch_meshes.sh" ] ||
    { echo "${0##*/}: no fetch_meshes.sh beside it or in ../libexec/umbrascope" >&2; exit 2; }
# shellcheck source=setup.sh
source "$here/setup.sh"

# libcgal-demo's OFF files land in $cache/umbrascope/meshes, which is the samples folder.
samples=$cache/umbrascope/meshes
# On stderr: stdout is the folder alone, for callers to read.
if [ ! -f "$samples/.fetched" ] || [ ! -f "$samples/assimp/.fetched" ]; then
    echo "${0##*/}: fetching the sample meshes once (about 45 MB): Debian's libcgal-demo and" \
        "assimp-testmodels, unpacked into $samples" >&2
fi
folder=$(bash "$here/fetch_meshes.sh" "$cache/umbrascope") || exit 3

assimp=$folder/assimp
# Written last, so a run cut short leaves no stamp and the next one starts again.
stamp=$assimp/.fetched
if [ ! -f "$stamp" ]; then
    exec 9>"$folder/.fetch_assimp.lock"
    flock 9
fi
if [ ! -f "$stamp" ]; then
    work=$(mktemp -d "$folder/.fetch.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    if umbra_fetch_deb assimp-testmodels "$work" && [ -d "$work/pkg/usr/share/assimp/models" ]; then
        rm -rf "$assimp"
        mv "$work/pkg/usr/share/assimp/models" "$assimp"
        touch "$stamp"
    else
        echo "${0##*/}: warning: cannot fetch assimp-testmodels:" \
            "${umbra_fetch_error:-no usr/share/assimp/models in the package}" >&2
    fi
fi
echo "$folder"
