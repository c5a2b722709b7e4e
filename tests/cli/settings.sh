# What the settings file decides for a request given on the command line:
# the encoding the script, text and replacement arguments are read in (the
# one results are written in), and the default word separators.
source "$(dirname "$0")/lib.bash"

E9=$'\xe9'   # e with acute accent in Latin-1
L1=$WORK/latin1.cnf
printf '{"encoding": 30}' > "$L1"

# --- arguments in the settings' encoding --------------------------------
# Latin-1 settings under a UTF-8 locale: every text argument is Latin-1, as
# the results are.
run -c "$L1" "match find('caf$E9')" "un caf$E9"
expect_total "Latin-1 script and text" "[3, 7] \"caf$E9\""$'\n' 1 0
run -c "$L1" -r "th$E9" "match find('caf$E9')" "un caf$E9"
expect_total "Latin-1 replacement" "un th$E9" 1 0
run -c "$L1" -s "matchEnd find('$E9'); loop" "a${E9}b${E9}c"
expect_total "Latin-1 split" $'a\nb\nc\n' 3 0
# UTF-8 bytes under Latin-1 settings are read as Latin-1 too: two characters
# each, handed back as the same bytes they came as.
run -c "$L1" "match find('é')" "un café"
expect_total "UTF-8 bytes read as Latin-1" '[6, 9] "é"'$'\n' 1 0
# Without an encoding in the settings the locale's (UTF-8) holds.
prun "match find('café')" "un café"
expect_total "locale encoding" '[3, 7] "café"'$'\n' 1 0
# A command line cannot carry UTF-16: the arguments stay in the locale's
# encoding while the results are written in UTF-16 little endian.
U16=$WORK/utf16.cnf
printf '{"encoding": 3}' > "$U16"
"$PARLUNE" -c "$U16" "match find('caf' char)" "un café" > "$WORK/u16.out"
CHECKS=$((CHECKS + 1))
[ "$(iconv -f UTF-16LE -t UTF-8 "$WORK/u16.out"; printf x)" = '[3, 7] "café"'$'\n\ntotal results: 1\n\nx' ] ||
  fail "UTF-16 settings: $(od -c "$WORK/u16.out" | head -3)"
# Paths are not texts of the request: a script file named in UTF-8 is found
# under Latin-1 settings.
printf "match find('x')" > "$WORK/skript-ä.txt"
run -c "$L1" -a "$WORK/skript-ä.txt" "axb"
expect_total "path stays as given" '[1, 1] "x"'$'\n' 1 0

# --- default word separators ------------------------------------------
# A new settings file: line breaks and tabs separate words.
prun -f 0.9 receive $'receive the mail\nwe receive\treceive\tx'
expect_total "nearest search over lines and tabs" \
  $'[0, 6] "receive", "1.00000000"\n[20, 26] "receive", "1.00000000"\n[28, 34] "receive", "1.00000000"\n' 3 0
prun "matchEnd find(isWord(~'error')); loop" $'error\nan Error\tERROR.\nerror'
expect_total "isWord at line breaks and tabs" \
  $'[0, 4] "error"\n[9, 13] "Error"\n[15, 19] "ERROR"\n[22, 26] "error"\n' 4 0
CHECKS=$((CHECKS + 1))
grep -q '"separators": \[ " ", ".", "!", "?", ",", ";", ":", "/", "(", ")", "\[", "\]", "{", "}", "\\n", "\\r", "\\t" \]' "$CNF" ||
  fail "new settings file without line feed, carriage return and tab: $(grep separators "$CNF")"
# An existing settings file keeps its own list.
OLD=$WORK/old.cnf
printf '{"separators": [" ", "."]}' > "$OLD"
run -c "$OLD" -f 0.9 receive $'we receive\treceive\tx'
expect_total "an older list stays" "" 0 0
CHECKS=$((CHECKS + 1))
[ "$(cat "$OLD")" = '{"separators": [" ", "."]}' ] || fail "settings file rewritten"

finish
