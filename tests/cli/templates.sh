# Templates on the command line: a script whose templates would expand
# without end in time or memory is refused quickly; ordinary ones expand.
source "$(dirname "$0")/lib.bash"

# Templates a0 .. aN, each using the one before twice.
doubling() {
  local n=$1 s="< a0 = { 'x' } >" i
  for ((i = 1; i <= n; i++)); do s="$s < a$i = { <a$((i - 1))> <a$((i - 1))> } >"; done
  printf '%s match ( <a%d> )' "$s" "$n"
}

OUT=$(timeout 10 "$PARLUNE" -c "$CNF" "$(doubling 40)" 'x x'; rc=$?; printf x; exit $rc)
RC=$?
OUT=${OUT%x}
expect_status "40 doubling levels end with an error, within 10 seconds" 1
expect_contains "40 doubling levels" "error: too many nested templates, expansion larger than 16 MiB '"
expect_contains "40 doubling levels, at the use" "match ( ->>><a40> )"

# Three levels: eight literals in a row.
prun "$(doubling 3)" 'xxxxxxxxx'
expect_total "3 doubling levels" '[0, 7] "xxxxxxxx"'$'\n' 1 0
# Arguments, passed on through a nested use.
prun $'< inner = { find(<1><2>) } >\n< outer = { <inner {<1>} {<2>}> } >\nmatch <outer {\'ab\'} {\'c\'}>' 'x abc'
expect_total "nested use with arguments" '[2, 4] "abc"'$'\n' 1 0

finish
