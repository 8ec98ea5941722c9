#!/bin/bash
# Runs a program on a virtual display of its own and exits with the program's status:
#   on_virtual_display.sh PROGRAM [ARGUMENTS...]
#
# The X server picks its display number itself when it binds it (-displayfd) and tells it back, so runs
# started side by side, by this build or by any other on the machine, never share a number. Choosing a
# free number first and starting the server on it after leaves a gap in which two runs choose the same
# one: the second server fails to start and its program draws on the first run's display until that run
# ends and takes its server with it.
#
# As with a desktop session, only holders of a fresh random cookie may connect to the display.
set -u

# Large enough for every size the video menu offers (up to 1600 x 1200) and a 1920 x 1080 window.
readonly screen="1920x1200x24"
readonly start_seconds=60

work=$(mktemp -d "${TMPDIR:-/tmp}/ze-display.XXXXXX") || exit 1
server=""
stop_server() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$work"
}
trap stop_server EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
  echo "on_virtual_display: $1" >&2
  [ -s "$work/server.log" ] && cat "$work/server.log" >&2
  exit 1
}

# The server reads every cookie of its file whatever display number it is filed under; the client looks
# one up by number, so the cookie is filed again under the number the server chose.
export XAUTHORITY="$work/Xauthority"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
: >"$XAUTHORITY"
xauth add :0 . "$cookie" || fail "xauth could not write the cookie"

mkfifo "$work/display" || fail "no pipe for the display number"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -auth "$XAUTHORITY" 3>"$work/display" \
  >"$work/server.log" 2>&1 </dev/null &
server=$!
# The number arrives once the server accepts connections; a server that dies first closes the pipe.
read -r -t "$start_seconds" number <"$work/display"
case "${number:-}" in
  '' | *[!0-9]*) fail "Xvfb did not start" ;;
esac
xauth add ":$number" . "$cookie" || fail "xauth could not write the cookie"

# The software renderer starts a drawing thread for every core unless told otherwise; with the tests
# running side by side, on a machine that may be busy with other work, threads for every core in every
# test only wait on each other. Two per test, unless the caller chose a number.
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"

# Nobody watches the virtual display: a message box would wait there for a click that never comes.
DISPLAY=":$number" ZE_UNATTENDED=1 "$@"
