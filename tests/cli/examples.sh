# The built-in examples run from the command line: the layout the runner
# prints for the single example, the verdict and exit status of every list,
# the examples file written by -e, and runs that must never read the terminal.
source "$(dirname "$0")/lib.bash"

# Checks of this file, beside those of lib.bash.
ok() { CHECKS=$((CHECKS + 1)); }
expect_eq() {
  CHECKS=$((CHECKS + 1))
  if [ "$2" != "$3" ]; then
    fail "$1"
    echo "--- expected"; printf '%s' "$2" | head -c 2000; echo
    echo "--- got";      printf '%s' "$3" | head -c 2000; echo
  fi
}
expect_rc() {
  CHECKS=$((CHECKS + 1))
  [ "$2" = "$3" ] || fail "$1: exit status $3, expected $2"
}

SEP=-------------------------------------------------------------------------------

# The single example, byte for byte: separator, number, title, script, text,
# results with their positions, summary, closing separator and verdict.
title="task: match JSON element where  sub element cat is '127.0.4.1', *.bites is 0, status: 0 and url is an IPv4
how:  find cat, then bites, status and url one after the other, each only if the one
      before matched, reset the result if one is missing"
script="match find( '{\"cat\": \"127.0.4.1\"' ) 
ifMatch match find( '\"bites\": 0' ) 
ifMatch match find( '\"status\": 0' ) 
ifMatch match find( '\"url\": \"' pure[0,255] '.' pure[0,255] '.' pure[0,255] '.' pure[0,255] '\"}' ) 
ifNoMatch reset"
element='{"cat": "127.0.4.1", "data": {"bites": 0}, "status": 0, "url": "192.168.1.20"}'
text="[$element, {\"cat\": \"127.0.4.2\", \"data\": {\"bites\": 5}, \"status\": 1, \"url\": \"none\"}]"
# The element starts at byte 1, after the "[".
want="$SEP
example 1

$title

----- source -----

$script

----- text -----

$text

----- results -----

match: '$element', pos[1, ${#element}]

total results: 1

$SEP

all results match

"
run -c "$CNF" -n </dev/null
expect_eq "-n prints the single example in the runner's layout" "$want" "$OUT"
expect_rc "-n with every result matching ends with 0" 0 "$RC"

# Timing on: the summary carries the run time with six decimals.
run -c "$CNF" -n -t </dev/null
case $OUT in
  *$'\ntotal results: 1, time(ms): '[0-9]*.[0-9][0-9][0-9][0-9][0-9][0-9]$'\n\n'$SEP*) ok ;;
  *) fail "-n -t prints the run time in the summary line" ;;
esac

# Every list ends with the verdict and status 0; -m and -e number their
# examples from 1 to the size of the list.
for pair in "-m 102" "-e 51" "--main 102" "--single 1"; do
  set -- $pair
  run -c "$CNF" "$1" </dev/null
  expect_rc "$1 ends with 0" 0 "$RC"
  case $OUT in
    *$'\n'"$SEP"$'\n\nall results match\n\n') ok ;;
    *) fail "$1 ends with the verdict 'all results match'" ;;
  esac
  count=$(printf '%s' "$OUT" | grep -c '^example [0-9]*$')
  expect_eq "$1 runs every example of its list" "$2" "$count"
  last=$(printf '%s' "$OUT" | grep '^example [0-9]*$' | tail -1)
  expect_eq "$1 numbers its examples from 1" "example $2" "$last"
  case $OUT in
    *"match failed"*) fail "$1 reports no failed example" ;;
    *) ok ;;
  esac
done

# -e writes examples.json into the current folder: 50 examples (the 100 MB
# one is left out), counters 0 to 49, the fifth one as the worked example.
rm -f examples.json
run -c "$CNF" -e </dev/null
if [ -f examples.json ]; then
  expect_eq "examples.json holds 50 examples" 50 "$(grep -c '"counter": ' examples.json)"
  expect_eq "the counters run from 0 to 49" "49" \
    "$(grep '"counter": ' examples.json | tail -1 | tr -dc 0-9)"
  fifth='       {
            "counter": 4,
            "name": "match hex number in the range 0001-ff00",
            "description": "specify hex attribute and number range",
            "source": "match ( hex [1,ff00] )",
            "text": "fe78"
       },'
  case $(cat examples.json) in
    *"$fifth"*) ok ;;
    *) fail "examples.json holds the fifth user example in the writer's layout" ;;
  esac
  case $(cat examples.json) in
    *XXXXXXXXXX*) fail "examples.json leaves the 100 MB text out" ;;
    *) ok ;;
  esac
  expect_eq "examples.json starts with the object and its array" $'{\n  "examples": [' \
    "$(head -2 examples.json)"
  expect_eq "examples.json ends with two blanks and the brace, no line feed" "  }" \
    "$(tail -c 3 examples.json)"
else
  fail "-e writes examples.json"
fi

# A folder without write permission: the examples still run (not as root,
# which may write anywhere).
if [ "$(id -u)" != 0 ]; then
  mkdir locked && chmod 555 locked
  (cd locked && "$PARLUNE" -c "$CNF" -e </dev/null >../locked.out 2>&1)
  expect_rc "-e in a read-only folder still ends with 0" 0 $?
  expect_eq "-e in a read-only folder still ends with the verdict" "all results match" \
    "$(grep -v '^$' locked.out | tail -1)"
  chmod 755 locked
fi

# The runner never waits for the terminal: with a pipe open for reading and
# nothing written to it, every list still ends on its own.
mkfifo idle
exec 3<>idle  # held open for reading and writing: a read would block
for option in -n -m; do
  if timeout 20 "$PARLUNE" -c "$CNF" "$option" <idle >/dev/null 2>&1; then
    ok
  else
    fail "$option ends without input from the terminal"
  fi
done
exec 3>&-

finish
