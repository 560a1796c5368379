#!/usr/bin/env bash
# Sets up the machine, builds Gyrelle.vst3 and the standalone program, installs the VST3 where
# Linux hosts look for it (~/.vst3) and starts the standalone program.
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

exec "$artefacts/Standalone/Gyrelle" "$@"
