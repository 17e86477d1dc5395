#!/usr/bin/env bash
# tavox.exe under Wine against tavox on Linux: for each row the same
# arguments and standard input go to both, and the document, the messages
# and the exit status must be the same, byte for byte; nothing may be left
# in either's temporary directory.
# Usage: same_as_linux.sh LINUX_TAVOX TAVOX_EXE   (wine on the PATH; the
# caller's WINEPREFIX, with a wineserver running, is used)
set -uo pipefail
LINUX=$(realpath "$1")
WINDOWS=$(realpath "$2")
DATA="$(cd "$(dirname "$0")/.." && pwd)/formatter/data"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavox-windows-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export TZ=UTC LC_ALL=C.UTF-8 WINEDEBUG=-all
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cd "$WORK" || exit 1
mkdir linux-tmp dir
printf 'hello\n' >small.txt
seq 1 20000 >big.txt
printf 'page one\fpage two\f\fafter two feeds\n' >feeds.txt
printf 'crlf line one\r\ncrlf line two\r\n\x1aafter the end of file\n' >dos.txt
printf '%%!PS-Adobe-3.0\n%%%%Pages: 0\nshowpage\n' >given.ps
printf '#define logo_width 8\n#define logo_height 2\nstatic char logo_bits[] = {0x3c, 0x42};\n' >logo.xbm
cp "$DATA/nihongo.sjis.txt" sjis.txt
cp "$DATA/nihongo.euc.txt" euc.txt
cp "$DATA/nihongo.utf8.txt" utf8.txt
sed '3,4d' "$DATA/nihongo.utf8.txt" | iconv -f UTF-8 -t ISO-2022-JP >jis.txt
cp sjis.txt "日本語のファイル.txt"
# A file's date is in its header: every file gets the same one.
touch -d '2001-06-07 12:34:56 UTC' ./*.txt ./*.ps ./*.xbm

# Where the Windows side makes its temporary files (GetTempPathW).
windows_tmp=$(winepath -u "$(wine cmd /c 'echo %TEMP%' | tr -d '\r')")
[ -d "$windows_tmp" ] || { echo "FAIL: no Windows temporary directory ($windows_tmp)"; exit 1; }
leftovers() { ls -A linux-tmp; ls -A "$windows_tmp" | grep '^tavox-contents-'; }
before=$(leftovers)

# row NAME INPUT ARGUMENTS...: INPUT is the file given as standard input.
# An argument @PATH is a full path: the Linux one for Linux, the Windows one
# (drive letter, backslashes) for Windows.
row() {
  local name=$1 input=$2 a
  shift 2
  local linux_args=() windows_args=()
  for a in "$@"; do
    if [ "${a:0:1}" = @ ]; then
      linux_args+=("$WORK/${a:1}")
      windows_args+=("$(winepath -w "$WORK/${a:1}")")
    else
      linux_args+=("$a")
      windows_args+=("$a")
    fi
  done
  TMPDIR="$WORK/linux-tmp" "$LINUX" "${linux_args[@]}" <"$input" >linux.out 2>linux.err
  local linux_status=$?
  wine "$WINDOWS" "${windows_args[@]}" <"$input" >windows.out 2>windows.err
  local windows_status=$?
  # tavox words every failure, so a status without a word or a byte is Wine
  # not starting the program (seen once in a loaded CI run): said, and tried
  # once more.
  if [ "$windows_status" != 0 ] && [ ! -s windows.out ] && [ ! -s windows.err ] && [ -s linux.err ]; then
    echo "[$name] Wine gave status $windows_status and no output; running it again"
    wine "$WINDOWS" "${windows_args[@]}" <"$input" >windows.out 2>windows.err
    windows_status=$?
  fi
  compare "$name" "$linux_status" "$windows_status"
}

compare() {
  local name=$1
  [ "$2" = "$3" ] || fail "[$name] status $3 on Windows, $2 on Linux"
  cmp -s linux.out windows.out || fail "[$name] documents differ: $(cmp linux.out windows.out 2>&1 | head -1)"
  cmp -s linux.err windows.err || fail "[$name] messages differ:
$(diff linux.err windows.err | head -8)"
  [ "$(leftovers)" = "$before" ] || fail "[$name] left behind: $(leftovers)"
}

# pipe_row NAME ARGUMENTS...: the document's reader goes away after 100
# bytes; the statuses and messages must agree.
pipe_row() {
  local name=$1
  shift
  TMPDIR="$WORK/linux-tmp" "$LINUX" "$@" </dev/null 2>linux.err | head -c 100 >/dev/null
  local linux_status=${PIPESTATUS[0]}
  wine "$WINDOWS" "$@" </dev/null 2>windows.err | head -c 100 >/dev/null
  local windows_status=${PIPESTATUS[0]}
  : >linux.out; : >windows.out
  compare "$name" "$linux_status" "$windows_status"
}

# piped_row NAME INPUT ARGUMENTS...: standard input is a pipe, ended by
# its writer.
piped_row() {
  local name=$1 input=$2
  shift 2
  cat "$input" | TMPDIR="$WORK/linux-tmp" "$LINUX" "$@" >linux.out 2>linux.err
  local linux_status=${PIPESTATUS[1]}
  cat "$input" | wine "$WINDOWS" "$@" >windows.out 2>windows.err
  local windows_status=${PIPESTATUS[1]}
  compare "$name" "$linux_status" "$windows_status"
}

empty=/dev/null
# Every format, and the options that change what a page holds.
for format in -c80 -c100 -c120 -c2 -c80x2 -y -y1 -y2; do
  row "format $format" $empty "$format" big.txt
done
row "no format given"        $empty small.txt
row "header, numbers, tray"  $empty -nh -nl -nt -f3 -t4 small.txt big.txt
row "first page number"      $empty -page2147483647 -c80 big.txt
row "extra line space"       $empty -space -d5 feeds.txt
row "form feeds"             $empty -l -d3 feeds.txt
row "CR LF and end of file"  $empty dos.txt
# Every input code, named and found.
for code in sjis euc utf8 jis; do
  row "$code found"          $empty "$code.txt"
done
row "Shift-JIS named"        $empty -sjis sjis.txt
row "EUC named"              $empty -euc euc.txt
row "UTF-8 named"            $empty -utf8 utf8.txt
row "code named wrongly"     $empty -euc sjis.txt
row "ruled lines joined"     $empty -k sjis.txt utf8.txt
row "ruled lines, widest"    $empty -k2147483647 sjis.txt
row "ruled lines, thinnest"  $empty -k-2147483648 sjis.txt
# The contents pass, through the anonymous temporary file.
row "contents"               $empty -m small.txt big.txt sjis.txt
row "contents, left/right"   $empty -m1 -y2 big.txt small.txt
row "picture"                $empty -blogo.xbm -m3 small.txt
row "picture missing"        $empty -bmissing.xbm small.txt
row "picture not a bitmap"   $empty -bsmall.txt small.txt
# Standard input (its date is the clock's, so without a header).
row "standard input"         big.txt -nh
row "standard input, code"   sjis.txt -nh
row "standard input, UTF-8"  utf8.txt -nh -utf8 -k
piped_row "standard input, a pipe" big.txt -nh -c80
piped_row "PostScript, a pipe"  given.ps
row "PostScript given"       given.ps
row "PostScript formatted"   given.ps -nh -ps
row "PostScript file"        $empty given.ps
# Names: Japanese, a full Windows path, a missing file, a directory.
row "Japanese file name"     $empty "日本語のファイル.txt"
row "Japanese name, -m"      $empty -m "日本語のファイル.txt" small.txt
row "full path"              $empty @small.txt @sjis.txt
row "missing file"           $empty small.txt missing.txt small.txt
row "missing Japanese name"  $empty "無い.txt"
row "directory"              $empty dir
# What the command says about itself and its options.
row "option not understood"  $empty -zz small.txt
row "layout not understood"  $empty small.txt -c81
row "help"                   $empty --help
row "version"                $empty --version
pipe_row "closed pipe"       big.txt
pipe_row "closed pipe, -m"   -m big.txt big.txt

# At a terminal (a console on Windows) and given nothing, both show how to
# use them instead of waiting for input. script(1) gives the terminal.
for side in "$LINUX" "wine $WINDOWS"; do
  said=$(script -qec "$side" /dev/null </dev/null 2>&1)
  status=$?
  [ "$status" = 2 ] || fail "[terminal] $side: status $status, expected 2"
  grep -q 'tavox \[-option(s)\] file' <<<"$said" || fail "[terminal] $side: no usage shown: $said"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures rows differ"
  exit 1
fi
echo "tavox.exe under Wine and tavox on Linux agree"
