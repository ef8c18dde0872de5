#!/usr/bin/env bash
# The line between the lab's two libraries: nothing under src/lab/core includes a lab/gl/ header
# or a GL, GLU, GLUT or EGL header, directly or through another header, and no test of lab_core
# links a GL library.
# Usage: lab_core_line_test.sh SOURCE_DIR CXX TEST_BINARY...
set -u
source_dir=$1
cxx=$2
shift 2
core=$source_dir/src/lab/core
failed=0

fail() {
    echo "FAIL: $*"
    failed=1
}

if [ ! -d "$core" ] || [ -z "$(find "$core" -name '*.cpp' -print -quit)" ]; then
    fail "no sources under $core"
fi

# Written in the files themselves.
if grep -rnE '#[[:space:]]*include[[:space:]]*[<"]lab/gl/' "$core"; then
    fail "src/lab/core includes a lab/gl/ header (above)"
fi
if grep -rnE '#[[:space:]]*include[[:space:]]*[<"](GL|EGL|GLES[0-9]*|KHR)/' "$core"; then
    fail "src/lab/core includes a GL or EGL header (above)"
fi

# Reached through other headers: what the compiler opens for each source.
for source in "$core"/*.cpp; do
    if ! deps=$("$cxx" -std=c++20 -I"$source_dir/src" -M "$source" 2>&1); then
        fail "$cxx could not list the headers of $source: $deps"
        continue
    fi
    reached=$(echo "$deps" | tr ' \\' '\n\n' | grep -E '/lab/gl/|/(GL|EGL|GLES[0-9]*|KHR)/')
    if [ -n "$reached" ]; then
        fail "$source reaches $(echo "$reached" | tr '\n' ' ')"
    fi
done

# What the tests of lab_core load: none of the GL's libraries.
if [ $# -eq 0 ]; then
    fail "no test binaries given"
fi
for binary in "$@"; do
    if ! libs=$(ldd "$binary" 2>&1); then
        fail "ldd could not read $binary: $libs"
        continue
    fi
    gl=$(echo "$libs" | grep -E '\blib(GL|GLU|GLX|EGL|OpenGL|glut|GLdispatch)\.so' |
        awk '{ print $1 }')
    if [ -n "$gl" ]; then
        fail "$(basename "$binary") links $(echo "$gl" | tr '\n' ' ')"
    fi
done

if [ $failed -ne 0 ]; then
    exit 1
fi
echo "src/lab/core reaches no GL header; $# lab_core tests link no GL"
