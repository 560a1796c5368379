#!/usr/bin/env bash
# standalone-smoke.sh PROGRAM
# Starts the standalone program on an X server of its own with no audio device to be had, checks
# that it stays up with its window shown, then asks it to quit as Ctrl+C in its terminal would
# (SIGINT: the framework's standalone shell turns it into an orderly quit; SIGTERM it does not
# handle) and checks that it leaves cleanly and keeps its settings in Gyrelle.settings.
set -u
program=$1

work=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/home"
: > "$work/asound.conf"
: > "$work/out.log"

fail() { echo "FAIL: $*"; echo "--- program output:"; cat "$work/out.log"; exit 1; }

# The X server, as the test programs' own: far above :0 and spread by process. Xvfb writes its
# number once it listens, and ends at once when the number is taken.
first=$((200 + $$ % 500))
for n in $(seq "$first" $((first + 49))); do
    Xvfb ":$n" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    server=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$work/display" ] && break
    kill "$server" 2>/dev/null
    server=""
done
[ -n "$server" ] || fail "could not start an X server (Xvfb)"
display=":$(cat "$work/display")"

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
