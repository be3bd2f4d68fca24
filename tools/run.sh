#!/usr/bin/env bash
# Sets everything up, builds, and starts the program on the shipped sample database.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/tools/setup.sh"
cmake -S "$here" -B "$here/build" -G Ninja
# Only what the program needs; the test command builds the rest.
cmake --build "$here/build" --parallel "$(nproc)" \
  --target Lineo2 lineo-cli lineo_sample_db lineo_manual lineo_placeholders
# The database is opened by its bare name, so the program runs from its own folder.
cd "$here/build/program"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): starting Lineo2 under xvfb-run on a virtual screen."
  exec xvfb-run -a -s "-screen 0 1600x1000x24" ./Lineo2 "$@"
fi
exec ./Lineo2 "$@"
