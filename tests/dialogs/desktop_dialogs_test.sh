#!/usr/bin/env bash
# The real program with its GTK dialogs, in a real X server (Xvfb), driven with xdotool as a user
# would drive it: each dialog is found by its exact title and answered by typing a path.
#
#   desktop_dialogs_test.sh CASE UNZRP WRITE_TEST_PACK CMAKE
#
# Every case runs in a folder, X server and HOME of its own. The program gets a desktop
# session's environment with nothing else in it, GTK_MODULES naming a module that is not
# installed included, and must still print nothing. Without Xvfb, xdotool, xclip or the GTK
# module the cases are skipped (status 77), except in CI, where they fail.
set -euo pipefail

CASE=$1
UNZRP=$2
WRITE_TEST_PACK=$3
CMAKE=$4
OPEN_TITLE='^Open QUARN1\.ZRP$'
FOLDER_TITLE='^Select folder to extract files to\.\.\.$'
FAILURE_TITLE='^unzrp$'
PROGRESS_TITLE=$FAILURE_TITLE
SUMMARY_TITLE=$FAILURE_TITLE
DEMO_PACK=$(realpath "$(dirname "$0")/../../docs/demo.zrp")
WAIT_SECONDS=30

SUITE="desktop dialog tests"
# shellcheck source=tests/dialogs/desktop_test_lib.sh
source "$(dirname "$0")/desktop_test_lib.sh"
# shellcheck source=scripts/xvfb.sh
source "$(dirname "$0")/../../scripts/xvfb.sh"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/unzrp-desktop-XXXXXX")
RUN_PID=
READER_PID=
cleanup() {
  # A process that has ended already is no failure here: the X server must still be stopped.
  [ -z "$READER_PID" ] || kill "$READER_PID" 2>/dev/null || true
  [ -z "$RUN_PID" ] || kill "$RUN_PID" 2>/dev/null || true
  stop_xvfb
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP  # a test killed for its time still stops its X server

# Starts Xvfb on a display number it picks itself and exports DISPLAY for xdotool.
start_x() {
  command -v Xvfb >/dev/null || missing "Xvfb is not installed (Debian: xvfb)"
  command -v xdotool >/dev/null || missing "xdotool is not installed"
  command -v xclip >/dev/null || missing "xclip is not installed"
  command -v xprop >/dev/null || missing "xprop is not installed (Debian: x11-utils)"
  WAIT=$WAIT_SECONDS start_xvfb "$WORK" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
}

need_module() {
  [ -e "$(dirname "$UNZRP")/unzrp-gtk.so" ] ||
    missing "the GTK module was not built (Debian: libgtk-3-dev)"
}

# Starts the program ($1, or the one under test, and its arguments) in the background on the X
# server, from the current folder, its output captured. The desktop's applications are those of
# the system, and of $WORK/share where a case puts some there.
start_program() {
  mkdir -p "$WORK/home"
  [ $# -gt 0 ] || set -- "$UNZRP"
  env -i PATH="$PATH" HOME="$WORK/home" DISPLAY="$DISPLAY" GTK_MODULES=no-such-module \
    XDG_DATA_DIRS="$WORK/share:/usr/local/share:/usr/share" \
    ${DBUS_SESSION_BUS_ADDRESS:+DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS"} \
    "$@" </dev/null >"$WORK/stdout" 2>"$WORK/stderr" &
  RUN_PID=$!
}

# The same run through the console dialogs, answered with the pack $1 and the folder $2, waited
# for; its standard output and error are left in $WORK/console-stdout and $WORK/console-stderr,
# its status in CONSOLE_STATUS.
run_console() {
  CONSOLE_STATUS=0
  env -i PATH="$PATH" HOME="$WORK/home" "$UNZRP" >"$WORK/console-stdout" 2>"$WORK/console-stderr" \
    <<<"$1
$2" || CONSOLE_STATUS=$?
}

# Waits for the program to end by itself, with the exit status $1.
expect_end() {
  local i
  for ((i = 0; i < 10 * WAIT_SECONDS; i++)); do
    kill -0 "$RUN_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$RUN_PID" 2>/dev/null && fail "the program did not end (a dialog left open?)"
  local status=0
  wait "$RUN_PID" || status=$?
  RUN_PID=
  [ "$status" -eq "$1" ] || fail "exit status $status, not $1: $(cat "$WORK/stderr")"
}

# Waits for the program to end by itself; checks status 0 and that it printed nothing. Had it
# shown a failure dialog, it would not end: nobody answers one here.
expect_quiet_end() {
  expect_end 0
  [ ! -s "$WORK/stdout" ] || fail "standard output: $(cat "$WORK/stdout")"
  [ ! -s "$WORK/stderr" ] || fail "standard error: $(cat "$WORK/stderr")"
}

# The text of the dialog $1 that has the keyboard on its last button, and the keyboard back there:
# Tab selects the whole text, which then is the X selection; Shift+Tab goes back to the button.
dialog_text() {
  local i
  xdotool key Tab
  # The selection is there once the dialog has handled the key: on a loaded machine, a while.
  for ((i = 0; i < 10 * WAIT_SECONDS; i++)); do
    sleep 0.1
    xclip -o -selection primary >"$WORK/selection" 2>/dev/null && break
  done
  [ -s "$WORK/selection" ] || fail "no text selected in the dialog: $(xclip -o 2>&1)"
  cat "$WORK/selection"
  xdotool key shift+Tab
  for ((i = 0; i < 10 * WAIT_SECONDS; i++)); do
    sleep 0.1
    [ "$(focused_window)" = "$1" ] && return 0
  done
  fail "the dialog lost the keyboard"
}

# The program stands on a failure that it shows in a dialog titled "unzrp": the message is on
# standard error already, the dialog holds the keyboard, its text is exactly the message, or $3
# where given, and the program waits for it. The key $2 (Return for its button, or Escape) closes
# it, and the run ends with status -1.
expect_failure_dialog() {
  local message=$1 key=$2 window
  window=$(find_dialog "$FAILURE_TITLE")
  sleep 1
  kill -0 "$RUN_PID" 2>/dev/null || fail "the program did not wait for the failure dialog"
  [ "$(cat "$WORK/stderr")" = "$message" ] ||
    fail "standard error before the dialog is dismissed: $(cat "$WORK/stderr")"
  local shown
  shown=$(dialog_text "$window")
  [ "$shown" = "${3:-$message}" ] || fail "the failure dialog says: $shown"
  xdotool key "$key"
  expect_end 255
  [ ! -s "$WORK/stdout" ] || fail "standard output: $(cat "$WORK/stdout")"
  printf '%s' "$message" | cmp -s - "$WORK/stderr" ||
    fail "standard error is not exactly \"$message\": $(od -c "$WORK/stderr" | head -3)"
}

# The visible windows titled exactly $1. A search fails now and then when a window goes away
# while it runs, as the previous dialog does; then it is repeated.
windows_titled() {
  local i
  for ((i = 0; i < 5; i++)); do
    xdotool search --onlyvisible --name "$1" 2>"$WORK/search.log" && return 0
    [ -s "$WORK/search.log" ] || return 0  # no window, no error
    sleep 0.1
  done
  fail "xdotool search: $(cat "$WORK/search.log")"
}

# The window with the keyboard focus, or nothing while no window has it: X then names the root
# ("PointerRoot"), which xdotool takes for an error.
focused_window() {
  xdotool getwindowfocus 2>/dev/null || true
}

# Waits for the dialog titled $1 to be on screen with the keyboard focus; prints its window.
find_dialog() {
  local i window= focus
  for ((i = 0; i < 10 * WAIT_SECONDS; i++)); do
    window=$(windows_titled "$1" | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$RUN_PID" 2>/dev/null || fail "no dialog titled $1: the program ended: $(cat "$WORK/stderr")"
    sleep 0.1
  done
  [ -n "$window" ] || fail "no dialog titled $1"
  sleep 0.5  # the chooser takes keys only once it has settled
  # The window with the focus among those of the title: a loaded machine gives it a while after
  # the window is mapped, and the window of progress, titled "unzrp" too, never takes it.
  for ((i = 0; i < 10 * WAIT_SECONDS; i++)); do
    focus=$(focused_window)
    if windows_titled "$1" | grep -qx "$focus"; then
      echo "$focus"
      return 0
    fi
    sleep 0.1
  done
  fail "the dialog titled $1 has no keyboard focus"
}

# Types a path into the location field (ctrl+L) of the dialog titled $1 as a person types it,
# waits as long as completion needs to add what it offers, and takes it with the key $3 (Return
# by default, or the accept button's mnemonic). What completion offered stays in the field.
answer() {
  find_dialog "$1" >/dev/null
  xdotool key ctrl+l
  xdotool type --delay 20 "$2"
  sleep 1
  xdotool key "${3:-Return}"
  # The time from the key to the next window, for the log; the benchmark says what it is.
  KEY_AT=$(date +%s%N)
}

# Logs how long the window titled $1 took to be on screen after the last answer's key.
log_wait() {
  local i
  for ((i = 0; i < 1000 * WAIT_SECONDS; i++)); do
    [ -n "$(windows_titled "$1")" ] && break
    sleep 0.001
  done
  echo "from the key to the window titled $1: $((($(date +%s%N) - KEY_AT) / 1000000)) ms"
}

cancel() {
  find_dialog "$1" >/dev/null
  xdotool key Escape
}

expect_empty_folder() {
  [ -z "$(ls -A "$1")" ] || fail "written although nothing should be: $(ls -A "$1")"
}

make_pack() {
  "$WRITE_TEST_PACK" "$WORK/test.zrp" "$WORK/expected" >/dev/null
  mkdir -p "$WORK/out"
}

case "$CASE" in
  ExtractsWhatIsChosenInBothDialogs)
    need_module; start_x; make_pack; start_program
    answer "$OPEN_TITLE" "$WORK/test.zrp"
    answer "$FOLDER_TITLE" "$WORK/out"
    expect_quiet_end
    diff -r "$WORK/expected" "$WORK/out" || fail "the extracted files differ from the pack's"
    ;;

  TypedFolderIsTheAnswer)
    # Whatever the folder holds and however the path ends, and whichever way it is taken, the
    # files go into the folder typed: never into a subfolder that completion or the list picked.
    need_module; start_x; make_pack
    for way in "0||Return" "1||Return" "2||Return" "0|/|Return" "1|/|Return" "2|/|Return" \
               "1|/|alt+s" "2||alt+s"; do
      IFS='|' read -r subfolders ending key <<<"$way"
      rm -rf "$WORK/out" && mkdir "$WORK/out"
      for ((i = 0; i < subfolders; i++)); do mkdir "$WORK/out/ZZ$i"; done
      start_program
      answer "$OPEN_TITLE" "$WORK/test.zrp"
      log_wait "$FOLDER_TITLE"
      answer "$FOLDER_TITLE" "$WORK/out$ending" "$key"
      expect_quiet_end
      for ((i = 0; i < subfolders; i++)); do
        [ -z "$(ls -A "$WORK/out/ZZ$i")" ] || fail "$way: written into the subfolder ZZ$i"
        rmdir "$WORK/out/ZZ$i"
      done
      diff -r "$WORK/expected" "$WORK/out" || fail "$way: the files differ from the pack's"
    done
    ;;

  ChosenRowIsTheAnswer)
    # No path typed: the folder selected in the list and taken with the accept button.
    need_module; start_x; make_pack
    mkdir -p "$WORK/start/out"
    cp "$WORK/test.zrp" "$WORK/start/"
    cd "$WORK/start"
    start_program
    answer "$OPEN_TITLE" test.zrp
    find_dialog "$FOLDER_TITLE" >/dev/null
    # The keyboard starts in the list of the start folder; its one row is the folder out, there
    # once the chooser has read the folder, which a loaded machine takes a while for.
    sleep 1
    xdotool key Down
    sleep 0.5
    xdotool key alt+s
    expect_quiet_end
    diff -r "$WORK/expected" "$WORK/start/out" || fail "the files differ from the pack's"
    ;;

  FolderChooserIsGoneWhenTheFirstEntryIsWritten)
    # The pack is a FIFO that this test feeds, holding back the most of BIG.BIN, the first
    # entry: the run waits in the middle of writing it for as long as the check below takes.
    need_module; start_x; make_pack
    mkfifo "$WORK/held.zrp"
    (
      head -c 20000 "$WORK/test.zrp"
      while [ ! -e "$WORK/go-on" ]; do sleep 0.1; done
      tail -c +20001 "$WORK/test.zrp"
    ) >"$WORK/held.zrp" &
    READER_PID=$!
    start_program
    answer "$OPEN_TITLE" "$WORK/held.zrp"
    answer "$FOLDER_TITLE" "$WORK/out"
    timeout "$WAIT_SECONDS" bash -c "until [ -e '$WORK/out/BIG.BIN' ]; do sleep 0.1; done" ||
      fail "the program never started writing BIG.BIN"
    if [ -n "$(windows_titled "$FOLDER_TITLE")" ]; then
      fail "the folder chooser is still on screen while the first entry is written"
    fi
    # What the choosers leave to be done is done too: the recently used files that they add the
    # pack and the folder to are saved (a save that waited for the copy would wait behind it).
    recent=$WORK/home/.local/share/recently-used.xbel
    for chosen in "$WORK/held.zrp" "$WORK/out"; do
      grep -qF "href=\"file://$chosen\"" "$recent" 2>/dev/null ||
        fail "$chosen is not among the recently used files once writing has begun"
    done
    touch "$WORK/go-on"
    expect_quiet_end
    wait "$READER_PID"
    READER_PID=
    diff -r "$WORK/expected" "$WORK/out" || fail "the extracted files differ from the pack's"
    ;;

  CancellingTheFileChooserEndsTheRun)
    need_module; start_x; make_pack; start_program
    cancel "$OPEN_TITLE"
    expect_quiet_end
    expect_empty_folder "$WORK/out"
    ;;

  CancellingTheFolderChooserWritesNothing)
    need_module; start_x; make_pack; start_program
    answer "$OPEN_TITLE" "$WORK/test.zrp"
    cancel "$FOLDER_TITLE"
    # Not a quiet end: once a reader has read both choosers, GTK's accessibility bridge prints
    # "atk_state_set_contains_state" criticals as the run ends, a fault still open.
    expect_end 0
    [ ! -s "$WORK/stdout" ] || fail "standard output: $(cat "$WORK/stdout")"
    expect_empty_folder "$WORK/out"
    ;;

  InconsistentHeaderNeverShowsTheFolderChooser)
    # The desktop user is told that the file is no pack, where a console run says nothing; had a
    # folder chooser been shown instead, nobody would answer it and the program would not end.
    need_module; start_x
    "$WRITE_TEST_PACK" --inconsistent "$WORK/test.zrp"
    start_program
    answer "$OPEN_TITLE" "$WORK/test.zrp"
    window=$(find_dialog "$FAILURE_TITLE")
    shown=$(dialog_text "$window")
    [ "$shown" = "$WORK/test.zrp is not a pack this program can unpack: the entries its header describes do not follow one another." ] ||
      fail "the dialog says: $shown"
    xdotool key Return
    expect_quiet_end
    ;;

  FileThatIsNoPackIsTold)
    # A picture picked in the open chooser, and a file shorter than a pack's header: each is
    # named in a dialog that says why it is no pack. The picture's run ends as an inconsistent
    # header does, with status 0 and nothing printed, on the console too; the short file's as
    # the pack that ends inside its header does.
    need_module; start_x
    cp "$(dirname "$DEMO_PACK")/open-dialog.png" "$WORK/picture.png"
    start_program
    answer "$OPEN_TITLE" "$WORK/picture.png"
    window=$(find_dialog "$FAILURE_TITLE")
    shown=$(dialog_text "$window")
    count=$(od -An -tu2 -N2 "$WORK/picture.png" | tr -d ' ')
    [ "$shown" = "$WORK/picture.png is not a pack this program can unpack: its header counts $count entries, more than the 128 a pack can hold." ] ||
      fail "the dialog says: $shown"
    xdotool key Return
    expect_quiet_end
    mkdir "$WORK/out"
    run_console "$WORK/picture.png" "$WORK/out"
    [ "$CONSOLE_STATUS" -eq 0 ] || fail "console run: exit status $CONSOLE_STATUS"
    [ ! -s "$WORK/console-stdout" ] && [ ! -s "$WORK/console-stderr" ] || fail "console run printed"
    head -c 9000 "$DEMO_PACK" >"$WORK/short.zrp"
    start_program
    answer "$OPEN_TITLE" "$WORK/short.zrp"
    expect_failure_dialog "Error reading from stream" Return "Error reading from stream

$WORK/short.zrp is not a pack this program can unpack: it ends before the 9478 bytes of a pack's header."
    ;;

  DialogsOpenInTheStartFolder)
    # Started from a folder other than its own, as from a desktop menu (which starts programs in
    # the home folder): both choosers show that folder, so bare names are taken from there. A
    # start folder that has gone since gives the home folder.
    need_module; start_x; make_pack
    mkdir -p "$WORK/start" "$WORK/home"
    for started in start gone; do
      shown=$WORK/$started
      [ "$started" = gone ] && shown=$WORK/home
      mkdir -p "$WORK/$started" "$shown/out"
      cp "$WORK/test.zrp" "$shown/"
      cd "$WORK/$started"
      start_program
      [ "$started" = gone ] && rmdir "$WORK/gone"
      cd "$shown"
      answer "$OPEN_TITLE" test.zrp
      answer "$FOLDER_TITLE" out
      expect_quiet_end
      diff -r "$WORK/expected" "$shown/out" || fail "started in $started: the files differ from the pack's"
    done
    ;;

  ChoosersShowOnlyTheUsersPlaces)
    # In a desktop session with a session bus, the places beside each chooser's list, read as a
    # screen reader reads them, are the user's: the folder that holds the program is not one.
    need_module; start_x; make_pack
    need dbus-daemon dbus-daemon
    /usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
      missing "AT-SPI for Python is not installed (Debian: python3-gi gir1.2-atspi-2.0)"
    dbus-daemon --session --fork --print-address=1 --print-pid=3 --address="unix:path=$WORK/bus" \
      >"$WORK/bus-address" 3>"$WORK/bus-pid" 2>/dev/null || fail "no session bus"
    trap 'kill "$(cat "$WORK/bus-pid")" 2>/dev/null || true; cleanup' EXIT
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$WORK/bus-address")
    own=$(basename "$(dirname "$(realpath "$UNZRP")")")
    start_program
    for title in "Open QUARN1.ZRP" "Select folder to extract files to..."; do
      places=$(/usr/bin/python3 "$(dirname "$0")/chooser_places.py" "$title" 2>/dev/null) ||
        fail "the places of \"$title\" could not be read"
      grep -qx Home <<<"$places" || fail "\"$title\" shows no Home among its places: $places"
      ! grep -qxF "$own" <<<"$places" ||
        fail "\"$title\" shows the program's own folder among its places: $places"
      [ "$title" = "Open QUARN1.ZRP" ] && answer "$OPEN_TITLE" "$WORK/test.zrp"
    done
    cancel "$FOLDER_TITLE"
    # Not a quiet end: once a reader has read both choosers, GTK's accessibility bridge prints
    # "atk_state_set_contains_state" criticals as the run ends, a fault still open.
    expect_end 0
    [ ! -s "$WORK/stdout" ] || fail "standard output: $(cat "$WORK/stdout")"
    expect_empty_folder "$WORK/out"
    ;;

  ReadFailureIsShownInADialog)
    # The pack ends inside its first entry.
    need_module; start_x; make_pack
    truncate -s 20000 "$WORK/test.zrp"
    start_program
    answer "$OPEN_TITLE" "$WORK/test.zrp"
    answer "$FOLDER_TITLE" "$WORK/out"
    expect_failure_dialog "Error reading from stream" Return "Error reading from stream

$WORK/test.zrp ends before its last entry, in the data of BIG.BIN (entry 1 of 4): the pack is cut or damaged.
Written into $WORK/out before it: 0 of 4 entries."
    ;;

  WriteFailureIsShownInADialog)
    # Every file the program writes is capped at 100 KiB, so the first entry cannot be written
    # whole. The shell's other settings, its signal dispositions among them, stay a user's.
    need_module; start_x; make_pack
    # shellcheck disable=SC2016 # $0 is for the inner shell
    start_program bash -c 'ulimit -f 100 && exec "$0"' "$UNZRP"
    answer "$OPEN_TITLE" "$WORK/test.zrp"
    answer "$FOLDER_TITLE" "$WORK/out"
    expect_failure_dialog "Error writing to stream" Escape "Error writing to stream

BIG.BIN (entry 1 of 4) cannot be written into $WORK/out: File too large.
Written into $WORK/out before it: 0 of 4 entries."
    ;;

  FailureDialogListsTheEntriesSkippedBeforeIt)
    # The demo pack, cut inside its last entry, into an empty folder: SND\RAIN.RAW was skipped
    # before the pack ended.
    need_module; start_x; mkdir "$WORK/out"
    head -c 15600 "$DEMO_PACK" >"$WORK/cut.zrp"
    start_program
    answer "$OPEN_TITLE" "$WORK/cut.zrp"
    answer "$FOLDER_TITLE" "$WORK/out"
    expect_failure_dialog "Error reading from stream" Return "Error reading from stream

$WORK/cut.zrp ends before its last entry, in the data of NOTES.TXT (entry 4 of 4): the pack is cut or damaged.
Written into $WORK/out before it: 2 of 4 entries.

Skipped before it:
1 entry needs a folder that does not exist in $WORK/out: SND
SND\RAIN.RAW"
    ;;

  SummaryNamesTheSkippedEntriesAndOpensTheFolder)
    # The demo pack into an empty folder: SND\RAIN.RAW needs the folder SND. A file manager of
    # the desktop's, registered for folders, records what it is asked to open.
    need_module; start_x; mkdir "$WORK/out" "$WORK/console-out"
    mkdir -p "$WORK/share/applications"
    printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$WORK/opened" >"$WORK/file-manager"
    chmod +x "$WORK/file-manager"
    printf '[Desktop Entry]\nType=Application\nName=Files\nExec=%s %%u\nMimeType=inode/directory;\n' \
      "$WORK/file-manager" >"$WORK/share/applications/test-files.desktop"
    printf '[Default Applications]\ninode/directory=test-files.desktop\n' \
      >"$WORK/share/applications/mimeapps.list"
    start_program
    answer "$OPEN_TITLE" "$DEMO_PACK"
    answer "$FOLDER_TITLE" "$WORK/out"
    window=$(find_dialog "$SUMMARY_TITLE")
    shown=$(dialog_text "$window")
    [ "$shown" = "Written into $WORK/out: 3 of 4 entries.

1 entry needs a folder that does not exist in $WORK/out: SND
SND\RAIN.RAW" ] || fail "the summary says: $shown"
    xdotool key alt+o
    timeout "$WAIT_SECONDS" bash -c "until [ -s '$WORK/opened' ]; do sleep 0.1; done" ||
      fail "the file manager was never asked to open the folder"
    # GIO hands a local folder's URI on as its path, as some versions do, or as it is.
    case "$(cat "$WORK/opened")" in
      "file://$WORK/out" | "$WORK/out") ;;
      *) fail "the file manager was asked to open: $(cat "$WORK/opened")" ;;
    esac
    kill -0 "$RUN_PID" 2>/dev/null || fail "the summary closed as the folder was opened"
    xdotool key alt+c
    expect_quiet_end
    # The console run of the same pack shows nothing, as ever, and writes the same files.
    run_console "$DEMO_PACK" "$WORK/console-out"
    [ "$CONSOLE_STATUS" -eq 0 ] || fail "console run: exit status $CONSOLE_STATUS"
    [ ! -s "$WORK/console-stdout" ] && [ ! -s "$WORK/console-stderr" ] || fail "console run printed"
    [ "$(cd "$WORK/out" && ls)" = "$(printf 'CAF\xc3\x89.TXT\nNOTES.TXT\nREADME.TXT')" ] ||
      fail "written: $(ls "$WORK/out")"
    diff -r "$WORK/console-out" "$WORK/out" || fail "the console run wrote other files"
    ;;

  MakeFoldersWritesWhatWantedThem)
    # The demo pack into an empty folder; the summary's button makes SND in it and writes
    # SND\RAIN.RAW from the same pack, and nothing else, then tells the new outcome. The files
    # are those of a run into a folder that had SND all along.
    need_module; start_x; mkdir -p "$WORK/out" "$WORK/console-out/SND"
    run_console "$DEMO_PACK" "$WORK/console-out"
    start_program
    answer "$OPEN_TITLE" "$DEMO_PACK"
    answer "$FOLDER_TITLE" "$WORK/out"
    find_dialog "$SUMMARY_TITLE" >/dev/null
    touch -d '2000-01-01' "$WORK/out"/*
    xdotool key alt+m
    window=$(find_dialog "$SUMMARY_TITLE")
    shown=$(dialog_text "$window")
    [ "$shown" = "Written into $WORK/out: 4 of 4 entries." ] || fail "the new summary says: $shown"
    xdotool key alt+c
    expect_quiet_end
    diff -r "$WORK/console-out" "$WORK/out" || fail "the files differ from a run with SND there"
    [ -z "$(find "$WORK/out" -type f -newermt '2000-01-02' ! -path '*/SND/RAIN.RAW')" ] ||
      fail "written again: $(find "$WORK/out" -type f -newermt '2000-01-02')"
    ;;

  SummaryOf128SkippedEntriesFitsTheScreen)
    # A screen of 1024 x 768 and a pack whose 128 entries all want folders that are not there:
    # the summary, its buttons included, fits the screen, and its list scrolls.
    need_module; SCREEN=1024x768x24 start_x; mkdir "$WORK/out"
    "$WRITE_TEST_PACK" --missing-folders "$WORK/many.zrp"
    start_program
    answer "$OPEN_TITLE" "$WORK/many.zrp"
    answer "$FOLDER_TITLE" "$WORK/out"
    window=$(find_dialog "$SUMMARY_TITLE")
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # shellcheck disable=SC2153 # set by the eval
    ((X >= 0 && Y >= 0 && X + WIDTH <= 1024 && Y + HEIGHT <= 768)) ||
      fail "the summary is ${WIDTH}x$HEIGHT at $X,$Y on a screen of 1024x768"
    shown=$(dialog_text "$window")
    [ "$(printf '%s\n' "$shown" | grep -c '^D[0-9]*\\F[0-9]*\.TXT$')" -eq 128 ] ||
      fail "the summary does not list the 128 entries: $(printf '%s\n' "$shown" | head -5)"
    xdotool key alt+c
    expect_quiet_end
    ;;

  NoSummaryWhenEveryEntryIsWritten)
    # The demo pack into a folder that has SND: nobody answers a summary here, so had one been
    # shown, the program would not end.
    need_module; start_x; mkdir -p "$WORK/out/SND" "$WORK/console-out/SND"
    start_program
    answer "$OPEN_TITLE" "$DEMO_PACK"
    answer "$FOLDER_TITLE" "$WORK/out"
    expect_quiet_end
    run_console "$DEMO_PACK" "$WORK/console-out"
    [ "$CONSOLE_STATUS" -eq 0 ] || fail "console run: exit status $CONSOLE_STATUS"
    [ ! -s "$WORK/console-stdout" ] && [ ! -s "$WORK/console-stderr" ] || fail "console run printed"
    [ -s "$WORK/out/SND/RAIN.RAW" ] || fail "SND/RAIN.RAW was not written"
    diff -r "$WORK/console-out" "$WORK/out" || fail "the console run wrote other files"
    ;;

  ProgressWindowFollowsALongRun)
    # The pack, whose LONG.BIN is 32 MiB, comes through a FIFO fed at about 10 MiB/s: the run
    # lasts a few seconds, and the window of progress is on screen while it goes on. At the end
    # the summary (an entry is skipped) is the one window left.
    need_module; start_x
    "$WRITE_TEST_PACK" --long "$WORK/whole.zrp" "$WORK/expected" >/dev/null
    mkdir "$WORK/out"
    mkfifo "$WORK/long.zrp"
    (
      while [ "$(dd bs=65536 count=16 iflag=fullblock 2>/dev/null | tee /dev/fd/3 | wc -c)" -gt 0 ]
      do sleep 0.1; done
    ) <"$WORK/whole.zrp" 3>"$WORK/long.zrp" &
    READER_PID=$!
    start_program
    answer "$OPEN_TITLE" "$WORK/long.zrp"
    answer "$FOLDER_TITLE" "$WORK/out"
    progress=
    for ((i = 0; i < 10 * WAIT_SECONDS; i++)); do
      progress=$(windows_titled "$PROGRESS_TITLE" | head -n 1)
      [ -n "$progress" ] && break
      kill -0 "$READER_PID" 2>/dev/null || fail "the run ended and no window of progress was shown"
      sleep 0.1
    done
    [ -n "$progress" ] || fail "no window of progress"
    kill -0 "$READER_PID" 2>/dev/null || fail "the window of progress came only at the end"
    # It asks the window manager for no place above the user's other windows.
    state=$(xprop -id "$progress" _NET_WM_STATE) || fail "xprop could not read the window of progress"
    [[ "$state" != *_NET_WM_STATE_ABOVE* ]] || fail "the window of progress is kept above: $state"
    wait "$READER_PID"
    READER_PID=
    window=$(find_dialog "$SUMMARY_TITLE")
    [ "$(windows_titled "$SUMMARY_TITLE" | wc -l)" -eq 1 ] ||
      fail "the window of progress is still on screen beside the summary"
    [ "$window" != "$progress" ] || fail "the window of progress is the summary"
    shown=$(dialog_text "$window")
    [ "$shown" = "Written into $WORK/out: 1 of 2 entries.

1 entry needs a folder that does not exist in $WORK/out: NONE
NONE\SKIPPED.TXT" ] || fail "the summary says: $shown"
    xdotool key alt+c
    expect_quiet_end
    cmp "$WORK/expected/LONG.BIN" "$WORK/out/LONG.BIN" || fail "LONG.BIN differs from the pack's"
    ;;

  InstalledProgramFindsItsModule)
    need_module; start_x; make_pack
    "$CMAKE" --install "$(dirname "$UNZRP")" --prefix "$WORK/installed" >/dev/null
    start_program "$WORK/installed/bin/unzrp"
    answer "$OPEN_TITLE" "$WORK/test.zrp"
    answer "$FOLDER_TITLE" "$WORK/out"
    expect_quiet_end
    diff -r "$WORK/expected" "$WORK/out" || fail "the extracted files differ from the pack's"
    ;;

  ConsoleDialogsWhenGtkCannotBeHad)
    # A server on the display is there all along; each way that GTK cannot be had must still
    # give the console dialogs: no display named, a display that cannot be opened, no module.
    start_x; make_pack
    mkdir "$WORK/alone"
    cp "$UNZRP" "$WORK/alone/unzrp"
    for way in "no display|-u DISPLAY|$UNZRP" "unknown display|DISPLAY=:999|$UNZRP" \
               "no module|DISPLAY=$DISPLAY|$WORK/alone/unzrp"; do
      IFS='|' read -r name setting program <<<"$way"
      rm -rf "$WORK/out" && mkdir "$WORK/out"
      # shellcheck disable=SC2086 # $setting is one or two words
      env -u WAYLAND_DISPLAY $setting HOME="$WORK" "$program" \
        >"$WORK/stdout" 2>"$WORK/stderr" <<<"$WORK/test.zrp
$WORK/out" || fail "$name: exit status $?"
      if [ -s "$WORK/stdout" ] || [ -s "$WORK/stderr" ]; then fail "$name: the program printed"; fi
      diff -r "$WORK/expected" "$WORK/out" >/dev/null || fail "$name: no console dialogs"
    done
    ;;

  ModuleSpeaksPlainC)
    # The program carries its own C++ runtime: the module needs none, so that nothing of one can
    # pass between them, and offers nothing but its one C function.
    need_module
    module="$(dirname "$UNZRP")/unzrp-gtk.so"
    if readelf -d "$module" | grep -E 'NEEDED.*lib(stdc\+\+|gcc_s)'; then
      fail "the module needs a C++ runtime"
    fi
    [ "$(nm -D --defined-only "$module" | awk '$2 == "T" { print $3 }')" = UnzrpGtkDialogsOpen ] ||
      fail "the module exports: $(nm -D --defined-only "$module")"
    if nm -D --undefined-only "$module" | grep -E ' _Z'; then fail "the module calls C++ code"; fi
    ;;

  ProgramDoesNotLinkGtk)
    if ldd "$UNZRP" | grep -E 'libgtk|libgdk|libglib'; then fail "the program links GTK itself"; fi
    ;;

  *)
    fail "unknown case $CASE"
    ;;
esac
echo "PASS: $CASE"
