# Sourced by the scripts that need an X server: start_xvfb FOLDER starts Xvfb on a display number
# it picks itself (-displayfd), with a screen of SCREEN (1280x1024x24 by default), exports DISPLAY
# and sets XVFB_PID; it fails when no display came up within WAIT (seconds, 10 by default), with
# Xvfb's own words in FOLDER/xvfb.log. The server never resets when its last client goes, as a
# desktop's never does while a session is up: a reset drops a client that connects meanwhile, the
# program under test among them, and the tools that drive it come and go.
# stop_xvfb stops it again.
XVFB_PID=
start_xvfb() {
  local folder=$1 i
  rm -f "$folder/display"  # a display of an earlier server there would be taken for this one's
  Xvfb -displayfd 3 -noreset -screen 0 "${SCREEN:-1280x1024x24}" -nolisten tcp 3>"$folder/display" \
    2>"$folder/xvfb.log" &
  XVFB_PID=$!
  for ((i = 0; i < 10 * ${WAIT:-10}; i++)); do
    [ -s "$folder/display" ] && break
    sleep 0.1
  done
  [ -s "$folder/display" ] || return 1
  DISPLAY=":$(head -n 1 "$folder/display")"
  export DISPLAY
}

stop_xvfb() {
  [ -n "$XVFB_PID" ] || return 0
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
}
