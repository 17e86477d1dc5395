#!/usr/bin/env bash
# The Windows installer under Wine: a silent install with /PATH puts
# tavox.exe and tavox-print.exe in Program Files and on the PATH and the
# dialog in the Start menu, the installed command makes the Linux tavox's
# document and the print command runs, and a silent uninstall takes away
# the programs, the Start-menu entry, the registry entry and the PATH entry
# again.
# Usage: installer.sh SETUP_EXE LINUX_TAVOX   (the caller's WINEPREFIX, with
# a wineserver running, is used)
set -uo pipefail
SETUP=$(realpath "$1")
LINUX=$(realpath "$2")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavox-installer-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export TZ=UTC LC_ALL=C.UTF-8 WINEDEBUG=-all
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

installed=$(winepath -u 'C:\Program Files\tavox')
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\tavox'
path_of_system() {
  wine reg query 'HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment' /v Path | tr -d '\r' |
    sed -n 's/^ *Path *REG_EXPAND_SZ *//p'
}
[ ! -e "$installed" ] || { echo "FAIL: $installed is there before the install"; exit 1; }
path_before=$(path_of_system)

wine "$SETUP" /S /PATH || fail "the silent install failed: status $?"
for file in tavox.exe tavox-print.exe tavox-gui.exe uninstall.exe README.md COPYRIGHT.txt; do
  [ -f "$installed/$file" ] || fail "not installed: $file"
done
[ "$(path_of_system)" = "$path_before;C:\\Program Files\\tavox" ] || fail "PATH after the install: $(path_of_system)"
wine reg query "$uninstall_key" /v UninstallString >/dev/null 2>&1 || fail "no uninstall entry"
# The dialog's Start-menu entry, for every user, with its icon from the program.
shortcut=$(winepath -u 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\tavox.lnk')
[ -f "$shortcut" ] || fail "no Start-menu entry for the dialog"
[ -f "$shortcut" ] && ! grep -qa 'tavox-gui.exe' "$shortcut" && fail "the Start-menu entry does not start tavox-gui.exe"
wine reg query "$uninstall_key" /v DisplayIcon 2>/dev/null | grep -qF 'tavox-gui.exe,0' || fail "no icon in the uninstall entry"

# The installed command, found on the PATH by cmd, makes the Linux document.
cd "$WORK" || exit 1
printf 'installed\n' >small.txt
touch -d '2001-06-07 12:34:56 UTC' small.txt
"$LINUX" small.txt >linux.ps 2>linux.err
wine cmd /c tavox.exe small.txt >windows.ps 2>windows.err || fail "the installed tavox.exe failed: status $?"
cmp -s linux.ps windows.ps || fail "the installed tavox.exe made another document"
cmp -s linux.err windows.err || fail "the installed tavox.exe said: $(cat windows.err)"
version=$(wine cmd /c tavox-print.exe --version 2>&1 | tr -d '\r')
[ "$version" = "tavox-print 4.06" ] || fail "the installed tavox-print.exe said: $version"

# The uninstaller hands over to a copy of itself and returns at once.
wine "C:\\Program Files\\tavox\\uninstall.exe" /S || fail "the silent uninstall failed: status $?"
for _ in $(seq 1 60); do
  [ -e "$installed" ] || break
  sleep 0.5
done
[ ! -e "$installed" ] || fail "left behind: $(ls -A "$installed")"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is left behind"
[ "$(path_of_system)" = "$path_before" ] || fail "PATH after the uninstall: $(path_of_system)"
! wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "the uninstall entry is still there"

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "installed, used and uninstalled"
