#!/usr/bin/env bash
# PDFs from tavox-pdf, read back with poppler's tools as a user's viewer
# would: the Japanese sample and a mixed ASCII/Japanese document of several
# pages, in every format:
#  - as many pages as the formatter reports sheets, every page A4 (landscape
#    sheets turned to be read upright);
#  - every font embedded, the Japanese ones with their Unicode map;
#  - every input line in the text the PDF gives back;
#  - on the page image, ink in every occupied character cell and none in the
#    blank ones (a character the substitute font draws narrow still takes
#    its whole cell);
# and the ways out: standard output, another paper size, exit statuses, no
# Japanese font, a signal while the job waits for its input or while
# Ghostscript renders; every kind of target (symbolic link, FIFO, device,
# names of any bytes and length), the time limit, and an environment that
# must not reach Ghostscript.
source "$(dirname "$0")/../acceptance/lib.bash"
TAVOX=$1
TAVOX_PDF=$2
for tool in pdfinfo pdffonts pdftotext pdftoppm; do
  command -v $tool >/dev/null || { echo "$tool (poppler-utils) is not installed"; exit 1; }
done

SAMPLE=$ACCEPTANCE_DIR/data/japanese.txt
# A mixed document long enough for several pages in every format: numbered
# lines of C, of Japanese, and of both on one line.
python3 - "$WORK/mixed.txt" <<'PY'
import sys
kana = "日本語の文章、カタカナとひらがな。漢字「括弧」"
lines = []
for i in range(300):
    kind = i % 4
    if kind == 0: lines.append("int f%d(int a) { return a * %d; }" % (i, i))
    elif kind == 1: lines.append("%d行目 %s" % (i, kana[: 5 + i % 12]))
    elif kind == 2: lines.append("mixed %d 混在 abc 漢字 xyz" % i)
    else: lines.append("\tindented %d ﾊﾝｶｸ" % i)
open(sys.argv[1], "w", encoding="utf-8").write("\n".join(lines) + "\n")
PY

# The text as poppler gives it back: no blanks, and one code point for the
# characters that have two.
normalize() { python3 -c '
import sys
same = {"～": "〜", "∥": "‖", "－": "−", "￠": "¢", "￡": "£", "￢": "¬"}
for line in sys.stdin.read().splitlines():
    print("".join(same.get(c, c) for c in line if not c.isspace()))'; }

# pdf_case NAME INPUT "OPTIONS": the PDF of one job against what the
# formatter says of the same job.
pdf_case() {
  local name=$1 input=$2 opts=$3 pdf="$WORK/$1.pdf" reported sheets
  # shellcheck disable=SC2086
  "$TAVOX_PDF" -utf8 $opts "$input" -o "$pdf" 2>"$WORK/$name.msg" || { fail "[$name] $(cat "$WORK/$name.msg")"; return; }
  reported=$(sed -n 's/.*\t\([0-9]*\) page$/\1/p' "$WORK/$name.msg")
  sheets=$reported
  case " $opts " in *" -y2 "*) sheets=$(( (reported + 1) / 2 ));; esac
  pdfinfo "$pdf" >"$WORK/$name.info"
  grep -q "^Pages: *$sheets$" "$WORK/$name.info" || fail "[$name] $(grep Pages "$WORK/$name.info"), expected $sheets"
  local rotation=0
  case " $opts " in *" -y"*) rotation=90;; esac
  pdfinfo -f 1 -l "$sheets" "$pdf" | grep -E '^Page +[0-9]+ (size|rot)' >"$WORK/$name.pages"
  [ "$(grep -c 'size: *595 x 842 pts (A4)' "$WORK/$name.pages")" = "$sheets" ] || fail "[$name] not every page A4: $(grep size "$WORK/$name.pages" | sort | uniq -c)"
  [ "$(grep -c "rot: *$rotation$" "$WORK/$name.pages")" = "$sheets" ] || fail "[$name] pages not turned by $rotation degrees"
  pdffonts "$pdf" | tail -n +3 >"$WORK/$name.fonts"
  awk '$(NF-4) != "yes" { print "not embedded: " $1 }' "$WORK/$name.fonts" | grep . && fail "[$name] fonts not embedded"
  grep -q 'CID TrueType' "$WORK/$name.fonts" || fail "[$name] no Japanese font in the PDF"
  awk '/CID TrueType/ && $(NF-2) != "yes" { print }' "$WORK/$name.fonts" | grep . && fail "[$name] Japanese font without a Unicode map"
  pdftotext -layout "$pdf" - | normalize >"$WORK/$name.text"
  local missing
  missing=$(normalize <"$input" | while IFS= read -r line; do
    [ -z "$line" ] || grep -qF -- "$line" "$WORK/$name.text" || echo "$line"
  done | head -3)
  [ -z "$missing" ] || fail "[$name] lines missing from the text: $missing"
}

for opts in "" "-c80" "-c100" "-c120" "-c2" "-y" "-y1" "-y2"; do
  pdf_case "sample$opts" "$SAMPLE" "$opts"
  pdf_case "mixed$opts" "$WORK/mixed.txt" "$opts"
done

# The page image: the grid checks of the PostScript acceptance, on the PDF.
# Minus and arc (which IPA Mincho draws half-width) in the middle of runs.
{ cat "$SAMPLE"; printf '−⌒漢字−−⌒かな ab−c\n'; } >"$WORK/cells.txt"
RULE_ROWS=6,8,10
RES=144
pdf_grid() {
  local name=$1 opts=$2 pdf="$WORK/grid$1.pdf" out
  # shellcheck disable=SC2086
  "$TAVOX_PDF" -utf8 $opts "$WORK/cells.txt" -o "$pdf" 2>/dev/null || { fail "[grid $name] no PDF"; return; }
  pdftotext -bbox "$pdf" "$pdf.html"
  pdftoppm -gray -aa no -aaVector no -r "$RES" -singlefile "$pdf" "$WORK/grid$name"
  out=$(python3 "$ACCEPTANCE_DIR/cells.py" "$pdf.html" "$WORK/grid$name.pgm" "$WORK/cells.txt" "${@:3:4}" "$RES" "$RULE_ROWS" 0 2>&1) ||
    fail "[grid $name] $(echo "$out" | sed '2,$s/^/    /')"
}
# name | options | page x origin | scale divisor | lines per page | line-number columns
pdf_grid c80 "-c80" 66 4 77 5
pdf_grid default "" 72 6 110 5
pdf_grid c100 "-c100 -nl" 72 5 99 0

# Characters beyond JIS X 0208, set in the Unicode font beside the JIS
# ones, and a Japanese file name in the header: each font carries its own
# Unicode map, so the text gives every one of them back.
mkdir -p "$WORK/office"
printf '①②③ ㈱ № Ⅳ 髙 﨑 café ©\n日本語の行\n' >"$WORK/office/日本語.txt"
pdf_case office "$WORK/office/日本語.txt" "-c80"
pdftotext -layout "$WORK/office.pdf" - | head -1 | grep -q '日本語\.txt' || fail "[office] the header lacks the name"

# Every character of JIS X 0208 (all 6,879 codes, as UTF-8 input) comes
# back as itself from the PDF's text.
python3 - "$WORK/jis0208.txt" <<'PY'
import sys
chars = []
for row in range(0x21, 0x7F):
    for cell in range(0x21, 0x7F):
        try: chars.append(bytes([row | 0x80, cell | 0x80]).decode("euc_jp"))
        except UnicodeDecodeError: pass
assert len(chars) == 6879, len(chars)
open(sys.argv[1], "w", encoding="utf-8").write("\n".join("".join(chars[i:i + 30]) for i in range(0, len(chars), 30)) + "\n")
PY
pdf_case jis0208 "$WORK/jis0208.txt" "-c80"

# Standard output, and another paper.
"$TAVOX_PDF" -utf8 "$SAMPLE" -o - >"$WORK/stdout.pdf" 2>/dev/null || fail "-o - failed"
pdfinfo "$WORK/stdout.pdf" | grep -q 'Pages: *1$' || fail "-o -: not a one-page PDF"
"$TAVOX_PDF" -utf8 -paper letter "$SAMPLE" -o "$WORK/letter.pdf" 2>/dev/null || fail "-paper letter failed"
pdfinfo "$WORK/letter.pdf" | grep -q 'size: *612 x 792 pts (letter)' || fail "-paper letter: $(pdfinfo "$WORK/letter.pdf" | grep size)"
if "$TAVOX_PDF" -paper a5 "$SAMPLE" -o "$WORK/a5.pdf" 2>"$WORK/a5.msg"; then fail "-paper a5 accepted"; fi
grep -q 'unknown paper size "a5"' "$WORK/a5.msg" || fail "-paper a5: $(cat "$WORK/a5.msg")"

# Exit statuses: a file that cannot be opened still lets the others make
# their PDF (status 1); a wrong option makes none (status 2), and is named
# before the usage banner as tavox names it.
status=0
"$TAVOX_PDF" -utf8 "$SAMPLE" "$WORK/no-such-file.txt" -o "$WORK/partial.pdf" 2>/dev/null || status=$?
[ "$status" = 1 ] || fail "a missing file among others: status $status, expected 1"
pdfinfo "$WORK/partial.pdf" 2>/dev/null | grep -q 'Pages: *1$' || fail "a missing file among others: no PDF of the rest"
status=0
"$TAVOX_PDF" -q "$SAMPLE" -o "$WORK/wrong.pdf" 2>"$WORK/wrong.msg" || status=$?
[ "$status" = 2 ] || fail "a wrong option: status $status, expected 2"
[ "$(head -2 "$WORK/wrong.msg")" = "tavox: option not understood: -q
tavox for Windows95/NT Version 4.06, Jun-07-2001" ] || fail "a wrong option: $(cat "$WORK/wrong.msg")"
[ ! -e "$WORK/wrong.pdf" ] || fail "a wrong option left a PDF"

# "--" ends the options: what follows names files, "-o" among them.
printf 'after the dashes\n' >"$WORK/-o"
status=0
(cd "$WORK" && "$TAVOX_PDF" -nl -o dashes.pdf -- -o) 2>"$WORK/dashes.msg" || status=$?
[ "$status" = 0 ] || fail "--: status $status, expected 0"
[ "$(cat "$WORK/dashes.msg")" = "-o		1 page" ] || fail "--: $(cat "$WORK/dashes.msg")"
pdftotext "$WORK/dashes.pdf" - 2>/dev/null | grep -q 'after the dashes' || fail "--: the file named -o is not in the PDF"

# No Japanese font: a message in words, a failing status, no PDF; an ASCII
# job still makes its PDF.
mkdir -p "$WORK/nofont"
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$WORK/empty.conf"
if FONTCONFIG_FILE=$WORK/empty.conf "$TAVOX_PDF" -utf8 "$SAMPLE" -o "$WORK/nofont/ja.pdf" 2>"$WORK/nofont.msg"; then
  fail "no Japanese font: exit status 0"
fi
grep -q '^tavox-pdf: no Japanese font found: install fonts-ipafont-mincho$' "$WORK/nofont.msg" || fail "no Japanese font: $(cat "$WORK/nofont.msg")"
[ -z "$(ls -A "$WORK/nofont")" ] || fail "no Japanese font: files left: $(ls -A "$WORK/nofont")"
printf 'plain ASCII\n' >"$WORK/ascii.txt"
FONTCONFIG_FILE=$WORK/empty.conf "$TAVOX_PDF" "$WORK/ascii.txt" -o "$WORK/nofont/ascii.pdf" 2>/dev/null ||
  fail "an ASCII job without a Japanese font failed"

# A signal while the job waits for standard input ends it at once and
# leaves nothing: not beside the target, not in the temporary directory.
mkdir -p "$WORK/signal" "$WORK/signal-tmp"
mkfifo "$WORK/input"
TMPDIR=$WORK/signal-tmp "$TAVOX_PDF" -o "$WORK/signal/out.pdf" <"$WORK/input" 2>/dev/null &
pid=$!
exec 3>"$WORK/input"   # the writer that never writes
printf 'some text\n' >&3
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
exec 3>&-
[ "$status" = 143 ] || fail "after SIGTERM: exit status $status, expected 143"
[ -z "$(ls -A "$WORK/signal" "$WORK/signal-tmp" | grep -v ':$' | grep .)" ] || fail "files left after SIGTERM: $(ls -A "$WORK/signal" "$WORK/signal-tmp")"

# A signal while the PDF is being made (the formatter has handed over more
# than one piece of the document, and waits for the rest; the PDF so far
# stands in a file of the job's own beside the target): the same.
mkdir -p "$WORK/signal2" "$WORK/signal2-tmp"
mkfifo "$WORK/input2"
TMPDIR=$WORK/signal2-tmp "$TAVOX_PDF" -o "$WORK/signal2/out.pdf" <"$WORK/input2" 2>/dev/null &
pid=$!
exec 3>"$WORK/input2"
python3 -c 'print("a line of text to be rendered\n" * 20000, end="")' >&3
under_way() { ls -A "$WORK/signal2" "$WORK/signal2-tmp" | grep -v ':$' | grep -q .; }
for _ in $(seq 100); do under_way && break; sleep 0.1; done
under_way || fail "no PDF under way before the signal"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
exec 3>&-
[ "$status" = 143 ] || fail "after SIGTERM during the render: exit status $status, expected 143"
[ -z "$(ls -A "$WORK/signal2" "$WORK/signal2-tmp" | grep -v ':$' | grep .)" ] || fail "files left after SIGTERM during the render: $(ls -A "$WORK/signal2" "$WORK/signal2-tmp")"

# The ways out as a user meets them, one row each: what stands at the target
# before, the command, its status and whole standard error, what stands at
# the target after; nothing else is left beside it or in TMPDIR. Run in
# $WORK/out with relative names, as typed.
root=no
[ "$(id -u)" = 0 ] && root=yes
printf 'plain\n' >"$WORK/plain.txt"
printf '%%!PS\n/Courier findfont 10 scalefont setfont\n72 700 moveto (/etc/passwd) (r) file 80 string readline pop show showpage\n' >"$WORK/passwd.ps"
long=$(printf 'x%.0s' $(seq 251)).pdf
# prepare: a shell snippet run in out/ first; check: one that must succeed after.
target_case() {
  local name=$1 prepare=$2 command=$3 status=$4 stderr=$5 check=$6 got=0
  rm -rf "$WORK/out" "$WORK/tmp"
  mkdir -p "$WORK/out" "$WORK/tmp"
  (cd "$WORK/out" && eval "$prepare") || { fail "[$name] could not prepare"; return; }
  (cd "$WORK/out" && TMPDIR=$WORK/tmp eval "$command") 2>"$WORK/target.err" || got=$?
  [ "$got" = "$status" ] || fail "[$name] status $got, expected $status"
  [ "$(cat "$WORK/target.err")" = "$(printf "$stderr")" ] || fail "[$name] standard error: $(cat "$WORK/target.err")"
  (cd "$WORK/out" && eval "$check") || fail "[$name] after: $(ls -lA "$WORK/out" | cut -c1-120)"
  [ -z "$(ls -A "$WORK/tmp")" ] || fail "[$name] left in TMPDIR: $(ls -A "$WORK/tmp")"
  [ -z "$(ls -A "$WORK/out" | grep '^\.')" ] || fail "[$name] left beside the target: $(ls -A "$WORK/out" | grep '^\.')"
}
pdf() { pdfinfo "$1" 2>/dev/null | grep -q '^Pages: *1$'; }
only() { [ "$(ls -A | tr '\n' ' ')" = "${*:+$* }" ]; }
T=$TAVOX_PDF P=$WORK/plain.txt
export T P WORK
# name | before | command | status | standard error | after
target_case "new file" "" '$T $P -o new.pdf' 0 "plain.txt\t1 page" 'pdf new.pdf && only new.pdf'
target_case "a file replaced, its mode kept" 'echo old >f.pdf; chmod 640 f.pdf' '$T $P -o f.pdf' 0 "plain.txt\t1 page" 'pdf f.pdf && [ "$(stat -c %a f.pdf)" = 640 ] && only f.pdf'
target_case "name not UTF-8" "" '$T $P -o $'"'"'bad\xff.pdf'"'"'' 0 "plain.txt\t1 page" 'pdf $'"'"'bad\xff.pdf'"'"' && [ "$(ls -A | wc -l)" = 1 ]'
target_case "name of 255 bytes" "" '$T $P -o $long' 0 "plain.txt\t1 page" 'pdf $long && only $long'
target_case "name of 256 bytes" "" '$T $P -o x$long' 1 "tavox-pdf: cannot write x$long: File name too long" 'only'
target_case "symbolic link followed" 'echo old >real.pdf; ln -s real.pdf link' '$T $P -o link' 0 "plain.txt\t1 page" 'pdf real.pdf && [ -L link ] && [ "$(readlink link)" = real.pdf ] && only link real.pdf'
target_case "dangling link made good" 'ln -s made.pdf link' '$T $P -o link' 0 "plain.txt\t1 page" 'pdf made.pdf && [ -L link ] && only link made.pdf'
target_case "FIFO written through" 'mkfifo fifo; (cat fifo >../from-fifo.pdf &)' '$T $P -o fifo' 0 "plain.txt\t1 page" 'sleep 0.2; [ -p fifo ] && pdf ../from-fifo.pdf && only fifo'
target_case "/dev/stdout, a pipe" "" '$T $P -o /dev/stdout | cat >../piped.pdf; exit ${PIPESTATUS[0]}' 0 "plain.txt\t1 page" 'pdf ../piped.pdf && only'
target_case "directory" 'mkdir d' '$T $P -o d' 1 "tavox-pdf: cannot write d: Is a directory" '[ -d d ] && only d'
target_case "time limit" "" 'printf "%%%%!PS\n{} loop\n" | $T -time-limit 1 -o loop.pdf' 1 "tavox-pdf: Ghostscript stopped at the time limit: 1 second of processor time for this document" 'only'
target_case "time limit not a number" "" '$T -time-limit 1s $P -o x.pdf' 2 'tavox-pdf: -time-limit needs a whole number of seconds, not "1s"\nusage: tavox-pdf [OPTION]... [FILE]... -o OUT.pdf (tavox-pdf --help says more)' 'only'
target_case "GS_OPTIONS does not undo -dSAFER" "" 'GS_OPTIONS=-dNOSAFER $T -o leak.pdf <$WORK/passwd.ps' 1 "tavox-pdf: Ghostscript could not render the document: Error: /invalidfileaccess in --file--" 'only'
target_case "GS_LIB and GS_FONTPATH not read" 'mkdir lib; echo "(taken from GS_LIB) = quit" >lib/gs_init.ps' 'GS_LIB=lib GS_FONTPATH=lib GS_DEVICE=txtwrite $T $P -o p.pdf' 0 "plain.txt\t1 page" 'pdf p.pdf && only lib p.pdf'
if [ "$root" = yes ]; then
  target_case "device written through, its failure said" 'mknod full c 1 7' '$T $P -o full' 1 "plain.txt\t1 page\ntavox-pdf: cannot write full: No space left on device" '[ -c full ] && only full'
  target_case "device written through" 'mknod null c 1 3' '$T $P -o null' 0 "plain.txt\t1 page" '[ -c null ] && only null'
  # No copy of the document in TMPDIR: 7 MB of PostScript through a
  # temporary directory of 2 MB.
  mkdir -p "$WORK/small"
  if mount -t tmpfs -o size=2m tmpfs "$WORK/small" 2>/dev/null; then
    python3 -c 'print(("x" * 78 + "\n") * 60000, end="")' >"$WORK/wide.txt"
    status=0
    TMPDIR=$WORK/small "$TAVOX_PDF" "$WORK/wide.txt" -o "$WORK/wide.pdf" 2>"$WORK/wide.msg" || status=$?
    [ "$status" = 0 ] || fail "a document larger than TMPDIR's room: $(cat "$WORK/wide.msg")"
    pdfinfo "$WORK/wide.pdf" | grep -q '^Pages: *600$' || fail "a document larger than TMPDIR's room: $(pdfinfo "$WORK/wide.pdf" | grep Pages)"
    [ -z "$(ls -A "$WORK/small")" ] || fail "left in the small TMPDIR: $(ls -A "$WORK/small")"
    umount "$WORK/small"
  else
    echo "skipped: the document larger than TMPDIR (cannot mount a tmpfs here)"
  fi
else
  echo "skipped: device targets and the small TMPDIR (they need root)"
fi

# A TMPDIR named like an option or an argument file is a directory like
# any other: the Japanese text right, nothing left in it.
for dir in -x @y; do
  rm -rf "$WORK/out"
  mkdir -p "$WORK/out/$dir"
  (cd "$WORK/out" && TMPDIR=$dir "$TAVOX_PDF" -utf8 "$SAMPLE" -o ja.pdf 2>/dev/null) || fail "[TMPDIR=$dir] failed"
  pdftotext -layout "$WORK/out/ja.pdf" - | normalize >"$WORK/tmpdir.text"
  normalize <"$SAMPLE" | while IFS= read -r line; do
    [ -z "$line" ] || grep -qF -- "$line" "$WORK/tmpdir.text" || fail "[TMPDIR=$dir] line missing: $line"
  done
  [ -z "$(ls -A "$WORK/out/$dir")" ] || fail "[TMPDIR=$dir] files left: $(ls -A "$WORK/out/$dir")"
done

finish
