#!/usr/bin/env bash
# The install tree of `cmake --install` with DESTDIR: every file in its
# place, the desktop entry valid, the manual pages readable by man, and the
# installed programs answering --help and --version (status, stream, text)
# without a display.
#   install_tree.sh BUILD_DIR VERSION PROGRAM...
source "$(dirname "$0")/lib.bash"
build=$1 version=$2
shift 2
programs=("$@")
root=$WORK/root
install_tree "$build" "$root"

expected=(
  usr/share/applications/tavox.desktop
  usr/share/icons/hicolor/scalable/apps/tavox.svg
  usr/share/doc/tavox/copyright
  usr/share/doc/tavox/changelog.gz
)
for p in "${programs[@]}"; do
  expected+=("usr/bin/$p" "usr/share/man/man1/$p.1.gz" "usr/share/bash-completion/completions/$p")
done
# With the print programs comes the CUPS text filter, where cupsd looks.
[[ " ${programs[*]} " == *" tavox-print "* ]] &&
  expected+=(usr/lib/cups/filter/tavox-texttopdf usr/share/cups/mime/tavox.convs)
for f in "${expected[@]}"; do
  [ -f "$root/$f" ] || fail "not installed: /$f"
done
for p in "${programs[@]}"; do
  [ -x "$root/usr/bin/$p" ] || fail "/usr/bin/$p is not executable"
done
# Nothing else but what the tree is for (the lintian override beside).
while IFS= read -r f; do
  case " ${expected[*]} usr/share/lintian/overrides/tavox " in
    *" $f "*) ;;
    *) fail "installed but not expected: /$f" ;;
  esac
done < <(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)

# --prefix alone puts the same files under the prefix, and the programs
# run from there.
cmake --install "$build" --prefix "$WORK/prefix" >"$WORK/prefix.log" 2>&1 || fail "cmake --install --prefix: $(tail -3 "$WORK/prefix.log")"
diff <(cd "$root/usr" && find . | sort) <(cd "$WORK/prefix" && find . | sort) >"$WORK/prefix.diff" ||
  fail "--prefix and DESTDIR trees differ: $(head -5 "$WORK/prefix.diff")"
[ "$("$WORK/prefix/bin/tavox" --version)" = "tavox $version" ] || fail "tavox under --prefix does not run"

# The desktop entry is valid, starts the installed dialog and names the
# installed icon; the icon is the one of the tree, an SVG document.
desktop=$root/usr/share/applications/tavox.desktop
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate says: $out"
grep -qx 'Exec=tavox-gui' "$desktop" || fail "desktop entry does not run tavox-gui"
grep -qx 'Icon=tavox' "$desktop" || fail "desktop entry does not name the icon tavox"
cmp -s "$root/usr/share/icons/hicolor/scalable/apps/tavox.svg" "$SOURCE_DIR/data/tavox.svg" ||
  fail "the installed icon is not data/tavox.svg"
grep -q '<svg ' "$root/usr/share/icons/hicolor/scalable/apps/tavox.svg" || fail "the icon is not SVG"

# Manual pages as man reads them: gzip -9n, rendered without a warning.
for p in "${programs[@]}"; do
  page=$root/usr/share/man/man1/$p.1.gz
  [ -f "$page" ] || continue
  gzip -t "$page" || fail "$p.1.gz is not gzip"
  warnings=$(zcat "$page" | groff -ww -z -man 2>&1) || fail "$p.1.gz: groff failed"
  [ -z "$warnings" ] || fail "$p.1.gz: $warnings"
  title=$(zcat "$page" | sed -n 's/^\.TH \([^ ]*\) 1 .*/\1/p' | sed 's/\\-/-/g' | tr 'A-Z' 'a-z')
  [ "$title" = "$p" ] || fail "$p.1.gz: its title is '$title'"
done

# --help, -h and --version of every installed program, with no display:
# status 0, the text on standard output, nothing on standard error.
for p in "${programs[@]}"; do
  bin=$root/usr/bin/$p
  for option in --help -h --version; do
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" "$option" >"$WORK/out" 2>"$WORK/err" || status=$?
    [ "$status" -eq 0 ] ||
      fail "$p $option: status $status (a program's main answers them first, with tavox::cli::answerHelpOrVersion)"
    [ ! -s "$WORK/err" ] || fail "$p $option: standard error: $(head -3 "$WORK/err")"
    case $option in
      --version)
        [ "$(cat "$WORK/out")" = "$p $version" ] || fail "$p --version: '$(cat "$WORK/out")', not '$p $version'"
        ;;
      *)
        head -1 "$WORK/out" | grep -q "^Usage: $p " || fail "$p $option: first line '$(head -1 "$WORK/out")'"
        grep -q -- '--version' "$WORK/out" || fail "$p $option: --version not listed"
        ;;
    esac
  done
done

# tavox's help lists the formats and the input codes, which the usage
# banner leaves out.
help=$("$root/usr/bin/tavox" --help)
for option in -c80 -c100 -c120 -c2 -c80x2 -y -y1 -y2 -ps -euc -utf8; do
  grep -q -- "^  .*$option\( \|,\)" <<<"$help" || fail "tavox --help does not list $option"
done

# A wrong option still gives the usage banner on standard error, nothing on
# standard output, and the help is not it.
status=0
"$root/usr/bin/tavox" --nonsense >"$WORK/out" 2>"$WORK/err" </dev/null || status=$?
grep -qF "$BANNER_LINE" "$WORK/err" || fail "tavox --nonsense: no usage banner: $(head -3 "$WORK/err")"
[ ! -s "$WORK/out" ] || fail "tavox --nonsense wrote to standard output"
grep -qF "$BANNER_LINE" <<<"$help" && fail "the help holds the banner"

# A help that cannot be written is a failure, said on standard error.
status=0
"$root/usr/bin/tavox" --help >/dev/full 2>"$WORK/err" || status=$?
[ "$status" -eq 1 ] || fail "tavox --help >/dev/full: status $status"
grep -q "write error" "$WORK/err" || fail "tavox --help >/dev/full: $(cat "$WORK/err")"

# The bash completion, loaded as bash-completion loads it, completes the
# installed programs' options and file names.
: > "$WORK/notes one.txt"
for p in "${programs[@]}"; do
  script=$root/usr/share/bash-completion/completions/$p
  [ -f "$script" ] || continue
  result=$(cd "$WORK" && PATH=$root/usr/bin:$PATH bash -c '
    source "$1"
    complete -p "$2" >/dev/null || { echo "no completion for $2"; exit; }
    COMP_WORDS=("$2" "--he"); COMP_CWORD=1; _tavox "$2"; echo "options: ${COMPREPLY[*]}"
    COMP_WORDS=("$2" "notes"); COMP_CWORD=1; _tavox "$2"; echo "files: ${COMPREPLY[*]}"
  ' completion "$script" "$p")
  grep -qx 'options: --help' <<<"$result" || fail "completion of $p --he: $result"
  grep -qx 'files: notes one.txt' <<<"$result" || fail "completion of $p notes: $result"
done
result=$(PATH=$root/usr/bin:$PATH bash -c '
  source "$1"
  COMP_WORDS=(tavox "-c8"); COMP_CWORD=1; _tavox tavox; echo "${COMPREPLY[*]}"
' completion "$root/usr/share/bash-completion/completions/tavox")
[ "$result" = "-c80 -c80x2" ] || fail "completion of tavox -c8: '$result'"
result=$(PATH=$root/usr/bin:$PATH bash -c '
  source "$1"
  COMP_WORDS=(tavox-print --send = p); COMP_CWORD=3; _tavox tavox-print; echo "${COMPREPLY[*]}"
' completion "$root/usr/share/bash-completion/completions/tavox-print")
[ "$result" = "postscript pdf" ] || fail "completion of tavox-print --send=p: '$result'"
result=$(PATH=$root/usr/bin:$PATH bash -c '
  source "$1"
  COMP_WORDS=(tavox-print --sides = two); COMP_CWORD=3; _tavox tavox-print; echo "${COMPREPLY[*]}"
  COMP_WORDS=(tavox-print --pap); COMP_CWORD=1; _tavox tavox-print; echo "${COMPREPLY[*]}"
' completion "$root/usr/share/bash-completion/completions/tavox-print")
[ "$result" = $'two-sided-long-edge two-sided-short-edge\n--paper' ] ||
  fail "completion of tavox-print --sides=two and --pap: '$result'"
# tavox-pdf's options that take a value: the paper sizes, and no file after -time-limit.
result=$(bash -c '
  source "$1"
  COMP_WORDS=(tavox-pdf -paper "l"); COMP_CWORD=2; _tavox tavox-pdf; echo "paper: ${COMPREPLY[*]}"
  COMP_WORDS=(tavox-pdf -time-limit ""); COMP_CWORD=2; _tavox tavox-pdf; echo "limit: ${COMPREPLY[*]}"
' completion "$root/usr/share/bash-completion/completions/tavox-pdf")
[ "$result" = "$(printf 'paper: letter legal\nlimit: ')" ] || fail "completion of tavox-pdf's values: '$result'"

finish
