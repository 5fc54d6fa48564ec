#!/usr/bin/env bash
# scripts/format.sh [--check] [SOURCE_DIR]
#
# Formats every C++ file of the tree with .clang-format (make format), or with
# --check changes nothing and fails, naming each file whose formatting differs.
set -euo pipefail
check=0
if [ "${1:-}" = --check ]; then check=1; shift; fi
src=${1:-$(cd "$(dirname "$0")/.." && pwd)}
format=$("$src/scripts/clang-tool.sh" format)
cd "$src"
mapfile -d '' files < <(find app note tray winsvc platform tests bench main.cpp \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
[ ${#files[@]} -gt 0 ] || { echo "format: no C++ files under $src" >&2; exit 1; }
if [ $check -eq 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$(nproc)" "$format" -i --style=file
  exit 0
fi
# One clang-format for many files, as its start is most of its time; each
# batch writes its own report.
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
printf '%s\0' "${files[@]}" |
  xargs -0 -n 32 -P "$(nproc)" sh -c '"$0" --style=file --dry-run --Werror --ferror-limit=1 "$@" >"$(mktemp -p '"$reports"')" 2>&1' "$format" ||
  true
violation='^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*'
mapfile -t differ < <(cat "$reports"/* | sed -n "s/$violation/\1/p" | sort -u)
# Anything else it said is a failure of its own (a configuration it cannot read).
if cat "$reports"/* | grep -v "$violation" | grep -Eq ': error: |^Error '; then
  cat "$reports"/* >&2
  echo "format: $format failed" >&2
  exit 1
fi
if [ ${#differ[@]} -gt 0 ]; then
  echo "format: ${#differ[@]} of ${#files[@]} C++ files differ from .clang-format ($format); run make format:" >&2
  printf '  %s\n' "${differ[@]}" >&2
  exit 1
fi
echo "format: ${#files[@]} C++ files formatted as .clang-format says ($format)"
