#!/usr/bin/env bash
# scripts/tidy.sh BUILD_DIR
#
# Runs clang-tidy with .clang-tidy over the tree's own sources in BUILD_DIR's
# compile_commands.json (not the files moc and rcc made), in parallel; fails on
# any finding. TIDY_JOBS sets how many run at once (half the cores unless told).
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
src=$(cd "$(dirname "$0")/.." && pwd)
[ -f "$build/compile_commands.json" ] || { echo "tidy: no $build/compile_commands.json (configure the build first)" >&2; exit 1; }
tidy=$("$src/scripts/clang-tool.sh" tidy)
run=$("$src/scripts/clang-tool.sh" run-tidy)
jobs=${TIDY_JOBS:-$(( ($(nproc) + 1) / 2 ))}
own="^$src/(app|note|tray|winsvc|platform|tests|bench)/"
start=$(date +%s)
# The configuration named: run-clang-tidy first lists the checks as seen from
# the folder it runs in, which finds no .clang-tidy ("No checks enabled") when
# ctest runs it in a build folder outside the tree (the Debian root's).
"$run" -clang-tidy-binary "$(command -v "$tidy")" -p "$build" -j "$jobs" -quiet -hide-progress \
  -config-file "$src/.clang-tidy" -header-filter "$own" -source-filter "^$src/((app|note|tray|winsvc|platform|tests|bench)/.*|main\.cpp)$" \
  -extra-arg=-Wno-unknown-warning-option
echo "tidy: no findings ($tidy, $jobs at once, $(( $(date +%s) - start )) s)"
