# SPDX-License-Identifier: GPL-3.0-or-later
# Qt for Windows, cross-built with MinGW-w64 from Debian's own source packages of qtbase and
# qtserialport, once per machine. This file is the recipe: the folder it builds into is named
# after a hash of it, so a changed recipe builds a new Qt and an unchanged one is reused.
# shellcheck shell=bash

QT_WINDOWS_VERSION=6.4.2
QT_WINDOWS_SOURCES=(qt6-base qt6-serialport)
# Debian's host Qt runs moc, rcc and uic for the cross build; it must be the same version.
QT_WINDOWS_HOST_PACKAGES=(qt6-base-dev qt6-base-dev-tools qt6-l10n-tools)
QT_WINDOWS_JOBS=$((JOBS < 8 ? JOBS : 8))

# Only what the product uses: Core, Gui, Widgets, Test and SerialPort, the windows and offscreen
# platforms. OpenGL is off as configure's -no-opengl turns it off, its run-time loader with it
# (the windows platform does not build with one and not the other); freetype is bundled because the offscreen platform needs it on
# Windows; wintab and Direct2D are off because their headers are missing from the sources or
# from MinGW.
QT_WINDOWS_OPTIONS=(
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DINPUT_opengl=no -DFEATURE_vulkan=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF
    -DFEATURE_dbus=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_icu=OFF -DFEATURE_fontconfig=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF -DFEATURE_freetype=ON
    -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
)

# The cross toolchain, written into the prefix; the product's build uses the same file.
qt_windows_toolchain() {
    cat <<'EOF'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
EOF
}

QT_WINDOWS_MACHINE_CACHE=${QT_WINDOWS_MACHINE_CACHE:-/var/cache/vorquell/qt-windows}

# The folder Qt for Windows lives in: per machine for root, per user otherwise, or
# VORQUELL_QT_WINDOWS_CACHE. The hash covers the recipe itself (its version, options, toolchain and
# steps), not its comments nor the tree around it.
qt_windows_prefix() {
    local base hash
    if [ -n "${VORQUELL_QT_WINDOWS_CACHE:-}" ]; then
        base=$VORQUELL_QT_WINDOWS_CACHE
    elif [ "$(id -u)" -eq 0 ]; then
        base=$QT_WINDOWS_MACHINE_CACHE
    else
        base=${XDG_CACHE_HOME:-$HOME/.cache}/vorquell/qt-windows
    fi
    hash=$({
        echo "$QT_WINDOWS_VERSION ${QT_WINDOWS_SOURCES[*]} ${QT_WINDOWS_OPTIONS[*]}"
        declare -f qt_windows_toolchain qt_windows_fetch_sources qt_windows_build
    } | sha256sum | cut -c1-12)
    echo "$base/$QT_WINDOWS_VERSION-$hash"
}

# The machine's build of this recipe, for an ordinary user who may read it but not lock it for
# writing: printed when it is complete, after waiting for a build of it under way. The mark
# is made last and an incomplete build is only ever removed under the writer's lock, so a marked
# build stays whole while it is read. Fails when there is none to use.
qt_windows_machine_build() {
    local machine lock
    [ "$(id -u)" -ne 0 ] && [ -z "${VORQUELL_QT_WINDOWS_CACHE:-}" ] || return 1
    machine=$QT_WINDOWS_MACHINE_CACHE/$(basename "$(qt_windows_prefix)")
    [ -r "$machine.lock" ] || return 1
    exec {lock}<"$machine.lock"
    flock -s "$lock"
    if [ -f "$machine/.complete" ]; then
        exec {lock}<&-
        echo "$machine"
        return 0
    fi
    exec {lock}<&-
    return 1
}

# Downloads the source packages through a private list of Debian's archive; the system's own
# lists and sources stay as they are.
qt_windows_fetch_sources() {
    local dir=$1
    mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
        >"$dir/sources.list"
    local apt=(apt-get -q -o Dir::Etc::SourceList="$dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
        -o Dir::State::Lists="$dir/lists" -o Dir::Cache="$dir/cache" -o APT::Sandbox::User=root)
    "${apt[@]}" update >/dev/null
    (cd "$dir" && "${apt[@]}" source --download-only "${QT_WINDOWS_SOURCES[@]}" >/dev/null)
    local source
    for source in "${QT_WINDOWS_SOURCES[@]}"; do
        if ! compgen -G "$dir/${source}_$QT_WINDOWS_VERSION*.orig.tar.xz" >/dev/null; then
            echo "Debian's $source is not version $QT_WINDOWS_VERSION, which the host Qt and this recipe are" >&2
            return 1
        fi
    done
}

# Runs a step with its output in a log, shown when it fails.
qt_windows_step() {
    local log=$1
    shift
    if ! "$@" >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "failed: $* (whole log: $log)" >&2
        return 1
    fi
}

# Builds Qt into the prefix unless a complete build is there. Two scripts at once on one machine
# wait for each other; a build cut off midway is started again from scratch.
qt_windows_build() {
    local prefix=$1 start work
    mkdir -p "$(dirname "$prefix")"
    exec {qt_lock}>"$prefix.lock"
    flock "$qt_lock"
    if [ -f "$prefix/.complete" ]; then
        exec {qt_lock}>&-
        return 0
    fi
    start=$(date +%s)
    rm -rf "$prefix" "$(dirname "$prefix")"/build.*
    work=$(mktemp -d "$(dirname "$prefix")/build.XXXXXX")
    echo "building Qt $QT_WINDOWS_VERSION for Windows into $prefix (once per machine)"
    qt_windows_fetch_sources "$work/apt"
    tar -C "$work" -xf "$work/apt"/qt6-base_*.orig.tar.xz
    tar -C "$work" -xf "$work/apt"/qt6-serialport_*.orig.tar.xz
    mkdir -p "$prefix"
    qt_windows_toolchain >"$prefix/mingw-w64-x86_64.cmake"
    qt_windows_step "$work/qtbase-configure.log" cmake -S "$work"/qtbase-everywhere-src-* \
        -B "$work/qtbase-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64-x86_64.cmake" \
        -DCMAKE_INSTALL_PREFIX="$prefix" "${QT_WINDOWS_OPTIONS[@]}"
    qt_windows_step "$work/qtbase-build.log" cmake --build "$work/qtbase-build" -j"$QT_WINDOWS_JOBS"
    qt_windows_step "$work/qtbase-install.log" cmake --install "$work/qtbase-build"
    qt_windows_step "$work/qtserialport-configure.log" "$prefix/bin/qt-cmake" \
        -S "$work"/qtserialport-everywhere-src-* -B "$work/qtserialport-build" -G Ninja -DCMAKE_BUILD_TYPE=Release
    qt_windows_step "$work/qtserialport-build.log" cmake --build "$work/qtserialport-build" -j"$QT_WINDOWS_JOBS"
    qt_windows_step "$work/qtserialport-install.log" cmake --install "$work/qtserialport-build"
    # The MinGW run-time libraries the programs need go beside Qt's, stripped of their debug
    # information (libstdc++ is 23 MB with it, 2 MB without).
    local dll
    for dll in libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll; do
        x86_64-w64-mingw32-strip -o "$prefix/bin/$dll" \
            "$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")"
    done
    rm -rf "$work"
    echo "$(($(date +%s) - start))" >"$prefix/.build-seconds"
    touch "$prefix/.complete"
    exec {qt_lock}>&-
    echo "Qt for Windows built in $(cat "$prefix/.build-seconds") s with -j$QT_WINDOWS_JOBS"
}
