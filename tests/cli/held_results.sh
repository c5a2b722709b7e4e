# A match with many results printed to standard output: the program takes
# the results from the engine while the run goes on. What it prints is the
# document it writes to an output file (-d), where every result is written
# at the end, followed by the summary, for every form, with tags, captures,
# half-open and verbose results, scripts whose results can still be taken
# back, texts given as an argument and files in UTF-8 and Latin-1. A run
# that fails after many results prints only its error, as before.
source "$(dirname "$0")/lib.bash"

SHRINK_HELPER=${2:-}
case $SHRINK_HELPER in /* | "") ;; *) SHRINK_HELPER=$OLDPWD/$SHRINK_HELPER ;; esac

# About 4,000 words, several times what the program takes from the engine at once.
for i in $(seq 1 800); do printf 'alpha, b%d, K\xc3\xa4se, more x, 12 zz.\n' "$i"; done > words.txt
for i in $(seq 1 800); do printf 'alpha, b%d, K\xe4se, more x, 12 zz.\n' "$i"; done > latin1.txt

# same_as_file NAME ARGS...: the run prints the -d file's document and then
# what the run with -d prints (compared as files: the documents are large).
same_as_file() {
  local name=$1
  shift
  rm -f out.doc
  prun -d out.doc "$@"
  CHECKS=$((CHECKS + 1))
  if [ ! -f out.doc ]; then
    fail "$name: no output file (status $RC, output $OUT)"
    return
  fi
  { cat out.doc; printf '%s' "$OUT"; } > expected.out
  "$PARLUNE" -c "$CNF" "$@" > printed.out
  local status=$?
  CHECKS=$((CHECKS + 1))
  cmp -s expected.out printed.out || fail "$name: standard output differs from the -d document and summary"
  CHECKS=$((CHECKS + 1))
  [ "$status" = "$RC" ] || fail "$name: exit status $status, with -d $RC"
  # The runs found enough: the summary names a count above 2,048, several
  # of the batches the program takes at once.
  CHECKS=$((CHECKS + 1))
  [[ $OUT =~ total\ results:\ ([0-9]+) ]] && [ "${BASH_REMATCH[1]}" -gt 2048 ] ||
    fail "$name: too few results for the check ($OUT)"
}

SCRIPTS=(
  "matchEnd find(word); loop;"
  "tag 'w'; matchEnd find(word); loop;"
  # Every third result tagged: no batch of results holds tags at the same places.
  "matchEnd find(word); matchEnd find(word); tag 't'; matchEnd find(word); loop;"
  "match find(word); match test(','); ifMatch end; reset; loop"
  "nameAdd #n#; match find(digit); end; loop"
  "match !' '; end; moveOn; loop"
  "% { \"verboseResult\": true } matchEnd find(word); loop;"
  # Results that a total or a replace can still take back.
  "{ matchEnd find(word); } total 3000"
  "matchEnd find(word); ifMatch replace; loop"
)
for form in "" -u -v -w "-u -w" "-v -w"; do
  for script in "${SCRIPTS[@]}"; do
    # shellcheck disable=SC2086
    same_as_file "$form -b words.txt $script" $form -b words.txt "$script"
  done
  # shellcheck disable=SC2086
  same_as_file "$form -b latin1" $form -b latin1//latin1.txt "tag 'w'; matchEnd find(word); loop;"
  # shellcheck disable=SC2086
  same_as_file "$form text argument" $form "matchEnd find(word); loop;" "$(cat words.txt)"
done

# Every third of 10,000 results tagged (more than the program writes at
# once): exactly those print their tag, none takes one left over from a
# result held before it.
for i in $(seq 1 2000); do printf 'alpha, b%d, K\xc3\xa4se, more x, 12 zz.\n' "$i"; done > words10k.txt
prun -b words10k.txt "matchEnd find(word); matchEnd find(word); tag 't'; matchEnd find(word); loop;"
TAGS=$(grep -c 'tag:"t"' <<< "$OUT" || true)
CHECKS=$((CHECKS + 1))
[ "$TAGS" = 3333 ] || fail "every third result tagged: $TAGS tags printed, not 3333"

# A run that fails after many results prints its error and nothing else.
FAILING="matchEnd find(word); ifNoMatch match find(#never#); loop;"
prun -b words.txt "$FAILING"
expect "failing run" "error: name not found, 'never'"$'\n' 1
prun -u "$FAILING" "$(cat words.txt)"
expect "failing run over a text" "error: name not found, 'never'"$'\n' 1

# A file that shrinks after its first window ends the run with the read
# error, after the words of that window were found.
if [ -n "$SHRINK_HELPER" ] && [ -f "$SHRINK_HELPER" ]; then
  for i in $(seq 1 300); do cat words.txt; done > big.txt
  OUT=$(PARLUNE_SHRINK_FILE=$PWD/big.txt PARLUNE_SHRINK_TO=2048 LD_PRELOAD=$SHRINK_HELPER \
        ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
        "$PARLUNE" -c "$CNF" -b big.txt "matchEnd find(word); loop;" 2>helper.err; rc=$?; printf x; exit $rc)
  RC=$?
  OUT=${OUT%x}
  CHECKS=$((CHECKS + 1))
  [ "$RC" = 1 ] && [[ $OUT =~ ^error:\ file\ error,\ cannot\ access\ position\ \([0-9]+\)\ in\ file$'\n'$ ]] ||
    fail "shrinking file: status $RC, output '${OUT:0:200}'"
else
  fail "no shrink helper library given (second argument)"
fi

finish
