# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the scripts: install what is missing, configure and build.
# shellcheck shell=bash

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# JOBS=N in the environment caps the parallel jobs on a shared machine.
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

# What the programs need to build; what the window needs to show, with or without a display;
# what the tests and the manual pages want besides.
COMPILE_PACKAGES=(cmake ninja-build g++ qt6-base-dev qt6-serialport-dev qt6-l10n-tools)
SHOW_PACKAGES=(qt6-translations-l10n qt6-qpa-plugins fonts-wqy-microhei xvfb xauth xdotool imagemagick)
RUN_PACKAGES=("${COMPILE_PACKAGES[@]}" "${SHOW_PACKAGES[@]}")
BUILD_PACKAGES=("${RUN_PACKAGES[@]}" python3 x11-utils faketime strace help2man man-db bash-completion)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        echo "need root (or sudo) to install: $*" >&2
        return 1
    fi
}

# The Debian packages given that are not installed yet, on one line.
missing_packages() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || printf '%s ' "$p"
    done
}

# Installs the Debian packages given that are not installed yet.
install_packages() {
    local missing
    read -ra missing <<<"$(missing_packages "$@")"
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "installing: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Qt wants a private runtime folder; a bare root shell or CI has none.
use_runtime_dir() {
    if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
        XDG_RUNTIME_DIR=$(mktemp -d)
        export XDG_RUNTIME_DIR
    fi
    chmod 700 "$XDG_RUNTIME_DIR"
}

# Rebuilds in other work trees reuse objects when ccache is there; nothing needs it.
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null; then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR="$ROOT"
fi

# build DIR [cmake options...] [--target TARGET...]: everything, or only the targets named.
build() {
    local dir=$1 options=() targets=()
    shift
    while [ $# -gt 0 ] && [ "$1" != --target ]; do
        options+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    targets=("$@")
    # A new build folder gets Ninja; one made before keeps its generator.
    [ -f "$dir/CMakeCache.txt" ] || options=(-G Ninja "${options[@]}")
    cmake -S "$ROOT" -B "$dir" "${options[@]}" >/dev/null
    cmake --build "$dir" -j"$JOBS" ${targets[@]+--target "${targets[@]}"}
}

# Runs a command as an ordinary user when this is root (nobody, through setpriv), with a home and
# a runtime folder of its own, so what only root passes (a lock file root may remove, a line
# held exclusively) fails here as it does for an operator. Folders it must write are given as
# --writes DIR before the command.
as_ordinary_user() {
    local writes=()
    while [ "${1:-}" = --writes ]; do
        writes+=("$2")
        shift 2
    done
    if [ "$(id -u)" -ne 0 ]; then
        "$@"
        return
    fi
    local home rc=0
    home=$(mktemp -d)
    chown -R nobody:nogroup "$home" ${writes[@]+"${writes[@]}"}
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env HOME="$home" XDG_RUNTIME_DIR="$home" "$@" || rc=$?
    rm -rf "$home"
    return $rc
}

# Whether an ordinary user can run anything here: not where the root folder is closed to others
# (a chroot made in a private temporary folder).
ordinary_user_runs() {
    [ "$(id -u)" -ne 0 ] && return 0
    setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null
}

# Whether an ordinary user may read the tree and run what is built in it (not so under /root).
ordinary_user_reaches() {
    [ "$(id -u)" -ne 0 ] && return 0
    setpriv --reuid=nobody --regid=nogroup --clear-groups test -r "$1/CMakeLists.txt" -a -x "$1"
}

# Runs a command under a private Xvfb unless a display is already there. -noreset: a program
# that connects just as the last client leaves would otherwise find no display.
with_display() {
    if [ -n "${DISPLAY:-}" ]; then
        "$@"
        return
    fi
    local num=99
    while [ -e "/tmp/.X11-unix/X$num" ] || [ -e "/tmp/.X$num-lock" ]; do num=$((num + 1)); done
    Xvfb ":$num" -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset >/dev/null 2>&1 &
    local xvfb=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$num" ] && break; sleep 0.1; done
    local rc=0
    DISPLAY=":$num" "$@" || rc=$?
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    return $rc
}

# Prints the X id of the program's visible window once it is up; fails if the program
# ends first or nothing appears within ten seconds.
find_window() {
    local pid=$1 name=${2:-'^VorquellV1\.1$'} window
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1) || true
        if [ -n "$window" ]; then
            echo "$window"
            return 0
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "the program ended before its window appeared" >&2
            return 1
        fi
        sleep 0.1
    done
    echo "no window named $name appeared" >&2
    return 1
}
