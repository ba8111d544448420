#!/usr/bin/env bash
# The mirvella window under a virtual X display: it opens at 540×960, a resize to 960×540 reaches
# the app as the new screen size, unmapping and mapping the window (what a minimise and a restore
# do) pause and resume the app, and quitting ends the program cleanly with no process
# left. Usage: window-under-xvfb.sh MIRVELLA. Exits 77 (skipped) without xvfb-run or xdotool.
set -euo pipefail
program=$1
for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
if [ -z "${MIRVELLA_IN_XVFB:-}" ]; then
    MIRVELLA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
unset SDL_VIDEODRIVER # the test runner's offscreen driver would open no X window

dir=$(mktemp -d)
app=""
cleanup() {
    [ -n "$app" ] && kill -KILL "$app" 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $1" >&2
    echo "--- the app's log:" >&2
    cat "$dir/log" >&2
    exit 1
}

# Waits up to 20 s for a line of the app's log; each step below is an event, not a time.
expect_log() {
    for _ in $(seq 200); do
        grep -qx "mirvella: $1" "$dir/log" && return 0
        kill -0 "$app" 2>/dev/null || fail "the app ended before \"$1\""
        sleep 0.1
    done
    fail "no \"$1\" in the app's log"
}

XDG_CONFIG_HOME="$dir/config" "$program" --data-dir "$dir/data" --verbose >"$dir/log" 2>&1 &
app=$!
expect_log "screen 540x960"
expect_log "state 5"
window=""
for _ in $(seq 200); do
    window=$(xdotool search --pid "$app" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "no window of the app"

xdotool windowsize "$window" 960 540
expect_log "screen 960x540"

xdotool windowunmap "$window"
expect_log "paused"
xdotool windowmap "$window"
expect_log "resumed"

# Without a window manager there is no close button: SDL turns SIGTERM into the same quit.
kill -TERM "$app"
status=0
wait "$app" || status=$?
app=""
[ "$status" -eq 0 ] || fail "the app ended with $status"
if [ -n "$(pgrep -f -- "--data-dir $dir/data" || true)" ]; then
    fail "a process of the app is left"
fi
echo "window under Xvfb: resize, pause, resume and close all reached the app"
