#!/usr/bin/env bash
# The web build (called by ./hopdash web, after the native build has made Resources/):
#   web.sh [--port P] [--host ADDR]   build into build-web/ and serve the game (default 127.0.0.1:8080)
#   web.sh --build                    build only
#   web.sh --test                     build, then run the browser test in Chromium
#   web.sh --bench                    build, then the web figures (sizes, load, CPU) and screenshots
#   web.sh --publish DIR --base URL   build, then write the site into DIR for a static host served
#                                     at URL (its shared links open URL; so do the desktop's)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
OUT="$ROOT/build-web"
say() { printf 'hopdash web: %s\n' "$*" >&2; }

port=8080 host=127.0.0.1 mode=serve publish_dir="" base=""
while [ $# -gt 0 ]; do
  case "$1" in
    --publish) mode=publish; shift
      if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then publish_dir="$1"; shift; fi ;;
    --base) [ $# -ge 2 ] || { say "--base needs the address the site will be served from"; exit 2; }
      base="$2"; shift 2 ;;
    --port) port="${2:?--port needs a number}"; shift 2 ;;
    --host) host="${2:?--host needs an address}"; shift 2 ;;
    --build) mode=build; shift ;;
    --test) mode=test; shift ;;
    --bench) mode=bench; shift ;;
    *)
      if [ "$mode" = publish ] && [ -z "$publish_dir" ] && [ "${1#-}" = "$1" ]; then publish_dir="$1"; shift; continue; fi
      say "unknown option $1 (--port P, --host ADDR, --build, --test, --bench, --publish DIR --base URL)"; exit 2 ;;
  esac
done
# A publish's mistakes are said before the minutes of the build.
if [ "$mode" = publish ]; then
  [ -n "$publish_dir" ] || { say "publish needs the folder to write the site into: --publish DIR --base URL"; exit 2; }
  [ -n "$base" ] || { say "publish needs --base URL, the address the site will be served from (its links open it)"; exit 2; }
  python3 "$ROOT/host/web/publish.py" --check-base "$base" && python3 "$ROOT/host/web/publish.py" --check-folder "$publish_dir" \
    || exit 2
elif [ -n "$base" ]; then
  say "--base goes with --publish DIR"; exit 2
fi

# In a test run a toolchain that cannot be had (no package archive, no source package) is this
# machine's problem, not the game's: the browser test says so and is skipped.
skip() { say "browser test SKIPPED: $*"; exit 0; }
if ! "$ROOT/host/web/toolchain.sh" "$OUT/deps"; then
  [ "$mode" = test ] && skip "emscripten, chromium or tinyxml2's source could not be installed from Debian"
  say "the web toolchain could not be installed"; exit 1
fi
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

# The static site: assets packed per density, hashed names, compressed copies, manifest, worker.
[ -x "$ROOT/build/hopdash_sim" ] || { say "no native simulator in build/ (./hopdash builds it): it finds what the home menu shows"; exit 1; }
python3 "$ROOT/host/web/package.py" --build "$OUT" --resources "$ROOT/Resources" --page "$ROOT/host/web" \
  --sim "$ROOT/build/hopdash_sim" --out "$OUT/site" >"$OUT/package.log" 2>&1 \
  || { cat "$OUT/package.log"; say "packing the site failed"; exit 1; }

case "$mode" in
  build) say "built in $OUT; the site to serve (or copy to any static host) is $OUT/site" ;;
  publish)
    python3 "$ROOT/host/web/package.py" --build "$OUT" --resources "$ROOT/Resources" --page "$ROOT/host/web" \
      --sim "$ROOT/build/hopdash_sim" --out "$OUT/publish" --base "$base" >"$OUT/package.log" 2>&1 \
      || { cat "$OUT/package.log"; say "packing the site failed"; exit 1; }
    python3 "$ROOT/host/web/publish.py" --site "$OUT/publish" --to "$publish_dir" || exit 1
    # The desktop's links open the published page from now on.
    [ -x "$ROOT/build/hopdash_desktop" ] && "$ROOT/build/hopdash_desktop" --remember-base "$base" | sed 's/^/hopdash web: desktop /' >&2
    say "the site for $base is in $publish_dir: upload all of it (the README's \"Sharing a run with a friend\" says how)"
    ;;
  test|bench)
    test_dir="$ROOT/host/web/test"
    if [ ! -d "$test_dir/node_modules/playwright-core" ] || [ "$test_dir/package-lock.json" -nt "$test_dir/node_modules" ]; then
      (cd "$test_dir" && npm ci --no-audit --no-fund --silent) || skip "npm could not install playwright-core from its lockfile"
    fi
    [ -x "$ROOT/build/hopdash_sim" ] || { say "no native simulator in build/ (./hopdash test builds it)"; exit 1; }
    export HOPDASH_WEB_DIR="$OUT" HOPDASH_SOURCE_DIR="$ROOT" HOPDASH_SIM="$ROOT/build/hopdash_sim"
    if [ "$mode" = test ]; then
      node --test --test-reporter=spec "$test_dir/browser.test.mjs"
    else
      node "$test_dir/figures.mjs"
    fi
    ;;
  serve)
    [ "$host" = 127.0.0.1 ] || say "serving on $host: any machine that reaches it can play"
    exec python3 "$ROOT/host/web/serve.py" "$OUT/site" --port "$port" --host "$host"
    ;;
esac
