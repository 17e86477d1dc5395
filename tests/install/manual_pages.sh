#!/usr/bin/env bash
# The manual pages render without a warning, and they and the --help texts
# cover every option the programs take: the options are read off each
# program's own sources (the formatter's option letters and words, getopt's
# letters, the option words its main compares), not copied by hand.
#   manual_pages.sh "NAME|BINARY|PAGE|SOURCE;SOURCE..." ...
source "$(dirname "$0")/lib.bash"

# man_has PAGE OPTION: the page names the option as a word of its own
# (roff writes "-" as "\-"; after the option may come a placeholder in
# capitals or italics, a bracket, a comma, a blank).
man_has() {
  [ -f "$1.plain" ] || sed 's/\\-/-/g; s/\\f[BIRP]//g' "$1" >"$1.plain"
  grep -qE -- "(^|[^A-Za-z0-9-])$2([^a-z0-9-]|\$)" "$1.plain"
}

# source_options FILE: the options a source file takes, one a line.
source_options() {
  local file=$1
  # Option words the program compares: "-euc", "--screenshot", "-P".
  sed 's|//.*||' "$file" | grep -oE '"--?[A-Za-z][a-z0-9-]*"' | tr -d '"' || true
  # getopt_long's option names: {"timeout", required_argument, ...}.
  grep -oE '\{"[a-z][a-z0-9-]*", *(no|required|optional)_argument' "$file" | sed 's/{"\([^"]*\)".*/--\1/' || true
  # getopt's option letters.
  grep -oE 'getopt(_long)?\([^"]*"[^"]*"' "$file" | sed 's/.*"\(.*\)"/\1/' | tr -d '+:' | grep -o . |
    sed 's/^/-/' || true
  # The formatter's option letters, one case label of its dispatch each.
  case $file in
    *option*) grep -oE "^    case '[a-z]':" "$file" | sed "s/.*'\(.\)'.*/-\1/" || true ;;
  esac
}

for group in "$@"; do
  IFS='|' read -r name binary source_page sources <<<"$group"
  page=$WORK/$(basename "$source_page")
  cp "$source_page" "$page"
  warnings=$(groff -ww -z -man "$page" 2>&1) || fail "$page: groff failed"
  [ -z "$warnings" ] || fail "$page: $warnings"
  warnings=$(groff -ww -man -Tutf8 "$page" 2>&1 >/dev/null) || fail "$page: groff -Tutf8 failed"
  [ -z "$warnings" ] || fail "$page (utf8): $warnings"

  help_options "$binary" >"$WORK/help.$name"
  [ -s "$WORK/help.$name" ] || fail "$name --help lists no option"
  helped=$(while read -r o; do literal_part "$o"; done <"$WORK/help.$name" | sort -u)

  # Every option of the sources is in the help and in the page: a word as
  # it is, a letter as the start of an option.
  : >"$WORK/source.$name"
  IFS=';' read -ra files <<<"$sources"
  for file in "${files[@]}"; do source_options "$file" >>"$WORK/source.$name"; done
  sort -u -o "$WORK/source.$name" "$WORK/source.$name"
  [ -s "$WORK/source.$name" ] || fail "$name: no option found in its sources ($sources): the reading needs mending"
  while read -r option; do
    grep -qx -- "$option" <<<"$helped" || grep -q -- "^$option" <<<"$helped" ||
      fail "$name: $option (from its sources) is not in --help"
    man_has "$page" "$option" || man_has "$page" "$option[A-Za-z0-9]*" ||
      fail "$name: $option (from its sources) is not in $(basename "$page")"
  done <"$WORK/source.$name"

  # Every option of the help is in the page.
  while read -r option; do
    man_has "$page" "$option" || fail "$name: $option (from --help) is not in $(basename "$page")"
  done <<<"$helped"
done

# tavox: every option its help lists is taken by the formatter (no usage
# banner), and the banner's own options are all in the help. A wrong option
# shows that the banner is noticed.
tavox_group=$1
IFS='|' read -r _ tavox _ _ <<<"$tavox_group"
printf 'a line\n' >"$WORK/a.txt"
banner_for() { "$tavox" "$@" "$WORK/a.txt" 2>&1 >/dev/null </dev/null | grep -cF "$BANNER_LINE" || true; }
[ "$(banner_for -q)" -gt 0 ] || fail "tavox -q gave no banner: the check below could not fail"
while read -r option; do
  case $option in --help | -h | --version) continue ;; esac
  for form in "${option//\[N\]/}" "${option//\[N\]/N}"; do
    form=${form//N/1}
    form=${form//FILE/$WORK/no-logo.xbm}
    [ "$(banner_for "$form")" -eq 0 ] || fail "tavox --help lists $option, but tavox $form gives the banner"
  done
done <"$WORK/help.tavox"
while read -r banner_option; do
  found=0
  while read -r o; do
    [[ $banner_option == "$(literal_part "$o")"* ]] && found=1
  done <"$WORK/help.tavox"
  [ "$found" -eq 1 ] || fail "the banner lists $banner_option, the help does not"
done < <("$tavox" -q 2>&1 </dev/null | sed -n 's/^\t\(-[^\t]*\)\t.*/\1/p')

finish
