#!/usr/bin/env bash
# The Windows release under Wine, as a user has it: the installer, which asks for no
# administrator, run silently installs what the zip holds into the user's programs folder, with
# a Start menu shortcut and an entry in Apps & features; the program starts as the shortcut
# starts it; the uninstaller, run as Apps & features runs it, leaves nothing of what was
# installed. Then the same into a folder of the user's choosing, where a file of the user's
# stays, with its folders; and into a folder that already holds files of the user's, which the
# installer never writes over: it installs into a folder unzrp inside it.
#
#   tests/packaging/windows_installer_test.sh SETUP_EXE ZIP VERSION SCRATCH
# SETUP_EXE and ZIP are what cpack made in the cross build; SCRATCH an empty folder.
# DISPLAY and WINEPREFIX must be set.
set -euo pipefail
setup=$(realpath "$1")
zip=$(realpath "$2")
version=$3
scratch=$(realpath "$4")
# shellcheck source=tests/wine_windows.sh
source "$(dirname "$0")/../wine_windows.sh"
failures=0
KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\unzrp'

Fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Wine's own lines aside; winemenubuilder would copy each shortcut into the Linux desktop's
# menus, outside the prefix.
Wine() {
  WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d;winemenubuilder.exe=d" \
    wine "$@" 2>/dev/null | tr -d '\r'
}
UnixPath() { WINEDEBUG=-all winepath -u "$1" 2>/dev/null; }
WindowsPath() { WINEDEBUG=-all winepath -w "$1" 2>/dev/null; }

# The values of the uninstall key, one "NAME TYPE DATA" a line; nothing when it is not there.
KeyValues() { Wine reg query "$KEY" | sed -n 's/^    //p' || true; }
Value() { KeyValues | awk -v name="$1" '$1 == name { sub(/^[^ ]+ +[^ ]+ +/, ""); print }'; }

# What a shortcut leads to, one a line: its target, its working folder, and its icon with the
# icon's index, read from the shell link's own format.
ShortcutParts() {
  python3 - "$1" <<'EOF'
import struct
import sys

data = open(sys.argv[1], "rb").read()
flags, = struct.unpack_from("<I", data, 20)
icon_index, = struct.unpack_from("<i", data, 56)
at = 76  # past the header
if flags & 0x1:  # the target as a shell item list, which the link information repeats
    at += 2 + struct.unpack_from("<H", data, at)[0]
target = ""
if flags & 0x2:  # the link information: the target's path, in two parts
    def Text(offset):
        return data[at + offset:data.index(b"\0", at + offset)].decode("latin-1")
    target = (Text(struct.unpack_from("<I", data, at + 16)[0]) +
              Text(struct.unpack_from("<I", data, at + 24)[0]))
    at += struct.unpack_from("<I", data, at)[0]
strings = {}
for bit, name in ((0x4, "name"), (0x8, "relative"), (0x10, "folder"), (0x20, "arguments"),
                  (0x40, "icon")):
    if flags & bit:
        count, = struct.unpack_from("<H", data, at)
        width = 2 if flags & 0x80 else 1
        text = data[at + 2:at + 2 + count * width]
        strings[name] = text.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")
        at += 2 + count * width
print(target, strings.get("folder", ""), f"{strings.get('icon', '')},{icon_index}", sep="\n")
EOF
}

unpacked=$scratch/zip
python3 -m zipfile -e "$zip" "$unpacked"
top=$unpacked/unzrp-$version-win64
[ -d "$top" ] || Fail "the zip holds no folder unzrp-$version-win64: $(ls "$unpacked")"
expected_files=$( (cd "$top" && ls; echo uninstall.exe) | sort)
# What is linked or compiled into the programs, each named with its license.
for name in CLI11 nlohmann-json "GCC RUNTIME LIBRARY EXCEPTION" winpthreads; do
  grep -qF "$name" "$top/THIRD-PARTY-NOTICES.txt" 2>/dev/null ||
    Fail "the zip's THIRD-PARTY-NOTICES.txt does not name $name"
done

echo "windows installer: the zip's README.txt is a Windows text file"
readme=$top/README.txt
if [ ! -f "$readme" ]; then
  Fail "the zip holds no README.txt"
elif [ "$(grep -c $'\r$' "$readme")" != "$(wc -l <"$readme")" ] || [ -n "$(tail -c 1 "$readme" | tr -d '\n')" ]; then
  Fail "README.txt has lines that do not end in CR LF"
fi

local_data=$(Wine cmd /c echo %LOCALAPPDATA%)
menu=$(UnixPath "$(Wine cmd /c echo %APPDATA%)\\Microsoft\\Windows\\Start Menu\\Programs")
shortcut=$menu/unzrp.lnk

# Installs silently into FOLDER (the installer's own choice when empty) and checks what it
# made there, in the Start menu and in the registry. MADE is the first folder on the way that
# was not there before, which the uninstaller is to take away again. GIVEN, when it is not
# FOLDER, is the folder asked for, which the installer is to turn into FOLDER.
Install() {
  local folder=$1 made=$2 given=${3:-$1} status=0
  if [ -z "$folder" ]; then
    Wine "$setup" /S || status=$?
    folder="$local_data\\Programs\\unzrp"
  else
    Wine "$setup" /S "/D=$given" || status=$?
  fi
  [ "$status" = 0 ] || Fail "installer: status $status"
  installed=$(UnixPath "$folder")
  [ "$(ls "$installed" | sort)" = "$expected_files" ] ||
    Fail "installed in $folder: $(ls "$installed" | paste -s -d ' '), not the zip's files"
  local file
  for file in "$top"/*; do
    cmp -s "$file" "$installed/$(basename "$file")" || Fail "$(basename "$file") is not the zip's"
  done

  [ -f "$shortcut" ] || { Fail "no shortcut in the Start menu ($shortcut)"; return; }
  printf '%s\n' "$folder\\unzrp.exe" "$folder" "$folder\\unzrp.exe,0" | cmp -s - <(ShortcutParts "$shortcut") ||
    Fail "shortcut: $(ShortcutParts "$shortcut" | paste -s -d '|')"

  local size=0 name type data
  size=$(du -b -c "$installed"/* | tail -1 | cut -f1)
  while read -r name type data; do
    case $name in
      DisplayName) [ "$data" = unzrp ] || Fail "DisplayName $data" ;;
      DisplayVersion) [ "$data" = "$version" ] || Fail "DisplayVersion $data" ;;
      Publisher) [ "$data" = "unzrp developers" ] || Fail "Publisher $data" ;;
      DisplayIcon) [ "$data" = "$folder\\unzrp.exe,0" ] || Fail "DisplayIcon $data" ;;
      InstallLocation) [ "$data" = "$folder" ] || Fail "InstallLocation $data" ;;
      UninstallString) [ "$data" = "\"$folder\\uninstall.exe\"" ] || Fail "UninstallString $data" ;;
      QuietUninstallString) [ "$data" = "\"$folder\\uninstall.exe\" /S" ] || Fail "QuietUninstallString $data" ;;
      NoModify | NoRepair) [ "$type $data" = "REG_DWORD 0x1" ] || Fail "$name $type $data" ;;
      # In KiB, as Apps & features reads it.
      EstimatedSize)
        if [ "$type" != REG_DWORD ] || ((data * 1024 <= size - 1024 || data * 1024 >= size + 1024)); then
          Fail "EstimatedSize $type $data for $size bytes"
        fi ;;
      MadeFolder) [ "$data" = "$made" ] || Fail "MadeFolder $data, not $made" ;;
      *) Fail "the uninstall key holds $name" ;;
    esac
  done < <(KeyValues)
  [ "$(KeyValues | wc -l)" = 11 ] ||
    Fail "the uninstall key: $(KeyValues | paste -s -d '|')"
}

# Uninstalls as Apps & features does, with the quiet command of the uninstall key. The
# uninstaller goes on in a copy of itself once the command has returned: its last step is to
# delete the key, which is waited for.
Uninstall() {
  local command _
  command=$(Value QuietUninstallString)
  [ -n "$command" ] || { Fail "no QuietUninstallString"; return; }
  local program=${command%\" /S}
  program=${program#\"}
  Wine "$program" /S || Fail "uninstaller: status $?"
  for _ in $(seq 120); do
    [ -z "$(KeyValues)" ] && return
    sleep 0.5
  done
  Fail "the uninstaller has not deleted the uninstall key within 60 s"
}

# Wine has no administrators to ask for; what Windows would do is in the manifest. Without
# requestedExecutionLevel, Windows would take a program named "setup" for an installer that
# needs an administrator.
manifest=$(wrestool -x --raw --type=24 "$setup")
grep -q '<requestedExecutionLevel level="asInvoker"' <<<"$manifest" ||
  Fail "the installer's manifest does not run it as the user who starts it: $manifest"

programs=$(UnixPath "$local_data\\Programs")
[ ! -e "$programs" ] || Fail "a fresh prefix already has $programs: the test cannot tell what the installer made"

echo "windows installer: silent install for the user"
Install "" "$local_data\\Programs"

echo "windows installer: installed again, into the folder of the first"
Install "" "$local_data\\Programs"

echo "windows installer: the program started as the Start menu shortcut starts it"
status=0
target=$(ShortcutParts "$shortcut" | sed -n 1p)
(cd "$(UnixPath "$(ShortcutParts "$shortcut" | sed -n 2p)")" &&
  timeout 60 env WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d;winemenubuilder.exe=d" \
    wine "$target" >"$scratch/out" 2>&1) &
started=$!
CancelDialog "Open QUARN1.ZRP" || Fail "the installed program showed no open dialog"
wait "$started" || status=$?
[ "$status" = 0 ] || Fail "the installed program: status $status: $(cat "$scratch/out")"

echo "windows installer: silent uninstall"
Uninstall
[ ! -e "$installed" ] || Fail "left behind: $installed $(ls -A "$installed" | paste -s -d ' ')"
[ ! -e "$programs" ] || Fail "left behind: $programs, which the installer made"
[ ! -e "$shortcut" ] || Fail "left behind: the shortcut"

echo "windows installer: into a folder of the user's choosing, with a file of the user's"
mkdir "$scratch/chosen"
chosen="$(WindowsPath "$scratch/chosen")\Tools\unzrp"
Install "$chosen" "${chosen%\\unzrp}"
printf 'mine\n' >"$installed/NOTES.TXT"
Uninstall
[ "$(ls -A "$installed")" = NOTES.TXT ] || Fail "in the chosen folder: $(ls -A "$installed" | paste -s -d ' ')"
[ ! -e "$shortcut" ] || Fail "left behind: the shortcut"

echo "windows installer: into a folder that holds files of the user's"
tools=$WINEPREFIX/drive_c/tools
mkdir "$tools"
printf 'my own notes\r\n' >"$tools/README.txt"
printf 'my own license\r\n' >"$tools/LICENSE.txt"
cp "$tools/README.txt" "$scratch/README.mine"
cp "$tools/LICENSE.txt" "$scratch/LICENSE.mine"
Install 'C:\tools\unzrp' 'C:\tools\unzrp' 'C:\tools'
UserFilesKept() {
  cmp -s "$tools/README.txt" "$scratch/README.mine" || Fail "$1: the user's README.txt changed"
  cmp -s "$tools/LICENSE.txt" "$scratch/LICENSE.mine" || Fail "$1: the user's LICENSE.txt changed"
}
UserFilesKept "installed"
Uninstall
UserFilesKept "uninstalled"
[ "$(ls -A "$tools")" = "$(printf 'LICENSE.txt\nREADME.txt')" ] || Fail "left in C:\tools: $(ls -A "$tools" | paste -s -d ' ')"

echo "windows installer: refused where the folder unzrp holds the user's files too"
mkdir "$tools/unzrp"
printf 'mine\n' >"$tools/unzrp/unzrp.exe"
status=0
Wine "$setup" /S '/D=C:\tools' || status=$?
[ "$status" = 2 ] || Fail "installer into a folder of the user's: status $status"
[ "$(cat "$tools/unzrp/unzrp.exe")" = mine ] || Fail "the user's unzrp.exe was written over"
[ -z "$(KeyValues)" ] || Fail "the refused install made its uninstall key"
[ ! -e "$shortcut" ] || Fail "the refused install made the shortcut"

if [ "$failures" -gt 0 ]; then
  echo "windows installer: $failures failed" >&2
  exit 1
fi
echo "windows installer: all passed"
