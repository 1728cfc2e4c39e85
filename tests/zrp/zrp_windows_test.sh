#!/usr/bin/env bash
# The real zrp.exe under Wine: a round trip of a folder with a subfolder and an ISO 8859-1 name,
# whose path holds a character outside the ANSI code page, update and remove of that pack, the
# Windows-only refusals of extract, a create ended by TerminateProcess half way, wildcards
# expanded as cmd leaves them to the program, a pack rewritten through a link, and updates of one
# pack at once. The native zrp and unzrp tell what the right bytes are.
#
#   tests/zrp_windows_test.sh ZRP_EXE HOST_BUILD SCRATCH
# ZRP_EXE is the Windows program; HOST_BUILD a native build holding zrp and unzrp; SCRATCH an
# empty folder. WINEPREFIX must be set.
set -euo pipefail
exe=$(realpath "$1")
host=$(realpath "$2")
scratch=$(realpath "$3")
failures=0

Fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

WindowsPath() { printf 'Z:%s' "${1//\//\\}"; }

# Runs zrp.exe; its standard output and error go to $scratch/out and $scratch/err, without
# what Wine itself says ("wine: ..."), and its status to $status.
Zrp() {
  status=0
  timeout 60 env WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d" \
    wine "$exe" "$@" >"$scratch/out" 2>"$scratch/err.wine" || status=$?
  sed '/^wine:/d' "$scratch/err.wine" >"$scratch/err"
}

Expect() {  # what, status, standard error
  [ "$status" = "$2" ] || Fail "$1: status $status, not $2"
  printf '%s' "$3" | cmp -s - "$scratch/err" ||
    Fail "$1: standard error: $(cat "$scratch/err") (with Wine's own lines: $(cat "$scratch/err.wine"))"
}

src=$scratch/σ-src
mkdir -p "$src/SND/DEEP" "$src/EMPTY-FOLDER"
printf 'hello\n' >"$src/README.TXT"
printf 'an ISO 8859-1 name\n' >"$src/CAFÉ.TXT"
head -c 10000 /dev/urandom >"$src/SND/RAIN.RAW"
head -c 4097 /dev/urandom >"$src/SND/DEEP/X.BIN"

echo "zrp.exe: create"
Zrp create -C "$(WindowsPath "$src")" "$(WindowsPath "$scratch/made.zrp")" .
Expect "create" 0 ""
"$host/zrp" create -C "$src" "$scratch/native.zrp" .
cmp -s "$scratch/made.zrp" "$scratch/native.zrp" || Fail "create: not the bytes the native zrp writes"

echo "zrp.exe: list --json"
Zrp list --json "$(WindowsPath "$scratch/made.zrp")"
Expect "list" 0 ""
"$host/zrp" list --json "$scratch/native.zrp" | cmp -s - "$scratch/out" ||
  Fail "list --json: $(cat "$scratch/out")"

echo "zrp.exe: a pack on standard input, a new pack on standard output"
Zrp list --json - <"$scratch/made.zrp"
Expect "list -" 0 ""
"$host/zrp" list --json - <"$scratch/native.zrp" | cmp -s - "$scratch/out" ||
  Fail "list --json -: $(cat "$scratch/out")"
Zrp create -C "$(WindowsPath "$src")" - .
Expect "create -" 0 ""
cmp -s "$scratch/out" "$scratch/native.zrp" || Fail "create -: not the bytes the native zrp writes"

echo "zrp.exe: the pack through unzrp's console dialogs"
mkdir -p "$scratch/by-unzrp/SND/DEEP"
printf '%s\n' "$scratch/made.zrp" "$scratch/by-unzrp" | env -u DISPLAY -u WAYLAND_DISPLAY "$host/unzrp"
diff -r "$src" "$scratch/by-unzrp" | grep -v EMPTY-FOLDER | grep -q . &&
  Fail "unzrp: $(diff -r "$src" "$scratch/by-unzrp" | head -3)"

echo "zrp.exe: extract --mkdirs"
mkdir "$scratch/by-zrp-é"
Zrp extract --mkdirs -C "$(WindowsPath "$scratch/by-zrp-é")" "$(WindowsPath "$scratch/made.zrp")"
Expect "extract" 0 ""
mkdir -p "$scratch/by-zrp-é/EMPTY-FOLDER"
diff -r "$src" "$scratch/by-zrp-é" >/dev/null || Fail "extract: $(diff -r "$src" "$scratch/by-zrp-é" | head -3)"

echo "zrp.exe: update and remove"
# The same changes by both programs, each on a copy of the pack: the same bytes.
cp "$scratch/made.zrp" "$scratch/updated.zrp"
cp "$scratch/native.zrp" "$scratch/updated-native.zrp"
head -c 7000 /dev/urandom >"$src/SND/RAIN.RAW"
printf 'new\n' >"$src/NEW.TXT"
Zrp update -C "$(WindowsPath "$src")" "$(WindowsPath "$scratch/updated.zrp")" 'SND\RAIN.RAW' NEW.TXT
Expect "update" 0 "zrp: $(WindowsPath "$scratch/updated.zrp"): appended \"NEW.TXT\": the pack holds no entry of that name
"
"$host/zrp" update -C "$src" "$scratch/updated-native.zrp" SND/RAIN.RAW NEW.TXT 2>/dev/null
cmp -s "$scratch/updated.zrp" "$scratch/updated-native.zrp" ||
  Fail "update: not the bytes the native zrp writes"
"$host/zrp" extract -O "$scratch/updated.zrp" SND/RAIN.RAW | cmp -s - "$src/SND/RAIN.RAW" ||
  Fail "update: the entry does not hold the new file"
Zrp extract -O "$(WindowsPath "$scratch/updated.zrp")" 'SND/RAIN.RAW' README.TXT
Expect "extract -O" 0 ""
# In stored order, whatever the order of the NAMEs.
cat "$src/README.TXT" "$src/SND/RAIN.RAW" | cmp -s - "$scratch/out" || Fail "extract -O: other bytes"
# A NAME pattern, which no shell expands here: "*" across folders, "/" for the stored "\".
Zrp extract -O "$(WindowsPath "$scratch/updated.zrp")" 'S?D/*.BIN'
Expect "extract -O of a pattern" 0 ""
cmp -s "$src/SND/DEEP/X.BIN" "$scratch/out" || Fail "extract -O of a pattern: other bytes"
cp "$scratch/updated.zrp" "$scratch/before-remove.zrp"
Zrp remove "$(WindowsPath "$scratch/updated.zrp")" NEW.TXT NOPE
Expect "remove of a missing name" 1 "zrp: NOPE: is not in the pack
"
cmp -s "$scratch/updated.zrp" "$scratch/before-remove.zrp" || Fail "remove of a missing name: the pack changed"
Zrp remove "$(WindowsPath "$scratch/updated.zrp")" NEW.TXT 'SND/DEEP/X.BIN'
Expect "remove" 0 ""
"$host/zrp" remove "$scratch/updated-native.zrp" NEW.TXT 'SND\DEEP\X.BIN'
cmp -s "$scratch/updated.zrp" "$scratch/updated-native.zrp" ||
  Fail "remove: not the bytes the native zrp writes"
[ "$(ls -A "$scratch" | grep -c '\.tmp$')" = 0 ] || Fail "update and remove: a temporary file is left"
rm "$src/NEW.TXT"

echo "zrp.exe: the Windows-only refusals"
mkdir -p "$scratch/odd" "$scratch/odd-out"
for name in 'A:B' '... ' 'OK'; do printf '%s' "$name" >"$scratch/odd/$name"; done
"$host/zrp" create -C "$scratch/odd" "$scratch/odd.zrp" .
out=$(WindowsPath "$scratch/odd-out")
Zrp extract -C "$out" "$(WindowsPath "$scratch/odd.zrp")"
Expect "refusals" 1 "zrp: $out\\... : leads out of the folder
zrp: $out\\A:B: leads out of the folder
"
[ "$(ls -A "$scratch/odd-out")" = OK ] || Fail "refusals: $(ls -A "$scratch/odd-out")"
Zrp check "$(WindowsPath "$scratch/odd.zrp")"
[ "$status" = 1 ] || Fail "check: status $status"
# What Wine shows of such names on the Linux side, create refuses to store.
odd=$(WindowsPath "$scratch/odd")
Zrp create -C "$odd" "$(WindowsPath "$scratch/refused.zrp")" .
Expect "create refusals" 2 "zrp: $odd\\... : its name would never be extracted: it leads out of the folder
zrp: $odd\\A:B: its name would never be extracted: it leads out of the folder
"
[ ! -e "$scratch/refused.zrp" ] || Fail "create refusals: a pack was written"
mkdir "$scratch/devices"
for name in 'NUL.TXT' 'a?b'; do printf '%s' "$name" >"$scratch/devices/$name"; done
"$host/zrp" create -C "$scratch/devices" "$scratch/devices.zrp" .
Zrp check "$(WindowsPath "$scratch/devices.zrp")"
Expect "check" 1 ""
printf '%s\n' 'entry 0 "NUL.TXT" is never written: it names a device' \
  'entry 1 "a?b" is never written: it holds a character no Windows file name may hold' \
  "$(WindowsPath "$scratch/devices.zrp"): 2 entries, 2 problems: unzrp does not write every entry whole" |
  cmp -s - "$scratch/out" || Fail "check: $(cat "$scratch/out")"

echo "zrp.exe: a folder and a pack at paths of more than 300 characters"
# Past the 260 characters of a short path: every file is there, and the bytes are the native zrp's.
c=$(printf 'L%.0s' $(seq 70))
long=$scratch/$c/$c/$c/$c/long-src
mkdir -p "$long/SUB" "$long/../long-out"
printf 'hello\n' >"$long/A.TXT"
head -c 5000 /dev/urandom >"$long/SUB/B.BIN"
[ "${#long}" -ge 300 ] || Fail "long paths: the folder's path has only ${#long} characters"
pack=$long/../LONG-PACK.zrp
Zrp create -C "$(WindowsPath "$long")" "$(WindowsPath "$pack")" .
Expect "long create" 0 ""
"$host/zrp" create -C "$long" "$scratch/long-native.zrp" .
cmp -s "$pack" "$scratch/long-native.zrp" || Fail "long create: not the bytes the native zrp writes"
Zrp list --json "$(WindowsPath "$pack")"
Expect "long list" 0 ""
"$host/zrp" list --json "$scratch/long-native.zrp" | cmp -s - "$scratch/out" ||
  Fail "long list: $(cat "$scratch/out")"
Zrp check "$(WindowsPath "$pack")"
Expect "long check" 0 ""
Zrp extract --mkdirs -C "$(WindowsPath "$long/../long-out")" "$(WindowsPath "$pack")"
Expect "long extract" 0 ""
diff -r "$long" "$long/../long-out" >/dev/null || Fail "long extract: $(diff -r "$long" "$long/../long-out" | head -3)"
head -c 3000 /dev/urandom >"$long/SUB/B.BIN"
Zrp update -C "$(WindowsPath "$long")" "$(WindowsPath "$pack")" 'SUB\B.BIN'
Expect "long update" 0 ""
"$host/zrp" update -C "$long" "$scratch/long-native.zrp" SUB/B.BIN
cmp -s "$pack" "$scratch/long-native.zrp" || Fail "long update: not the bytes the native zrp writes"
[ "$(ls -A "$long/.." | tr '\n' ' ')" = "LONG-PACK.zrp long-out long-src " ] ||
  Fail "long update: the folder holds $(ls -A "$long/.." | tr '\n' ' ')"

echo "zrp.exe: names that end in a dot or a space"
# Windows reads "a." as "a": refused, found in a folder or named, never stored with the bytes of
# the file the shorter name leads to.
trailing=$scratch/trailing
mkdir -p "$trailing/d." "$trailing/d"
for name in 'a' 'a.' 'b ' 'b' 'd/x' 'd./x'; do printf '%s' "$name" >"$trailing/$name"; done
t=$(WindowsPath "$trailing")
dropped="ends in a dot or a space, which Windows drops: a path to it leads to another name"
Zrp create -C "$t" "$(WindowsPath "$scratch/trailing.zrp")" .
Expect "trailing create" 2 "zrp: $t\\a.: its name $dropped
zrp: $t\\b : its name $dropped
zrp: $t\\d.: its name $dropped
"
for named in 'a.' 'd.\x'; do
  Zrp create -C "$t" "$(WindowsPath "$scratch/trailing.zrp")" a "$named"
  Expect "trailing create $named" 2 "zrp: $t\\$named: the component \"${named%%\\*}\" $dropped
"
done
[ ! -e "$scratch/trailing.zrp" ] || Fail "trailing create: a pack was written"
Zrp create -C "$t" "$(WindowsPath "$scratch/trailing.zrp")" a b d
Expect "trailing create of the others" 0 ""
"$host/zrp" create -C "$trailing" "$scratch/trailing-native.zrp" a b d
cmp -s "$scratch/trailing.zrp" "$scratch/trailing-native.zrp" ||
  Fail "trailing create of the others: not the bytes the native zrp writes"

echo "zrp.exe: create ended by TerminateProcess"
# Stopped (SIGSTOP) once its temporary file holds a part of the pack, then ended as Windows ends
# a process: the temporary file goes with it, and the earlier pack stays as it was.
ended=$scratch/ended
mkdir -p "$ended/big"
for i in 1 2 3 4 5 6 7 8; do head -c 8388608 /dev/urandom >"$ended/big/F$i"; done
printf 'an earlier pack' >"$ended/PACK.zrp"
env WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d" wine "$exe" create \
  -C "$(WindowsPath "$ended/big")" "$(WindowsPath "$ended/PACK.zrp")" . >/dev/null 2>&1 &
pid=$!
part=
for _ in $(seq 4000); do
  part=$(find "$ended" -maxdepth 1 -name '.PACK.zrp.*.tmp' -size +1M)
  if [ -n "$part" ]; then
    kill -STOP "$pid"
    break
  fi
  sleep 0.005
done
if [ -z "$part" ]; then
  Fail "TerminateProcess: the temporary file never held a part of the pack"
else
  env WINEDEBUG=-all wine taskkill /f /im zrp.exe >/dev/null 2>&1 || Fail "taskkill failed"
  kill -CONT "$pid"
fi
for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -KILL "$pid" 2>/dev/null && Fail "TerminateProcess: zrp.exe did not end"
wait "$pid" || true
[ "$(ls -A "$ended" | tr '\n' ' ')" = "PACK.zrp big " ] ||
  Fail "TerminateProcess: the folder holds $(ls -A "$ended" | tr '\n' ' ')"
[ "$(cat "$ended/PACK.zrp")" = 'an earlier pack' ] || Fail "TerminateProcess: the pack changed"

echo "zrp.exe: links made on the Linux side, and folders whose names end in a dot or a space"
# Wine makes no links of its own: these are made here. A link to nothing in the last place and
# a link to a folder outside, which --mkdirs would make a folder in, leave nothing outside.
mkdir -p "$scratch/links/src/SP " "$scratch/links/src/OUT/NEW" "$scratch/links/out" "$scratch/links/outside"
printf 'x' >"$scratch/links/src/SP /A.TXT"
printf 'y' >"$scratch/links/src/GONE.TXT"
printf 'z' >"$scratch/links/src/OUT/NEW/B.TXT"
printf 'k' >"$scratch/links/src/KEPT.TXT"
"$host/zrp" create -C "$scratch/links/src" "$scratch/links.zrp" 'SP /A.TXT' GONE.TXT OUT/NEW/B.TXT KEPT.TXT
ln -s "$scratch/links/outside/GONE.TXT" "$scratch/links/out/GONE.TXT"
ln -s "$scratch/links/outside" "$scratch/links/out/OUT"
out=$(WindowsPath "$scratch/links/out")
Zrp extract --mkdirs -C "$out" "$(WindowsPath "$scratch/links.zrp")"
[ "$status" = 1 ] || Fail "links: status $status"
grep -q 'SP .*ends in a dot or a space, which Windows drops' "$scratch/err" || Fail "links: $(cat "$scratch/err")"
[ -z "$(ls -A "$scratch/links/outside")" ] || Fail "links: made outside: $(ls -A "$scratch/links/outside")"
[ ! -e "$scratch/links/out/SP " ] || Fail "links: the folder 'SP ' was made"
[ "$(cat "$scratch/links/out/KEPT.TXT")" = k ] || Fail "links: KEPT.TXT not written"
Zrp check "$(WindowsPath "$scratch/links.zrp")"
[ "$status" = 1 ] || Fail "check of 'SP ': status $status"
grep -q '"SP \\A.TXT" is never written: it ends in a dot or a space, which Windows drops' "$scratch/out" ||
  Fail "check of 'SP ': $(cat "$scratch/out")"

echo "zrp.exe: wildcards, as cmd passes them"
# cmd expands no pattern: zrp does, in the last component alone, matching long names only.
wild=$scratch/wild
mkdir -p "$wild/SUB"
for name in A.TXT b.txt C.BIN '[1].TXT' SUB/D.TXT; do printf '%s' "$name" >"$wild/$name"; done
Cmd() {  # in $wild, as a user types it; status in $status
  status=0
  (cd "$wild" && timeout 60 env WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d" \
    wine cmd /c "$1") >"$scratch/out" 2>"$scratch/err.wine" || status=$?
  sed '/^wine:/d' "$scratch/err.wine" | tr -d '\r' >"$scratch/err"
}
Cmd "$(WindowsPath "$exe") create x.zrp *.TXT SUB\?.TXT"
Expect "create *.TXT" 0 ""
"$host/zrp" list "$wild/x.zrp" | awk 'NF == 3 { print $3 }' | paste -s -d ' ' >"$scratch/names"
[ "$(cat "$scratch/names")" = 'A.TXT [1].TXT b.txt SUB\D.TXT' ] || Fail "create *.TXT: holds $(cat "$scratch/names")"
Cmd "$(WindowsPath "$exe") create y.zrp [1].TXT"
Expect "create of a name with [" 0 ""
[ "$("$host/zrp" list "$wild/y.zrp" | awk 'NF == 3 { print $3 }')" = '[1].TXT' ] ||
  Fail "create of a name with [: $("$host/zrp" list "$wild/y.zrp")"
Cmd "$(WindowsPath "$exe") update x.zrp *.BIN *.NONE"
Expect "update with a pattern that matches nothing" 2 "zrp: *.NONE: matches no file
"
Cmd "$(WindowsPath "$exe") update x.zrp *.BIN"
Expect "update *.BIN" 0 "zrp: x.zrp: appended \"C.BIN\": the pack holds no entry of that name
"
"$host/zrp" extract -O "$wild/x.zrp" C.BIN | cmp -s - "$wild/C.BIN" || Fail "update *.BIN: no C.BIN"

echo "zrp.exe: a pack rewritten through a link, and its attributes"
# Made on the Linux side, the link is one Wine follows; the pack it leads to is rewritten, the
# link stays, and the pack keeps its hidden attribute.
linked=$scratch/linked
mkdir -p "$linked/real"
printf 'a' >"$linked/A.TXT"
printf 'b' >"$linked/B.TXT"
"$host/zrp" create -C "$linked" "$linked/real/PACK.zrp" A.TXT
ln -s real/PACK.zrp "$linked/LINK.zrp"
env WINEDEBUG=-all wine attrib +h "$(WindowsPath "$linked/real/PACK.zrp")" >/dev/null 2>&1
Zrp update -C "$(WindowsPath "$linked")" "$(WindowsPath "$linked/LINK.zrp")" B.TXT
Expect "update through a link" 0 "zrp: $(WindowsPath "$linked/LINK.zrp"): appended \"B.TXT\": the pack holds no entry of that name
"
[ "$(readlink "$linked/LINK.zrp")" = real/PACK.zrp ] || Fail "update through a link: the link is gone"
"$host/zrp" create -C "$linked" "$scratch/linked-native.zrp" A.TXT B.TXT
cmp -s "$linked/real/PACK.zrp" "$scratch/linked-native.zrp" || Fail "update through a link: the pack is not updated"
[ "$(ls -A "$linked/real")" = PACK.zrp ] || Fail "update through a link: $(ls -A "$linked/real" | paste -s -d ' ')"
env WINEDEBUG=-all wine attrib "$(WindowsPath "$linked/real/PACK.zrp")" 2>/dev/null | tr -d '\r' |
  grep -q '^A *H ' || Fail "update through a link: the pack lost its hidden attribute"

echo "zrp.exe: links to a sibling whose name differs only in case"
# Linux names are case-sensitive, as NTFS folders with per-folder case sensitivity and some
# shares are: out\SND and out\F.TXT lead into OUT, which a name compared ignoring case would
# take for out. Nothing is written there, with --mkdirs or without.
cased=$scratch/cased
mkdir -p "$cased/src/SND" "$cased/OUT/SND"
printf 'rain' >"$cased/src/SND/RAIN.RAW"
printf 'new' >"$cased/src/F.TXT"
printf 'ok' >"$cased/src/OK.TXT"
"$host/zrp" create -C "$cased/src" "$cased/p.zrp" SND/RAIN.RAW F.TXT OK.TXT
printf 'keep' >"$cased/OUT/F.TXT"
for mkdirs in "" --mkdirs; do
  rm -rf "$cased/out"
  mkdir "$cased/out"
  ln -s ../OUT/SND "$cased/out/SND"
  ln -s ../OUT/F.TXT "$cased/out/F.TXT"
  out=$(WindowsPath "$cased/out")
  Zrp extract $mkdirs -C "$out" "$(WindowsPath "$cased/p.zrp")"
  Expect "case-only sibling $mkdirs" 1 "zrp: $out\\SND\\RAIN.RAW: leads out of the folder
zrp: $out\\F.TXT: leads out of the folder
"
  [ "$(cat "$cased/OUT/F.TXT")" = keep ] || Fail "case-only sibling $mkdirs: OUT\\F.TXT was written"
  [ -z "$(ls -A "$cased/OUT/SND")" ] || Fail "case-only sibling $mkdirs: OUT\\SND holds $(ls -A "$cased/OUT/SND")"
  [ "$(cat "$cased/out/OK.TXT" 2>/dev/null)" = ok ] || Fail "case-only sibling $mkdirs: OK.TXT not written"
done

echo "zrp.exe: an entry named as an existing file's short name"
# The system reads an 8.3 name as the file's whose short name it is: the entry is skipped, and
# the message names the file it would have written over.
short=$scratch/short
mkdir -p "$short/out" "$short/src"
printf 'keep' >"$short/out/longfilename.txt"
alias=$(cd "$short/out" && env WINEDEBUG=-all wine cmd /c 'dir /x' 2>/dev/null | tr -d '\r' |
  awk '$NF == "longfilename.txt" { print $(NF - 1) }')
if [ -z "$alias" ] || [ "$alias" = "$(printf '%s' "$alias" | tr -d '~')" ]; then
  Fail "short names: longfilename.txt has no short name ($alias)"
else
  printf 'new' >"$short/src/$alias"
  printf 'ok' >"$short/src/OK.TXT"
  "$host/zrp" create -C "$short/src" "$short/p.zrp" "$alias" OK.TXT
  out=$(WindowsPath "$short/out")
  Zrp extract -C "$out" "$(WindowsPath "$short/p.zrp")"
  Expect "short name" 1 "zrp: $out\\$alias: names another file through its short name: longfilename.txt
"
  [ "$(cat "$short/out/longfilename.txt")" = keep ] || Fail "short name: longfilename.txt was written over"
  [ "$(ls -A "$short/out" | paste -s -d ' ')" = "OK.TXT longfilename.txt" ] ||
    Fail "short name: the folder holds $(ls -A "$short/out" | paste -s -d ' ')"
fi

echo "zrp.exe: six updates of one pack at once, none lost"
mkdir -p "$scratch/many"
printf 'first' >"$scratch/many/FIRST"
"$host/zrp" create -C "$scratch/many" "$scratch/many.zrp" FIRST
for i in 1 2 3 4 5 6; do
  printf '%s' "$i" >"$scratch/many/N$i"
  timeout 60 env WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d" \
    wine "$exe" update -C "$(WindowsPath "$scratch/many")" "$(WindowsPath "$scratch/many.zrp")" "N$i" \
    >/dev/null 2>"$scratch/many/err$i" &
done
wait
[ "$("$host/zrp" list "$scratch/many.zrp" | tail -n 1)" = "7 entries, 11 bytes" ] ||
  Fail "updates at once: $("$host/zrp" list "$scratch/many.zrp")"
for i in 1 2 3 4 5 6; do
  sed '/^wine:/d' "$scratch/many/err$i" |
    grep -v 'another zrp is rewriting it: waiting until it is done' |
    grep -qv "appended \"N$i\": the pack holds no entry of that name" &&
    Fail "updates at once: $(cat "$scratch/many/err$i")"
done

if [ "$failures" -ne 0 ]; then
  echo "zrp.exe: $failures failure(s)" >&2
  exit 1
fi
echo "zrp.exe: all passed"
