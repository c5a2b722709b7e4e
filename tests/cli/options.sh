# Every option's effect on a run, as seen on standard output: formats,
# timing, verbose results, the debug traces, clusters and long forms, the
# settings file, and the options that turn the run of the arguments off.
source "$(dirname "$0")/lib.bash"

FIND_O="match find('o')"
ONE_O='[1, 1] "o"'$'\n'
JSON_O='{
  "results": [
       {
            "posBegin": 1,
            "posEnd": 1,
            "result": "o",
            "tag": ""
       }
  ]
  }'
JSON_EMPTY='{
  "results": [

  ]
  }'

# --- result formats: each form of each option ---------------------------
for args in "-u" "--csv" "-u -u" "--csv=1"; do
  # shellcheck disable=SC2086
  prun $args "$FIND_O" "foo"
  expect_total "csv with $args" '1,1,o,""'$'\n' 1 0
done
prun -u "tag 'x'; matchend find('o'); loop" "fo"
expect_total "csv with tag" '1,1,o,"x"'$'\n' 1 0
for args in "-v" "--json" "-u -v" "-v -u" "--csv --json" "-uv"; do
  # shellcheck disable=SC2086
  prun $args "$FIND_O" "foo"
  expect_total "json with $args" "$JSON_O" 1 0
done
prun -v "$FIND_O" "bar"
expect_total "json without results" "$JSON_EMPTY" 0 0
for args in "-w" "--verbose"; do
  prun "$args" "$FIND_O" "foo bar"
  expect_total "verbose with $args" '[1, 1] "f-->o<--o bar"'$'\n' 1 0
done
prun -w -u "$FIND_O" "foo bar"
expect_total "verbose csv" '1,1,f-->o<--o bar,""'$'\n' 1 0

# --- timing ---------------------------------------------------------------
time_line='^total results: 1, time\(ms\): [0-9]+\.[0-9]{6}$'
for args in "-t" "--time" "--time=5" "-tu" "-t-u" "-ut"; do
  # shellcheck disable=SC2086
  prun $args "$FIND_O" "foo"
  expect_status "time with $args" 0
  CHECKS=$((CHECKS + 1))
  printf '%s' "$OUT" | grep -Eq "$time_line" || fail "time with $args: no timed summary in: $OUT"
done
# A cluster with -t and -u gives CSV as well.
prun -tu "$FIND_O" "foo"
expect_contains "-tu is csv too" '1,1,o,""'
# The letters after a value-taking option in a cluster are dropped.
printf '%s' "$FIND_O" > f.txt
prun -at f.txt "foo"
expect_total "-at takes f.txt, drops t" "$ONE_O" 1 0
# The settings file switches timing on; without -t its value holds.
echo '{"measureTime": true}' > timed.cnf
run -c timed.cnf "$FIND_O" "foo"
CHECKS=$((CHECKS + 1))
printf '%s' "$OUT" | grep -Eq "$time_line" || fail "measureTime from the settings file: $OUT"
prun "$FIND_O" "foo"
expect_total "no timing by default" "$ONE_O" 1 0

# --- debug traces -----------------------------------------------------------
for args in "-x" "--debugcomp"; do
  prun "$args" "$FIND_O" "foo"
  expect_status "$args" 0
  expect_contains "$args" $'\n----- compilation -----\n'
  expect_contains "$args result" "$ONE_O"$'\ntotal results: 1\n'
  expect_lacks "$args only compile" "----- start run -----"
done
for args in "-y" "--debugrun"; do
  prun "$args" "$FIND_O" "foo"
  expect_status "$args" 0
  expect_contains "$args" "----- start run -----"
  expect_contains "$args result" "$ONE_O"$'\ntotal results: 1\n'
  expect_lacks "$args only run" "----- compilation -----"
done
for args in "-z" "--showcode"; do
  prun "$args" "$FIND_O" "foo"
  expect_status "$args" 0
  expect_contains "$args" $'\n----- compiled code -----\n\n'
  expect_contains "$args result" "$ONE_O"$'\ntotal results: 1\n'
done
# Without the options none of the traces appear.
prun "$FIND_O" "foo"
expect_lacks "no traces" "-----"

# --- settings file and log channel ----------------------------------------
# With the log in a buffer, a compile error reaches nobody but the status.
echo '{"logChannel": "buffer"}' > quiet.cnf
run -c quiet.cnf "match find('x" "a"
expect "log into buffer" "" 1
# With a log file, the lines land there.
echo "{\"logChannel\": \"$WORK/run.log\"}" > logged.cnf
run -c logged.cnf "match find('x" "a"
expect "log into file" "" 1
CHECKS=$((CHECKS + 1))
grep -q '^error: ' run.log || fail "log file lacks the error line"
for args in "-c" "--config="; do
  rm -f alt.cnf
  if [ "$args" = "-c" ]; then run -c alt.cnf "$FIND_O" "foo"; else run --config=alt.cnf "$FIND_O" "foo"; fi
  expect_total "settings file with $args" "$ONE_O" 1 0
  CHECKS=$((CHECKS + 1))
  [ -f alt.cnf ] || fail "settings file with $args not created"
done
echo '{"logChannel": "nodot"}' > badlog.cnf
run -c badlog.cnf "$FIND_O" "foo"
expect_status "invalid log channel" 1
expect_contains "invalid log channel" "file error, invalid log file name nodot"
echo '{"positionType": 7' > broken.cnf
run -c broken.cnf "$FIND_O" "foo"
expect_status "malformed settings file" 1
expect_lacks "malformed settings file" "total results"

# --- nearest and block searches ---------------------------------------------
for args in "-f 0.8" "--nearest=0.8" "-f 0.8x" "-f .8e0" "--nearest=+0.8"; do
  # shellcheck disable=SC2086
  prun $args "world" "hello world"
  expect_total "nearest with $args" '[6, 10] "world", "1.00000000"'$'\n' 1 0
done
# The value is read as given: leading white space is skipped.
prun -f " 0.8" "world" "hello world"
expect_total "nearest value with a blank" '[6, 10] "world", "1.00000000"'$'\n' 1 0
prun -f 1 -u "world" "hello world"
expect_total "nearest csv" '6,10,world,1.00000000'$'\n' 1 0
prun -f 1 "world" "hello there"
expect_total "nearest without result" "" 0 0
for args in "-g 0.5" "--block=0.5" "-f 0.5 -g 0.5" "--nearest=0.5 --block=0.5"; do
  # shellcheck disable=SC2086
  prun $args "hello world" "hello world"
  expect_total "block with $args" '[0, 0] "match", "1.00000000"'$'\n' 1 0
done
# -g after -f: the block comparison, not the nearest search.
prun -g 1 -f 1 "world" "world"
expect_total "block wins over nearest" '[0, 0] "match", "1.00000000"'$'\n' 1 0
prun -g 1 "abc" "xyz"
expect_total "block below the threshold" "" 0 0

# --- options that replace the run of the arguments -------------------------
# (The example lists print runs of their own; the request's result line
# "[1, 2] \"zq\"" is what must not appear.)
for args in "-e" "--example" "-m" "--main" "-n" "--single" "--unittest=nosuchtest" "--unittest="; do
  # shellcheck disable=SC2086
  prun $args "match find('zq')" "xzqx"
  expect_lacks "$args runs no request" '[1, 2] "zq"'
done
# The request itself prints that line.
prun "match find('zq')" "xzqx"
expect_total "the request's line" '[1, 2] "zq"'$'\n' 1 0
for args in "--unittest=nosuchtest" "--unittest=" "--unittest=NoSuchTest"; do
  prun "$args" "match find('zq')" "xzqx"
  expect "$args" "" 0
done
prun --unittest=nosuchtest
expect "unknown self-test" "" 0

# A self-test is found by its name in any letter case.
prun --unittest=digits
lower=$OUT
prun --unittest=DiGiTs
CHECKS=$((CHECKS + 1))
[ "$OUT" = "$lower" ] || fail "self-test names are compared after lower-casing"
# -e comes before the self-test in the dispatch.
prun --unittest=digits -n
CHECKS=$((CHECKS + 1))
if [ -n "$lower" ] && [ "$OUT" = "$lower" ]; then fail "-n must win over unittest"; fi

# --- options alone --------------------------------------------------------
# A request without a script ends at once, silently.
for args in "-t" "-u" "-r x" "-s" "-d out.txt" "-o" "-q txt"; do
  # shellcheck disable=SC2086
  prun $args
  expect "only $args" "" 0
done
CHECKS=$((CHECKS + 1))
[ ! -e out.txt ] || fail "-d without a script must write nothing"

finish
