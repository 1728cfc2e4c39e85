#!/usr/bin/env bash
# One command-line case of zrp, as the man page reads: a file of tests/zrp/cli/ holds the lines
# that set the scene, the command after "$ ", and what it must print and return:
#
#   # what the case shows
#   mkdir out                          (set-up: shell lines, each must succeed)
#   $ zrp extract -C out demo.zrp      (the command, run by bash, standard input empty)
#   --- stdout                         (its standard output, line for line)
#   --- stderr                         (its standard error, line for line)
#   --- status 0                       (its exit status)
#   --- then                           (shell lines after it, each must succeed)
#
# The case runs in an empty folder that holds demo.zrp (docs/demo.zrp), with the zrp under test
# first on PATH.
#
#   tests/zrp/cli_case.sh ZRP DEMO_PACK CASE
set -uo pipefail
zrp_folder=$(dirname "$(realpath "$1")")
demo=$(realpath "$2")
case_file=$(realpath "$3")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export PATH="$zrp_folder:$PATH"
cd "$scratch" || exit 1
cp "$demo" demo.zrp
chmod u+w demo.zrp

section=setup command="" status="" setup=() then=() out=() err=()
while IFS= read -r line || [[ -n $line ]]; do
  case $line in
    '--- stdout') section=out; continue ;;
    '--- stderr') section=err; continue ;;
    '--- status '*) status=${line#--- status }; section=none; continue ;;
    '--- then') section=then; continue ;;
  esac
  case $section in
    setup)
      if [[ $line == '$ '* ]]; then
        command=${line#\$ }
        section=none
      elif [[ -n $line && $line != '#'* ]]; then
        setup+=("$line")
      fi
      ;;
    out) out+=("$line") ;;
    err) err+=("$line") ;;
    then) then+=("$line") ;;
  esac
done <"$case_file"
[[ -n $command && -n $status ]] || {
  echo "FAIL: $case_file has no \"\$ \" command or no \"--- status\"" >&2
  exit 1
}

for line in "${setup[@]}"; do
  bash -c "$line" </dev/null >/dev/null || {
    echo "FAIL: set-up line failed: $line" >&2
    exit 1
  }
done
bash -c "$command" </dev/null >"$scratch/.stdout" 2>"$scratch/.stderr"
got=$?
failures=0
Compare() {  # Compare WHAT FILE LINES...
  local what=$1 file=$2
  shift 2
  if [[ $# -eq 0 ]]; then : >"$scratch/.expected"; else printf '%s\n' "$@" >"$scratch/.expected"; fi
  if ! cmp -s "$scratch/.expected" "$file"; then
    echo "FAIL: $what differs (- expected, + got):" >&2
    diff -u "$scratch/.expected" "$file" | tail -n +3 >&2
    failures=$((failures + 1))
  fi
}
Compare stdout "$scratch/.stdout" "${out[@]}"
Compare stderr "$scratch/.stderr" "${err[@]}"
if [[ $got != "$status" ]]; then
  echo "FAIL: status $got, not $status" >&2
  failures=$((failures + 1))
fi
for line in "${then[@]}"; do
  bash -c "$line" </dev/null || {
    echo "FAIL: afterwards, this does not hold: $line" >&2
    failures=$((failures + 1))
  }
done
[[ $failures -eq 0 ]] || exit 1
echo "$(basename "$case_file"): passed"
