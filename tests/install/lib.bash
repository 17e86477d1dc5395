# Shared by the install tests: a scratch directory, failures counted, the
# build tree installed as a user or a packager would install it.
set -euo pipefail

INSTALL_TESTS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SOURCE_DIR=$(cd "$INSTALL_TESTS_DIR/../.." && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavox-install-test-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "ok"
}

# install_tree BUILD_DIR ROOT: cmake --install with DESTDIR=ROOT and the
# prefix /usr, as a package build does.
install_tree() {
  DESTDIR=$2 cmake --install "$1" --prefix /usr >"$WORK/install.log" 2>&1 ||
    { cat "$WORK/install.log"; echo "cmake --install failed"; exit 1; }
}

# help_options PROGRAM: the options its --help lists, one a line: the words
# at the start of the option lines ("  -c2, -c80x2  ..."), with the
# placeholders in capitals kept ("-pageN", "-k[N]").
help_options() {
  "$1" --help | sed -n 's/^  \(-[^ ].*\)/\1/p' | sed 's/  .*//; s/, / /g' | tr ' ' '\n' |
    sed -n '/^-/p' | sort -u
}

# literal_part OPTION: the option without its placeholder ("-pageN" -> "-page",
# "-k[N]" -> "-k", "-P" -> "-P").
literal_part() { sed -n 's/^\(--*[A-Za-z][-a-z0-9]*\).*/\1/p' <<<"$1"; }

# BANNER_LINE: a line of the formatter's usage banner.
BANNER_LINE='tavox [-option(s)] file'
