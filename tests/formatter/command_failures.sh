#!/usr/bin/env bash
# The tavox command as a script uses it: for each row, the command, its exit
# status, its whole standard error, and that nothing is left in its TMPDIR.
# Run with the command to test: command_failures.sh path/to/tavox
set -uo pipefail
TAVOX=$(realpath "$1")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavox-failures-XXXXXX")
trap 'chmod -R u+rwx "$WORK" 2>/dev/null; rm -rf "$WORK"' EXIT
export TZ=UTC LC_ALL=C
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

seq 1 20000 >"$WORK/big.txt"            # 200 pages
printf 'hello\n' >"$WORK/small.txt"
seq 1 78 >"$WORK/t78.txt"               # 2 pages of -c80
cp "$(dirname "$0")/data/nihongo.sjis.txt" "$WORK/ja.txt"
mkdir "$WORK/dir"
printf '#define logo_width 8\n#define logo_height 1\nstatic char logo_bits[] = {0x3c};\n' >"$WORK/logo.xbm"
ln -s loop "$WORK/loop"; ln -sf "$WORK/loop" "$WORK/loop"
mkdir "$WORK/tmp"
export TMPDIR="$WORK/tmp"

# failing_input.py COMMAND...: runs the command with a standard input whose
# reads deliver two lines and then fail with EIO. The descriptor reads this
# script's own memory (/proc/self/mem), where the lines stand just below a
# page that is not mapped.
cat >"$WORK/failing_input.py" <<'EOF'
import ctypes, os, subprocess, sys
libc = ctypes.CDLL(None, use_errno=True)
libc.mmap.restype = ctypes.c_void_p
libc.mmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_long]
libc.munmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t]
page = os.sysconf("SC_PAGESIZE")
area = libc.mmap(None, 2 * page, 3, 0x22, -1, 0)  # PROT_READ|PROT_WRITE, MAP_PRIVATE|MAP_ANONYMOUS
libc.munmap(area + page, page)
text = b"line one\nline two\n"
ctypes.memmove(area + page - len(text), text, len(text))
fd = os.open("/proc/self/mem", os.O_RDONLY)
os.lseek(fd, area + page - len(text), os.SEEK_SET)
sys.exit(subprocess.call(sys.argv[1:], stdin=fd))
EOF

banner=$(cat <<'EOF'
tavox for Windows95/NT Version 4.06, Jun-07-2001
PostScript formatter for Ascii file with EUC|SJIS-kanji
Copyright (C) 2001 the tavox developers
----------------------------------------------
tavox [-option(s)] file
----------------------------------------------
	-bxxx	print bitmap (xxx=bitmap file)
	-dn	ctl-l dashed line width (0<n<10)
	-euc	EUC code.
	-fn	font (n=0:Courier|1:Bold|2:Oblique|3:BO)
	-l	use ctl-l
	-mn	mokuji (n=0:Times|1:Italic|2:Bold|3:BI)
	-nh	don't print header.
	-nl	don't print line no.
	-nt	don't print a4tray.
	-pagenn	output page (nn>0)
	-tnn	tab (0<nn<21)
	-k	connect keisen
	-space	add space to line pitch.
	-sjis	Shift-JIS code.
	-utf8	UTF-8 code.
EOF
)
full="tavox: write error: No space left on device"
T=$'\t'

# row NAME STATUS EXPECTED_STDERR SHELL_COMMAND: the command runs in $WORK
# with "$TAVOX" as $1; its standard error is compared whole.
row() {
  local name=$1 want_status=$2 want_err=$3 command=$4 status err
  err=$(cd "$WORK" && bash -c "$command" bash "$TAVOX" 2>&1 >/dev/null)
  status=$?
  [ "$status" = "$want_status" ] || fail "[$name] status $status, expected $want_status"
  [ "$err" = "$want_err" ] || fail "[$name] standard error:
$err
  expected:
$want_err"
  [ -z "$(ls -A "$TMPDIR")" ] || fail "[$name] left behind: $(ls -A "$TMPDIR")"
}

# The status of the tavox in a pipeline is the pipeline's first.
first='; exit ${PIPESTATUS[0]}'
# A command ending in >doc.ps and $(shows LINE) also needs LINE whole in the document.
shows() { printf '; s=$?; grep -qx "%s" doc.ps || exit 9; exit $s' "$1"; }

row "formatted"            0 "small.txt${T}1 page" '"$1" small.txt'
row "two files"            0 "small.txt${T}1 page
big.txt${T}${T}200 page
Total 201 page." '"$1" small.txt big.txt'
row "standard input"       0 "Total 1 page." '"$1" <small.txt'
row "missing file"         1 "tavox : missing.txt open error." '"$1" missing.txt'
row "directory"            1 "tavox : dir open error." '"$1" dir'
row "symlink loop"         1 "tavox : loop open error." '"$1" loop'
row "others still printed" 1 "small.txt${T}1 page
tavox : missing.txt open error.
small.txt${T}1 page
Total 2 page." '"$1" small.txt missing.txt small.txt'
# A read that fails: the reason is said, what was read before still prints.
row "directory as input"   1 "tavox: standard input read error: Is a directory" '"$1" <dir'
row "read fails"           1 "tavox: /proc/self/mem read error: Input/output error
small.txt${T}1 page" '"$1" /proc/self/mem small.txt'
row "read fails midway"    1 "tavox: standard input read error: Input/output error
Total 1 page." 'python3 failing_input.py "$1" >doc.ps; s=$?; grep -qx "NextLine (   2 ) show (line two) show" doc.ps || exit 9; exit $s'
# A -b picture that does not load: said, the document made without it, status 1.
hello='; s=$?; grep -qx "NextLine (   1 ) show (hello) show" doc.ps || exit 9; exit $s'
row "logo"                 0 "small.txt${T}1 page" '"$1" -blogo.xbm small.txt >doc.ps; s=$?; grep -q "^/OutBitmap" doc.ps || exit 9; exit $s'
row "logo missing"         1 "missing.xbm open error.
small.txt${T}1 page" '"$1" -bmissing.xbm small.txt >doc.ps'"$hello"
row "logo no bitmap"       1 "small.txt is not bitmapfile.
small.txt${T}1 page" '"$1" -bsmall.txt small.txt >doc.ps'"$hello"
row "logo unreadable"      1 "tavox: /proc/self/mem read error: Input/output error
Total 1 page." '"$1" -b/proc/self/mem <small.txt >doc.ps'"$hello"
row "full device"          1 "$full" '"$1" big.txt >/dev/full'
row "full at the end"      1 "$full" '"$1" small.txt >/dev/full'
row "full, contents"       1 "$full" '"$1" -m big.txt big.txt >/dev/full'
row "full, standard input" 1 "$full" '"$1" >/dev/full <big.txt'
row "full, pass-through"   1 "$full" 'printf "%%!PS\nshowpage\n" | "$1" >/dev/full'
row "closed pipe"          1 "" '"$1" big.txt | head -c 100 >/dev/null'"$first"
row "closed pipe, -m"      1 "" '"$1" -m big.txt big.txt | head -c 100 >/dev/null'"$first"
row "bad option"           2 "tavox: option not understood: -zz
$banner" '"$1" -zz small.txt'
row "bad layout"           2 "tavox: option not understood: -c81
$banner" '"$1" small.txt -c81'
# "--" ends the options: every element after it names a file.
printf 'dashed\n' >"$WORK/-c81"
row "double dash"          0 "-c81${T}${T}1 page
small.txt${T}1 page
Total 2 page." '"$1" -nl -- -c81 small.txt >doc.ps'"$(shows 'NextLine (dashed) show')"
row "double dash alone"    0 "Total 1 page." '"$1" -nl -- <small.txt >doc.ps'"$(shows 'NextLine (hello) show')"
row "option after it"      1 "tavox : -nh open error.
small.txt${T}1 page" '"$1" -- -nh small.txt'
row "page zero"            2 "tavox: option not understood: -page0
$banner" '"$1" -page0 small.txt'

# A UTF-8 control byte alone on its line, once read through a pointer not
# yet set (the clang fuzz build caught it).
row "UTF-8 control byte"   0 "standard input: 1 characters not printable, shown as 〓
Total 1 page." 'printf "\036" | "$1" -c2 -utf8 -k -l -nl -t30 >doc.ps'"$(shows 'NextLine ')"
# -l: a form feed that ends its line ends the page, one inside a line shows as ^.
row "form feeds with -l"   0 "Total 2 page." 'printf "a\n\fb\nc\f\nd\n" | "$1" -l -nl >doc.ps; s=$?; [ "$(grep -c "^%%Page:" doc.ps)" = 2 ] || exit 9'"$(shows 'NextLine (^b) show')"

# A Ctrl-Z ends the input; text after it is said not printed.
printf 'one\r\n\032more\r\n' >"$WORK/ctrlz.txt"
printf 'one\r\n\032' >"$WORK/dos.txt"
cz="the rest after Ctrl-Z (byte 26) not printed"
row "text after Ctrl-Z"      0 "ctrlz.txt${T}1 page
ctrlz.txt: $cz" '"$1" ctrlz.txt'
row "file ending in Ctrl-Z"  0 "dos.txt${T}${T}1 page" '"$1" dos.txt'
row "Ctrl-Z on input"        0 "standard input: $cz
Total 1 page." 'printf "a\n\032b\n" | "$1"'
row "Ctrl-Z first"           0 "standard input: $cz" 'printf "\032b\n" | "$1"'

# Numbers at the ends of the int range, in every option that takes one; the
# sanitizer build runs these rows too. Page numbers count on past the
# largest int instead of wrapping.
row "largest first page"   0 "t78.txt${T}${T}2 page" '"$1" -c80 -page2147483647 t78.txt >doc.ps'"$(shows '(2147483648) Page')"
row "largest, left/right"  0 "t78.txt${T}${T}2 page" '"$1" -y2 -page2147483647 t78.txt >doc.ps'"$(shows '(2147483648) Page1')"
row "largest, contents"    0 "t78.txt${T}${T}2 page
t78.txt${T}${T}2 page
Total 4 page.
Table of contents 1 page." '"$1" -m -c80 -page2147483647 t78.txt t78.txt >doc.ps'"$(shows 'NextLine (t78.txt\.*2147483649) show')"
row "page past the range"  0 "t78.txt${T}${T}1 page" '"$1" -page99999999999999999999 t78.txt >doc.ps'"$(shows '(2147483647) Page')"
row "tab widths"           0 "t78.txt${T}${T}1 page" '"$1" -t2147483647 -t-2147483648 -t99999999999 t78.txt'
row "ruled line widths"    0 "ja.txt${T}${T}1 page
ja.txt${T}${T}1 page
ja.txt${T}${T}1 page" '"$1" -k2147483647 ja.txt && "$1" -k-2147483648 ja.txt && "$1" -k-99999999999999 ja.txt'

# A byte that begins no character is a blank in its column and counted; a
# character said to be shown as the geta mark is the geta mark (<222e>).
geta="standard input: %d characters not printable, shown as 〓"
said() { printf "$geta\nTotal 1 page." "$1"; }
row "EUC single shift alone" 0 "$(said 1)" 'printf "a\216Ab\n" | "$1" -euc >doc.ps'"$(shows 'NextLine (   1 ) show (a Ab) show')"
row "Shift-JIS stray bytes"  0 "$(said 3)" 'printf "a\375b\376c\377d\n" | "$1" -sjis >doc.ps'"$(shows 'NextLine (   1 ) show (a b c d) show')"
row "user-defined area"      0 "$(said 1)" 'printf "\360\100\n" | "$1" -sjis >doc.ps'"$(shows '2 0 <222e> ashow')"
row "lead before line end"   0 "$(said 1)" 'printf "a\201\nb\n" | "$1" -sjis >doc.ps'"$(shows '2 0 <222e> ashow')"

# A signal in the middle of a run with a table of contents: the run ends by
# the signal and leaves no file. The document goes into a pipe nobody reads
# past its first byte, so the run is waiting in a write when the signal comes.
signal_row() {
  local signal=$1 pid status
  rm -f "$WORK/fifo"
  mkfifo "$WORK/fifo"
  exec 3<>"$WORK/fifo"
  # A shell starts background commands with SIGINT ignored; give it back.
  env --default-signal="$signal" "$TAVOX" -m "$WORK/big.txt" "$WORK/big.txt" >"$WORK/fifo" 2>"$WORK/err" &
  pid=$!
  timeout 30 head -c 1 <&3 >/dev/null || fail "[SIG$signal] the run wrote nothing"
  kill -s "$signal" "$pid"
  { wait "$pid"; } 2>/dev/null  # the shell's own word on the signal is not the command's
  status=$?
  exec 3<&-
  [ "$status" = $((128 + $(kill -l "$signal"))) ] || fail "[SIG$signal] status $status: not ended by the signal"
  [ ! -s "$WORK/err" ] || fail "[SIG$signal] standard error: $(cat "$WORK/err")"
  [ -z "$(ls -A "$TMPDIR")" ] || fail "[SIG$signal] left behind: $(ls -A "$TMPDIR")"
}
for signal in INT TERM HUP; do signal_row "$signal"; done

# A contents file that cannot be written whole (here a file size limit of
# 1 KiB; the document goes to a pipe, which the limit does not touch): no
# table, the document still finished, status 1.
thirty=(); said=""
for _ in $(seq 30); do thirty+=(small.txt); said+="small.txt${T}1 page"$'\n'; done
row "contents not written" 1 "${said}tavox: temp file write error: File too large
Total 30 page." 'ulimit -f 1; trap "" XFSZ; "$1" -m '"${thirty[*]}"' | tail -c 23 >tail.txt'"$first"
grep -qx 'original_state restore' "$WORK/tail.txt" || fail "[contents not written] the document is not finished"

# An unreadable file; root reads everything, so the row needs another user.
if [ "$(id -u)" != 0 ]; then
  printf 'secret\n' >"$WORK/unreadable.txt"
  chmod 000 "$WORK/unreadable.txt"
  row "unreadable file"    1 "tavox : unreadable.txt open error." '"$1" unreadable.txt'
fi

# The document of a good run is whole: it ends with the trailer.
tail -c 23 < <("$TAVOX" "$WORK/small.txt" 2>/dev/null) | grep -qx 'original_state restore' ||
  fail "[formatted] the document does not end with its trailer"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "ok"
