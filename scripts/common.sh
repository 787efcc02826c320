# Sourced by the other scripts: stops at the first failure and works from the top of the tree.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# What it takes to compile the program.
BUILD_PACKAGES=(g++ cmake ninja-build libssl-dev libicu-dev qt6-base-dev libgl-dev)
# What it takes to show its window in Chinese.
WINDOW_PACKAGES=(qt6-qpa-plugins qt6-translations-l10n fonts-noto-cjk)

# install_missing <Debian package>...
install_missing() {
  local package missing=() as_root=()
  for package in "$@"; do
    [[ $(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) == *"ok installed"* ]] ||
      missing+=("$package")
  done
  [ ${#missing[@]} -gt 0 ] || return 0

  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure <build directory> [CMake option]...
configure() {
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_COMPILE_WARNING_AS_ERROR="${WARNINGS_AS_ERRORS:-OFF}" "${@:2}"
}

# run_tests <build directory>
run_tests() {
  ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$(nproc)"
}
