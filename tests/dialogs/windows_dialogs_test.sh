#!/usr/bin/env bash
# The real unzrp.exe through its real Win32 dialogs, under Wine on an X display, driven with
# xdotool: each dialog cancelled once, a truncated pack, a pack extracted byte for byte into a
# folder picked in the folder tree and into a drive's root, a pack of device names and of names
# through links that lead out, links to a sibling whose name differs only in case, a folder near
# the limit of a short path, and one past it, and the summary of a run that skipped an entry.
#
#   tests/windows_dialogs_test.sh UNZRP_EXE HOST_BUILD SCRATCH
# UNZRP_EXE is the Windows program; HOST_BUILD a native build holding unzrp,
# tests/make_demo_pack and tests/write_windows_test_pack, which make the packs and the expected
# files; SCRATCH an empty folder whose path is plain ASCII. DISPLAY and WINEPREFIX must be set; the prefix gets the drive Y:.
set -euo pipefail
exe=$(realpath "$1")
host=$(realpath "$2")
scratch=$(realpath "$3")
failures=0

# What Wine itself prints around a dialog ("wine: Read access denied for device ...") is not
# the program's. sed keeps the program's message as it is, without a line end.
ProgramErrors() { sed '/^wine:/d' "$scratch/err"; }

WindowsPath() { printf 'Z:%s' "${1//\//\\}"; }

Fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# shellcheck source=tests/wine_windows.sh
source "$(dirname "$0")/../wine_windows.sh"

# Starts the program, or the command line given, under Wine; the dialogs are then answered by
# the caller. A dialog that never comes, or a program that waits on a dialog it should not show,
# ends at the timeout. Started like this, with its output captured, the program has no console.
Start() {
  [ $# -gt 0 ] || set -- "$exe"
  timeout 60 env WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d" \
    wine "$@" >"$scratch/out" 2>"$scratch/err" &
  program=$!
}

# The program waits on a window titled "unzrp", the $2 of the case $1; Return dismisses it.
DismissBox() {
  if Focus "unzrp"; then
    sleep 1
    kill -0 "$program" 2>/dev/null || Fail "$1: the program did not wait for the $2"
    xdotool key Return
  else
    Fail "$1: no $2"
  fi
}

OpenPack() {
  Focus "Open QUARN1.ZRP" || { Fail "$2: no open dialog"; return 1; }
  xdotool type --delay 10 "$(WindowsPath "$1")"
  xdotool key Return
}

# status, standard output, standard error: as a Linux shell sees them
Expect() {
  local what=$1 status=$2 err=$3 got=0
  wait "$program" || got=$?
  [ "$got" = "$status" ] || Fail "$what: status $got, not $status"
  [ ! -s "$scratch/out" ] || Fail "$what: standard output: $(cat "$scratch/out")"
  printf '%s' "$err" | cmp -s - <(ProgramErrors) || Fail "$what: standard error: $(ProgramErrors)"
}

# Every file below the folder and its bytes, against the same list for another folder.
ExpectSameFiles() {
  diff -r "$2" "$3" >/dev/null || Fail "$1: $(diff -r "$2" "$3" | head -5)"
}

pack=$scratch/demo.zrp
"$host/tests/make_demo_pack" "$pack"
head -c 9000 "$pack" >"$scratch/cut.zrp"

# A drive shows in the folder picker only when the wineserver starts after it is made.
ln -sfn "$scratch/drive" "$WINEPREFIX/dosdevices/y:"
wineserver -k
wineserver -p
mkdir -p "$scratch/expected/SND" "$scratch/out-café/SND" "$scratch/drive/SND"
printf '%s\n' "$pack" "$scratch/expected" | "$host/unzrp"
if [ ! -f "$scratch/expected/CAFÉ.TXT" ] || [ ! -f "$scratch/expected/SND/RAIN.RAW" ]; then
  Fail "the native program did not make the expected files"
fi

# The folder picker has no edit box: it is a tree, entered from the Desktop, whose first child
# is "/". Typing the start of a name selects it; names typed 0.6 s apart are separate searches.
PickInTree() {  # folder names below /
  Focus "Browse for Folder" || { Fail "no folder picker"; return 1; }
  xdotool key Down Right
  sleep 0.6
  local name
  for name in "$@"; do
    xdotool type --delay 10 "$name"
    xdotool key Right
    sleep 0.6
  done
  xdotool key Return
}

echo "windows dialogs: cancel the open dialog"
Start
Focus "Open QUARN1.ZRP" || Fail "no open dialog"
xdotool key Escape
Expect "cancelled open dialog" 0 ""

echo "windows dialogs: cancel the folder picker"
Start
OpenPack "$pack" "cancelled folder picker"
Focus "Browse for Folder" || Fail "no folder picker"
xdotool key Escape
Expect "cancelled folder picker" 0 ""

# A truncated pack with no console, with a console of its own and in a console shared with a
# shell: only the second shows a message box.
echo "windows dialogs: a pack that ends inside its header"
Start
OpenPack "$scratch/cut.zrp" "truncated pack"
Expect "truncated pack" 255 "Error reading from stream"

# `start` gives the program a console of its own, as Explorer does: the failure is also shown in
# a message box, and the program waits for it. Its standard error is that console.
echo "windows dialogs: a failure with a console of its own"
Start start /wait "$(WindowsPath "$exe")"
OpenPack "$scratch/cut.zrp" "own console"
DismissBox "own console" "message box"
Expect "own console" 255 ""

# Started by a shell in its console, the program shares it: the message is there, and no box.
echo "windows dialogs: a failure in a console shared with its shell"
Start start /wait cmd /c "$(WindowsPath "$exe") 2>$(WindowsPath "$scratch/shared-err")"
OpenPack "$scratch/cut.zrp" "shared console"
Expect "shared console" 255 ""
printf 'Error reading from stream' | cmp -s - "$scratch/shared-err" ||
  Fail "shared console: standard error: $(cat "$scratch/shared-err")"

[ -z "$(find "$scratch/out-café" "$scratch/drive" -type f)" ] || Fail "files written before any extraction"

echo "windows dialogs: extract into a folder picked in the tree"
Start
OpenPack "$pack" "extraction"
# "out-caf" selects "out-café": the picker's answer holds a character beyond ASCII.
IFS=/ read -r -a parts <<<"${scratch#/}"
PickInTree "${parts[@]}" out-caf
Expect "extraction" 0 ""
ExpectSameFiles "extraction" "$scratch/expected" "$scratch/out-café"

# Drive Y: is the folder "drive": the picker answers "Y:\", and the entries still land in it.
echo "windows dialogs: extract into the root of a drive"
Start
OpenPack "$pack" "drive root"
Focus "Browse for Folder" || Fail "no folder picker"
xdotool type m  # My Computer, whose drives are C:, Y:, Z:
xdotool key Right Down Down Return
Expect "drive root" 0 ""
ExpectSameFiles "drive root" "$scratch/expected" "$scratch/drive"

# Device names, and names that go through links out of the chosen folder, beside ordinary files:
# only the ordinary files appear, and nothing outside the folder changes. Wine follows links made
# on Linux as Windows follows symbolic links and junctions.
echo "windows dialogs: a pack of device names and of names through links that lead out"
"$host/tests/write_windows_test_pack" hostile "$scratch/hostile.zrp" "$scratch/expected-hostile"
mkdir -p "$scratch/out-hostile/SND" "$scratch/outside"
printf 'keep' >"$scratch/outside/OUT.TXT"
ln -s ../outside "$scratch/out-hostile/ESCAPE"
ln -s .. "$scratch/out-hostile/UP"
Start
OpenPack "$scratch/hostile.zrp" "hostile pack"
PickInTree "${parts[@]}" out-h
Expect "hostile pack" 0 ""
rm "$scratch/out-hostile/ESCAPE" "$scratch/out-hostile/UP"
ExpectSameFiles "hostile pack" "$scratch/expected-hostile" "$scratch/out-hostile"
[ "$(cat "$scratch/outside/OUT.TXT")" = keep ] || Fail "hostile pack: a file outside was written"
[ ! -e "$scratch/OUT.TXT" ] || Fail "hostile pack: a file was made beside the folder"

# Linux names are case-sensitive, as NTFS folders with per-folder case sensitivity are: links
# in out lead into its sibling OUT, which a name compared ignoring case would take for out.
# The tree cannot be typed into to tell out from OUT: the folder is picked through a link to it.
echo "windows dialogs: links to a sibling whose name differs only in case"
mkdir -p "$scratch/cased/out" "$scratch/cased/OUT/SND"
printf 'keep' >"$scratch/cased/OUT/NOTES.TXT"
ln -s ../OUT/SND "$scratch/cased/out/SND"
ln -s ../OUT/NOTES.TXT "$scratch/cased/out/NOTES.TXT"
ln -s cased/out "$scratch/cased-pick"
Start
OpenPack "$pack" "case-only sibling"
PickInTree "${parts[@]}" cased-p
Expect "case-only sibling" 0 ""
[ "$(cat "$scratch/cased/OUT/NOTES.TXT")" = keep ] || Fail "case-only sibling: OUT\\NOTES.TXT was written"
[ -z "$(ls -A "$scratch/cased/OUT/SND")" ] || Fail "case-only sibling: OUT\\SND holds $(ls -A "$scratch/cased/OUT/SND")"
for name in README.TXT CAFÉ.TXT; do
  cmp -s "$scratch/expected/$name" "$scratch/cased/out/$name" || Fail "case-only sibling: $name not written"
done

# The folder's path is 250 characters, as Windows writes it: every file's passes 260.
echo "windows dialogs: a folder near the limit of a short path"
"$host/tests/write_windows_test_pack" long "$scratch/long.zrp" "$scratch/expected-long"
prefix=$(WindowsPath "$scratch/")
long=$scratch/long-$(printf 'x%.0s' $(seq $((250 - ${#prefix} - 5))))
[ ${#prefix} -lt 200 ] || Fail "the scratch folder's path is too long for this test"
mkdir -p "$long/SND"
Start
OpenPack "$scratch/long.zrp" "long paths"
PickInTree "${parts[@]}" long-
Expect "long paths" 0 ""
ExpectSameFiles "long paths" "$scratch/expected-long" "$long"

# Wine cuts a folder's path at 259 characters and reports success. Here the cut path names
# another folder that exists; the path parsed back must give the chosen folder, so the run ends
# as for Cancel and writes into neither.
echo "windows dialogs: a folder whose path the system cuts short"
prefix=$(WindowsPath "$scratch/cut/")
cut=$scratch/cut/$(printf 'a%.0s' $(seq $((259 - ${#prefix}))))
mkdir -p "$cut" "${cut}bbbbbbbbbb/SND"
Start
OpenPack "$pack" "cut folder path"
Focus "Browse for Folder" || Fail "no folder picker"
xdotool key Down Right
sleep 0.6
for name in "${parts[@]}" cut; do
  xdotool type --delay 10 "$name"
  xdotool key Right
  sleep 0.6
done
xdotool type --delay 10 aa  # the cut name, which sorts first; the chosen folder is next
sleep 0.6
xdotool key Down Return
Expect "cut folder path" 0 ""
[ -z "$(find "$scratch/cut" -type f)" ] || Fail "cut folder path: $(find "$scratch/cut" -type f)"

# The demo pack into folders without SND: SND\RAIN.RAW is skipped. With a console of its own the
# run ends on a summary titled "unzrp", which waits for its Close button; in a console shared
# with its shell, nothing more is shown. Both write the three other files.
echo "windows dialogs: the summary of a skipped entry, with a console of its own"
mkdir -p "$scratch/summary-own" "$scratch/summary-shared"
Start start /wait "$(WindowsPath "$exe")"
OpenPack "$pack" "summary"
PickInTree "${parts[@]}" summary-o
DismissBox "summary" "summary"
Expect "summary" 0 ""

echo "windows dialogs: no summary in a console shared with its shell"
Start start /wait cmd /c "$(WindowsPath "$exe")"
OpenPack "$pack" "shared console summary"
PickInTree "${parts[@]}" summary-s
Expect "shared console summary" 0 ""
for folder in summary-own summary-shared; do
  for name in README.TXT CAFÉ.TXT NOTES.TXT; do
    cmp -s "$scratch/expected/$name" "$scratch/$folder/$name" || Fail "$folder: $name not written"
  done
  [ ! -e "$scratch/$folder/SND" ] || Fail "$folder: a folder SND was made"
done

if [ "$failures" -ne 0 ]; then
  echo "windows dialogs: $failures failure(s)" >&2
  exit 1
fi
echo "windows dialogs: all passed"
