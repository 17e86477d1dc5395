#!/usr/bin/env bash
# A 50-page Japanese job through a private cupsd to a driverless queue whose
# printer takes only PWG raster, from submission to the job's completion:
# tavox-print (which renders the PDF here and follows the job to its end)
# against `paps FILE | lp -d queue` (PostScript that CUPS converts itself),
# timed until the job is completed. Needs root (cupsd), cups, cups-filters,
# cups-ipp-utils, dbus-daemon, paps; run from the source tree after a build.
# Usage: bench/print_queue.sh [build directory]   RUNS=n sets the runs (3),
# MEGABYTES the size of the text (0.2: about 50 pages).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${RUNS:-3}
PRINT="$PWD/$BUILD/src/frontend/tavox-print"
[ -x "$PRINT" ] || { echo "no $PRINT: build first" >&2; exit 1; }

dir=$(mktemp -d /tmp/tavox-bench-cupsd-XXXXXX)
chmod 755 "$dir"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT INT TERM

for sub in root bin bin/backend spool spool/tmp cache state log kept; do mkdir -p "$dir/$sub"; done
for sub in cgi-bin daemon driver filter monitor notifier; do ln -s "/usr/lib/cups/$sub" "$dir/bin/$sub"; done
ln -s /usr/lib/cups/backend/ipp "$dir/bin/backend/ipp"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
port=$(free_port)
cat > "$dir/root/cups-files.conf" <<CONF
ServerRoot $dir/root
ServerBin $dir/bin
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/printcap
SystemGroup root
User lp
Group lp
CONF
cat > "$dir/root/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
Browsing No
WebInterface No
DefaultAuthType None
LogLevel warn
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
/usr/sbin/cupsd -f -c "$dir/root/cupsd.conf" -s "$dir/root/cups-files.conf" &
pids+=($!)
dbus-daemon --session --nofork --nopidfile --address="unix:path=$dir/bus" &
pids+=($!)
export CUPS_SERVER=localhost:$port
eveport=$(free_port)
sleep 0.5
DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/bus" ippeveprinter -f image/pwg-raster -F image/pwg-raster -k -d "$dir/kept" \
  -r off -n localhost -p "$eveport" -c /bin/true pwg > "$dir/log/eve.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do lpstat -r >/dev/null 2>&1 && break; sleep 0.1; done
sleep 1
lpadmin -h "$CUPS_SERVER" -p pwg -E -v "ipp://localhost:$eveport/ipp/print" -m everywhere

# About 50 pages of the benchmark's Japanese text at -c80.
python3 bench/generate.py japanese "${MEGABYTES:-0.2}" "$dir/ja.txt"

now() { date +%s.%N; }
wait_completed() {  # the job id: until cupsd lists it completed
  until lpstat -W completed -o pwg 2>/dev/null | grep -q "^pwg-$1 "; do sleep 0.05; done
}
job=0
for run in $(seq "$RUNS"); do
  start=$(now)
  "$PRINT" -P pwg -f -c80 -o -utf8 --timeout=300 "$dir/ja.txt" > "$dir/log/print.out"
  job=$((job + 1)); wait_completed "$job"
  tavox=$(python3 -c "print($(now) - $start)")
  start=$(now)
  paps "$dir/ja.txt" | lp -d pwg > /dev/null
  job=$((job + 1)); wait_completed "$job"
  paps=$(python3 -c "print($(now) - $start)")
  # CUPS's own share: the same PDF, made beforehand, sent with lp.
  "$PWD/$BUILD/src/render/tavox-pdf" -c80 -utf8 "$dir/ja.txt" -o "$dir/ja.pdf" 2>/dev/null
  start=$(now)
  lp -d pwg -o media=iso_a4_210x297mm "$dir/ja.pdf" > /dev/null
  job=$((job + 1)); wait_completed "$job"
  cups=$(python3 -c "print($(now) - $start)")
  printf 'run %d: tavox-print %.2f s, paps | lp %.2f s, ratio %.1f; the PDF alone through CUPS %.2f s\n' \
    "$run" "$tavox" "$paps" "$(python3 -c "print($paps / $tavox)")" "$cups"
done
grep page "$dir/log/print.out"
