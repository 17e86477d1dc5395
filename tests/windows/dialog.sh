#!/usr/bin/env bash
# tavox-gui.exe under Wine in a virtual X server of its own (Xvfb): the
# dialog made from template 101 has every control of the generated
# resource script with the table's class, caption and place, and the
# manifest's code page, common controls and DPI awareness
# (--check-template). Then the dialog as a user meets it, driven with
# xdotool and read with dialog_probe: the first start without settings
# (format 120x100, an empty option, the job directory, the usage banner in
# the log; the screenshot kept as SCREENSHOT), the box for Print without a
# file name, a format click stored in the registry at once, a wrong option
# refused before any job, Enter printing the typed file through Wine's
# spooler onto the raw queue of a private cupsd byte for byte as tavox.exe
# writes the document, another printer chosen in the print-setup dialog
# and printed on, two files picked with Select File, the option stored at Exit (both read back with
# `wine reg export`), the settings back at the next start, the log alone
# following the window's size, and Esc, Exit and the close box ending it.
# Usage: dialog.sh TAVOX_GUI_EXE DIALOG_RC SCREENSHOT DIALOG_PROBE TAVOX_EXE PRIVATE_CUPSD
# (the caller's WINEPREFIX, with a wineserver running, is used; the private
# cupsd needs root, as its backend runs as root)
set -uo pipefail
GUI=$(realpath "$1")
RC=$(realpath "$2")
SHOT=$(realpath "$3")
PROBE=$(realpath "$4")
TAVOX=$(realpath "$5")
CUPSD=${6:-}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavox-dialog-XXXXXX")
xvfb=
desktop=
cupsd=
cleanup() {
  [ -z "$desktop" ] || kill "$desktop" 2>/dev/null
  if [ -n "$cupsd" ]; then
    kill "$cupsd" 2>/dev/null  # it stops its server
    wait "$cupsd" 2>/dev/null
  fi
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
trap "exit 1" INT TERM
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
  desk=tavox-dialog-$$-$starts
  (cd "$WORK" && exec wine explorer "/desktop=$desk,800x700" "$GUI" >/dev/null 2>&1) &
  desktop=$!
  window=$(timeout 60 xdotool search --sync --name '^Tavox Ver4\.06$' 2>/dev/null | head -n1)
  [ -n "$window" ] || { fail "no window named Tavox Ver4.06 appeared"; ended; return; }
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

# What the dialog shows (dialog_probe, in the dialog's desktop).
probe() { wine "$PROBE" "$desk" "$@" 2>/dev/null; }
# Waits (20 s at most) until a line of the dialog's state, or of its
# message boxes with `boxes` first, is exactly $1.
shows() {
  local what=state
  if [ "$1" = boxes ]; then what=boxes; shift; fi
  for _ in $(seq 1 100); do
    probe "$what" >"$WORK/shown.txt" && grep -qxF -- "$1" "$WORK/shown.txt" && return 0
    sleep 0.2
  done
  return 1
}
no_box() {
  for _ in $(seq 1 100); do
    probe boxes >"$WORK/shown.txt" && [ ! -s "$WORK/shown.txt" ] && return 0
    sleep 0.2
  done
  return 1
}
# A click in the middle of control $1.
click() {
  local left top width height
  read -r left top width height < <(probe place "$1")
  [ -n "$height" ] || { fail "control $1 not found"; return; }
  xdotool mousemove $((left + width / 2)) $((top + height / 2)) click 1
}
# Control $1 emptied and $2 typed into it.
type_into() {
  click "$1"
  xdotool key End key --repeat 40 BackSpace
  xdotool type --delay 30 -- "$2"
  shows "$3 $2" || fail "control $1 shows $(grep "^$3 " "$WORK/shown.txt"), not \"$2\""
}
settings() {
  wine reg export 'HKCU\Software\Orvane\tavox' "$WORK/settings.reg" /y >/dev/null 2>&1 &&
    iconv -f UTF-16 -t UTF-8 "$WORK/settings.reg" | tr -d '\r' | grep '^"'
}

# The raw queues the dialog prints on, the first the default printer of
# Wine's spooler through CUPS_SERVER, the other chosen in the dialog.
queue=tavox_dialog
other=tavox_dialog_next
if [ "$(id -u)" -ne 0 ]; then
  echo "the print through a private cupsd is left out: its backend runs as root (CI runs as root)"
elif [ -z "$CUPSD" ]; then
  fail "no private_cupsd given (the Linux build's tests/frontend/private_cupsd)"
else
  mkfifo "$WORK/cupsd.in"
  exec 7<>"$WORK/cupsd.in"
  "$CUPSD" "$queue" "$other" <"$WORK/cupsd.in" >"$WORK/cupsd.out" 2>"$WORK/cupsd.err" &
  cupsd=$!
  for _ in $(seq 1 300); do
    [ -s "$WORK/cupsd.out" ] && break
    kill -0 "$cupsd" 2>/dev/null || break
    sleep 0.1
  done
  read -r server received received_other <"$WORK/cupsd.out"
  [ -n "${received:-}" ] || fail "the private cupsd did not start: $(cat "$WORK/cupsd.err")"
  export CUPS_SERVER=$server
fi
# The answer of the private cupsd once queue $2 (the default when none is
# named) has $1 ended jobs.
jobs_ended() {
  local before
  before=$(wc -l <"$WORK/cupsd.out")
  echo "ended $1 ${2:-}" >&7
  for _ in $(seq 1 300); do
    [ "$(wc -l <"$WORK/cupsd.out")" -gt "$before" ] && break
    sleep 0.1
  done
  tail -n1 "$WORK/cupsd.out"
}

# A text file in the job directory, dated so that tavox.exe dates the same.
printf 'tavox の印刷\n半角ｶﾀｶﾅ and ASCII\n' >"$WORK/notes.txt"
touch -d '2001-06-07 12:34:56 UTC' "$WORK/notes.txt"
wine reg delete 'HKCU\Software\Orvane\tavox' /f >/dev/null 2>&1

# The first start: no settings.
start_dialog
if [ -n "$window" ]; then
  shows "log tavox [-option(s)] file" || fail "no usage banner in the log: $(cat "$WORK/shown.txt")"
  grep -qxF "format 1012" "$WORK/shown.txt" || fail "first start: $(grep '^format' "$WORK/shown.txt"), not 1012"
  grep -qxF "option " "$WORK/shown.txt" || fail "first start: $(grep '^option' "$WORK/shown.txt")"
  grep -qxF "directory $(winepath -w "$WORK")" "$WORK/shown.txt" ||
    fail "the job directory: $(grep '^directory' "$WORK/shown.txt")"
  grep -qxF "log tavox for Windows95/NT Version 4.06, Jun-07-2001" "$WORK/shown.txt" ||
    fail "the banner's first line is not in the log"
  [ -z "$cupsd" ] || grep -q "^printer $queue (.*) on " "$WORK/shown.txt" ||
    fail "the printer label: $(grep '^printer' "$WORK/shown.txt")"
  [ -z "$(settings)" ] || fail "settings stored at the start: $(settings)"
  limit=$(sed -n 's/^files limit //p' "$WORK/shown.txt")
  [ "${limit:-0}" -gt 1000000 ] || fail "the file-name field takes only ${limit:-?} characters"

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

  # Print without a file name: the box, and no job.
  click 1000
  shows boxes "box ファイル名を選択して下さい。" || fail "no box for the empty file name: $(cat "$WORK/shown.txt")"
  xdotool key Return
  no_box || fail "the box did not go"

  # A format click is stored at once.
  click 1016
  shows "format 1016" || fail "the click on 1016: $(grep '^format' "$WORK/shown.txt")"
  [ "$(settings)" = '"Format"=dword:000003f8' ] || fail "settings after the click: $(settings)"

  # A format as an option is refused before any job is opened.
  type_into 1004 notes.txt files
  type_into 1007 -c80 option
  click 1000
  shows boxes "box 印刷形式はオプション指定出来ません" || fail "no box for -c80: $(cat "$WORK/shown.txt")"
  xdotool key Return
  no_box || fail "the box did not go"
  shows "log The option -c80 is not one of the formatter's: nothing was printed." ||
    fail "the log does not name -c80: $(tail -n3 "$WORK/shown.txt")"

  # Enter in the option field prints: the document on the raw queue is
  # tavox.exe's, byte for byte.
  type_into 1007 -nl option
  xdotool key Return
  if [ -n "$cupsd" ]; then
    (cd "$WORK" && wine "$TAVOX" -y2 -nl notes.txt >expected.ps 2>/dev/null) || fail "tavox.exe failed"
    # The job's last line, as the Linux dialog says it: the queue and the pages.
    pages=$(grep -c '^%%Page: ' "$WORK/expected.ps")
    [ "$pages" = 1 ] && counted="1 page" || counted="$pages pages"
    shows "log notes.txt: printed on $queue: $counted" || fail "not printed: $(tail -n4 "$WORK/shown.txt")"
    [ "$(jobs_ended 1)" = "ended 1" ] || fail "the queue has no one ended job (the refused one must not be there)"
    cmp -s "$WORK/expected.ps" "$received" ||
      fail "the queue received $(wc -c <"$received") bytes, not tavox.exe's document of $(wc -c <"$WORK/expected.ps")"

    # Another printer, the next of the print-setup dialog's list: the label
    # shows it and the next Print goes there.
    click 1003
    setup=$(timeout 30 xdotool search --sync --name '^Print Setup$' 2>/dev/null | head -n1)
    [ -n "$setup" ] || fail "no print-setup dialog"
    xdotool key Down
    sleep 0.5  # the list takes its choice before OK reads it
    xdotool key Return
    for _ in $(seq 1 100); do
      probe state >"$WORK/shown.txt" && grep -q "^printer $other (.*) on " "$WORK/shown.txt" && break
      sleep 0.2
    done
    grep -q "^printer $other (.*) on " "$WORK/shown.txt" ||
      fail "the printer chosen: $(grep '^printer' "$WORK/shown.txt")"
    click 1000
    shows "log notes.txt: printed on $other: $counted" || fail "not printed on $other: $(tail -n4 "$WORK/shown.txt")"
    [ "$(jobs_ended 1 "$other")" = "ended 1" ] || fail "$other has no one ended job"
    cmp -s "$WORK/expected.ps" "$received_other" || fail "$other did not receive tavox.exe's document"
    [ "$(jobs_ended 1)" = "ended 1" ] || fail "a second job on $queue"
  fi

  # Only the log follows the window's size.
  read -r _ _ list_width list_height < <(probe place 1005)
  read -r print_left print_top _ _ < <(probe place 1000)
  read -r _ _ dialog_width dialog_height < <(probe place 0)
  probe resize $((dialog_width + 100)) $((dialog_height + 60)) || fail "cannot resize the dialog"
  for _ in $(seq 1 50); do
    read -r _ _ w h < <(probe place 1005)
    [ "$w" = $((list_width + 100)) ] && [ "$h" = $((list_height + 60)) ] && break
    sleep 0.1
  done
  [ "$w" = $((list_width + 100)) ] && [ "$h" = $((list_height + 60)) ] ||
    fail "the log is ${w}x$h after the window grew by 100x60, was ${list_width}x$list_height"
  [ "$(probe place 1000 | cut -d' ' -f1-2)" = "$print_left $print_top" ] || fail "Print moved with the size"

  xdotool key alt+e
  ended || fail "Alt+E (Exit) did not end the dialog"
  settings | sort >"$WORK/stored.txt"
  printf '%s\n' '"Format"=dword:000003f8' '"Option"="-nl"' | sort | cmp -s - "$WORK/stored.txt" ||
    fail "settings after Exit: $(cat "$WORK/stored.txt")"
fi

# The next start comes back with them; Esc ends it and stores the option.
start_dialog
if [ -n "$window" ]; then
  shows "option -nl" || fail "the option is not back: $(grep '^option' "$WORK/shown.txt")"
  grep -qxF "format 1016" "$WORK/shown.txt" || fail "the format is not back: $(grep '^format' "$WORK/shown.txt")"
  # Two files picked in a folder of the job directory with Select File: the
  # frame shows the folder, the field the names, the one with a blank as
  # the pattern that the blank-separated field can carry.
  mkdir -p "$WORK/sub"
  printf 'a\n' >"$WORK/sub/my notes.txt"
  printf 'b\n' >"$WORK/sub/b.txt"
  click 1002
  chooser=$(timeout 30 xdotool search --sync --name '^Open$' 2>/dev/null | head -n1)
  [ -n "$chooser" ] || fail "no open-file dialog"
  xdotool type --delay 30 -- "sub"
  xdotool key Return
  sleep 1  # the folder opens before the names are typed
  xdotool type --delay 30 -- '"my notes.txt" "b.txt"'
  xdotool key Return
  shows "files my?notes.txt b.txt" || fail "the files chosen: $(grep '^files' "$WORK/shown.txt")"
  grep -qxF "directory $(winepath -w "$WORK/sub")" "$WORK/shown.txt" ||
    fail "the folder chosen: $(grep '^directory' "$WORK/shown.txt")"
  type_into 1007 -k option
  xdotool key Escape
  ended || fail "Esc did not end the dialog"
  settings | grep -qxF '"Option"="-k"' || fail "the option after Esc: $(settings)"
fi

start_dialog
if [ -n "$window" ]; then
  shows "option -k" || fail "the option is not back: $(grep '^option' "$WORK/shown.txt")"
  type_into 1007 -m option
  xdotool mousemove $((X + WIDTH - 12)) $((Y + 11)) click 1
  ended || fail "the close box did not end the dialog"
  settings | grep -qxF '"Option"="-m"' || fail "the option after the close box: $(settings)"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "the dialog has the table's $(echo "$found" | wc -w) controls, starts with the defaults and the usage banner," \
  "keeps its settings in the registry, refuses a wrong option before a job, prints byte for byte through the" \
  "spooler on the default printer and on one chosen in the print-setup dialog, takes files picked with Select" \
  "File, follows its size with the log" \
  "alone, and ends by Esc, Exit and the close box"
