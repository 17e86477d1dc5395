#!/usr/bin/env bash
# Documents of every format, made from a few hundred lines of varied text,
# render in Ghostscript without error and with the pages the formatter
# reported; so does every golden document.
source "$(dirname "$0")/lib.bash"
TAVOX=$1

python3 - "$WORK/varied.txt" <<'PY'
import sys
lines = []
for i in range(420):
    kind = i % 7
    if kind == 0: lines.append("int f%d(int a) { return a * (a + %d); }" % (i, i))
    elif kind == 1: lines.append("\tindented\twith\ttabs\t%d" % i)
    elif kind == 2: lines.append("")
    elif kind == 3: lines.append("long line " + "0123456789" * (i % 40))
    elif kind == 4: lines.append("escapes: \\ ( ) \\( \\) ((( ))) %% \\\\")
    elif kind == 5: lines.append("   ")
    else: lines.append("windows line end %d\r" % i)
open(sys.argv[1], "w", newline="").write("\n".join(lines) + "\n")
PY

# Reported pages -> sheets on paper, per format.
# The later of -c and -y is the format.
for opts in "" "-c80" "-c100" "-c120" "-c2" "-y" "-y1" "-y2" "-c80 -nl -nh" "-c100 -space" "-y -page5" "-y2 -page3" "-l" "-f1 -t4" \
            "-y2 -c2" "-y1 -c2" "-c2 -y2"; do
  doc="$WORK/doc.ps"
  # shellcheck disable=SC2086
  "$TAVOX" $opts "$WORK/varied.txt" >"$doc" 2>"$WORK/msg"
  reported=$(sed -n 's/.*\t\([0-9]*\) page$/\1/p' "$WORK/msg")
  [ -n "$reported" ] || { fail "[$opts] no page count reported: $(cat "$WORK/msg")"; continue; }
  sheets=$reported
  # shellcheck disable=SC2086
  format=$(printf '%s\n' $opts | grep -E '^-[cy]' | tail -1 || true)
  [ "$format" = -y2 ] && sheets=$(( (reported + 1) / 2 ))
  [ "$(trailer_pages "$doc")" = "$sheets" ] || fail "[$opts] trailer says $(trailer_pages "$doc"), expected $sheets"
  render_ok "$doc" "$sheets"
done

# Every golden document: one rendered page per sheet end it writes (the
# trailer does not count contents pages).
while IFS= read -r -d '' golden; do
  head -c 4 "$golden" | grep -q '^%!PS' || continue   # fragments are not documents
  render_ok "$golden" "$(grep -c '^showpage$' "$golden")"
done < <(find "$TESTS_DIR/golden" -name '*.ps' -print0)

finish
