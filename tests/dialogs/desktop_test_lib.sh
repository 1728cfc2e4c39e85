# shellcheck shell=bash
# Sourced by the desktop tests: how a case fails, and how a case that cannot run on this machine
# is skipped (status 77), except in CI, where it fails. SUITE names the tests in that message.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

missing() {
  [ "${CI:-}" = true ] && fail "$1 (the $SUITE are never skipped in CI)"
  echo "SKIP: $1" >&2
  exit 77
}

need() {
  command -v "$1" >/dev/null || missing "$1 is not installed (Debian: $2)"
}
