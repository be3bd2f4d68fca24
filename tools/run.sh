#!/usr/bin/env bash
# Sets everything up, builds, and starts the program on the shipped sample database.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/tools/setup.sh"
cmake -S "$here" -B "$here/build" -G Ninja
cmake --build "$here/build" --parallel "$(nproc)"
# The database is opened by its bare name, so the program runs from its own folder.
cd "$here/build/program"
exec ./lineo-cli info "$@"
