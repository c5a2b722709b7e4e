#!/usr/bin/env bash
# Builds the compiler's fuzz target fuzz/build/compile_fuzz with clang-14 and
# libFuzzer, under AddressSanitizer and UndefinedBehaviorSanitizer.
#   fuzz/build.sh            build
#   fuzz/build.sh run [secs] build, then fuzz the compiler for secs seconds
#                            (default 600)
# Needs clang-14 and the libFuzzer runtime (Debian: clang-14, libfuzzer-14-dev).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
out="$here/build"
jobs="${JOBS:-2}"
cxx="${CXX_FUZZ:-clang++-14}"

if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "fuzz/build.sh: $cxx not found (install clang-14 and libfuzzer-14-dev)" >&2
  exit 1
fi

mkdir -p "$out/obj"
common=(-std=c++17 -O1 -g -fno-omit-frame-pointer -Wall -Wextra
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -I"$root/src")

# Every library source except the program's entry point and the C interface:
# the fuzz target brings its own main.
mapfile -t sources < <(cd "$root" && find src -name '*.cpp' \
  ! -path 'src/cli/*' ! -name 'interface.cpp' | sort)

export out root cxx
export common_flags="${common[*]}"
printf '%s\n' "${sources[@]}" | xargs -P "$jobs" -n 1 bash -c \
  'read -ra common <<< "$common_flags"; obj="$out/obj/$(echo "$1" | tr "/" "_").o"; \
   "$cxx" "${common[@]}" -fsanitize=fuzzer-no-link -c "$root/$1" -o "$obj"' _

objects=()
for src in "${sources[@]}"; do objects+=("$out/obj/$(echo "$src" | tr '/' '_').o"); done
"$cxx" "${common[@]}" -fsanitize=fuzzer "$here/compile_fuzz.cpp" "${objects[@]}" \
  -lPocoJSON -lPocoEncodings -lPocoFoundation -lpthread -o "$out/compile_fuzz"
echo "built $out/compile_fuzz"

# Other fuzz targets beside this one (fuzz/*_fuzz.cpp) are built over the
# same objects; a target that does not build is reported and skipped.
for target in "$here"/*_fuzz.cpp; do
  name="$(basename "$target" .cpp)"
  [ "$name" = compile_fuzz ] && continue
  if "$cxx" "${common[@]}" -fsanitize=fuzzer "$target" "${objects[@]}" \
       -lPocoJSON -lPocoEncodings -lPocoFoundation -lpthread -o "$out/$name"; then
    echo "built $out/$name"
  else
    echo "fuzz/build.sh: $name did not build; skipped" >&2
  fi
done

if [ "${1:-}" = "run" ]; then
  secs="${2:-600}"
  mkdir -p "$out/corpus" "$out/crashes"
  # A scratch HOME: the target never starts the library, but nothing of the
  # user's may be touched if it ever did.
  export HOME="$out/home"
  mkdir -p "$HOME"
  "$out/compile_fuzz" -max_total_time="$secs" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/crashes/" -dict="$here/compile.dict" \
    "$out/corpus" "$here/seeds" "$here/regressions"
fi
