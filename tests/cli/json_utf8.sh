# Every JSON document the program writes parses as UTF-8, whatever bytes the
# searched text holds: a Latin-1 file read as UTF-8 (no encoding prefix)
# gives results whose bytes are no UTF-8; JSON carries U+FFFD for each such
# byte (in results, their verbose context, tags and file names), while the
# text and CSV forms keep the bytes.
source "$(dirname "$0")/lib.bash"

printf 'K\344se und Brot\n' > l1.txt
mkdir -p d
printf 'Br\366tchen und K\344se\n' > "d/k$(printf '\344')se.txt"
UND="matchEnd find('und'); loop"
# A script file read as UTF-8 whose tag holds a Latin-1 byte.
printf "match find('und'); ifMatch { tag 'K\344se'; matchEnd find('und'); }" > tagged.txt

# Parses the JSON document in FILE with python3's json module and prints
# each result as "result|tag|file" (missing keys empty), one per line; a
# document that does not parse prints nothing and fails. The program ends
# its document on standard output with a blank line and the total, which are
# no JSON: only what stands up to the last "}" is parsed.
parse_json() {
  python3 - "$1" <<'EOF'
import json, sys
with open(sys.argv[1], "rb") as f:
    raw = f.read()
doc = json.loads(raw[: raw.rfind(b"}") + 1].decode("utf-8"))
for r in doc["results"]:
    print("|".join([r.get("result", ""), r.get("tag", ""), r.get("file", "")]))
EOF
}

R=$'\xef\xbf\xbd'
# The verbose context writes the line end as the two characters \\ and n.
# name | arguments | script ("" when read from a file) | output file or "" (standard output) | results after parsing
rows=(
  "plain|-v -b l1.txt|$UND||und||"
  "verbose context|-v -w -b l1.txt|$UND||K${R}se -->und<-- Brot\\n||"
  "tag in the script|-v -a tagged.txt -b l1.txt|||und|K${R}se|"
  "into -d|-v -w -b l1.txt -d out.json|$UND|out.json|K${R}se -->und<-- Brot\\n||"
  "folder search|-v -w -p d|$UND||Br${R}tchen -->und<-- K${R}se\\n||d/k${R}se.txt"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name args script outfile want_result want_tag want_file <<< "$row"
  # shellcheck disable=SC2086
  if [ -n "$script" ]; then prun $args "$script"; else prun $args; fi
  CHECKS=$((CHECKS + 1))
  if [ "$RC" != 0 ]; then
    fail "$name: exit status $RC"
    continue
  fi
  if [ -n "$outfile" ]; then
    cp "$outfile" doc.json
  else
    printf '%s' "$OUT" > doc.json
  fi
  got=$(parse_json doc.json 2>&1) || {
    fail "$name: not a UTF-8 JSON document: $got"
    continue
  }
  want=$(printf '%s|%s|%s' "$want_result" "$want_tag" "$want_file")
  [ "$got" = "$want" ] || fail "$name: got '$got', want '$want'"
done

# The text and CSV forms keep the file's bytes.
prun -w -b l1.txt "$UND"
expect_contains "text form keeps the bytes" $'K\344se -->und<--'
prun -u -a tagged.txt -b l1.txt
expect_contains "csv keeps the bytes" $'"K\344se"'

finish
