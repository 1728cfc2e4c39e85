#!/usr/bin/env bash
# zrp's bash completion, sourced into bash and called as bash calls it when Tab is pressed on a
# command line, with the real zrp on PATH to list a pack's names.
#
#   tests/zrp/zrp_completion_test.sh COMPLETION ZRP DEMO_PACK
set -euo pipefail
completion=$(realpath "$1")
zrp=$(realpath "$2")
demo=$(realpath "$3")
failures=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
PATH=$(dirname "$zrp"):$PATH
# shellcheck source=packaging/zrp.bash-completion
source "$completion"
[ "$(complete -p zrp)" = "complete -F _zrp zrp" ] || {
  echo "FAIL: the completion is not registered for zrp" >&2
  exit 1
}

# Completes the command line WORDS..., the last of which is the word being typed, and compares
# the completions, sorted, with the expected lines.
Expect() {
  local expected=$1
  shift
  COMP_WORDS=(zrp "$@")
  COMP_CWORD=$#
  COMP_LINE="zrp $*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _zrp zrp "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" || true
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | sed '/^$/d')
  if [ "$got" != "$expected" ]; then
    echo "FAIL: zrp $*|: got [$got], not [$expected]" >&2
    failures=$((failures + 1))
  fi
}

cd "$scratch"
cp "$demo" DEMO.ZRP
mkdir -p folder work/SND
touch other.zrp notes.txt work/SND/RAIN.RAW work/NEW.TXT "work/MY FILE"
"$zrp" create -C work spaced.zrp "MY FILE" NEW.TXT
mkdir odd
touch 'odd/A&B(1) $x'
"$zrp" create -C odd folder/odd.zrp 'A&B(1) $x'
rm -r odd

Expect $'check\ncreate\ndiff\nextract\nhelp\nlist\nremove\nupdate' ''
Expect 'extract' ex
Expect $'--help\n--version' -
Expect 'update' help u
Expect $'--help\n--json\n--name' list -
Expect $'--dry-run\n--exclude\n--help\n--keep-old-files\n--mkdirs\n--to-stdout\n-C\n-O\n-k\n-n\n-v' extract -
Expect $'--exclude\n--files-from\n--help\n--null\n--offset-base\n-C\n-T' create -
Expect '--help' remove -
# Packs: any file or folder, whatever its name; list and check take several.
Expect $'DEMO.ZRP\nfolder\nnotes.txt\nother.zrp\nspaced.zrp\nwork' list ''
Expect 'DEMO.ZRP' check D
Expect 'notes.txt' check DEMO.ZRP n
Expect '' list --name ''
Expect 'notes.txt' create -T n
# Names as stored, whole, "/" between folders, past -C and its folder.
Expect $'CAFÉ.TXT\nNOTES.TXT\nREADME.TXT\nSND/RAIN.RAW' extract DEMO.ZRP ''
Expect 'SND/RAIN.RAW' diff -C folder DEMO.ZRP S
Expect 'SND/RAIN.RAW' extract -C folder --mkdirs DEMO.ZRP S
Expect 'NOTES.TXT' remove DEMO.ZRP README.TXT N
Expect 'MY\ FILE' remove spaced.zrp M
Expect 'MY\ FILE' remove spaced.zrp 'MY\ F'
Expect 'A\&B\(1\)\ \$x' remove folder/odd.zrp A
Expect '' extract nosuch.zrp ''
# Folders for -C; files and folders beneath DIR for create and update.
Expect $'folder\nwork' extract -C ''
Expect $'SND/' update -C work DEMO.ZRP S
Expect $'MY FILE\nNEW.TXT\nSND/' create -C work new.zrp ''
Expect $'notes.txt' create new.zrp n

if [ "$failures" -ne 0 ]; then
  echo "completion: $failures failure(s)" >&2
  exit 1
fi
echo "completion: all passed"
