# Sourced by the scripts: installs the Debian packages that are missing, through sudo when not
# root, configures and builds a tree, and downloads and unpacks a package without installing it.

# Building the programs and their tools (tools/ needs libpng and Xlib; the lab reads mesh files
# through assimp and casts its rays with Embree).
UMBRA_BUILD_PACKAGES="cmake make g++ pkg-config libgl-dev libglu1-mesa-dev freeglut3-dev
libpng-dev libx11-dev libassimp-dev libembree-dev"
# The lab's snapshots draw through EGL, with no X server.
UMBRA_BUILD_PACKAGES+=" libegl-dev"
# Running it: Mesa's software driver, and xdpyinfo to see whether there is a display.
UMBRA_RUN_PACKAGES="libgl1-mesa-dri x11-utils"
# Mesa's EGL, whose surfaceless platform the lab's snapshots use.
UMBRA_RUN_PACKAGES+=" libegl-mesa0"
# Running it with no display: a private X server, and xdotool to find the window for its
# screenshot (taken by the project's own window_grab).
UMBRA_HEADLESS_PACKAGES="xvfb xdotool"
# The test suite on top of a headless run: GoogleTest and GoogleMock (x11-utils gives the
# end-to-end tests xprop), and ImageMagick, which reads the lab's PNG files apart from the
# writer that made them. groff-base and bsdextrautils (col) render the man pages as man shows
# them.
UMBRA_TEST_PACKAGES="libgtest-dev libgmock-dev imagemagick groff-base bsdextrautils"
# The sanitizer build, the fuzzer and the memory check. libclang-rt-dev, not a versioned
# libclang-rt-N-dev: it comes with clang from the same source package and depends on the
# runtime of the default clang, the one holding its ASan, UBSan and libFuzzer libraries.
UMBRA_CHECK_PACKAGES="clang libclang-rt-dev valgrind"
# The format check of the test command: the code against the project's .clang-format.
UMBRA_FORMAT_PACKAGES="clang-format"
# The benchmarks, python3 for their report (standard library only), and gnuplot (without X)
# for their plots.
UMBRA_BENCH_PACKAGES="libbenchmark-dev apitrace python3 gnuplot-nox time"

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
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "Missing Debian packages: ${missing[*]}" >&2
            echo "There is no sudo to install them; as root, run:" >&2
            echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    # Through env: sudo drops the caller's environment.
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Parallel jobs for builds and test runs: UMBRA_JOBS, or one per core.
umbra_jobs() { echo "${UMBRA_JOBS:-$(nproc)}"; }

# umbra_build DIR [cmake options...]: configures DIR from the project root and builds it.
umbra_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j "$(umbra_jobs)"
}

# umbra_fetch_deb PACKAGE WORK: downloads PACKAGE's .deb into the folder WORK and unpacks it
# into WORK/pkg, never installing it. When the download fails the package lists are updated
# (they can be empty on a fresh machine) and it is tried once more. On failure it returns 1 with
# one line on why in umbra_fetch_error.
umbra_fetch_deb() {
    local package=$1 work=$2 deb
    local log=$work/apt.log sudo=() sandbox=()
    umbra_fetch_error=
    if [ "$(id -u)" -eq 0 ]; then
        # As root, apt hands the download to the unprivileged _apt user, which cannot write into
        # a folder root owns; root downloading as itself is what the caller asked for.
        sandbox=(-o APT::Sandbox::User=root)
    else
        # -n: under ctest no one is there to type a password; it fails at once instead.
        sudo=(sudo -n)
    fi
    local download=(apt-get -qq "${sandbox[@]}" download "$package")
    if ! (cd "$work" && "${download[@]}") >"$log" 2>&1; then
        "${sudo[@]}" apt-get update -qq >>"$log" 2>&1 || true
        # The reason given is this second try's.
        if ! (cd "$work" && "${download[@]}") >"$log" 2>&1; then
            umbra_fetch_error=$(grep -m 1 -E '^(E|W):' "$log" || tail -n 1 "$log")
            return 1
        fi
    fi
    deb=$(find "$work" -maxdepth 1 -name "${package}_*.deb" | head -n 1)
    if [ -z "$deb" ]; then
        umbra_fetch_error="apt-get download left no .deb"
        return 1
    fi
    if ! dpkg-deb -x "$deb" "$work/pkg" 2>>"$log"; then
        umbra_fetch_error="cannot unpack $(basename "$deb")"
        return 1
    fi
}
