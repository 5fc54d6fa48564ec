#!/usr/bin/env bash
# scripts/tidy.sh BUILD_DIR
#
# Fails on a file of the program or the platform longer than 400 lines, then
# runs clang-tidy with .clang-tidy over the tree's own sources in BUILD_DIR's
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
# No file of the program or the platform over 400 lines: one that grows past
# it holds more than one purpose.
long=$(find "$src/app" "$src/note" "$src/tray" "$src/winsvc" "$src/platform" "$src/main.cpp" \
  \( -name '*.cpp' -o -name '*.h' \) -exec awk 'END { if (NR > 400) print FILENAME ": " NR " lines, more than 400" }' {} \;)
[ -z "$long" ] || { printf '%s\n' "$long"; exit 1; }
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
# The program and the platform under every check of .clang-tidy; the tests and
# the bench under all but its bound on a function's cognitive complexity, which
# is the product's (a test's table of cases, a fuzzer's one entry point and a
# probe's command switch read best whole).
"$run" -clang-tidy-binary "$(command -v "$tidy")" -p "$db" -j "$jobs" -quiet -hide-progress \
  -config-file "$src/.clang-tidy" -header-filter "^$src/(app|note|tray|winsvc|platform)/" \
  -source-filter "^$src/((app|note|tray|winsvc|platform)/.*|main\.cpp)$" -extra-arg=-Wno-unknown-warning-option
"$run" -clang-tidy-binary "$(command -v "$tidy")" -p "$db" -j "$jobs" -quiet -hide-progress \
  -config-file "$src/.clang-tidy" -checks=-readability-function-cognitive-complexity \
  -header-filter "^$src/(tests|bench)/" -source-filter "^$src/(tests|bench)/.*$" -extra-arg=-Wno-unknown-warning-option
echo "tidy: no findings ($tidy, $jobs at once, $(( $(date +%s) - start )) s)"
