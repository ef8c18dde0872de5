#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh

# shellcheck disable=SC2086
umbra_install $UMBRA_BUILD_PACKAGES $UMBRA_CHECK_PACKAGES

jobs=$(nproc)

echo "== Build and test (warnings are errors)"
umbra_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWERROR=ON -DUMBRA_TESTS=ON
ctest --test-dir build --output-on-failure -j "$jobs"
