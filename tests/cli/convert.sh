# File conversion (-k): the source file (-a, with its encoding prefix) is
# written to the target file (-b, with its prefix) in the target encoding.
# iconv is the independent reference for the bytes.
source "$(dirname "$0")/lib.bash"

printf 'gr\xfc\xdfe w\xf6rld \xe9t\xe9\n' > latin1.txt
printf 'plain ascii\n' > ascii.txt
iconv -f LATIN1 -t UTF-8 latin1.txt > utf8.txt

# Each case: source path, target path (with prefixes), reference file (made with iconv).
check_convert() {
  local name=$1 src=$2 dst=$3 reference=$4
  shift 4
  rm -f "${dst##*//}"
  prun "$@" -a "$src" -b "$dst"
  expect "$name" "" 0
  CHECKS=$((CHECKS + 1))
  cmp -s "${dst##*//}" "$reference" || fail "$name: bytes of ${dst##*//} differ from $reference"
}

printf 'caf\xc3\xa9\n' > utf8-cafe.txt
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
# ASCII is one byte per code point: bytes 80 to FF are U+0080 to U+00FF, so
# "café" goes through it unchanged both ways.
printf 'caf\xe9\n' > l.txt
check_convert "ascii with a high byte"  ascii//l.txt     utf8//out13.txt   utf8-cafe.txt   -k
check_convert "utf8 into ascii"         utf8//out13.txt  ascii//out14.txt  l.txt           -k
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
expect "missing source" "error: file error, cannot open 'missing.txt'"$'\n' 1
# A conversion that would lose or replace a character fails and names it;
# the target keeps what it held.
printf 'price 5\xe2\x82\xac and \xe6\xbc\xa2 ok\n' > u.txt
printf 'keep\n' > back.txt
prun -k -a utf8//u.txt -b latin1//back.txt
expect "lossy conversion" "error: file error, cannot convert 'u.txt': the character at byte 7 has no form in latin1"$'\n' 1
expect_file "lossy conversion" back.txt $'keep\n'
printf 'ok \xff\xfe\n' > bad.txt
prun -k -a utf8//bad.txt -b utf16l//back.txt
expect "invalid source" "error: file error, cannot convert 'bad.txt': the character at byte 3 is not valid utf8"$'\n' 1
expect_file "invalid source" back.txt $'keep\n'
prun -k -a utf8//u.txt -b ascii//back.txt
expect "above U+00FF into ascii" "error: file error, cannot convert 'u.txt': the character at byte 7 has no form in ascii"$'\n' 1
expect_file "above U+00FF into ascii" back.txt $'keep\n'
prun -k -a utf8//u.txt -b cp932//new.txt
expect "lossy into code page 932" "error: file error, cannot convert 'u.txt': the character at byte 7 has no form in cp932"$'\n' 1
CHECKS=$((CHECKS + 1))
[ ! -e new.txt ] || fail "lossy into code page 932: a target was made"
# Converting back and forth loses nothing.
prun -k -a utf8//u.txt -b utf16b//u16.txt
expect "to utf16b" "" 0
prun -k -a utf16b//u16.txt -b utf8//u8.txt
expect "back from utf16b" "" 0
CHECKS=$((CHECKS + 1))
cmp -s u.txt u8.txt || fail "round trip through utf16b changed the text"
prun -k -b utf8//out.txt
expect_status "no source" 1
prun -k -a latin1//latin1.txt -b "utf8//$WORK/no/such/folder/out.txt"
expect_status "target cannot be opened" 1
expect_contains "target cannot be opened" "error: file error"
prun -k -a nosuchenc//latin1.txt -b utf8//out.txt
expect_status "unknown source encoding" 1

finish
