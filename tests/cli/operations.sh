# Each operation of a request: match, replace and split of a text and of a
# file, the script file, the summary line, output files and exit statuses.
source "$(dirname "$0")/lib.bash"

FIND_WORLD="match find('world')"
EACH_O="matchend find('o'); loop"
EACH_BLANK="matchend find(' '); loop"

# --- a script and a text ------------------------------------------------
prun "$FIND_WORLD" "hello world"
expect_total "match text" '[6, 10] "world"'$'\n' 1 0
prun "$FIND_WORLD" "hello world" "third is dropped"
expect_total "third positional dropped" '[6, 10] "world"'$'\n' 1 0
prun "$EACH_O" "foo boo"
expect_total "several results" $'[1, 1] "o"\n[2, 2] "o"\n[5, 5] "o"\n[6, 6] "o"\n' 4 0
prun "$FIND_WORLD" "hello there"
expect_total "no match is no failure" "" 0 0
# Only a script: the engine runs over the empty text.
prun "$FIND_WORLD"
expect_total "only a script" "" 0 0
# An empty script ends at once, silently.
prun "" "hello world"
expect "empty script" "" 0
# Blanks around an argument are dropped before it is examined.
prun " $FIND_WORLD " "hello world"
expect_total "trimmed script" '[6, 10] "world"'$'\n' 1 0

# --- replace and split of a text ----------------------------------------
prun -r 0 "$EACH_O" "foo boo"
expect_total "replace text" "f00 b00" 1 0
prun --replace=0 "$EACH_O" "foo boo"
expect_total "replace long form" "f00 b00" 1 0
# The value of an option is taken as given, blanks included.
prun -r " X " "$EACH_O" "foo"
expect_total "replacement keeps its blanks" "f X  X " 1 0
prun -r 0 "matchend find('z')" "foo"
expect_total "replace without a match" "" 0 0
prun -s "$EACH_BLANK" "a b c"
expect_total "split text" $'a\nb\nc\n' 3 0
prun --split "$EACH_BLANK" "a b c"
expect_total "split long form" $'a\nb\nc\n' 3 0
prun -r - -s "$EACH_BLANK" "a b c"
expect_total "replace wins over split" "a-b-c" 1 0

# --- script file ----------------------------------------------------------
printf '%s' "$FIND_WORLD" > script.txt
prun -a script.txt "hello world"
expect_total "script file, text after it" '[6, 10] "world"'$'\n' 1 0
prun --sourcefile=script.txt "hello world"
expect_total "script file long form" '[6, 10] "world"'$'\n' 1 0
prun --a=script.txt "hello world"
expect_total "one-letter name as long option" '[6, 10] "world"'$'\n' 1 0
printf '%s' "match find('hello')" > other.txt
prun -a script.txt -a other.txt "hello world"
expect_total "first -a wins" '[6, 10] "world"'$'\n' 1 0
prun -a script.txt --sourcefile=other.txt "hello world"
expect_total "long form wins over short" '[0, 4] "hello"'$'\n' 1 0
prun "match find('hello')" -a script.txt "hello world"
expect_total "script file replaces positional script" '[6, 10] "world"'$'\n' 1 0
# The script is converted to UTF-8 once, from the encoding its prefix names.
printf "match find('\xf6')" > latin1.txt
prun -a latin1//latin1.txt "wörld"
expect_total "latin1 script file" '[1, 2] "ö"'$'\n' 1 0
printf '%s' "match find('ö')" | iconv -f UTF-8 -t UTF-16LE > utf16.txt
prun -a utf16l//utf16.txt "wörld"
expect_total "utf16l script file" '[1, 2] "ö"'$'\n' 1 0
printf '\xef\xbb\xbf%s' "match find('ö')" > bom.txt
prun -a bom.txt "wörld"
expect_total "script file with byte order mark" '[1, 2] "ö"'$'\n' 1 0
prun -a missing.txt "x"
expect_status "missing script file" 1
expect_contains "missing script file" "error: file error, cannot open file 'missing.txt'"
prun -a latin1//missing.txt "x"
expect "missing script file with prefix" "error: file error, cannot open 'missing.txt'"$'\n' 1

# --- text file ------------------------------------------------------------
printf 'hello world\n' > in.txt
prun -b in.txt "$FIND_WORLD"
expect_total "match file" '[6, 10] "world"'$'\n' 1 0
prun --textfile=utf8//in.txt "$FIND_WORLD"
expect_total "match file with prefix" '[6, 10] "world"'$'\n' 1 0
printf 'gr\xfc\xdfe w\xf6rld\n' > latin1-in.txt
# Results of a file in another encoding carry no positions by default.
prun -b latin1//latin1-in.txt "match find('ö')"
expect_total "latin1 text file" '[NaN, NaN] "ö"'$'\n' 1 0
# Standard input is not read: saying so beats a run over nothing.
prun -b stdin "$FIND_WORLD"
expect "stdin is refused" "error: file error, standard input is not read, give the text as an argument or a file"$'\n' 1
prun -b stdin -r X "$FIND_WORLD"
expect_status "stdin is refused for a replace" 1
prun -b missing.txt "$FIND_WORLD"
expect "missing text file" "error: file error, cannot open file 'missing.txt'"$'\n' 1

# File replace: the output file holds the replaced text, and the summary
# goes to standard output instead of over it.
prun -b in.txt -r there -d out.txt "matchend find('world')"
expect_total "replace file into -d" "" 1 0
expect_file "replace file into -d" out.txt $'hello there\n'
expect_file "replace file leaves input" in.txt $'hello world\n'
prun -b in.txt -r there "matchend find('world')"
expect_total "replace file into path_" "" 1 0
expect_file "replace file into path_" in.txt_ $'hello there\n'
rm -f in.txt_ out.txt
prun -b in.txt -r there -d out.txt "matchend find('nothing')"
expect_total "replace file without match" "" 0 0
CHECKS=$((CHECKS + 1))
[ ! -e out.txt ] || fail "a file replace without a match must write no file"
prun -b in.txt -r there -d in.txt "matchend find('world')"
expect "replace file into itself" "error: file error, in- and out file must differ"$'\n' 1
expect_file "replace file into itself" in.txt $'hello world\n'
printf 'a b c\n' > words.txt
prun -b words.txt -s -d pieces.txt "$EACH_BLANK"
expect_total "split file into -d" "" 2 0
expect_file "split file into -d" pieces.txt $'a\nb\nc\n'

# --- output file ----------------------------------------------------------
# The output file holds the results only; the summary goes to standard
# output.
prun -d result.txt "$FIND_WORLD" "hello world"
expect_total "match into -d" "" 1 0
expect_file "match into -d" result.txt '[6, 10] "world"'$'\n'
prun --outfile=result.txt -r 0 "$EACH_O" "foo"
expect_total "replace text into -d" "" 1 0
expect_file "replace text into -d" result.txt 'f00'
prun -d result.txt "$FIND_WORLD" "hello there"
expect_total "match without results into -d" "" 0 0
expect_file "match without results into -d" result.txt ''
# A results document in an output file is one document: it loads as JSON
# or CSV with nothing around it, also with context (-w).
printf 'say "hi"\tthere, o\nnext line o\n' > doc.txt
for verbose in "" -w; do
  prun -v $verbose -b doc.txt -d r.json "$EACH_O"
  expect_total "json into -d $verbose" "" 2 0
  if command -v python3 > /dev/null; then
    CHECKS=$((CHECKS + 1))
    python3 -m json.tool r.json > /dev/null || fail "json into -d $verbose: python3 cannot load it"
    prun -u $verbose -b doc.txt -d r.csv "$EACH_O"
    CHECKS=$((CHECKS + 1))
    rows=$(python3 -c 'import csv, sys; rows = list(csv.reader(open(sys.argv[1], newline=""))); print(len(rows), all(len(r) == 4 for r in rows))' r.csv)
    [ "$rows" = "2 True" ] || fail "csv into -d $verbose: rows read: $rows"
  fi
  if command -v jq > /dev/null; then
    CHECKS=$((CHECKS + 1))
    [ "$(jq '.results | length' r.json)" = 2 ] || fail "json into -d $verbose: jq cannot load it"
  fi
done

# The results never take the place of the text or the script.
prun -b in.txt -d in.txt "$FIND_WORLD"
expect "match into its own text file" "error: file error, in- and out file must differ"$'\n' 1
expect_file "match into its own text file" in.txt $'hello world\n'
prun -a script.txt -d script.txt "hello world"
expect "match into its own script file" "error: file error, in- and out file must differ"$'\n' 1
expect_file "match into its own script file" script.txt "$FIND_WORLD"
prun -d "$WORK/no/such/folder/r.txt" "$FIND_WORLD" "hello world"
expect "unwritable -d" "error: file error, cannot open '$WORK/no/such/folder/r.txt'"$'\n' 1

# --- failures -------------------------------------------------------------
prun "match find('x" "a"
expect_status "compile error" 1
expect_contains "compile error" "error: "
expect_lacks "compile error" "total results"
echo '{"maxFileSize": 0}' > small.cnf
run -c small.cnf -b in.txt "$FIND_WORLD"
expect "file above the size limit" "error: file error, file too big to scan 'in.txt'"$'\n' 1

# A folder where a file is expected.
mkdir -p folder
prun -b folder "$FIND_WORLD"
expect "folder as text file" "error: file error, cannot open file 'folder'"$'\n' 1
prun -a folder "hello world"
expect "folder as script file" "error: file error, cannot open file 'folder'"$'\n' 1
prun -d folder "$FIND_WORLD" "hello world"
expect "folder as output file" "error: file error, cannot open 'folder'"$'\n' 1

# --- the thread's encoding from the settings ------------------------------
# Results go out in the encoding the settings name, and the script, text and
# replacement arguments come in it (tests/cli/settings.sh has more).
echo '{"encoding": 30}' > latin1.cnf
run -c latin1.cnf $'match find(\'\xf6\')' $'w\xf6rld'
expect_total "latin1 output" $'[1, 2] "\xf6"\n' 1 0
run -c latin1.cnf -r $'\xfc' $'matchend find(\'\xf6\')' $'w\xf6rld'
expect_total "latin1 replace output" $'w\xfcrld' 1 0
# In UTF-16 every byte that reaches standard output is UTF-16, the summary
# and the closing line end included (iconv makes the reference).
echo '{"encoding": 3}' > utf16.cnf
check_utf16() {
  local name=$1 reference=$2
  shift 2
  "$PARLUNE" -c utf16.cnf "$@" > utf16-out.bin
  RC=$?
  printf '%s' "$reference" | iconv -f UTF-8 -t UTF-16LE > utf16-ref.bin
  CHECKS=$((CHECKS + 1))
  [ "$RC" = 0 ] || fail "$name: exit status $RC"
  cmp -s utf16-out.bin utf16-ref.bin || fail "$name: UTF-16 output differs"
}
check_utf16 "utf16 match" $'[1, 2] "ö"\n\ntotal results: 1\n\n' "match find('ö')" "wörld"
check_utf16 "utf16 replace" $'wörld\ntotal results: 1\n\n' -r ö "matchend find('o')" "world"
check_utf16 "utf16 split" $'a\nc\n\ntotal results: 2\n\n' -s "matchend find('ü'); loop" "aüc"

finish
