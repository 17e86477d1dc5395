#!/usr/bin/env bash
# The README's quick start and Install section, run as written in a fresh
# copy of the source tree (what git tracks, and new files it does not
# ignore): the quick start's first command, an install tried too early
# (refused with what to do, nothing copied), then the Install section's
# commands, the install into a staging tree (DESTDIR), the package beside.
#   readme_install.sh VERSION
source "$(dirname "$0")/lib.bash"
version=$1
clone=$WORK/clone
mkdir -p "$clone"
(cd "$SOURCE_DIR" && git ls-files -z -co --exclude-standard | xargs -0 tar -c --no-recursion -f -) |
  (cd "$clone" && tar -x -f -)
[ -f "$clone/README.md" ] || { echo "the copy of the tree has no README.md"; exit 1; }
# The nested build takes part of the machine, as a test beside others.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4}

# section_commands TITLE: the indented command lines of a README section.
section_commands() {
  awk -v title="## $1" '$0 == title { on = 1; next } /^## / { on = 0 } on && /^    [^ ]/' "$clone/README.md" |
    sed 's/^    //'
}
mapfile -t quick < <(section_commands "Quick start (Debian 12)")
mapfile -t install < <(section_commands "Install")
[ "${quick[0]:-}" = "bash tools/demo.sh" ] || fail "the quick start begins with '${quick[0]:-}'"
[ ${#install[@]} -eq 3 ] || fail "the Install section has ${#install[@]} commands: ${install[*]}"

run() {  # run LOG COMMAND-LINE: in the copy, by bash, as the README has it
  (cd "$clone" && bash -c "$2") >"$WORK/$1.log" 2>&1
}
run quick "${quick[0]}" || { tail -20 "$WORK/quick.log"; echo "quick start failed"; exit 1; }

# Installing what is not built yet stops before anything is copied and
# says what to run.
status=0
run early "cmake --install build --prefix $WORK/early" || status=$?
[ "$status" -ne 0 ] || fail "cmake --install after the quick start alone succeeded"
tr -s ' \n' '  ' <"$WORK/early.log" | grep -q "is not built yet: build everything first with cmake --build" ||
  fail "the early install says: $(tail -3 "$WORK/early.log")"
[ -z "$(find "$WORK/early" -type f 2>/dev/null)" ] || fail "the early install copied files"

for command in "${install[@]}"; do
  line=${command%%#*}
  [[ $line == "cmake --install"* ]] && line="DESTDIR=$WORK/stage $line"
  run step "$line" || { tail -20 "$WORK/step.log"; fail "'$command' failed"; break; }
done

# The install section's prefix, in the staging tree.
prefix=$(sed -n 's/.*--prefix \([^ ]*\).*/\1/p' <<<"${install[1]:-}")
stage=$WORK/stage$prefix
for f in bin/tavox bin/tavox-pdf bin/tavox-print bin/tavox-gui lib/cups/filter/tavox-texttopdf \
  share/cups/mime/tavox.convs share/man/man1/tavox.1.gz share/doc/tavox/copyright; do
  [ -f "$stage/$f" ] || fail "not installed: $prefix/$f"
done
[ "$("$stage/bin/tavox" --version 2>&1)" = "tavox $version" ] || fail "the installed tavox does not run"
# The package the README names, where cpack leaves it.
deb=$(sed -n 's/.*# *\(tavox_[^ ]*\.deb\).*/\1/p' <<<"${install[2]:-}")
[ "$deb" = "tavox_${version}_$(dpkg --print-architecture).deb" ] || fail "the README names the package '$deb'"
[ -f "$clone/$deb" ] || fail "cpack made no $deb: $(ls "$clone")"
contents=$(dpkg-deb -c "$clone/$deb" 2>&1) || fail "dpkg-deb -c $deb: $contents"
grep -q ' ./usr/lib/cups/filter/tavox-texttopdf$' <<<"$contents" || fail "$deb lacks the text filter"

finish
