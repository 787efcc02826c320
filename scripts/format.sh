#!/usr/bin/env bash
# Formats every C++ file by .clang-format; with --check, only reports what differs and fails.
source "$(dirname "$0")/common.sh"

# One version by name, because others break lines differently.
install_missing clang-format-14

mode=(-i)
[ "${1:-}" != --check ] || mode=(--dry-run --Werror)
find bench config engine tests ui \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format-14 "${mode[@]}"
