# Shared by the acceptance scripts: render documents with Ghostscript.
set -euo pipefail

command -v gs >/dev/null || { echo "ghostscript (gs) is not installed"; exit 1; }
ACCEPTANCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
TESTS_DIR=$(dirname "$ACCEPTANCE_DIR")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavox-acceptance-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# Pins the Japanese fonts to IPA Mincho without touching the system.
mkdir -p "$WORK/gsres"
cat > "$WORK/gsres/cidfmap" <<'MAP'
/IPAMincho << /FileType /TrueType /Path (/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf) /SubfontID 0 /CSI [(Japan1) 6] >> ;
/Ryumin-Light /IPAMincho ;
MAP
GS=(gs -I"$WORK/gsres" -dSAFER -dBATCH -dNOPAUSE -q)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# render_ok DOC EXPECTED_SHEETS: no PostScript error, and that many pages.
render_ok() {
  local doc=$1 expected=$2 out pages
  if ! out=$("${GS[@]}" -sDEVICE=bbox "$doc" 2>&1); then
    fail "$doc: gs exit status non-zero: $(echo "$out" | grep -v BoundingBox | head -3)"
    return
  fi
  if echo "$out" | grep -v BoundingBox | grep -qi 'error'; then
    fail "$doc: $(echo "$out" | grep -i error | head -3)"
    return
  fi
  pages=$(echo "$out" | grep -c '^%%BoundingBox' || true)
  [ "$pages" = "$expected" ] || fail "$doc: rendered $pages pages, expected $expected"
}

# The sheet count the trailer declares.
trailer_pages() { sed -n 's/^%%Pages: \([0-9]*\)$/\1/p' "$1" | tail -1; }

# check DOC EXPECTED XORIGIN DIVISOR LINES NUMBERWIDTH RULED -> failures on
# stdout, status: the page's text and ink against the grid it must show.
# The caller sets A4, RES and RULE_ROWS.
check() {
  local doc=$1
  "${GS[@]}" "${A4[@]}" -sDEVICE=pdfwrite -o "$doc.pdf" "$doc" >/dev/null 2>&1
  pdftotext -bbox "$doc.pdf" "$doc.html"
  "${GS[@]}" "${A4[@]}" -sDEVICE=pgmraw -r"$RES" -o "$doc.pgm" "$doc" >/dev/null 2>&1
  python3 "$ACCEPTANCE_DIR/cells.py" "$doc.html" "$doc.pgm" "${@:2:5}" "$RES" "$RULE_ROWS" "$7" 2>&1
}

# check_pdf PDF EXPECTED XORIGIN DIVISOR LINES NUMBERWIDTH RULED: the same
# for a PDF that tavox-pdf wrote: its text as poppler reads it, its picture
# as Ghostscript draws it (poppler draws a thin stroke grey, lighter than
# the ink the check looks for).
check_pdf() {
  local pdf=$1
  pdftotext -bbox "$pdf" "$pdf.html"
  "${GS[@]}" -sDEVICE=pgmraw -r"$RES" -o "$pdf.pgm" "$pdf" >/dev/null 2>&1
  python3 "$ACCEPTANCE_DIR/cells.py" "$pdf.html" "$pdf.pgm" "${@:2:5}" "$RES" "$RULE_ROWS" "$7" 2>&1
}

# The PDF writer of tavox-pdf, when the script was given it (its second
# argument): every grid case checks the PDF it writes as well.
TAVOX_PDF=${2:-}

# grid_case NAME INPUT EXPECTED "OPTIONS" XORIGIN DIVISOR LINES NUMBERWIDTH:
# formats INPUT into $WORK/NAME.ps, which must render as one page showing
# the grid of EXPECTED; with -k the caller's RULED rows replace their lines.
# With tavox-pdf at hand, the PDF it writes of the same job must show it too.
grid_case() {
  local name=$1 input=$2 expected=$3 opts=$4 doc="$WORK/$1.ps" ruled=0 out n
  # shellcheck disable=SC2086
  "$TAVOX" $opts "$input" >"$doc" 2>"$WORK/$name.msg"
  grep -q "$(basename "$input").*1 page" "$WORK/$name.msg" || fail "[$name] $(cat "$WORK/$name.msg")"
  render_ok "$doc" 1
  cp "$expected" "$WORK/$name.grid"
  case " $opts " in
    *" -k "*)
      ruled=1
      for n in "${!RULED[@]}"; do sed -i "${n}s/.*/${RULED[$n]}/" "$WORK/$name.grid"; done
      ;;
  esac
  out=$(check "$doc" "$WORK/$name.grid" "$5" "$6" "$7" "$8" "$ruled") ||
    fail "[$name] $(echo "$out" | sed '2,$s/^/    /')"
  [ -n "$TAVOX_PDF" ] || return 0
  # shellcheck disable=SC2086
  "$TAVOX_PDF" $opts "$input" -o "$WORK/$name.direct.pdf" 2>"$WORK/$name.direct.msg" ||
    { fail "[$name, PDF] $(cat "$WORK/$name.direct.msg")"; return; }
  out=$(check_pdf "$WORK/$name.direct.pdf" "$WORK/$name.grid" "$5" "$6" "$7" "$8" "$ruled") ||
    fail "[$name, PDF] $(echo "$out" | sed '2,$s/^/    /')"
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "ok"
}
