#!/usr/bin/env bash
# standalone-smoke.sh PROGRAM DISPLAY_FILE
# Starts the standalone program on the private X server with no audio device to be had, checks
# that it stays up with its window shown, then asks it to quit as Ctrl+C in its terminal would
# (SIGINT: the framework's standalone shell turns it into an orderly quit; SIGTERM it does not
# handle) and checks that it leaves cleanly and keeps its settings in Gyrelle.settings.
set -u
program=$1
display=$(cat "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
: > "$work/asound.conf"

fail() { echo "FAIL: $*"; echo "--- program output:"; cat "$work/out.log"; exit 1; }

# An empty ALSA configuration and no JACK server: the program must cope without any device.
HOME="$work/home" DISPLAY="$display" ALSA_CONFIG_PATH="$work/asound.conf" JACK_NO_START_SERVER=1 \
    "$program" > "$work/out.log" 2>&1 &
pid=$!

window=""
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; fail "the program exited by itself (status $?)"; }
    window=$(DISPLAY="$display" xwininfo -root -tree 2>/dev/null | grep '"Gyrelle"' || true)
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { kill -KILL "$pid"; fail "no window named Gyrelle appeared"; }

# Up for a few seconds more, doing nothing but idling and painting.
sleep 3
kill -0 "$pid" 2>/dev/null || { wait "$pid"; fail "the program exited while idle (status $?)"; }

kill -INT "$pid"
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    fail "the program did not quit within 10 s of being asked"
fi

wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "the program quit with status $status"
[ -s "$work/home/.config/Gyrelle.settings" ] || fail "no settings were kept in ~/.config/Gyrelle.settings"
grep -q "Leaked objects" "$work/out.log" && fail "the program leaked objects on the way out"

echo "standalone started, showed its window, idled and quit cleanly"
