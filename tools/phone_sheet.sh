#!/usr/bin/env bash
# The game as a phone shows it: every level, the survival run and the menus shot through the
# simulator on a 585 x 390 surface (the 3:2 part of an 844 x 390 screen), the hero mid-jump, and
# laid out as one contact sheet, for judging at a glance what a player can read at that size.
#   tools/phone_sheet.sh OUT_DIR [BUILD_DIR]
# Writes OUT_DIR/NAME.png for every screen, beside it NAME.json (the scene's tree at that moment,
# with every node's box, for tools/shot_contrast.py), and OUT_DIR/sheet.png. Needs ImageMagick's
# montage.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${1:?usage: tools/phone_sheet.sh OUT_DIR [BUILD_DIR]}"
BUILD="${2:-$ROOT/build}"
SIM="$BUILD/hopdash_sim"
[ -x "$SIM" ] || { echo "phone_sheet: $SIM is missing; build first (./hopdash test --quick)" >&2; exit 1; }
command -v montage >/dev/null || { echo "phone_sheet: montage not found: install the Debian package imagemagick" >&2; exit 1; }
FONT=/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf
mkdir -p "$OUT"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
SURFACE="surface 585 390"

# Each level 12 frames into its first run and 24 frames into a jump: the hero mid-somersault,
# the lamp of levels 14 to 18 lit.
{
    for n in $(seq 1 50); do
        printf 'level-%02d\t%s; scene level %d; jump; frames 12; jump; frames 24\n' "$n" "$SURFACE" "$n"
    done
    # The lamp levels as the hero nears his first block and just after he runs into it: the block
    # inside the lamp's ring, then the burst through it.
    for n in 14 15 16 17 18; do
        for f in 40 50 60 75; do
            printf 'lamp-%d-%d\t%s; scene level %d; jump; frames %d\n' "$n" "$f" "$SURFACE" "$n" "$f"
        done
    done
    # Level 5's help star, taken 20 frames after the second tap of its replay: 0.2, 0.45 and
    # 0.7 s on.
    for f in 32 47 62; do
        printf 'star-pickup-%02d\t%s; scene level 5; jump; frames 56; jump; frames %d\n' "$f" "$SURFACE" "$f"
    done
    printf 'survival-run\t%s; scene survival; jump; wait 6; jump; frames 20\n' "$SURFACE"
    # Without a jump the T-rex catches the hero about 713 frames after the first tap: the catch
    # with the sad hero's card, the result panel growing, and the panel at rest.
    printf 'survival-caught\t%s; scene survival; jump; frames 745\n' "$SURFACE"
    printf 'survival-result-grows\t%s; scene survival; jump; frames 905\n' "$SURFACE"
    printf 'survival-result\t%s; scene survival; jump; frames 1000\n' "$SURFACE"
    printf 'menu-home\t%s; scene home; wait 1.2\n' "$SURFACE"
    printf 'menu-select\t%s; scene select; wait 1.2\n' "$SURFACE"
} >"$WORK/list"
# Several simulators at once, as the machine is shared.
running=0
while IFS=$'\t' read -r name cmds; do
    { "$SIM" -e "$cmds; tree; shot $OUT/$name.png" >"$WORK/$name.log" 2>&1; grep '^{' "$WORK/$name.log" >"$OUT/$name.json"; } &
    running=$((running + 1))
    if [ "$running" -ge 4 ]; then wait -n; running=$((running - 1)); fi
done <"$WORK/list"
wait
if grep -l '^error' "$WORK"/*.log >&2; then echo "phone_sheet: a shot failed" >&2; exit 1; fi
for name in $(cut -f1 "$WORK/list"); do
    [ -s "$OUT/$name.png" ] || { cat "$WORK/$name.log" >&2; echo "phone_sheet: no shot of $name" >&2; exit 1; }
done
montage -label '%t' "$OUT/level-*.png" "$OUT/lamp-*.png" "$OUT/star-*.png" "$OUT/survival-*.png" "$OUT/menu-*.png" -tile 6x -geometry +6+6 \
    -background '#222' -fill white -font "$FONT" -pointsize 16 "$OUT/sheet.png"
echo "phone_sheet: $OUT/sheet.png"
