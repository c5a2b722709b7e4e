#!/usr/bin/env bash
# Builds the tests in which threads share process-wide state (start-up,
# template store and its expansions, buffer table, run-time total) with
# ThreadSanitizer in its own folder and runs them: two threads that start the
# library at the same moment must be free of data races. Usage: tests/tsan/run.sh [build folder]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="${1:-$root/build-tsan}"
mkdir -p "$out/obj"

flags=(-std=c++17 -g -O1 -fsanitize=thread -fno-omit-frame-pointer -fPIC -I"$root/src" -I"$root/tests")

# Every library source except the program's entry point and the C-linkage
# interface; the test needs neither.
mapfile -t sources < <(find "$root/src" -name '*.cpp' ! -path '*/cli/main.cpp' ! -path '*/interface/interface.cpp' | sort)
sources+=("$root/tests/runtime/startup_test.cpp" "$root/tests/runtime/template_test.cpp"
         "$root/tests/runtime/helpers_test.cpp" "$root/tests/interface/LxManagedMem_test.cpp")
# The other tests in which several threads share process-wide state.
shared='Templates.ThreadsShareTheStore:Templates.OtherThreadsCompileWhileOneExpands:ManagedMem.ThreadsHandOutAndReleaseTogether:Helpers.TotalTimeLosesNoAddition'


compile() {
  local src="$1" out="$2"; shift 2
  local obj="$out/obj/$(echo "${src#"$root"/}" | tr '/' '_').o"
  if [[ ! -f "$obj" || "$src" -nt "$obj" ]] || find "$root/src" -name '*.h' -newer "$obj" | grep -q .; then
    g++ "$@" -c "$src" -o "$obj"
  fi
  echo "$obj"
}
export -f compile
export root

objects=$(printf '%s\n' "${sources[@]}" | xargs -P 2 -I{} bash -c 'compile "$@"' _ {} "$out" "${flags[@]}")

g++ -fsanitize=thread -o "$out/startup_tsan" $objects \
  -lgtest -lgtest_main -lPocoJSON -lPocoEncodings -lPocoFoundation -pthread

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" LC_ALL=C.UTF-8 TSAN_OPTIONS="halt_on_error=1 exitcode=66"
# The start-up race can only happen at the first start of a process, so that
# test runs alone, in several fresh processes.
# Each run has a time limit, as every CTest test has: a race that turns into a
# wait fails the check instead of holding it up.
for run in 1 2 3 4 5; do
  timeout 300 "$out/startup_tsan" --gtest_filter='StartupThreads.*' --gtest_brief=1
done
timeout 300 "$out/startup_tsan" --gtest_filter="$shared" --gtest_brief=1
echo "shared state under ThreadSanitizer: clean"
