#!/usr/bin/env bash
# run-in-session.sh SESSION COMMAND...
# Runs COMMAND on a desktop session made for it alone and ended after it,
# the way players run the programs:
#   x11         an X server (Xvfb) without a window manager
#   openbox     the same X server with openbox managing the windows
#   wayland     weston's headless Wayland compositor
#   x11-scale2  the X server without a window manager, Qt at 200 %
# COMMAND finds the session in DISPLAY or WAYLAND_DISPLAY, QT_QPA_PLATFORM
# and TAV_TEST_SESSION (which keeps the tests' hermetic set-up from
# replacing them with its offscreen platform).
set -euo pipefail

session=${1:?session}
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/tav-session-XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to a minute (a busy machine) for a condition (a command) to hold.
await() {
  for _ in $(seq 600); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  echo "run-in-session: $session did not come up ($*)" >&2
  exit 1
}

start_x() {
  # The server picks a free display number and writes it once it accepts clients.
  Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  await test -s "$work/display"
  export DISPLAY=":$(head -n1 "$work/display")"
  export QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

case "$session" in
  x11)
    start_x ;;
  x11-scale2)
    start_x
    export QT_SCALE_FACTOR=2 ;;
  openbox)
    start_x
    # A home of its own: the real user's openbox set-up plays no part, and
    # nothing it writes lands in the real home.
    mkdir -p "$work/home"
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
      openbox --sm-disable >"$work/openbox.log" 2>&1 &
    pids+=($!)
    await wm_running ;;
  wayland)
    mkdir -m 0700 "$work/run"
    HOME="$work" XDG_RUNTIME_DIR="$work/run" weston --backend=headless-backend.so --socket=tav-wayland \
      --idle-time=0 --no-config >"$work/weston.log" 2>&1 &
    pids+=($!)
    await test -S "$work/run/tav-wayland"
    # A full path: the tests give the program a runtime folder of their own.
    export WAYLAND_DISPLAY="$work/run/tav-wayland"
    export QT_QPA_PLATFORM=wayland
    unset DISPLAY ;;
  *)
    echo "run-in-session: unknown session $session" >&2
    exit 2 ;;
esac

export TAV_TEST_SESSION="$session"
set +e
"$@"
status=$?
set -e
if [ "$status" -ne 0 ]; then
  for log in "$work"/*.log; do
    [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 20 "$log"; }
  done
fi
exit "$status"
