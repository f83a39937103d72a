"""Sound effects and the home tune, synthesised with sox (lame for mp3, espeak-ng for speech).

Each entry is a list of steps; a step is an argv list where "{sox}", "{out}" and
"{tmp}" are filled in by the generator. sox always runs with -R (fixed seeds for
noise and pluck) and -D (no dither) so the same sources give the same bytes.
"""

RATE = 44100


def sox_new(out, voices=1):
    """sox making a new mono file: synth makes `voices` channels, a remix in the effects folds them to one."""
    return ["{sox}", "-R", "-D", "-r", str(RATE), "-c", str(voices), "-n", "-r", str(RATE), "-b", "16", "-c", "1", out]


SOX = sox_new("{out}")[:-3]  # prefix for mono voices; callers add "-c", "1", out


def synth(out, *effects, channels=1):
    return sox_new(out, channels) + [str(e) for e in effects]


# Each effect: file name -> (list of sox commands writing {tmp}/x.wav ..., final wav)
EFFECTS = {
    # A spring: rising sweep with a fast wobble.
    "jump.wav": [synth("{out}", "synth", 0.32, "sine", "220-760", "tremolo", 18, 55,
                       "fade", "q", 0.004, 0.32, 0.18)],
    # Soft thud: falling low tone with a little rumble.
    "fall.wav": [synth("{out}", "synth", 0.2, "sine", "120-45", "brownnoise", "remix", "1v0.85,2v0.25",
                       "lowpass", 900, "fade", "l", 0.002, 0.2, 0.17, channels=2)],
    # Crunch: grainy noise burst. Its body is held and its rumble kept above 200 Hz: brown noise's
    # slow swings set the peak, and so the level, long before the crunch itself was heard.
    "break.mp3": [synth("{out}", "synth", 0.34, "whitenoise", "brownnoise", "remix", "1v0.5,2v0.6",
                        "tremolo", 45, 60, "highpass", 200, "lowpass", 4000, "fade", "q", 0.002, 0.34, 0.2,
                        "overdrive", 6, channels=2)],
    # Sad "wah-wah": two falling reedy notes.
    "fail.mp3": [SOX + ["-c", "1", "{out}",
                        "synth", 0.32, "sawtooth", "392-370", "lowpass", 1500, "tremolo", 7, 30,
                        "fade", "q", 0.01, 0.32, 0.08, "vol", 0.55, ":",
                        "synth", 0.7, "sawtooth", "370-262", "lowpass", 1200, "tremolo", 5, 40,
                        "fade", "q", 0.01, 0.7, 0.35, "vol", 0.55]],
    # Happy ding: bell-like sine with an octave.
    "ok.mp3": [synth("{out}", "synth", 0.6, "sine", 1318.5, "sine", 2637, "remix", "1v0.6,2v0.25",
                     "fade", "l", 0.002, 0.6, 0.58, channels=2)],
    # Chime: three quick rising bell notes.
    "star.mp3": [sox_new("{out}", 2) + [
                        "synth", 0.08, "sine", 1568, "sine", 3136, "remix", "1v0.6,2v0.2", "fade", "l", 0.002, 0.08, 0.05, ":",
                        "synth", 0.08, "sine", 2093, "sine", 4186, "remix", "1v0.6,2v0.2", "fade", "l", 0.002, 0.08, 0.05, ":",
                        "synth", 0.4, "sine", 2637, "sine", 5274, "remix", "1v0.6,2v0.2", "fade", "l", 0.002, 0.4, 0.38]],
    # Short fanfare: C E G then a held C.
    "clearwave.mp3": [sox_new("{out}", 2) + sum(
        [["synth", d, "square", f, "triangle", f / 2, "remix", "1v0.25,2v0.45", "lowpass", 2500,
          "fade", "q", 0.005, d, 0.03 if d < 0.3 else 0.3] + ([":"] if i < 3 else [])
         for i, (f, d) in enumerate(((523.25, 0.12), (659.25, 0.12), (783.99, 0.12), (1046.5, 0.6)))], [])],
    # Whoosh-jump: airy noise with a rising tone.
    "jump.mp3": [synth("{out}", "synth", 0.28, "pinknoise", "sine", "300-1000", "remix", "1v0.35,2v0.45",
                       "highpass", 300, "fade", "q", 0.04, 0.28, 0.18, channels=2)],
    # Thump: heavier and longer than the landing, with some grit.
    "stand.mp3": [synth("{out}", "synth", 0.32, "sine", "75-32", "brownnoise", "remix", "1v0.9,2v0.35",
                        "overdrive", 12, "lowpass", 700, "fade", "l", 0.002, 0.32, 0.28, channels=2)],
    # Heavy footsteps: two booming steps.
    "trexrun.mp3": [sox_new("{out}", 2) + [
                           "synth", 0.22, "sine", "62-30", "brownnoise", "remix", "1v0.9,2v0.4", "lowpass", 500,
                           "overdrive", 8, "fade", "l", 0.002, 0.22, 0.2, ":",
                           "synth", 0.14, "sine", 0, "sine", 0, "remix", "1v0,2v0", ":",
                           "synth", 0.24, "sine", "56-28", "brownnoise", "remix", "1v0.9,2v0.4", "lowpass", 500,
                           "overdrive", 8, "fade", "l", 0.002, 0.24, 0.22]],
    # Three roars: noise and low saw tones, bent in pitch, each its own shape.
    "trex1.mp3": [synth("{out}", "synth", 0.9, "brownnoise", "sawtooth", "120-70", "sawtooth", "62-44",
                        "remix", "1v0.5,2v0.35,3v0.35", "gain", -8, "bend", "0.05,300,0.3", "0.4,-500,0.8",
                        "tremolo", 26, 60, "overdrive", 18, "lowpass", 1300,
                        "fade", "q", 0.08, 0.9, 0.4, channels=3)],
    "trex2.mp3": [synth("{out}", "synth", 1.2, "brownnoise", "sawtooth", 80, "sawtooth", 121,
                        "remix", "1v0.45,2v0.35,3v0.25", "gain", -8, "bend", "0.1,700,0.45", "0.5,-900,1.0",
                        "tremolo", 20, 70, "overdrive", 22, "lowpass", 1100,
                        "fade", "q", 0.15, 1.2, 0.5, channels=3)],
    "trex3.mp3": [synth("{out}", "synth", 1.4, "brownnoise", "whitenoise", "sawtooth", "95-55", "sawtooth", "47-33",
                        "remix", "1v0.45,2v0.12,3v0.4,4v0.4", "gain", -8, "bend", "0,500,0.2", "0.3,-300,0.6", "0.7,-500,1.3",
                        "tremolo", 32, 55, "overdrive", 25, "lowpass", 1600,
                        "fade", "q", 0.05, 1.4, 0.6, channels=4)],
    # Click: held for most of its 50 ms, so it is heard as well as the others.
    "button.mp3": [synth("{out}", "synth", 0.05, "square", 1500, "sine", 3000, "remix", "1v0.3,2v0.4",
                         "lowpass", 5000, "fade", "q", 0.001, 0.05, 0.03, channels=2)],
    # Spoken "come on!", pitched up a little to suit the little hero (at half level first: the
    # pitch shift clipped espeak's loud take).
    "comeon.mp3": [["{espeak}", "-v", "en-us+m3", "-p", "70", "-s", "165", "-a", "180", "-w", "{tmp}/comeon-raw.wav",
                    "come on!"],
                   ["{sox}", "-R", "-D", "{tmp}/comeon-raw.wav", "-r", str(RATE), "-b", "16", "-c", "1", "{out}",
                    "vol", 0.5, "pitch", 250, "silence", 1, 0.01, "0.5%", "reverse", "silence", 1, 0.01, "0.5%", "reverse"]],
}

# ---------------------------------------------------------------- the home tune
# 120 beats a minute: a beat is 22050 samples, so every note is a whole number of samples
# and 64 beats come to 1411200 samples, exactly 1225 mp3 frames (no padding at the end).
BEAT = RATE // 2
MUSIC_PEAK = -12  # dBFS: the effects sound about 6 LU above the tune
NOTES = {n: i for i, n in enumerate(["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"])}


def freq(note):
    name, octave = note[:-1], int(note[-1])
    return 440.0 * 2 ** ((NOTES[name] + 12 * (octave + 1) - 69) / 12)


# Melody: (note or "R" for rest, beats). Four bars a line, sixteen bars in all.
A1 = [("E5", .5), ("G5", .5), ("C6", 1), ("B5", .5), ("G5", .5), ("E5", 1),
      ("A5", .5), ("C6", .5), ("E6", 1), ("D6", .5), ("C6", .5), ("A5", 1),
      ("F5", .5), ("A5", .5), ("C6", .5), ("A5", .5), ("G5", 1), ("F5", 1)]
MELODY = (A1 + [("D5", .5), ("E5", .5), ("F5", .5), ("G5", .5), ("A5", 1), ("B5", 1)]
          + A1 + [("G5", 1), ("E5", .5), ("D5", .5), ("C5", 2)]
          + [("A5", 1), ("A5", .5), ("G5", .5), ("F5", 1), ("A5", 1),
             ("G5", 1), ("G5", .5), ("F5", .5), ("E5", 1), ("D5", 1),
             ("E5", .5), ("G5", .5), ("B5", .5), ("G5", .5), ("E5", 1), ("G5", 1),
             ("A5", 1.5), ("B5", .5), ("C6", 1), ("R", 1)]
          + A1 + [("G5", 1), ("B5", .5), ("D6", .5), ("C6", 1), ("G5", 1)])
# One chord root per bar; the bass plays root, fifth, octave, fifth.
CHORDS = ["C", "A", "F", "G"] * 2 + ["F", "G", "E", "A"] + ["C", "A", "F", "G"]
MINOR = {"A", "E"}


def bass_notes():
    out = []
    for root in CHORDS:
        base = freq(root + "2") if NOTES[root] >= NOTES["F"] else freq(root + "3")
        out += [(base, 1), (base * 1.5, 1), (base * 2, 1), (base * 1.5, 1)]
    return out


def voice(out, notes, sound, vol, release):
    """One sox run whose effect chains are the notes in order; every note starts and ends at silence."""
    cmd = SOX + ["-c", "1", out]
    for i, (f, beats) in enumerate(notes):
        n = int(beats * BEAT)
        if i:
            cmd.append(":")
        if f is None:
            cmd += ["synth", f"{n}s", "sine", 0, "vol", 0]
        else:
            cmd += ["synth", f"{n}s", sound, f"{f:.3f}", "fade", "q", "120s", f"{n}s", f"{min(release, n // 2)}s",
                    "vol", vol]
    return [str(c) for c in cmd]


def tune_steps():
    melody = [(None if n == "R" else freq(n), b) for n, b in MELODY]
    assert sum(b for _, b in melody) == 64, "the tune must be exactly 64 beats to loop"
    steps = [voice("{tmp}/home-melody.wav", melody, "pluck", 0.9, 4000),
             voice("{tmp}/home-bass.wav", bass_notes(), "triangle", 0.8, 3000)]
    # Off-beat ticks: a short noise burst then silence up to the next eighth.
    tick = 1323
    hat_cmd = SOX + ["-c", "1", "{tmp}/home-hat.wav"]
    for i in range(64):
        if i:
            hat_cmd.append(":")
        hat_cmd += ["synth", f"{BEAT // 2}s", "sine", 0, "vol", 0, ":",
                    "synth", f"{tick}s", "whitenoise", "vol", 0.5, "highpass", 7000,
                    "fade", "l", "20s", f"{tick}s", f"{tick - 40}s", ":",
                    "synth", f"{BEAT // 2 - tick}s", "sine", 0, "vol", 0]
    steps.append([str(c) for c in hat_cmd])
    # Voices at 0.4 of their balance, so that their sum cannot pass full scale (at 1 it clipped
    # some 38 thousand samples); the tune then peaks at MUSIC_PEAK, under the effects.
    steps.append(["{sox}", "-R", "-D", "-m", "-v", "0.4", "{tmp}/home-melody.wav", "-v", "0.32", "{tmp}/home-bass.wav",
                  "-v", "0.14", "{tmp}/home-hat.wav", "-b", "16", "{out}", "gain", "-n", str(MUSIC_PEAK)])
    return steps


# ---------------------------------------------------------------- levels
# The last step of every effect: (effects applied to the whole sound, peak in dBFS). The peaks are
# set by measured loudness (K-weighted, the loudest 400 ms, as tests/mix_test.cpp measures it
# on the decoded files) so that every effect sounds about as loud as the others, the death's
# crunch included; none peaks above -3.5 dBFS (lame adds a few tenths), which leaves the
# engine's headroom for the tune and two effects at once. The low thumps get some grit first:
# below 100 Hz is what a phone speaker cannot play and what loudness weighs least.
GRIT = ["overdrive", 15]
LEVELS = {
    "jump.wav": ([], -5.0),
    "fall.wav": (GRIT, -3.5),
    "break.mp3": ([], -3.5),
    "fail.mp3": ([], -6.0),
    "ok.mp3": ([], -3.5),
    "star.mp3": ([], -5.0),
    "clearwave.mp3": ([], -6.7),
    "jump.mp3": ([], -3.5),
    "stand.mp3": (GRIT, -3.5),
    "trexrun.mp3": (["overdrive", 25], -3.5),
    "trex1.mp3": ([], -3.5),
    "trex2.mp3": ([], -3.5),
    "trex3.mp3": ([], -3.5),
    "button.mp3": ([], -3.5),
    "comeon.mp3": ([], -3.5),
}


def levelled(name, steps):
    """The effect's steps writing a first take, then one sox run setting the level of the whole
    (a gain inside a step of several sox chains would reach only the last chain)."""
    take = "{tmp}/" + name.replace(".", "-") + "-take.wav"
    effects, peak = LEVELS[name]
    out = [[take if a == "{out}" else a for a in step] for step in steps]
    return out + [["{sox}", "-R", "-D", take, "-b", "16", "{out}", *effects, "gain", "-n", peak]]


def all_sounds():
    """{file name: [steps]}. Steps run in order; mp3 files are encoded by the generator afterwards."""
    assert set(LEVELS) == set(EFFECTS), "every effect needs its level"
    jobs = {k: [[str(a) for a in step] for step in levelled(k, v)] for k, v in EFFECTS.items()}
    jobs["home.mp3"] = tune_steps()
    return jobs
