#!/usr/bin/env bash
# The desktop launcher as a user has it: installed by `cmake --install` into a prefix of its own,
# found through PATH and XDG_DATA_DIRS as after an install, and started by the desktop's own
# launcher code (gio launch) on a real X server (Xvfb).
#
#   desktop_launcher_test.sh CASE BUILD_FOLDER CMAKE
#
# Without desktop-file-validate, gio, Xvfb, xdotool or the GTK module the cases are skipped
# (status 77), except in CI, where they fail.
set -euo pipefail

CASE=$1
BUILD=$2
CMAKE=$3
OPEN_TITLE='^Open QUARN1\.ZRP$'
WAIT_SECONDS=30

SUITE="launcher tests"
# shellcheck source=tests/dialogs/desktop_test_lib.sh
source "$(dirname "$0")/desktop_test_lib.sh"
# shellcheck source=scripts/xvfb.sh
source "$(dirname "$0")/../../scripts/xvfb.sh"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/unzrp-launcher-XXXXXX")
PREFIX=$WORK/installed
LAUNCHER=$PREFIX/share/applications/unzrp.desktop
RUN_PID=
cleanup() {
  [ -n "$RUN_PID" ] && kill "$RUN_PID" 2>/dev/null
  stop_xvfb
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP  # a test killed for its time still stops its X server

# The launched program is gio's child, not ours: once ended it may linger as a zombie.
running() {
  [ -e "/proc/$1" ] && [ "$(cut -d ' ' -f 3 "/proc/$1/stat" 2>/dev/null)" != Z ]
}

install_program() {
  [ -e "$BUILD/unzrp-gtk.so" ] || missing "the GTK module was not built (Debian: libgtk-3-dev)"
  "$CMAKE" --install "$BUILD" --prefix "$PREFIX" >/dev/null
  [ -f "$LAUNCHER" ] || fail "cmake --install put no launcher in share/applications"
}

case "$CASE" in
  LauncherIsValidAndItsIconInstalled)
    need desktop-file-validate desktop-file-utils
    install_program
    report=$(desktop-file-validate "$LAUNCHER" 2>&1) || fail "desktop-file-validate: $report"
    [ -z "$report" ] || fail "desktop-file-validate: $report"
    icon=$(sed -n 's/^Icon=//p' "$LAUNCHER")
    [ -f "$PREFIX/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
      fail "no icon $icon.svg in share/icons/hicolor/scalable/apps"
    ;;

  LaunchingItShowsTheFileChooser)
    need gio libglib2.0-bin
    need Xvfb xvfb
    need xdotool xdotool
    install_program
    WAIT=$WAIT_SECONDS start_xvfb "$WORK" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
    mkdir "$WORK/home"
    # What a desktop session has, once the program is installed in the prefix.
    env -i PATH="$PREFIX/bin:$PATH" HOME="$WORK/home" DISPLAY="$DISPLAY" \
      XDG_DATA_DIRS="$PREFIX/share:/usr/local/share:/usr/share" \
      gio launch "$LAUNCHER" </dev/null >"$WORK/stdout" 2>"$WORK/stderr" ||
      fail "gio launch: $(cat "$WORK/stderr")"
    window=
    for ((i = 0; i < 10 * WAIT_SECONDS; i++)); do
      window=$(xdotool search --onlyvisible --name "$OPEN_TITLE" 2>/dev/null | head -n 1) || true
      [ -n "$window" ] && break
      sleep 0.1
    done
    [ -n "$window" ] || fail "no window titled $OPEN_TITLE: $(cat "$WORK/stderr")"
    RUN_PID=$(xdotool getwindowpid "$window")
    [ "$(readlink "/proc/$RUN_PID/exe")" = "$PREFIX/bin/unzrp" ] ||
      fail "the window is not the installed program's: $(readlink "/proc/$RUN_PID/exe")"
    # Cancelled, the program ends by itself, and has printed nothing.
    sleep 0.5  # the chooser takes keys only once it has settled
    xdotool key Escape
    for ((i = 0; i < 10 * WAIT_SECONDS; i++)); do
      running "$RUN_PID" || break
      sleep 0.1
    done
    running "$RUN_PID" && fail "the program did not end when the chooser was cancelled"
    RUN_PID=
    [ ! -s "$WORK/stdout" ] || fail "standard output: $(cat "$WORK/stdout")"
    [ ! -s "$WORK/stderr" ] || fail "standard error: $(cat "$WORK/stderr")"
    ;;

  *)
    fail "unknown case $CASE"
    ;;
esac
echo "PASS: $CASE"
