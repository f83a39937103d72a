#!/bin/sh
# Lays every PNG of Resources on a grid with its name and size, for looking at the art.
#   tools/assets/contact_sheet.sh [RESOURCES_DIR] [OUT_PNG] [CELL_PX] [NAME_FILTER...]
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
RES=${1:-$HERE/../../Resources}
OUT=${2:-$HERE/../../build/contact.png}
mkdir -p "$(dirname "$OUT")"
if [ $# -ge 2 ]; then shift 2; else shift $#; fi
exec /usr/bin/python3 "$HERE/contact.py" "$RES" "$OUT" "$@"
