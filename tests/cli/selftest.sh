# The hidden option unittest: a self-test picked by name, after the start-up
# with the settings file; nothing for other names; never a failing status.
source "$(dirname "$0")/lib.bash"

NUMBER=$'-\u0D67.\u0D68\u0D69\u0D6A'
DIGITS="non arabic digits test: are international digits interpreted correctly?

$NUMBER should match (equivalent to -1.234) 
digits match: '$NUMBER'

"

prun --unittest=digits
expect "digits test" "$DIGITS" 0
# Compared after lower-casing.
prun --unittest=Digits
expect "name in mixed case" "$DIGITS" 0

for name in nosuch digits2 nearestalg ""; do
  prun "--unittest=$name"
  expect "unknown test name '$name'" "" 0
done

# The example branches come first.
prun --unittest=digits -e
expect_lacks "examples before the self-test" "non arabic digits test"

# The file tests work in the application folder of the settings file.
APP=$WORK/app
mkdir -p "$APP/test"
sed -i "s|\"appPath\": *\"[^\"]*\"|\"appPath\": \"  $APP \"|" "$CNF"
grep -q "\"appPath\": \"  $APP \"" "$CNF" || fail "settings file without the scratch application folder"
prun --unittest=split
expect_status "split test" 0
expect_file "split input" "$APP/testin.txt" "    test1 test2    test3   "
[ -f "$APP/testout.txt" ] || fail "split test wrote no output file"
expect_contains "split string operation" $'string operation\ntest1\ntest2\ntest3\n\nfile operation\n'

printf 'one testSrc, two testSrc' > "$APP/test/replace.txt"
prun --unittest=filereplace
expect "file replace test" $'new file: \none testDst, two testDst\n\n' 0
expect_file "file replace output" "$APP/test/replace.txt_" "one testDst, two testDst"

# Nothing of these tests lands in the current folder but the examples file
# that -e writes.
for entry in "$WORK"/*; do
  case ${entry##*/} in app|home|parlune.cnf|examples.json) ;; *) fail "unexpected file ${entry##*/}" ;; esac
done

# The interface walk starts the library with the default settings file of the
# user's home. Run it under a user id without an entry in the user database,
# whose home is then the scratch HOME; that needs root and setpriv.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  uid=50000
  while getent passwd "$uid" >/dev/null; do uid=$((uid + 1)); done
  printf 'a test file with apple and award, tests and best.\n' > test.txt
  printf 'mine\n' > conf.c
  chmod 777 "$WORK" "$HOME"
  chmod 666 "$CNF" test.txt conf.c
  OUT=$(setpriv --reuid="$uid" --regid="$uid" --clear-groups "$PARLUNE" -c "$CNF" --unittest=interface; rc=$?; printf x; exit $rc)
  RC=$?
  OUT=${OUT%x}
  expect_status "interface walk" 0
  expect_contains "interface walk start" $'getErr: system error, address(0x1) not found in buffer\n'
  expect_contains "interface walk version" $'Version: 1.0.3\n\n'
  expect_contains "interface walk replace" $'source replace result: true \'Find the words ___, ___ plus ___.\'\n\n'
  expect_contains "interface walk settings store" "store config in conf.c, result:true"
  expect_file "user's conf.c untouched" conf.c $'mine\n'
  [ -e testout.txt ] && fail "interface walk wrote testout.txt into the current folder"
  [ -e templates.c ] && fail "interface walk wrote templates.c into the current folder"
  rm -f test.txt conf.c
fi

finish
