#!/usr/bin/env bash
# The web build (called by ./hopdash web, after the native build has made Resources/):
#   web.sh [--port P] [--host ADDR]   build into build-web/ and serve the game (default 127.0.0.1:8080)
#   web.sh --build                    build only
#   web.sh --test                     build, then run the browser test in Chromium
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
OUT="$ROOT/build-web"
say() { printf 'hopdash web: %s\n' "$*" >&2; }

port=8080 host=127.0.0.1 mode=serve
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port="${2:?--port needs a number}"; shift 2 ;;
    --host) host="${2:?--host needs an address}"; shift 2 ;;
    --build) mode=build; shift ;;
    --test) mode=test; shift ;;
    *) say "unknown option $1 (--port P, --host ADDR, --build, --test)"; exit 2 ;;
  esac
done

"$ROOT/host/web/toolchain.sh" "$OUT/deps"
# Debian's em++ finds its acorn only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
if [ ! -f "$OUT/CMakeCache.txt" ]; then
  emcmake cmake -S "$ROOT" -B "$OUT" -DCMAKE_BUILD_TYPE=Release -DHOPDASH_WEB_DEPS="$OUT/deps" \
    -DHOPDASH_WEB_RESOURCES="$ROOT/Resources" >"$OUT/configure.log" 2>&1 \
    || { cat "$OUT/configure.log"; say "configure failed"; exit 1; }
fi
if ! cmake --build "$OUT" -j "${HOPDASH_JOBS:-8}" >"$OUT/build.log" 2>&1; then
  grep -E -B2 -A6 'error' "$OUT/build.log" | head -80
  say "build failed; the whole log is $OUT/build.log"
  exit 1
fi

case "$mode" in
  build) say "built in $OUT" ;;
  test)
    test_dir="$ROOT/host/web/test"
    (cd "$test_dir" && { [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund --silent; })
    HOPDASH_WEB_DIR="$OUT" HOPDASH_SOURCE_DIR="$ROOT" HOPDASH_SIM="$ROOT/build/hopdash_sim" \
      node --test "$test_dir/browser.test.mjs"
    ;;
  serve)
    [ "$host" = 127.0.0.1 ] || say "serving on $host: any machine that reaches it can play"
    exec python3 "$ROOT/host/web/serve.py" "$OUT" --port "$port" --host "$host"
    ;;
esac
