# shellcheck shell=bash
# Sourced by the Windows tests that drive a real program's dialog under Wine on an X display,
# with xdotool. There is no window manager: the focus is given directly.
#   Focus TITLE          waits up to 30 s for a mapped window of exactly this title and gives it
#                        the keyboard, again until the window takes it; fails when none came.
#   CancelDialog TITLE   Focus, then Escape.
Focus() {
  local window="" _
  for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) || true
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || return 1
  for _ in $(seq 10); do
    xdotool windowfocus --sync "$window" 2>/dev/null && return 0
    sleep 0.2
  done
  return 1
}

CancelDialog() {
  Focus "$1" || return 1
  xdotool key Escape
}
