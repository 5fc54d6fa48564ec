#!/usr/bin/env bash
# scripts/clang-tool.sh format|tidy|run-tidy
#
# Prints the command of the clang tool asked for, of the one LLVM version the
# tree is checked with: that of the newest clang this release offers with
# libFuzzer (fuzz-clang.sh --offered), the one the fuzz build uses, so that
# each Debian release picks the same one and formats the tree alike.
# scripts/install-deps.sh installs it. Fails, naming the package it wanted,
# where that one is not installed.
set -euo pipefail
here=$(dirname "$0")
case "${1:-}" in
  format) tool=clang-format package=clang-format ;;
  tidy) tool=clang-tidy package=clang-tidy ;;
  run-tidy) tool=run-clang-tidy package=clang-tidy ;;
  *) echo "usage: $0 format|tidy|run-tidy" >&2; exit 2 ;;
esac
if ! n=$("$here/fuzz-clang.sh" --offered); then
  echo "clang-tool: this release's package lists offer no clang with libFuzzer (run scripts/install-deps.sh)" >&2
  exit 1
fi
if ! command -v "$tool-$n" >/dev/null; then
  echo "clang-tool: wanted $tool-$n (package $package-$n), which is not installed: run scripts/install-deps.sh" >&2
  exit 1
fi
echo "$tool-$n"
