#!/usr/bin/env bash
# Solves levels FIRST..LAST (default 1..50) one after another and prints a Markdown table of the
# deaths, stars, taps and search time of each. With --write, each replay found replaces
# tests/replays/levelNN.replay. Extra options go to the solver.
#   tools/solver/table.sh [--write] [FIRST [LAST]] [-- solver options]
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
SOLVE="$ROOT/build/hopdash_solve"
write=0
[ "${1:-}" = "--write" ] && { write=1; shift; }
first="${1:-1}"; last="${2:-${1:-50}}"
[ $# -ge 1 ] && shift; [ $# -ge 1 ] && shift
[ "${1:-}" = "--" ] && shift
printf '| Level | Deaths | Stars | Taps | Search |\n|---|---|---|---|---|\n'
for ((n = first; n <= last; n++)); do
  out="$(mktemp)"; err="$(mktemp)"
  if "$SOLVE" "$n" --quiet "$@" >"$out" 2>"$err"; then
    summary="$(tail -1 "$err")"
    deaths="$(sed -E 's/.* with ([0-9]+) death.*/\1/' <<<"$summary")"
    stars="$(sed -E 's/.*, ([0-9]+) stars.*/\1/' <<<"$summary")"
    ms="$(sed -E 's/.*trials, ([0-9]+) ms.*/\1/' <<<"$summary")"
    taps="$(awk '$1 == "taps" { print NF - 1 }' "$out")"
    printf '| %d | %s | %s | %s | %.2f s |\n' "$n" "$deaths" "$stars" "$taps" "$(bc -l <<<"$ms / 1000")"
    [ $write -eq 1 ] && cp "$out" "$ROOT/tests/replays/$(printf 'level%02d.replay' "$n")"
  else
    printf '| %d | not passed: %s | | | |\n' "$n" "$(tail -1 "$err")"
  fi
  rm -f "$out" "$err"
done
