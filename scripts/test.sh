#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: once in a release build, once
# in a build with AddressSanitizer and UndefinedBehaviorSanitizer, where any report fails.
source "$(dirname "$0")/common.sh"

install_missing "${BUILD_PACKAGES[@]}" "${WINDOW_PACKAGES[@]}" \
  libgtest-dev openssl python3 xvfb xauth openbox wmctrl xdotool x11-utils imagemagick

configure build-test
cmake --build build-test
run_tests build-test

configure build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTRANA_SANITIZE=ON
cmake --build build-sanitize
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions='$PWD/tests/lsan.supp':print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
run_tests build-sanitize
