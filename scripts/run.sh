#!/usr/bin/env bash
# Installs what the program alone needs, builds it and opens the window.
source "$(dirname "$0")/common.sh"

# Standard output is left to the program's progress lines.
{
  install_missing "${BUILD_PACKAGES[@]}" "${WINDOW_PACKAGES[@]}"
  configure build -DBUILD_TESTING=OFF
  cmake --build build --target ostrana
} >&2
exec build/bin/ostrana
