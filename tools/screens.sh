#!/usr/bin/env bash
# Every screen of the game, shot through the simulator at 960x640 and at 2x, and laid out as two
# contact sheets, for judging the art the way a player sees it.
#   tools/screens.sh [OUT_DIR] [BUILD_DIR]
# Writes OUT_DIR/1x/NAME.png, OUT_DIR/2x/NAME.png, OUT_DIR/sheet-1x.png and OUT_DIR/sheet-2x.png, and
# every one of the fifty levels a second into its first run, at 2x, in OUT_DIR/levels/ and
# OUT_DIR/sheet-levels.png.
# Needs ImageMagick (montage), which ./hopdash installs with the build's packages.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${1:-$ROOT/build/screens}"
BUILD="${2:-$ROOT/build}"
SIM="$BUILD/hopdash_sim"
[ -x "$SIM" ] || { echo "screens: $SIM is missing; build first (./hopdash test --quick)" >&2; exit 1; }
command -v montage >/dev/null || { echo "screens: montage not found: install the Debian package imagemagick" >&2; exit 1; }
# The labels in the build's own font, so no system font is assumed.
FONT=/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf
mkdir -p "$OUT/1x" "$OUT/2x" "$OUT/levels"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# A player part way through: levels 1 to 20 open with every star count, the rest locked, so the
# level list shows full, partial and empty strips side by side.
progress() {  # last level started
    {
        printf '{"keyGameSoundEffect":true,"keyGameSoundMusic":true,"userDefaultCurentLevel":%d' "$1"
        for n in $(seq 1 50); do
            if [ "$n" -le 20 ]; then printf ',"lock%d":1,"star%d":%d' "$n" "$n" $(( (n * 7) % 6 )); fi
        done
        printf ',"lock49":1,"star49":5,"lock50":1,"star50":2}\n'
    } >"$WORK/store.json"
}

# Runs the simulator on one screen: shot NAME after the commands.
shot() {  # name store-level commands...
    local name="$1" last="$2"
    shift 2
    progress "$last"
    "$SIM" --store "$WORK/store.json" -e "$*; shot $OUT/1x/$name.png; shot $OUT/2x/$name.png --scale 2" >"$WORK/$name.log" 2>&1 \
        || { cat "$WORK/$name.log" >&2; echo "screens: $name failed" >&2; exit 1; }
    if grep -q '^error' "$WORK/$name.log"; then cat "$WORK/$name.log" >&2; exit 1; fi
}

# The taps of a stored replay as simulator commands, from its first frame to its last.
replay_cmds() {  # file
    awk '/^taps/ { for (i = 2; i <= NF; i++) t[++n] = $i } /^frames/ { last = $2 }
         END { f = 0; for (i = 1; i <= n; i++) { if (t[i] > f) printf "frames %d; ", t[i] - f; printf "jump; "; f = t[i] }
               if (last > f) printf "frames %d", last - f }' "$1"
}

# Lives of level 1 spent by standing into its first brick, one run after the other.
die_times() {  # count
    for _ in $(seq 1 "$1"); do printf 'jump; wait 4; '; done
}

shot 01-home 1 "scene home; wait 1.2"
shot 02-select-page1 1 "scene select; wait 1.2"
shot 03-select-page7 49 "scene select; wait 1.2"
shot 04-level1 1 "scene level 1; jump; wait 0.5"
shot 05-level3 1 "scene level 3; jump; wait 0.5"
shot 06-level4 1 "scene level 4; jump; wait 0.5"
shot 07-level8 1 "scene level 8; jump; wait 0.5"
# The death panel a moment after the hero walks into level 1's first brick, the sad figure mid-bob.
shot 08-death-panel 1 "scene level 1; jump; wait 1.75"
shot 09-game-over 1 "scene level 1; $(die_times 4) jump; wait 2"
shot 10-result-lost 1 "scene level 1; $(die_times 4) jump; wait 8"
shot 11-result-won 1 "scene level 1; $(replay_cmds "$ROOT/tests/replays/level01.replay"); wait 5"
shot 12-pause 1 "scene level 1; jump; wait 0.3; tap 920 606; wait 0.6"
shot 13-survival 1 "scene survival; jump; wait 6"
shot 14-survival-result 1 "scene survival; jump; wait 40"
# The thinnest hazards, 6 units wide: level 45's gate and spinning bar on the turn, and one of
# level 49's beams falling from its saucer.
shot 15-level45-bars 1 "scene level 45; jump; frames 50"
shot 16-level49-beam 1 "scene level 49; frames 40; jump; frames 8; jump; frames 80"

# All fifty levels at 2x, a second after the first tap: the hero a jump into the course and the
# lamp of levels 14 to 18 fully lit. Several simulators at once, as the machine is shared.
for n in $(seq 1 50); do
    printf '%s\n' "$n"
done | xargs -P 4 -I N "$SIM" -e "scene level N; jump; wait 1; shot $OUT/levels/level-N.png --scale 2" >"$WORK/levels.log" 2>&1 \
    || { cat "$WORK/levels.log" >&2; echo "screens: a level shot failed" >&2; exit 1; }
if grep -q '^error' "$WORK/levels.log"; then cat "$WORK/levels.log" >&2; exit 1; fi
for n in $(seq 1 9); do mv "$OUT/levels/level-$n.png" "$OUT/levels/level-0$n.png"; done
montage -label '%t' "$OUT/levels/*.png[960x640]" -tile 5x -geometry +8+8 -background '#222' -fill white \
    -font "$FONT" -pointsize 20 "$OUT/sheet-levels.png"

# The 1x sheet at full size; the 2x one halved to the same size, the full pictures beside it.
for density in 1x 2x; do
    montage -label '%t' "$OUT/$density/*.png[960x640]" -tile 4x -geometry +8+8 -background '#222' -fill white \
        -font "$FONT" -pointsize 20 "$OUT/sheet-$density.png"
done
echo "screens: $OUT/1x, $OUT/2x"
echo "contact sheets: $OUT/sheet-1x.png, $OUT/sheet-2x.png, $OUT/sheet-levels.png"
