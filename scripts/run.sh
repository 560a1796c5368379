#!/usr/bin/env bash
# Sets up the machine, builds Gyrelle.vst3 and the standalone program, installs the VST3 where
# Linux hosts look for it (~/.vst3) and starts the standalone program, when there is a display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" --target Gyrelle_VST3 Gyrelle_Standalone

artefacts=build/Gyrelle_artefacts/Release
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Gyrelle.vst3"
cp -R "$artefacts/VST3/Gyrelle.vst3" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Gyrelle.vst3"

# The program opens a window; with no X display to open it on, the framework would crash.
program="$artefacts/Standalone/Gyrelle"
noDisplay=""
if [ -z "${DISPLAY:-}" ]; then
  noDisplay="DISPLAY is not set"
elif command -v xdpyinfo >/dev/null 2>&1 && ! xdpyinfo >/dev/null 2>&1; then
  noDisplay="the X display $DISPLAY does not answer"
fi
if [ -n "$noDisplay" ]; then
  cat >&2 <<MESSAGE

No display ($noDisplay): the standalone program cannot open its window here.
The VST3 is installed: $HOME/.vst3/Gyrelle.vst3 (a host finds it after a rescan).
To start the standalone program, run it in a desktop session:
  $PWD/$program
or here, on a virtual display:
  xvfb-run -a $PWD/$program
MESSAGE
  exit 1
fi

exec "$program" "$@"
