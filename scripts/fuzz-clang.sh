#!/usr/bin/env bash
# The version N of the newest clang-N that builds libFuzzer targets.
#   fuzz-clang.sh            among the installed ones: clang++-N links a fuzz target
#   fuzz-clang.sh --offered  among what this release's apt offers: clang-N and
#                            libclang-rt-N-dev (libFuzzer, the sanitizers' run times)
# Prints nothing (and fails) where there is none.
set -euo pipefail

newest_first() { sort -t- -k2,2nr | sed 's/^[^0-9]*-//'; }

if [ "${1:-}" = --offered ]; then
  candidate() { apt-cache policy "$1" 2>/dev/null | awk '$1 == "Candidate:" { print $2 }' | grep -qv '(none)'; }
  for n in $(apt-cache pkgnames clang- 2>/dev/null | grep -E '^clang-[0-9]+$' | newest_first); do
    if candidate "clang-$n" && candidate "libclang-rt-$n-dev"; then echo "$n"; exit 0; fi
  done
  exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$tmp/t.cpp"
for n in $(compgen -c clang++- | grep -E '^clang\+\+-[0-9]+$' | sort -u | newest_first); do
  if "clang++-$n" -fsanitize=fuzzer,address,undefined "$tmp/t.cpp" -o "$tmp/t" >/dev/null 2>&1; then
    echo "$n"; exit 0
  fi
done
exit 1
