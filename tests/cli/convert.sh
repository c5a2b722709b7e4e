# File conversion (-k): the source file (-a, with its encoding prefix) is
# written to the target file (-b, with its prefix) in the target encoding.
# iconv is the independent reference for the bytes.
source "$(dirname "$0")/lib.bash"

printf 'gr\xfc\xdfe w\xf6rld \xe9t\xe9\n' > latin1.txt
printf 'plain ascii\n' > ascii.txt
iconv -f LATIN1 -t UTF-8 latin1.txt > utf8.txt

# Each case: source spec, target spec, reference file (made with iconv).
check_convert() {
  local name=$1 src=$2 dst=$3 reference=$4
  shift 4
  rm -f "${dst##*//}"
  prun "$@" -a "$src" -b "$dst"
  expect "$name" "" 0
  CHECKS=$((CHECKS + 1))
  cmp -s "${dst##*//}" "$reference" || fail "$name: bytes of ${dst##*//} differ from $reference"
}

iconv -f LATIN1 -t UTF-16LE latin1.txt > ref-utf16l.txt
iconv -f LATIN1 -t UTF-16BE latin1.txt > ref-utf16b.txt
iconv -f LATIN1 -t UTF-32LE latin1.txt > ref-utf32l.txt
iconv -f LATIN1 -t CP1252 latin1.txt > ref-win1252.txt
iconv -f LATIN1 -t ISO-8859-15 latin1.txt > ref-latin9.txt

check_convert "latin1 to utf8"      latin1//latin1.txt utf8//out1.txt    utf8.txt        -k
check_convert "long form"           latin1//latin1.txt utf8//out2.txt    utf8.txt        --convert
check_convert "utf8 to latin1"      utf8//utf8.txt     latin1//out3.txt  latin1.txt      -k
check_convert "latin1 to utf16l"    latin1//latin1.txt utf16l//out4.txt  ref-utf16l.txt  -k
check_convert "latin1 to utf16b"    latin1//latin1.txt utf16b//out5.txt  ref-utf16b.txt  -k
check_convert "latin1 to utf32l"    latin1//latin1.txt utf32l//out6.txt  ref-utf32l.txt  -k
check_convert "latin1 to win1252"   latin1//latin1.txt win1252//out7.txt ref-win1252.txt -k
check_convert "latin1 to latin9"    latin1//latin1.txt latin9//out8.txt  ref-latin9.txt  -k
check_convert "utf16l back to utf8" utf16l//ref-utf16l.txt utf8//out9.txt utf8.txt        -k
check_convert "ascii to utf8"       ascii//ascii.txt   utf8//out10.txt   ascii.txt       -k
# Options given beside -k do not change a conversion.
check_convert "with format options" latin1//latin1.txt utf8//out11.txt  utf8.txt        -k -u -t
# A script beside -k is not run.
rm -f out12.txt
prun -k -a latin1//latin1.txt -b utf8//out12.txt "match find('r')"
expect "script beside -k" "" 0
CHECKS=$((CHECKS + 1))
cmp -s out12.txt utf8.txt || fail "script beside -k: bytes differ"

# --- failures ---------------------------------------------------------------
prun -k -a latin1//missing.txt -b utf8//out.txt
expect_status "missing source" 1
expect_contains "missing source" "missing.txt"
prun -k -b utf8//out.txt
expect_status "no source" 1
prun -k -a latin1//latin1.txt -b "utf8//$WORK/no/such/folder/out.txt"
expect_status "target cannot be opened" 1
expect_contains "target cannot be opened" "error: file error"
prun -k -a nosuchenc//latin1.txt -b utf8//out.txt
expect_status "unknown source encoding" 1

finish
