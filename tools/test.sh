#!/usr/bin/env bash
# Sets everything up, then builds and tests in stages, each in a build folder of its own:
#   normal    build/           gcc, -Werror: everything, the lineo-cli smoke test, every test
#   package   build/package/   the Debian package of the normal build, unpacked into a clean folder:
#                              its desktop entry and metainfo validated, lineo-cli and the
#                              program started from there
#   nogui     build-nogui/     LINEO_GUI=OFF: the core libraries and lineo-cli without Qt Widgets,
#                              and the tests of that configuration
#   fuzz      build-fuzz/      clang: the libFuzzer harnesses and seed makers, built only
#   sanitize  build-sanitize/  clang, -Werror, address and undefined-behaviour sanitizers (with the
#                              standard library's assertions), Debug: everything, every test
# Every stage runs even when an earlier one failed, the normal one first; the script fails when
# any stage did. LINEO_JOBS sets the number of parallel jobs (default: every core).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${LINEO_JOBS:-$(nproc)}"

bash "$here/tools/setup.sh"
python3 "$here/tools/check-layers.py"

normal() {
  cmake -S "$here" -B "$here/build" -G Ninja -DLINEO_WERROR=ON
  cmake --build "$here/build" --parallel "$jobs"
  # Smoke test: the command-line tool on the shipped database, from the program folder.
  (cd "$here/build/program" && ./lineo-cli info)
  ctest --test-dir "$here/build" --output-on-failure --parallel "$jobs"
}

package() {
  rm -rf "$here/build/package"
  (cd "$here/build" && cpack --config CPackConfig.cmake)
  local deb root
  deb="$(ls "$here"/build/package/lineon_*.deb)"
  dpkg-deb --field "$deb" Package Version Depends
  # Every dependency is a package of this machine, so apt would take it as it is.
  dpkg-deb --field "$deb" Depends | tr ',' '\n' | sed 's/|.*//; s/(.*//; s/ //g' | while read -r dep; do
    dpkg-query -W -f='${Status}' "$dep" 2>/dev/null | grep -q 'install ok installed' || {
      echo "package dependency $dep is not a package of this machine" >&2
      exit 1
    }
  done
  root="$(mktemp -d)"
  trap 'rm -rf "$root"' RETURN
  dpkg-deb -x "$deb" "$root"
  desktop-file-validate "$root"/usr/share/applications/*.desktop
  appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
  (cd "$root/usr/lib/lineon" && "$root/usr/bin/lineo-cli" info)
  # The program starts from its entry point and runs until stopped.
  local rc=0
  QT_QPA_PLATFORM=offscreen timeout 5 "$root/usr/bin/lineon" || rc=$?
  if [ $rc -ne 124 ]; then
    echo "the installed program ended at once (exit code $rc)" >&2
    return 1
  fi
}

nogui() {
  cmake -S "$here" -B "$here/build-nogui" -G Ninja -DLINEO_WERROR=ON -DLINEO_GUI=OFF
  cmake --build "$here/build-nogui" --parallel "$jobs"
  if ldd "$here/build-nogui/program/lineo-cli" | grep -q 'libQt6Widgets'; then
    echo "lineo-cli of the LINEO_GUI=OFF build links Qt Widgets" >&2
    return 1
  fi
  ctest --test-dir "$here/build-nogui" --output-on-failure --parallel "$jobs"
}

fuzz() {
  cmake -S "$here" -B "$here/build-fuzz" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DLINEO_WERROR=ON -DLINEO_FUZZ=ON -DLINEO_GUI=OFF -DLINEO_BENCH=OFF
  cmake --build "$here/build-fuzz" --parallel "$jobs" --target lineo_fuzzers
}

sanitize() {
  cmake -S "$here" -B "$here/build-sanitize" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DLINEO_WERROR=ON -DLINEO_SANITIZE=ON
  cmake --build "$here/build-sanitize" --parallel "$jobs"
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
    ctest --test-dir "$here/build-sanitize" --output-on-failure --parallel "$jobs"
}

failed=()
for stage in normal package nogui fuzz sanitize; do
  echo "=== stage $stage"
  start=$SECONDS
  # In a subshell of its own, outside any condition, so that set -e stops the stage at its
  # first failing command.
  set +e
  (set -e; "$stage")
  rc=$?
  set -e
  if [ $rc -eq 0 ]; then
    echo "=== stage $stage passed ($((SECONDS - start)) s)"
  else
    echo "=== stage $stage FAILED ($((SECONDS - start)) s)" >&2
    failed+=("$stage")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "=== failed stages: ${failed[*]}" >&2
  exit 1
fi
