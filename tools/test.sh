#!/usr/bin/env bash
# Sets everything up, builds and runs every test.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/tools/setup.sh"
python3 "$here/tools/check-layers.py"
cmake -S "$here" -B "$here/build" -G Ninja -DLINEO_WERROR=ON
cmake --build "$here/build" --parallel "$(nproc)"
# Smoke test: the command-line tool on the shipped database, from the program folder.
(cd "$here/build/program" && ./lineo-cli info)
ctest --test-dir "$here/build" --output-on-failure --parallel "$(nproc)"
