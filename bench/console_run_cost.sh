#!/usr/bin/env bash
# What a console run costs: peak memory, shared libraries loaded and start-up time of each given
# unzrp binary, side by side, answering the console dialogs with docs/demo.zrp and a fresh folder.
# The same run with DISPLAY naming a display that cannot be opened shows what loading GTK costs.
#
#   bench/console_run_cost.sh UNZRP...     (e.g. a build from before the GTK module, and build/unzrp)
#
# Needs /usr/bin/time and hyperfine. Medians; quote ratios, the machine is shared.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 UNZRP..." >&2; exit 2; }
PACK=$(cd "$(dirname "$0")/.." && pwd)/docs/demo.zrp
WORK=$(mktemp -d "${TMPDIR:-/tmp}/unzrp-bench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/out/SND"
printf '%s\n%s\n' "$PACK" "$WORK/out" >"$WORK/answers"

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

measure() {  # $1 label, $2 binary, rest: env settings
  local label=$1 binary=$2
  shift 2
  local rss libs
  rss=$(for _ in $(seq 21); do
    env -u DISPLAY -u WAYLAND_DISPLAY "$@" /usr/bin/time -f %M "$binary" <"$WORK/answers" 2>&1 >/dev/null | tail -n 1
  done | median)
  libs=$(env -u DISPLAY -u WAYLAND_DISPLAY "$@" LD_DEBUG=files "$binary" <"$WORK/answers" 2>&1 >/dev/null |
    grep -c 'calling init:' || true)
  # Through a shell, for the redirection: the shell's own start is in every figure alike.
  hyperfine --warmup 20 --runs 300 --export-json "$WORK/time.json" \
    "env -u DISPLAY -u WAYLAND_DISPLAY $* $binary < $WORK/answers" >/dev/null 2>&1
  local ms
  ms=$(python3 -c "import json,sys; print('%.2f' % (json.load(open(sys.argv[1]))['results'][0]['median'] * 1000))" "$WORK/time.json")
  printf '%-36s peak %6s KiB   %3s shared objects initialised   median %s ms\n' "$label" "$rss" "$libs" "$ms"
}

for binary in "$@"; do
  measure "$(basename "$(dirname "$binary")")/$(basename "$binary") console" "$binary"
done
for binary in "$@"; do
  measure "$(basename "$(dirname "$binary")")/$(basename "$binary") DISPLAY=:999" "$binary" DISPLAY=:999
done
