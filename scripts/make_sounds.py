#!/usr/bin/env python3
"""Writes the placeholder sounds under assets/sound/: short generated tones, 16-bit mono
WAV at 22,050 Hz. Run it again after changing a sound; the files are committed."""

import math
import os
import random
import struct
import wave

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets", "sound")


def write(name, samples):
    path = os.path.join(OUT, name)
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))
    print(path)


def tone(freq, seconds, volume=0.5, decay=0.0, attack=0.002):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack) if attack > 0 else 1.0
        if decay > 0:
            env *= math.exp(-t / decay)
        # Fade the last 5 ms so that no sound ends with a click.
        env *= min(1.0, (n - i) / (0.005 * RATE))
        out.append(volume * env * math.sin(2 * math.pi * freq * t))
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def music_loop():
    # Two bars at 120 beats a minute: a bass line and a plucked arpeggio, four seconds,
    # with no fade at the loop point except the notes' own.
    beat = 0.5
    bass = [110.0, 110.0, 146.83, 130.81, 110.0, 110.0, 164.81, 146.83]
    arp = [440.0, 523.25, 659.25, 523.25]
    total = int(8 * beat * RATE)
    out = [0.0] * total
    for b, f in enumerate(bass):
        note = tone(f, beat, 0.25, decay=0.4)
        start = int(b * beat * RATE)
        for i, s in enumerate(note):
            out[start + i] += s
    for k in range(16):
        note = tone(arp[k % 4] * (1.0 if k < 8 else 0.8909), beat / 2, 0.15, decay=0.08)
        start = int(k * beat / 2 * RATE)
        for i, s in enumerate(note):
            if start + i < total:
                out[start + i] += s
    return out


# ---- The tunnel shooter's effect sounds: one per sound key the game posts ----

def sweep(f0, f1, seconds, volume=0.4, decay=0.0, square=False):
    # A tone gliding from f0 to f1 (exponentially), optionally as a soft square wave.
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = f0 * (f1 / f0) ** (i / max(1, n - 1))
        phase += 2 * math.pi * f / RATE
        env = min(1.0, t / 0.002)
        if decay > 0:
            env *= math.exp(-t / decay)
        env *= min(1.0, (n - i) / (0.005 * RATE))
        s = math.sin(phase)
        if square:
            s = max(-1.0, min(1.0, 3.0 * s)) * 0.6
        out.append(volume * env * s)
    return out


def noise(seconds, volume=0.5, decay=0.2, smooth=0.0, seed=1):
    # Filtered white noise with an exponential decay: the body of an explosion.
    rng = random.Random(seed)
    n = int(seconds * RATE)
    out = []
    last = 0.0
    for i in range(n):
        t = i / RATE
        raw = rng.uniform(-1.0, 1.0)
        last = last * smooth + raw * (1.0 - smooth)
        env = math.exp(-t / decay) * min(1.0, (n - i) / (0.005 * RATE))
        out.append(volume * env * last)
    return out


def seq(*parts, gap=0.0):
    out = []
    for p in parts:
        out.extend(p)
        out.extend([0.0] * int(gap * RATE))
    return out


def corvantide_effects():
    return {
        "corvantide_playerfire.wav": sweep(1400.0, 500.0, 0.09, 0.3, decay=0.05, square=True),
        "corvantide_playerexplode.wav": mix(noise(1.1, 0.6, 0.35, 0.85, seed=2),
                                             sweep(220.0, 40.0, 1.0, 0.35, decay=0.4)),
        "corvantide_changelanes.wav": tone(520.0, 0.035, 0.18, decay=0.015),
        "corvantide_enemyappear.wav": sweep(300.0, 900.0, 0.18, 0.22, decay=0.12),
        "corvantide_enemyhit.wav": mix(tone(900.0, 0.05, 0.25, decay=0.02),
                                       noise(0.05, 0.2, 0.02, 0.3, seed=3)),
        "corvantide_enemyexplode.wav": mix(noise(0.5, 0.5, 0.15, 0.75, seed=4),
                                           sweep(400.0, 80.0, 0.35, 0.25, decay=0.15)),
        "corvantide_enemyfire.wav": sweep(700.0, 250.0, 0.12, 0.22, decay=0.07, square=True),
        "corvantide_spikewarning.wav": seq(tone(880.0, 0.07, 0.22, decay=0.05),
                                           tone(880.0, 0.07, 0.22, decay=0.05), gap=0.05),
        "corvantide_spikeactivate.wav": sweep(180.0, 600.0, 0.25, 0.3, decay=0.2, square=True),
        "corvantide_spikeactivehit.wav": tone(1250.0, 0.05, 0.22, decay=0.02),
        "corvantide_spikedeath.wav": mix(noise(0.35, 0.4, 0.12, 0.6, seed=5),
                                         sweep(800.0, 200.0, 0.3, 0.2, decay=0.12)),
        "corvantide_spikepushback.wav": sweep(600.0, 350.0, 0.07, 0.2, decay=0.04),
        "corvantide_spikevanish.wav": sweep(500.0, 1800.0, 0.3, 0.22, decay=0.2),
        "corvantide_coinpickup.wav": seq(tone(988.0, 0.06, 0.25, decay=0.05),
                                         tone(1319.0, 0.16, 0.25, decay=0.08)),
        "corvantide_shapechange.wav": sweep(200.0, 320.0, 0.5, 0.2, decay=0.4),
        "corvantide_nextlevel.wav": mix(sweep(150.0, 1200.0, 1.4, 0.25, decay=1.0),
                                        noise(1.4, 0.15, 0.6, 0.95, seed=6)),
        "corvantide_gameover.wav": seq(tone(392.0, 0.25, 0.3, decay=0.2),
                                       tone(330.0, 0.25, 0.3, decay=0.2),
                                       tone(262.0, 0.6, 0.3, decay=0.4)),
    }


# ---- The tunnel shooter's music layers ----
# Three loops of the same length and tempo (two bars at 128 beats a minute) over one chord
# line; the game plays one at a time and cross-fades between them at each new level.
CORVANTIDE_BEAT = 60.0 / 128.0
CORVANTIDE_ROOTS = [110.0, 87.31, 130.81, 98.0]  # A, F, C, G: one chord per half bar


def corvantide_layer(kind):
    total = int(8 * CORVANTIDE_BEAT * RATE)
    out = [0.0] * total

    def put(start_s, note):
        start = int(start_s * RATE)
        for i, s in enumerate(note):
            if start + i < total:
                out[start + i] += s

    for half, root in enumerate(CORVANTIDE_ROOTS):
        t0 = half * 2 * CORVANTIDE_BEAT
        if kind == 1:
            # Pulsing bass in eighths.
            for k in range(4):
                put(t0 + k * CORVANTIDE_BEAT / 2, tone(root, CORVANTIDE_BEAT / 2, 0.30, decay=0.15))
        elif kind == 2:
            # Held chord pad: root, fifth and octave.
            for f in (root * 2, root * 3, root * 4):
                put(t0, tone(f, 2 * CORVANTIDE_BEAT, 0.09, attack=0.05))
            put(t0, tone(root, 2 * CORVANTIDE_BEAT, 0.2, decay=0.6))
        else:
            # Arpeggio in sixteenths over the bass.
            for k in range(8):
                f = root * (4, 5, 6, 8)[k % 4]
                put(t0 + k * CORVANTIDE_BEAT / 4, tone(f, CORVANTIDE_BEAT / 4, 0.12, decay=0.05))
            put(t0, tone(root, CORVANTIDE_BEAT, 0.25, decay=0.3))
    return out


def corvantide_music():
    for kind in (1, 2, 3):
        write("corvantide_layer%d.wav" % kind, corvantide_layer(kind))


# ---- The wrap-around shooter's music stems ----
# Three loops of one length and tempo (two bars at 112 beats a minute) over one chord line;
# the game hears one at a time and cross-fades to the next at each new level.
SKERROWIN_BEAT = 60.0 / 112.0
SKERROWIN_ROOTS = [98.0, 116.54, 87.31, 130.81]  # G, B flat, F, C: one chord per half bar


def skerrowin_stem(kind):
    total = int(8 * SKERROWIN_BEAT * RATE)
    out = [0.0] * total

    def put(start_s, note):
        start = int(start_s * RATE)
        for i, s in enumerate(note):
            if start + i < total:
                out[start + i] += s

    for half, root in enumerate(SKERROWIN_ROOTS):
        t0 = half * 2 * SKERROWIN_BEAT
        if kind == 1:
            # Slow bass on the beat and a soft fifth above.
            for k in range(2):
                put(t0 + k * SKERROWIN_BEAT, tone(root, SKERROWIN_BEAT, 0.30, decay=0.3))
            put(t0, tone(root * 3, 2 * SKERROWIN_BEAT, 0.06, attack=0.1))
        elif kind == 2:
            # Off-beat stabs of the chord.
            for k in range(4):
                for f in (root * 2, root * 2.5, root * 3):
                    put(t0 + (k + 0.5) * SKERROWIN_BEAT / 2, tone(f, 0.12, 0.07, decay=0.04))
            put(t0, tone(root, 2 * SKERROWIN_BEAT, 0.22, decay=0.8))
        else:
            # A falling arpeggio in sixteenths over the bass.
            for k in range(8):
                f = root * (8, 6, 5, 4)[k % 4]
                put(t0 + k * SKERROWIN_BEAT / 4, tone(f, SKERROWIN_BEAT / 4, 0.10, decay=0.05))
            put(t0, tone(root, SKERROWIN_BEAT, 0.25, decay=0.3))
    return out


def skerrowin_music():
    for kind in (1, 2, 3):
        write("skerrowin_stem%d.wav" % kind, skerrowin_stem(kind))
def vexlet_effects():
    return {
        "vexlet_levelpass.wav": seq(tone(523.0, 0.09, 0.28, decay=0.06),
                                    tone(659.0, 0.09, 0.28, decay=0.06),
                                    tone(784.0, 0.22, 0.28, decay=0.15)),
        "vexlet_levelfail.wav": seq(tone(330.0, 0.14, 0.28, decay=0.1),
                                    tone(247.0, 0.3, 0.28, decay=0.22)),
    }


def mallowcrag_effects():
    return {
        # A dull thud with a metal ring.
        "mallowcrag_hammerhit.wav": mix(noise(0.12, 0.5, decay=0.04, smooth=0.6, seed=7),
                                        tone(220.0, 0.18, 0.3, decay=0.06),
                                        tone(1320.0, 0.2, 0.08, decay=0.08)),
        # A low groan that sinks.
        "mallowcrag_zombienoise.wav": sweep(140.0, 95.0, 0.45, 0.22, decay=0.3, square=True),
        # A falling whistle and a thump.
        "mallowcrag_playerdeath.wav": seq(sweep(660.0, 160.0, 0.5, 0.3, decay=0.4),
                                          mix(noise(0.25, 0.4, decay=0.08, smooth=0.7, seed=3),
                                              tone(90.0, 0.3, 0.35, decay=0.12))),
    }


# ---- The wrap-around shooter's effect sounds: one per sound key the game posts ----

def skerrowin_effects():
    return {
        "skerrowin_playerfire.wav": sweep(1600.0, 700.0, 0.07, 0.25, decay=0.04, square=True),
        "skerrowin_playerexplode.wav": mix(noise(1.0, 0.6, 0.3, 0.85, seed=11),
                                            sweep(260.0, 45.0, 0.9, 0.3, decay=0.35)),
        "skerrowin_asteroidappear.wav": sweep(180.0, 420.0, 0.22, 0.18, decay=0.15),
        "skerrowin_asteroidhit.wav": mix(tone(700.0, 0.05, 0.22, decay=0.02),
                                         noise(0.06, 0.2, 0.025, 0.4, seed=12)),
        "skerrowin_asteroidexplode.wav": mix(noise(0.55, 0.5, 0.16, 0.8, seed=13),
                                             sweep(300.0, 60.0, 0.4, 0.25, decay=0.16)),
        "skerrowin_coinpickup.wav": seq(tone(1047.0, 0.06, 0.25, decay=0.05),
                                        tone(1568.0, 0.16, 0.25, decay=0.08)),
        # A soft hum that loops without a seam: whole periods of 110 Hz and 165 Hz in 1 s.
        "skerrowin_shieldloop.wav": [0.10 * math.sin(2 * math.pi * 110.0 * i / RATE)
                                     + 0.05 * math.sin(2 * math.pi * 165.0 * i / RATE)
                                     for i in range(RATE)],
    }


# ---- The puck level games' sounds: the flick game high and bright, the slingshot game
# a fourth lower, so that the two are told apart ----

def puck_effects(prefix, pitch):
    return {
        prefix + "_coinpickup.wav": seq(tone(988.0 * pitch, 0.06, 0.25, decay=0.05),
                                        tone(1319.0 * pitch, 0.16, 0.25, decay=0.08)),
        prefix + "_starpickup.wav": seq(tone(784.0 * pitch, 0.06, 0.25, decay=0.05),
                                        tone(1175.0 * pitch, 0.06, 0.25, decay=0.05),
                                        tone(1568.0 * pitch, 0.2, 0.25, decay=0.1)),
        prefix + "_fellinhole.wav": sweep(600.0 * pitch, 120.0 * pitch, 0.45, 0.3, decay=0.3),
        prefix + "_hitpaddle.wav": tone(660.0 * pitch, 0.08, 0.3, decay=0.03),
        prefix + "_hitwall.wav": mix(tone(330.0 * pitch, 0.06, 0.25, decay=0.02),
                                     noise(0.04, 0.15, 0.015, 0.5, seed=21)),
        prefix + "_hitspike.wav": mix(noise(0.35, 0.45, 0.12, 0.7, seed=22),
                                      sweep(900.0 * pitch, 200.0 * pitch, 0.3, 0.2, decay=0.12)),
        prefix + "_levelpass.wav": seq(tone(523.0 * pitch, 0.09, 0.28, decay=0.06),
                                       tone(659.0 * pitch, 0.09, 0.28, decay=0.06),
                                       tone(784.0 * pitch, 0.25, 0.28, decay=0.15)),
        prefix + "_levelfail.wav": seq(tone(392.0 * pitch, 0.14, 0.28, decay=0.1),
                                       tone(294.0 * pitch, 0.32, 0.28, decay=0.22)),
    }


def puck_music(prefix, pitch):
    # Two bars at 100 beats a minute: a walking bass and a light chime on the off-beats.
    beat = 60.0 / 100.0
    bass = [130.81, 164.81, 196.0, 164.81, 146.83, 174.61, 220.0, 174.61]
    total = int(8 * beat * RATE)
    out = [0.0] * total
    for b, f in enumerate(bass):
        start = int(b * beat * RATE)
        for i, v in enumerate(tone(f * pitch, beat, 0.22, decay=0.35)):
            out[start + i] += v
        start = int((b + 0.5) * beat * RATE)
        for i, v in enumerate(tone(f * 4 * pitch, beat / 2, 0.06, decay=0.1)):
            if start + i < total:
                out[start + i] += v
    write(prefix + "_music.wav", out)


def main():
    os.makedirs(OUT, exist_ok=True)
    write("ui_click.wav", tone(1200.0, 0.04, 0.5, decay=0.01))
    write("ui_close.wav", mix(tone(880.0, 0.08, 0.35, decay=0.03), tone(660.0, 0.12, 0.25, decay=0.05)))
    write("ui_open.wav", mix(tone(660.0, 0.08, 0.35, decay=0.03), tone(990.0, 0.12, 0.25, decay=0.05)))
    write("music_loop.wav", music_loop())
    for name, samples in corvantide_effects().items():
        write(name, samples)
    corvantide_music()
    skerrowin_music()
    for name, samples in vexlet_effects().items():
        write(name, samples)
    for name, samples in mallowcrag_effects().items():
        write(name, samples)
    for name, samples in skerrowin_effects().items():
        write(name, samples)
    for prefix, pitch in (("tamsprig", 1.0), ("bollerin", 0.75)):
        for name, samples in puck_effects(prefix, pitch).items():
            write(name, samples)
        puck_music(prefix, pitch)


if __name__ == "__main__":
    main()
