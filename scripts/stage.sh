# shellcheck shell=bash
# Sourced by scripts/test and scripts/harden: runs one stage of the checks and says what it found.
#
#   stage NAME FOUND COMMAND [ARGUMENT...]
#
# COMMAND's output goes to STAGE_LOGS/NAME.log (STAGE_LOGS is build/logs unless set; spaces in
# NAME become dashes there). While it runs, a line every 30 seconds tells how long it has run
# and what it last printed. When it passes, one line says so, with the lines of its output that
# match the extended regular expression FOUND (none when FOUND is empty), blanks squeezed and
# CMake's leading "-- " dropped, joined by "; ". When it fails, the end of its log is shown, and
# stage returns COMMAND's status.
stage() {
  local name=$1 found=$2
  shift 2
  local logs=${STAGE_LOGS:-build/logs}
  mkdir -p "$logs"
  local log=$logs/${name// /-}.log start=$SECONDS status=0 pid
  ("$@") >"$log" 2>&1 &
  pid=$!
  local next=$((start + 30))
  while kill -0 "$pid" 2>/dev/null; do
    sleep 0.5
    if ((SECONDS >= next)) && kill -0 "$pid" 2>/dev/null; then
      echo "   $name, $((SECONDS - start)) s: $(last_output_line "$log")"
      next=$((next + 30))
    fi
  done
  wait "$pid" || status=$?
  local took=$((SECONDS - start))
  if [ "$status" -ne 0 ]; then
    echo "== $name: FAILED after $took s (status $status); the end of $log:"
    tail -n 60 "$log"
    return "$status"
  fi
  local summary=
  if [ -n "$found" ]; then
    summary=$(grep -E "$found" "$log" |
      sed 's/^[[:space:]]*\(-- \)\{0,1\}//; s/[[:space:]]\{1,\}/ /g' | paste -s |
      sed 's/\t/; /g')
  fi
  echo "== $name: ok, $took s${summary:+: $summary}"
}

# The last line with something on it, carriage returns taken as line ends, cut to 100 characters.
last_output_line() {
  local line
  line=$(tail -c 4096 "$1" | tr '\r' '\n' | sed '/^[[:space:]]*$/d' | tail -n 1 | cut -c 1-100)
  echo "${line:-nothing printed yet}"
}
