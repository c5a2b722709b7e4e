#!/usr/bin/env bash
# Installs what is missing, configures a Release build in build/ and builds it.
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ make libpoco-dev googletest libgtest-dev libgmock-dev libbenchmark-dev poppler-utils pandoc clang-format)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"

echo
echo "built:"
[ -f build/libparlune.so ] && echo "  build/libparlune.so    the shared library"
[ -x build/parlune ] && echo "  build/parlune          the program"
ls build/modules/*.o 2>/dev/null | sed 's/^/  /;s/$/    object module/'
if [ -x build/parlune ]; then
  echo
  echo "run:  build/parlune \"match find('world')\" \"hello world\""
  echo "      build/parlune -?   (usage)"
fi
