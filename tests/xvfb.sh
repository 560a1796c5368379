#!/usr/bin/env bash
# start DIR / stop DIR: a private X server for the tests that need a real display.
# CI has no display of its own; the display number is written to DIR/display.
set -eu
dir=$2
case "$1" in
  start)
    mkdir -p "$dir"
    for n in $(seq 90 140); do
      [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
      echo $! > "$dir/xvfb.pid"
      for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X$n" ] && { echo ":$n" > "$dir/display"; exit 0; }
        kill -0 "$(cat "$dir/xvfb.pid")" 2>/dev/null || break
        sleep 0.1
      done
    done
    echo "could not start Xvfb" >&2; exit 1 ;;
  stop)
    [ -f "$dir/xvfb.pid" ] && kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
    rm -f "$dir/xvfb.pid" ;;
esac
