#!/usr/bin/env bash
# tavox-gui.exe under Wine in a virtual X server of its own (Xvfb): the
# dialog made from template 101 has every control of the generated
# resource script with the table's class, caption and place, and the
# manifest's code page, common controls and DPI awareness
# (--check-template); shown in a Wine desktop it appears with its caption,
# drawn (a screenshot, kept as SCREENSHOT), and Esc, Alt+E (Exit) and the
# close box each end it.
# Usage: dialog.sh TAVOX_GUI_EXE DIALOG_RC SCREENSHOT   (the caller's
# WINEPREFIX, with a wineserver running, is used)
set -uo pipefail
GUI=$(realpath "$1")
RC=$2
SHOT=$3
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavox-dialog-XXXXXX")
xvfb=
desktop=
cleanup() {
  [ -z "$desktop" ] || kill "$desktop" 2>/dev/null
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
export LC_ALL=C.UTF-8 WINEDEBUG=-all
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The fonts of the prefix: the template's Japanese face stands for IPA P
# Gothic (fonts-ipafont-gothic), the faces Wine draws its own texts in link
# to IPA Gothic for Japanese, and Marlett (fonts-wine) draws the title
# bar's buttons.
fonts='HKLM\Software\Microsoft\Windows NT\CurrentVersion'
wine reg add "$fonts\\FontSubstitutes" /v 'ＭＳ Ｐゴシック' /t REG_SZ /d IPAPGothic /f >/dev/null ||
  fail "cannot set the font substitute"
for face in Tahoma 'Microsoft Sans Serif'; do
  wine reg add "$fonts\\FontLink\\SystemLink" /v "$face" /t REG_MULTI_SZ /d 'ipag.ttf,IPAGothic' /f >/dev/null ||
    fail "cannot link $face to IPAGothic"
done
fonts_dir=$(winepath -u 'C:\windows\Fonts')
[ -f "$fonts_dir/marlett.ttf" ] || cp /usr/share/wine/fonts/marlett.ttf "$fonts_dir/" || fail "no Marlett (fonts-wine)"

# An X server on a display it picks itself.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.err" &
xvfb=$!
for _ in $(seq 1 100); do
  [ -s "$WORK/display" ] && break
  sleep 0.1
done
[ -s "$WORK/display" ] || { echo "FAIL: Xvfb did not start: $(cat "$WORK/xvfb.err")"; exit 1; }
export DISPLAY=":$(head -n1 "$WORK/display")"

# The dialog against the table, control by control.
# Every window in a Wine desktop of the test's own, on this display (the
# running wineserver's default desktop may have none).
timeout 120 wine explorer "/desktop=tavox-dialog-$$-check,800x700" "$GUI" --check-template >"$WORK/check.txt" 2>&1
grep -qx "the dialog is the table's" "$WORK/check.txt" || fail "--check-template: the dialog is not the table's"
found=$(grep -oE '^[0-9]+ ' "$WORK/check.txt" | tr -d ' ' | tr '\n' ' ')
in_script=$(sed -nE 's/^ *CONTROL "([^"]|"")*", ([0-9]+), .*/\2/p' "$RC" | tr '\n' ' ')
[ -n "$in_script" ] || fail "no control with an id in $RC"
[ "$found" = "$in_script" ] || fail "controls found: $found; in the resource script: $in_script"
grep -q '^code page 65001, Common Controls 6, DPI awareness per monitor$' "$WORK/check.txt" ||
  fail "the manifest did not take: $(head -n1 "$WORK/check.txt")"
grep -qE '^dialog "Tavox" [0-9]+ controls, client [0-9]+x[0-9]+, icon 103$' "$WORK/check.txt" ||
  fail "the dialog's window: $(grep '^dialog' "$WORK/check.txt")"
if [ "$failures" -ne 0 ]; then cat "$WORK/check.txt"; fi
# The icon file compiled into it: every size Windows shows.
sizes=$(icotool -l "$(dirname "$RC")/tavox.ico" | sed -nE 's/.*--width=([0-9]+) .*/\1/p' | tr '\n' ' ')
[ "$sizes" = "16 24 32 48 256 " ] || fail "the icon's sizes: $sizes"

# Starts the dialog in a Wine desktop of its own and waits for its window:
# sets `desktop` (the wine process) and `window`.
# A desktop of a new name each time: one left over from before may be tied
# to an X server that is gone.
starts=0
start_dialog() {
  starts=$((starts + 1))
  wine explorer "/desktop=tavox-dialog-$$-$starts,800x700" "$GUI" >/dev/null 2>&1 &
  desktop=$!
  window=$(timeout 60 xdotool search --sync --name '^Tavox$' 2>/dev/null | head -n1)
  [ -n "$window" ] || { fail "no window named Tavox appeared"; ended; return; }
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # A click on the title bar makes it the active window, once it takes input.
  sleep 0.5
  xdotool mousemove $((X + WIDTH / 2)) $((Y + 8)) click 1
}
# Whether the dialog (the desktop with it) ended within 20 s.
ended() {
  for _ in $(seq 1 200); do
    kill -0 "$desktop" 2>/dev/null || { wait "$desktop"; desktop=; return 0; }
    sleep 0.1
  done
  kill "$desktop" 2>/dev/null
  wait "$desktop" 2>/dev/null
  desktop=
  return 1
}

start_dialog
if [ -n "$window" ]; then
  read -r width height < <(sed -nE 's/^dialog .* client ([0-9]+)x([0-9]+)$/\1 \2/p' "$WORK/check.txt")
  [ "$WIDTH" -ge "${width:-1}" ] && [ "$HEIGHT" -gt "${height:-1}" ] ||
    fail "window ${WIDTH}x$HEIGHT, smaller than the dialog's client area ${width}x$height"
  # Drawn: the captions, frames and buttons give the dialog's area many
  # colours (an empty or unpainted window has one or two).
  colours=0
  for _ in $(seq 1 50); do
    import -window root "$WORK/screen.png" 2>/dev/null
    colours=$(convert "$WORK/screen.png" -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage -format %k info: 2>/dev/null || echo 0)
    [ "$colours" -ge 32 ] && break
    sleep 0.2
  done
  [ "$colours" -ge 32 ] || fail "the dialog's area has $colours colours: not drawn"
  convert "$WORK/screen.png" -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage "$SHOT" || fail "cannot save $SHOT"
  xdotool key Escape
  ended || fail "Esc did not end the dialog"
fi

start_dialog
if [ -n "$window" ]; then
  xdotool key alt+e
  ended || fail "Alt+E (Exit) did not end the dialog"
fi

start_dialog
if [ -n "$window" ]; then
  xdotool mousemove $((X + WIDTH - 12)) $((Y + 11)) click 1
  ended || fail "the close box did not end the dialog"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "the dialog has the table's $(echo "$found" | wc -w) controls, shows itself drawn, and ends by Esc, Exit and the close box"
