#!/usr/bin/env bash
# Installs what is missing, compiles every source of the program for 64-bit Windows, and runs the
# platform tests under Wine. The program itself cannot be linked: see tests/wine/toolchain.cmake.
source "$(dirname "$0")/common.sh"

install_missing "${BUILD_PACKAGES[@]}" libgtest-dev python3 g++-mingw-w64-x86-64-posix wine wine64

configure build-windows --toolchain "$PWD/tests/wine/toolchain.cmake"
cmake --build build-windows --target ostrana_engine ostrana_config ostrana_ui \
  ui/CMakeFiles/ostrana.dir/main.cpp.obj platform_tests standard_output_probe

export WINEPREFIX="$PWD/build-windows/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=" # no downloads, no desktop menus
export LC_ALL=C.UTF-8 # or Wine could not store Chinese names
unset DISPLAY WAYLAND_DISPLAY

# One server for the whole run. It belongs to this prefix alone and ends its processes with it.
mkdir -p "$WINEPREFIX"
trap 'wineserver --kill; wineserver --wait' EXIT
wineserver --persistent
/usr/lib/wine/wine64 wineboot --init
run_tests build-windows
