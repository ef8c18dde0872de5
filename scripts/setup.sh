# Sourced by the scripts: installs the Debian packages that are missing, through sudo when not
# root, and configures and builds a tree.

# Packages every build and test run needs.
UMBRA_BUILD_PACKAGES="cmake make g++ pkg-config libgl-dev libgl1-mesa-dri libglu1-mesa-dev freeglut3-dev
libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libx11-dev xvfb xauth xdotool x11-utils libembree-dev"
# The sanitizer build, the fuzzer and the memory check.
UMBRA_CHECK_PACKAGES="clang libclang-rt-14-dev valgrind"
# The benchmarks.
UMBRA_BENCH_PACKAGES="apitrace valgrind"
# Running the program and taking a screenshot of its window.
UMBRA_RUN_PACKAGES="imagemagick"

umbra_install() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    # Through env: sudo drops the caller's environment.
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# umbra_build DIR [cmake options...]: configures DIR from the project root and builds it.
umbra_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
}
