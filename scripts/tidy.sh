#!/usr/bin/env bash
# scripts/tidy.sh BUILD_DIR
#
# Runs clang-tidy with .clang-tidy over the tree's own sources in BUILD_DIR's
# compile_commands.json (not the files moc and rcc made), each once, in parallel;
# fails on any finding. TIDY_JOBS sets how many run at once (half the cores
# unless told).
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
src=$(cd "$(dirname "$0")/.." && pwd)
[ -f "$build/compile_commands.json" ] || { echo "tidy: no $build/compile_commands.json (configure the build first)" >&2; exit 1; }
tidy=$("$src/scripts/clang-tool.sh" tidy)
run=$("$src/scripts/clang-tool.sh" run-tidy)
jobs=${TIDY_JOBS:-$(( ($(nproc) + 1) / 2 ))}
start=$(date +%s)
# A file built for two targets (the program and the check that the Parts build
# without Qt, the unit and the integration tests) has two entries, and
# clang-tidy checks a file once for each: keep the first.
db=$(mktemp -d)
trap 'rm -rf "$db"' EXIT
python3 - "$build/compile_commands.json" "$db/compile_commands.json" <<'PY'
import json, os, sys
seen, once = set(), []
for entry in json.load(open(sys.argv[1])):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path not in seen:
        seen.add(path)
        once.append(entry)
json.dump(once, open(sys.argv[2], "w"), indent=1)
PY
# The configuration named: run-clang-tidy first lists the checks as seen from
# the folder it runs in, which finds no .clang-tidy ("No checks enabled") when
# ctest runs it in a build folder outside the tree (the Debian root's).
# The program and the platform, then the tests and the bench, each pass with
# its own header filter (the second without the complexity bound once
# .clang-tidy has one: a test's table of cases reads best whole).
"$run" -clang-tidy-binary "$(command -v "$tidy")" -p "$db" -j "$jobs" -quiet -hide-progress \
  -config-file "$src/.clang-tidy" -header-filter "^$src/(app|note|tray|winsvc|platform)/" \
  -source-filter "^$src/((app|note|tray|winsvc|platform)/.*|main\.cpp)$" -extra-arg=-Wno-unknown-warning-option
"$run" -clang-tidy-binary "$(command -v "$tidy")" -p "$db" -j "$jobs" -quiet -hide-progress \
  -config-file "$src/.clang-tidy" -checks=-readability-function-cognitive-complexity \
  -header-filter "^$src/(tests|bench)/" -source-filter "^$src/(tests|bench)/.*$" -extra-arg=-Wno-unknown-warning-option
echo "tidy: no findings ($tidy, $jobs at once, $(( $(date +%s) - start )) s)"
