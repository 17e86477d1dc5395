#!/usr/bin/env bash
# The Debian package: built by cpack from the build tree, with the
# dependencies it needs, installed into a scratch root with dpkg -x, its
# programs run from there, and lintian finding no error and no warning.
#   debian_package.sh BUILD_DIR VERSION PROGRAM...
source "$(dirname "$0")/lib.bash"
build=$1 version=$2
shift 2
programs=("$@")

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$WORK/package" >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log"; echo "cpack failed"; exit 1; }
deb=$WORK/package/tavox_${version}_amd64.deb
[ "$(dpkg --print-architecture)" = amd64 ] || deb=$(ls "$WORK"/package/tavox_"${version}"_*.deb)
[ -f "$deb" ] || { ls "$WORK/package"; echo "no package"; exit 1; }

# The control fields: name, version, and what the programs need at run time.
[ "$(dpkg-deb -f "$deb" Package)" = tavox ] || fail "Package: $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version: $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
needs=(ghostscript fonts-ipafont-mincho libcups2 libqt6widgets6 libqt6gui6 libqt6core6 libqt6svg6 libc6 libstdc++6)
[[ " ${programs[*]} " == *" tavox-pdf "* ]] && needs+=(poppler-data libfontconfig1 fonts-urw-base35 libharfbuzz-subset0 libdeflate0)
for needed in "${needs[@]}"; do
  grep -qE "(^|, )${needed//+/\\+}( |,|\$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

# apt can install it here: every dependency is a package it knows and can
# satisfy (simulated; nothing changes on the machine).
apt-get install --simulate "$deb" >"$WORK/apt.log" 2>&1 ||
  fail "apt-get cannot install the package: $(grep -E '^E:|Depends' "$WORK/apt.log" | head -5)"
grep -q '^Inst tavox ' "$WORK/apt.log" || fail "apt-get would not install tavox: $(tail -3 "$WORK/apt.log")"

# Installed into a scratch root, the package holds what cmake --install
# puts in /usr, and its programs run from there.
root=$WORK/root
dpkg -x "$deb" "$root"
for p in "${programs[@]}"; do
  for f in "usr/bin/$p" "usr/share/man/man1/$p.1.gz" "usr/share/bash-completion/completions/$p"; do
    [ -f "$root/$f" ] || fail "the package lacks /$f"
  done
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/$p" --version 2>&1) || fail "$p --version: status $?"
  [ "$out" = "$p $version" ] || fail "installed $p --version: '$out'"
done
for f in usr/share/applications/tavox.desktop usr/share/icons/hicolor/scalable/apps/tavox.svg \
  usr/share/doc/tavox/copyright usr/share/doc/tavox/changelog.gz; do
  [ -f "$root/$f" ] || fail "the package lacks /$f"
done
# Stripped, as Debian ships programs.
for p in "${programs[@]}"; do
  file "$root/usr/bin/$p" | grep -q 'not stripped' && fail "/usr/bin/$p is not stripped"
done

# The installed tavox formats the sample into a document Ghostscript reads
# whole.
sample=$SOURCE_DIR/samples/sample.txt
status=0
"$root/usr/bin/tavox" -c80 "$sample" >"$WORK/sample.ps" 2>"$WORK/sample.msg" || status=$?
[ "$status" -eq 0 ] || fail "tavox -c80 sample.txt: status $status: $(cat "$WORK/sample.msg")"
grep -qE '^sample\.txt[[:space:]]+1 page$' "$WORK/sample.msg" || fail "sample: $(cat "$WORK/sample.msg")"
head -1 "$WORK/sample.ps" | grep -q '^%!PS-Adobe' || fail "sample: not a PostScript document"
pages=$(gs -dSAFER -dBATCH -dNOPAUSE -q -sDEVICE=bbox "$WORK/sample.ps" 2>&1 | grep -c '^%%BoundingBox') || true
[ "$pages" = 1 ] || fail "sample: Ghostscript rendered $pages pages"

# The installed tavox-pdf makes the sample's PDF, one page, with the
# Japanese text in it.
if [ -x "$root/usr/bin/tavox-pdf" ]; then
  "$root/usr/bin/tavox-pdf" -c80 "$sample" -o "$WORK/sample.pdf" 2>"$WORK/pdf.msg" ||
    fail "tavox-pdf sample.txt: $(cat "$WORK/pdf.msg")"
  pdfinfo "$WORK/sample.pdf" 2>/dev/null | grep -qE '^Pages: +1$' || fail "sample.pdf: $(pdfinfo "$WORK/sample.pdf" 2>&1 | head -3)"
  # (pdftotext puts a blank between the characters of a cell grid)
  pdftotext "$WORK/sample.pdf" - 2>/dev/null | tr -d ' ' >"$WORK/sample.pdf.txt"
  grep -qF '日本語のテキストも印刷できます。' "$WORK/sample.pdf.txt" || fail "sample.pdf lacks its Japanese line"
fi

# The text filter, where cupsd looks, makes the sample's PDF from the
# package's own tavox-pdf as cupsd runs it: CUPS arguments, the text on
# standard input, the PDF on standard output, a sparse environment.
if [[ " ${programs[*]} " == *" tavox-print "* ]]; then
  filter=$root/usr/lib/cups/filter/tavox-texttopdf
  grep -qP '^text/plain\tapplication/pdf\t\d+\ttavox-texttopdf$' "$root/usr/share/cups/mime/tavox.convs" ||
    fail "the package's tavox.convs: $(cat "$root/usr/share/cups/mime/tavox.convs" 2>&1)"
  env -i PATH=/usr/bin:/bin HOME="$WORK" TMPDIR="$WORK" "$filter" 1 lp sample.txt 1 'tavox-options=-c80' \
    <"$sample" >"$WORK/filter.pdf" 2>"$WORK/filter.msg" || fail "tavox-texttopdf: $(cat "$WORK/filter.msg")"
  pdftotext "$WORK/filter.pdf" - 2>/dev/null | tr -d ' ' >"$WORK/filter.pdf.txt"
  grep -qF '日本語のテキストも印刷できます。' "$WORK/filter.pdf.txt" || fail "the filter's PDF lacks the Japanese line"
fi

# The licence, as Debian's copyright format names the MIT licence.
copyright=$root/usr/share/doc/tavox/copyright
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
  fail "the copyright file is not in Debian's format"
grep -qx 'License: Expat' "$copyright" || fail "the copyright file does not give the MIT (Expat) licence"

# lintian: no error, no warning (the information tags are printed), and
# none of its hardening tags: the programs are built with dpkg-buildflags.
lintian --info --display-info --pedantic --fail-on error,warning "$deb" >"$WORK/lintian.log" 2>&1 ||
  fail "lintian: $(grep -E '^[EW]:' "$WORK/lintian.log" || cat "$WORK/lintian.log")"
grep -E '^[EW]:' "$WORK/lintian.log" && fail "lintian errors or warnings above"
grep -E ' hardening-' "$WORK/lintian.log" && fail "lintian finds programs built without the hardening flags"
grep -E '^[IP]:' "$WORK/lintian.log" || true

finish
