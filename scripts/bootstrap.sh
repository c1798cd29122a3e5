#!/usr/bin/env bash
# Sets up a fresh Debian machine for the program, builds it, then starts it ("run") or runs every test
# ("test"). Installs only the Debian packages that are missing.
set -euo pipefail

mode=${1:-test}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QZ_BUILD_DIR:-$root/build}

packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
    # the amortization window's chart (Qt Charts needs the OpenGL module's CMake files)
    qt6-charts-dev libqt6opengl6-dev
    libbenchmark-dev
    xvfb xauth fonts-liberation2
    # reading the report files back in the tests
    unrtf poppler-utils
    # the Windows uninstallers: cross-built with mingw-w64, tested under Wine
    g++-mingw-w64-x86-64 wine wine64
    # the Debian package: built by cpack (dpkg-shlibdeps, file), checked by lintian and desktop-file-validate,
    # its first run driven under Xvfb with xdotool (xprop tells its windows apart)
    dpkg-dev file lintian desktop-file-utils xdotool x11-utils
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if ((${#missing[@]})); then
    sudo=""
    if [ "$(id -u)" != 0 ]; then sudo=sudo; fi
    echo "Installing: ${missing[*]}"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"

case "$mode" in
run)
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "No display: starting the program under Xvfb"
        exec xvfb-run -a "$build/bin/quandrivol"
    fi
    exec "$build/bin/quandrivol"
    ;;
test)
    cd "$build"
    exec ctest --output-on-failure -j"$(nproc)"
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
