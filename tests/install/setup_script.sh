#!/usr/bin/env bash
# tools/setup.sh against a package manager played by scripts on PATH:
# packages half-configured or waiting for triggers count as installed, a
# held lock is waited for (with a word, within the bound), any other failure
# ends it at once.
#   setup_script.sh
source "$(dirname "$0")/lib.bash"

fake=$WORK/bin
mkdir -p "$fake" "$WORK/status"
# dpkg-query -W -f='${Status}' PACKAGE: the status in status/PACKAGE, else
# status/default; none (and status 1) when that is "unknown".
cat >"$fake/dpkg-query" <<'SCRIPT'
#!/usr/bin/env bash
f=$FAKE/status/${!#}
[ -f "$f" ] || f=$FAKE/status/default
status=$(cat "$f")
[ "$status" = unknown ] && { echo "dpkg-query: no packages found matching ${!#}" >&2; exit 1; }
printf '%s' "$status"
SCRIPT
# apt-get: each call logged; while the file "locked" holds a number above
# 0, fails as a held lock does and counts it down; "broken" fails otherwise.
cat >"$fake/apt-get" <<'SCRIPT'
#!/usr/bin/env bash
echo "$*" >>"$FAKE/calls"
if [ -f "$FAKE/broken" ]; then echo "E: Unable to locate package nonsense" >&2; exit 100; fi
left=$(cat "$FAKE/locked" 2>/dev/null || echo 0)
if [ "$left" -gt 0 ]; then
  echo $((left - 1)) >"$FAKE/locked"
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
  exit 100
fi
echo "apt-get $1 done"
SCRIPT
printf '#!/bin/sh\nexec "$@"\n' >"$fake/sudo"
chmod +x "$fake"/*

# setup [ENV...]: runs tools/setup.sh with the fakes; status, out, err, calls.
setup() {
  rm -f "$WORK/calls"
  status=0
  env FAKE="$WORK" PATH="$fake:$PATH" "$@" bash "$SOURCE_DIR/tools/setup.sh" >"$WORK/out" 2>"$WORK/err" || status=$?
  calls=$(cat "$WORK/calls" 2>/dev/null || true)
}

# Installed, half-configured or waiting for triggers: nothing to do.
for state in "install ok installed" "install ok half-configured" "install ok triggers-pending" \
  "install ok triggers-awaited" "hold ok installed"; do
  echo "$state" >"$WORK/status/default"
  setup
  [ "$status" -eq 0 ] || fail "all '$state': status $status: $(cat "$WORK/err")"
  [ -z "$calls" ] || fail "all '$state': apt-get ran: $calls"
done

# Removed or never installed: installed, and only that package.
echo "install ok installed" >"$WORK/status/default"
for state in unknown "deinstall ok config-files" "install ok unpacked"; do
  echo "$state" >"$WORK/status/cmake"
  setup
  [ "$status" -eq 0 ] || fail "cmake '$state': status $status: $(cat "$WORK/err")"
  grep -qx 'install -y -qq --no-install-recommends cmake' <<<"$calls" || fail "cmake '$state': calls: $calls"
done
echo unknown >"$WORK/status/cmake"

# The lock held for two calls: a word, then the install goes on.
echo 2 >"$WORK/locked"
setup
[ "$status" -eq 0 ] || fail "lock held twice: status $status: $(cat "$WORK/err")"
[ "$(grep -c "Waiting for the package manager's lock" "$WORK/out")" = 1 ] || fail "lock held twice: $(cat "$WORK/out")"
[ "$(grep -c '^update' <<<"$calls")" = 3 ] || fail "lock held twice: calls: $calls"
grep -q '^install .* cmake$' <<<"$calls" || fail "lock held twice: no install: $calls"
grep -q 'apt-get install done' "$WORK/out" || fail "lock held twice: apt-get's output not shown: $(cat "$WORK/out")"

# The lock never let go: it fails once the bound is reached, and says so.
echo 1000 >"$WORK/locked"
setup TAVOX_APT_LOCK_WAIT=3
[ "$status" -ne 0 ] || fail "lock held for good: status 0"
grep -q "lock is still held after 3 s" "$WORK/err" || fail "lock held for good: $(cat "$WORK/err")"
grep -q "Could not get lock" "$WORK/err" || fail "lock held for good: apt-get's words not shown"
[ "$(wc -l <<<"$calls")" -le 4 ] || fail "lock held for good: $(wc -l <<<"$calls") calls in 3 s"
rm -f "$WORK/locked"

# Any other failure is not waited for.
touch "$WORK/broken"
setup
[ "$status" -eq 100 ] || fail "apt-get broken: status $status"
[ "$(wc -l <<<"$calls")" = 1 ] || fail "apt-get broken: calls: $calls"
grep -q "Unable to locate package" "$WORK/err" || fail "apt-get broken: $(cat "$WORK/err")"

finish
