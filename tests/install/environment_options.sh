#!/usr/bin/env bash
# The options in TAVOX are read before the command line's: alone they take
# effect, and an option of the command line wins over them. A word that is
# not an option is refused with the usage banner. Run on the installed tree.
#   environment_options.sh BUILD_DIR
source "$(dirname "$0")/lib.bash"
root=$WORK/root
install_tree "$1" "$root"
tavox=$root/usr/bin/tavox

seq 1 150 >"$WORK/a.txt"
touch -d '2001-06-10 09:30:00 UTC' "$WORK/a.txt"
cd "$WORK"

# document NAME "TAVOX value" ARGS...: the document in NAME, the messages
# in NAME.msg; the value "unset" runs without the variable.
document() {
  local name=$1 value=$2
  shift 2
  if [ "$value" = unset ]; then
    env -u TAVOX "$tavox" "$@" >"$name" 2>"$name.msg" || true
  else
    TAVOX=$value "$tavox" "$@" >"$name" 2>"$name.msg" || true
  fi
}

# TAVOX value | command line | the same document as, without TAVOX
cases=(
  "-c80|a.txt|-c80 a.txt"
  "-c80 -nh|a.txt|-c80 -nh a.txt"
  "	-nl  -y1 |a.txt|-nl -y1 a.txt"
  "-c80|-c100 a.txt|-c100 a.txt"
  "-y2 -nh|-c80 a.txt|-y2 -nh -c80 a.txt"
  "-t4 -m|-nt a.txt|-t4 -m -nt a.txt"
  "|a.txt|a.txt"
)
for c in "${cases[@]}"; do
  IFS='|' read -r value line plain <<<"$c"
  # shellcheck disable=SC2086
  document with "$value" $line
  # shellcheck disable=SC2086
  document without unset $plain
  grep -q '^%!PS-Adobe' with || fail "TAVOX='$value' tavox $line: no document: $(head -3 with.msg)"
  cmp -s with without || fail "TAVOX='$value' tavox $line differs from tavox $plain"
done

# The cases above can tell documents apart: the variable changes the page.
document c80 "-c80" a.txt
document plain unset a.txt
cmp -s c80 plain && fail "TAVOX=-c80 made no difference"
document c100 "-c80" -c100 a.txt
cmp -s c100 c80 && fail "-c100 on the command line did not win"

# Not an option, or a wrong one: nothing formatted, the banner said.
for value in "notes.txt" "-c80 a.txt" "-q"; do
  status=0
  TAVOX=$value "$tavox" a.txt >out 2>err </dev/null || status=$?
  [ ! -s out ] || fail "TAVOX='$value': a document was written"
  grep -qF "$BANNER_LINE" err || fail "TAVOX='$value': no usage banner: $(head -2 err)"
  case $value in
    -q) ;;
    *)
      [ "$status" -eq 2 ] || fail "TAVOX='$value': status $status"
      grep -q "^tavox: TAVOX holds a word that is not an option: " err || fail "TAVOX='$value': $(head -1 err)"
      ;;
  esac
done

# tavox-pdf reads the variable too: a wrong option there is refused before
# any PDF is made.
pdf=$root/usr/bin/tavox-pdf
if [ -x "$pdf" ]; then
  for value in "-q" "notes.txt"; do
    status=0
    TAVOX=$value "$pdf" a.txt -o out.pdf >out 2>err </dev/null || status=$?
    [ "$status" -eq 2 ] || fail "TAVOX='$value' tavox-pdf: status $status: $(head -2 err)"
    [ ! -e out.pdf ] || fail "TAVOX='$value' tavox-pdf: a PDF was written"
  done
  TAVOX=-c80 "$pdf" a.txt -o c80.pdf 2>err || fail "TAVOX=-c80 tavox-pdf: $(cat err)"
  grep -qE '^a\.txt[[:space:]]+3 page$' err || fail "TAVOX=-c80 tavox-pdf a.txt (150 lines): $(cat err)"
fi

finish
