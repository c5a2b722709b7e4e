# The C example of the guide (docs/examples/match.c) as a reader builds it:
# compiled as C99 with warnings as errors against libparlune.so, run with a
# scratch settings file, its output checked. Its header
# docs/examples/parlune.h must declare exactly the C-linkage functions of
# the library, with the library's own parameter types.
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
source "$ROOT/tests/cli/lib.bash"

EXAMPLES=$ROOT/docs/examples
LIBDIR=$(dirname "$PARLUNE")
[ -f "$LIBDIR/libparlune.so" ] || { echo "no libparlune.so beside $PARLUNE"; exit 1; }
CC=${CC:-cc}
CXX=${CXX:-c++}
# A client of a sanitized library must link the sanitizer runtime first.
SANITIZE=
grep -qa 'libasan\.so' "$LIBDIR/libparlune.so" && SANITIZE="-fsanitize=address,undefined"

# The header agrees with the library's declarations: compiled together as
# C++ with C linkage, any other parameter type is a conflicting declaration.
printf '#include "interface/interface.h"\n#include "parlune.h"\n' > both.cpp
CHECKS=$((CHECKS + 1))
"$CXX" -std=c++17 -fsyntax-only -DPARLUNE_C_LINKAGE=1 -I"$ROOT/src" -I"$EXAMPLES" \
  $(pkg-config --cflags-only-I poco 2>/dev/null) both.cpp > both.log 2>&1 ||
  { fail "parlune.h conflicts with interface.h"; cat both.log; }

# ... and names every C-linkage function, no more and no fewer.
library_names=$(sed -n 's/^PARLUNE_C [^(]*[ *]\([A-Za-z]*\)(.*/\1/p' "$ROOT/src/interface/interface.h" | sort)
header_names=$(sed -n 's/^[a-z][a-z ]*[ *]\([A-Za-z]*\)(.*/\1/p' "$EXAMPLES/parlune.h" | sort)
CHECKS=$((CHECKS + 1))
[ "$(echo "$library_names" | wc -l)" -ge 50 ] || fail "found only $(echo "$library_names" | wc -l) C-linkage functions"
CHECKS=$((CHECKS + 1))
[ "$library_names" = "$header_names" ] ||
  { fail "parlune.h and interface.h name other functions"; diff <(echo "$library_names") <(echo "$header_names"); }

CHECKS=$((CHECKS + 1))
if "$CC" -std=c99 -Wall -Wextra -Werror -pedantic $SANITIZE -o match "$EXAMPLES/match.c" \
     -L"$LIBDIR" -lparlune -Wl,-rpath,"$LIBDIR" > cc.log 2>&1; then
  OUT=$(./match "$CNF" 2> stderr.txt; rc=$?; printf x; exit $rc)
  RC=$?
  OUT=${OUT%x}
  expect "the example's output" 'parlune 1.0.3
4 results
0: [15, 19] apple (a-word)
1: [22, 24] ape (a-word)
2: [26, 28] and (a-word)
3: [30, 34] award (a-word)
JSON: 547 bytes
cannot compile: end of group missing
' 0
  CHECKS=$((CHECKS + 1))
  [ -s stderr.txt ] && fail "the example writes to standard error: $(cat stderr.txt)"
  CHECKS=$((CHECKS + 1))
  [ -f "$CNF" ] || fail "the example did not use the settings file it was given"
else
  fail "match.c does not compile"
  cat cc.log
fi
finish
