#!/usr/bin/python3
"""Renders the show's music track and encodes it to assets/but_tonight.mp3.

    /usr/bin/python3 tools/make_music.py [--wav FILE]

A small synthesiser in numpy: drums, bass, chords and a lead at 120 beats a
minute, so that one bar is 2 s and four bars fill each 8-second phase of the
show. The last phase runs from 32 s to the final chord at 42 s, which rings out
to the end of the file. The mix is brought to about -14 LUFS with true peaks
under -1 dBFS, measured with ffmpeg's ebur128 filter, and encoded with lame at
160 kbit/s. Every random sound comes from a fixed seed. Needs numpy, ffmpeg
and lame.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import wave

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(ROOT, "assets", "but_tonight.mp3")

RATE = 44100            # samples per second
BEAT = 0.5              # seconds: 120 beats a minute
STEP = BEAT / 4         # one sixteenth note
BAR = 4 * BEAT
LENGTH = 46.5           # seconds: the final chord at 42 s and its tail
TARGET_LUFS = -14.0
CEILING_DB = -2.3       # sample-peak ceiling of the limiter; keeps true peaks under -1
BITRATE_KBPS = 160

# --- the score ----------------------------------------------------------------------

# Chords by name: the notes of the pad (MIDI numbers) and the bass root.
CHORDS = {
    "Am": ((57, 60, 64, 69), 45),
    "F": ((53, 57, 60, 64), 41),
    "C": ((55, 60, 64, 67), 48),
    "G": ((55, 59, 62, 67), 43),
    "Dm": ((57, 62, 65, 69), 50),
    "E": ((56, 59, 64, 68), 40),
}

# One row per bar: the chord (or two, a half bar each) and the parts that play.
#   kick:  four = on every beat, half = beats 1 and 3, fill = the last bar's roll
#   snare: back = clap on beats 2 and 4, half = snare on beat 3, roll = sixteenths
#   hats:  off = offbeat eighths, run = sixteenths with accents
#   bass:  pulse = eighths, long = one note a bar, hit = the final note
#   lead:  which phrase, and its bar within the phrase
#   arp:   sixteenth-note arpeggio over the chord
#   rise:  a noise swell into the next phase
# The phases of the show, 8 s each (the last 11 s): bars 0-3 intro, 4-7 drive,
# 8-11 theme, 12-15 full, 16-21 climax and the final chord.
BARS = [
    # chord      kick    snare    hats   bass     lead       arp    rise
    ("Am",       None,   None,    None,  None,    None,      False, False),
    ("F",        None,   None,    None,  None,    None,      False, False),
    ("C",        None,   None,    "off", "long",  None,      False, False),
    ("G",        None,   None,    "off", "long",  None,      False, True),
    ("Am",       "four", "back",  "off", "pulse", None,      False, False),
    ("F",        "four", "back",  "off", "pulse", None,      False, False),
    ("C",        "four", "back",  "run", "pulse", None,      False, False),
    ("G",        "four", "back",  "run", "pulse", None,      False, True),
    ("Dm",       "half", "half",  "off", "long",  ("A", 0),  False, False),
    ("Am",       "half", "half",  "off", "long",  ("A", 1),  False, False),
    ("F",        "half", "half",  "off", "long",  ("A", 2),  False, False),
    ("E",        "half", "half",  "run", "long",  ("A", 3),  False, True),
    ("Am",       "four", "back",  "run", "pulse", ("B", 0),  False, False),
    ("F",        "four", "back",  "run", "pulse", ("B", 1),  False, False),
    ("C",        "four", "back",  "run", "pulse", ("B", 2),  False, False),
    ("G",        "four", "back",  "run", "pulse", ("B", 3),  False, True),
    ("Am",       "four", "back",  "run", "pulse", ("C", 0),  True,  False),
    ("F",        "four", "back",  "run", "pulse", ("C", 1),  True,  False),
    ("C",        "four", "back",  "run", "pulse", ("C", 2),  True,  False),
    ("G",        "four", "back",  "run", "pulse", ("C", 3),  True,  False),
    (("F", "G"), "fill", "roll",  "run", "pulse", ("D", 0),  True,  True),
    ("Am",       None,   None,    None,  "hit",   ("D", 1),  False, False),
]
CRASH_BARS = (4, 8, 12, 16, 21)

# Lead phrases, four bars each (one for D): (beat from the phrase start,
# length in beats, MIDI note).
PHRASES = {
    "A": ((0, 1.5, 69), (1.5, 0.5, 72), (2, 1, 74), (3, 1, 72),
          (4, 1.5, 76), (5.5, 0.5, 74), (6, 2, 72),
          (8, 1, 69), (9, 0.5, 72), (9.5, 0.5, 74), (10, 1.5, 77), (11.5, 0.5, 76),
          (12, 2, 76), (14, 1, 74), (15, 1, 71)),
    "B": ((0, 1, 76), (1, 1, 72), (2, 0.5, 74), (2.5, 0.5, 76), (3, 1, 81),
          (4, 1.5, 77), (5.5, 0.5, 76), (6, 1, 72), (7, 1, 69),
          (8, 1, 72), (9, 1, 76), (10, 1.5, 79), (11.5, 0.5, 77),
          (12, 2, 74), (14, 0.5, 71), (14.5, 0.5, 74), (15, 1, 79)),
    "C": ((0, 0.5, 81), (0.5, 0.5, 79), (1, 1, 76), (2, 0.5, 74), (2.5, 0.5, 76), (3, 1, 84),
          (4, 1.5, 81), (5.5, 0.5, 79), (6, 1, 77), (7, 1, 76),
          (8, 1, 79), (9, 1, 76), (10, 1.5, 84), (11.5, 0.5, 83),
          (12, 1.5, 83), (13.5, 0.5, 81), (14, 1, 79), (15, 1, 74)),
    "D": ((0, 1, 77), (1, 1, 76), (2, 1, 74), (3, 1, 71),
          (4, 4, 69)),
}

PATTERNS = {  # sixteen steps a bar; the digit is the loudness in tenths
    ("kick", "four"): "9...9...9...9...",
    ("kick", "half"): "9.......9.......",
    ("kick", "fill"): "9...9...9...9.9.",
    ("snare", "back"): "....9.......9...",
    ("snare", "half"): "........9.......",
    ("snare", "roll"): "....7...5.5.6678",
    ("hats", "off"): "..6...6...6...6.",
    ("hats", "run"): "3.6.3.6.3.6.3.66",
}

# --- sound sources ------------------------------------------------------------------

def seconds(n):
    return np.arange(n) / RATE


def hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


TABLE_SIZE = 4096


def wavetable(f0, cutoff, shape):
    """One cycle of a band-limited wave for a note of f0 Hz: harmonics up to
    the Nyquist limit, rolled off above `cutoff` Hz like a four-pole filter.
    shape: 'saw' (all harmonics, 1/k), 'square' (odd, 1/k), 'soft' (odd, 1/k^2)."""
    top = int(min(RATE / 2.2 / f0, TABLE_SIZE / 2 - 1))
    k = np.arange(1, top + 1)
    if shape == "saw":
        amps = 1.0 / k
    elif shape == "square":
        amps = np.where(k % 2 == 1, 1.0 / k, 0.0)
    else:
        amps = np.where(k % 2 == 1, 1.0 / k ** 2, 0.0)
    amps = amps / np.sqrt(1.0 + (k * f0 / cutoff) ** 8)
    spectrum = np.zeros(TABLE_SIZE // 2 + 1, complex)
    spectrum[1:top + 1] = -0.5j * TABLE_SIZE * amps
    return np.fft.irfft(spectrum, TABLE_SIZE)


def play_table(table, freq, n, phase=0.0):
    """Reads a wavetable at freq Hz (a number or one value per sample)."""
    step = np.broadcast_to(np.asarray(freq, np.float64) / RATE, (n,))
    position = (phase + np.concatenate([[0.0], np.cumsum(step)[:-1]])) % 1.0 * TABLE_SIZE
    i = position.astype(int)
    frac = position - i
    return table[i] * (1 - frac) + table[(i + 1) % TABLE_SIZE] * frac


def envelope(n, attack, release, hold=None, decay=None):
    """Attack to 1, then either an exponential decay (time constant `decay`
    s) or a hold of `hold` s; a linear release of `release` s at the end."""
    t = seconds(n)
    env = np.minimum(t / max(attack, 1e-4), 1.0)
    if decay is not None:
        env = env * np.exp(-np.maximum(t - attack, 0) / decay)
    if hold is not None:
        env = env * np.clip(1.0 - (t - hold) / release, 0.0, 1.0)
    return env


def fade_tail(sound, fade_s=0.01):
    """Brings the last fade_s of a one-shot to silence, so cutting it off
    makes no click."""
    n = min(int(fade_s * RATE), sound.shape[0])
    ramp = np.linspace(1.0, 0.0, n)
    sound = sound.copy()
    sound[-n:] *= ramp if sound.ndim == 1 else ramp[:, None]
    return sound


def fft_filter(x, response):
    """Filters a signal by a frequency response given as a function of Hz."""
    spectrum = np.fft.rfft(x, axis=0)
    freqs = np.fft.rfftfreq(x.shape[0], 1.0 / RATE)
    gain = response(freqs)
    if x.ndim == 2:
        gain = gain[:, None]
    return np.fft.irfft(spectrum * gain, x.shape[0], axis=0)


def highpass(cutoff, order=2):
    return lambda f: 1.0 / np.sqrt(1.0 + (cutoff / np.maximum(f, 1e-3)) ** (2 * order))


def lowpass(cutoff, order=2):
    return lambda f: 1.0 / np.sqrt(1.0 + (f / cutoff) ** (2 * order))


def pan(mono, position):
    """Equal-power pan: position -1 left .. +1 right."""
    angle = (position + 1) * np.pi / 4
    return np.stack([mono * np.cos(angle), mono * np.sin(angle)], axis=1)


def new_bus():
    """A stereo buffer the length of the track that sounds are added into."""
    return np.zeros((int(LENGTH * RATE), 2))


def add(bus, start_s, stereo):
    i = int(round(start_s * RATE))
    if i >= bus.shape[0]:
        return
    n = min(stereo.shape[0], bus.shape[0] - i)
    bus[i:i + n] += stereo[:n]


# --- drums: one-shots, made once and laid on the grid -------------------------------

def make_kick(rng):
    """A sine that falls from 160 Hz to 48 Hz, with a short click on top."""
    n = int(0.45 * RATE)
    t = seconds(n)
    freq = 48 + 112 * np.exp(-t / 0.035)
    body = np.sin(2 * np.pi * np.cumsum(freq) / RATE) * np.exp(-t / 0.16)
    click = fft_filter(rng.normal(0, 1, n), highpass(2500)) * np.exp(-t / 0.004) * 0.3
    return fade_tail(body + click)


def make_snare(rng):
    """A 190 Hz drum tone under a burst of band-limited noise."""
    n = int(0.35 * RATE)
    t = seconds(n)
    tone = np.sin(2 * np.pi * 190 * t) * np.exp(-t / 0.05) * 0.5
    noise = fft_filter(rng.normal(0, 1, n), lambda f: highpass(1200)(f) * lowpass(9000)(f))
    return fade_tail(tone + noise * np.exp(-t / 0.09) * 0.6)


def make_clap(rng):
    """Three quick bursts of noise and a short room after them."""
    n = int(0.3 * RATE)
    t = seconds(n)
    noise = fft_filter(rng.normal(0, 1, n), lambda f: highpass(900)(f) * lowpass(6000)(f))
    env = np.zeros(n)
    for k, at in enumerate((0.0, 0.011, 0.022)):
        env += (t >= at) * np.exp(-np.maximum(t - at, 0) / (0.006 if k < 2 else 0.07))
    return fade_tail(noise * env * 0.6)


def make_hat(rng, decay):
    """Noise from 7 kHz to 14 kHz with a fast decay."""
    n = int(max(decay * 6, 0.05) * RATE)
    t = seconds(n)
    band = lambda f: highpass(7000, 3)(f) * lowpass(14000, 2)(f)
    return fade_tail(fft_filter(rng.normal(0, 1, n), band) * np.exp(-t / decay) * 0.4)


def make_crash(rng):
    """A long wash of bright noise, slightly different in each ear."""
    n = int(2.5 * RATE)
    t = seconds(n)
    band = lambda f: highpass(4000, 2)(f) * lowpass(13000, 2)(f)
    noise = fft_filter(rng.normal(0, 1, (n, 2)), band)
    return fade_tail(noise * (np.exp(-t / 0.7) * 0.12)[:, None], 0.1)


def make_rise(rng):
    """A bar of noise that swells and brightens into the next downbeat."""
    n = int(BAR * RATE)
    t = seconds(n) / BAR
    noise = rng.normal(0, 1, (n, 2))
    low = fft_filter(noise, lowpass(800))
    high = fft_filter(noise, highpass(3000))
    mix = low * (1 - t)[:, None] + high * t[:, None]
    return mix * (t ** 2.5 * 0.12)[:, None]


# --- pitched parts ----------------------------------------------------------------------

def pad_chord(notes, length, brightness):
    """Chord of detuned saws, three voices a note spread across the stereo
    field; brightness 0..1 opens the filter from 600 Hz to 3.5 kHz."""
    n = int((length + 0.8) * RATE)
    env = envelope(n, 0.25, 0.8, hold=length)
    out = np.zeros((n, 2))
    cutoff = 600 * (3500 / 600) ** brightness
    for note in notes:
        for detune, position in ((-0.09, -0.7), (0.0, 0.0), (0.09, 0.7)):
            f = hz(note + detune)
            voice = play_table(wavetable(f, cutoff, "saw"), f, n, phase=(note * 0.37 + detune) % 1)
            out += pan(voice * env, position)
    return out * 0.045


def bass_note(note, length, pluck):
    """Saw with a sine under it; pluck: the filter snaps shut after the
    attack, else the note holds with a soft filter."""
    n = int((length + 0.05) * RATE)
    f = hz(note)
    t = seconds(n)
    env = envelope(n, 0.004, 0.05, hold=length)
    if pluck:
        bright = play_table(wavetable(f, 2200, "saw"), f, n)
        dark = play_table(wavetable(f, 380, "saw"), f, n)
        opening = np.exp(-t / 0.07)
        tone = bright * opening + dark * (1 - opening)
    else:
        tone = play_table(wavetable(f, 600, "saw"), f, n)
    sub = np.sin(2 * np.pi * f * t) * 0.7
    return pan((tone * 0.6 + sub) * env * 0.32, 0.0)


def lead_note(note, length):
    """Saw and square blend with a delayed vibrato."""
    n = int((length + 0.2) * RATE)
    t = seconds(n)
    vibrato = 0.12 * np.clip((t - 0.25) / 0.3, 0, 1) * np.sin(2 * np.pi * 5.5 * t)
    f = hz(note + vibrato)
    base = hz(note)
    tone = (play_table(wavetable(base, 4200, "saw"), f, n) * 0.6
            + play_table(wavetable(base, 4200, "square"), f, n) * 0.4)
    env = envelope(n, 0.012, 0.18, hold=length * 0.92)
    return tone * env * 0.16


def arp_note(note):
    """A soft, short pluck for the arpeggio."""
    n = int(0.3 * RATE)
    f = hz(note)
    return fade_tail(play_table(wavetable(f, 5000, "soft"), f, n) * envelope(n, 0.003, 0.0, decay=0.09) * 0.22)


def echo(stereo, delay_s, feedback, repeats):
    """Echoes that bounce between the ears, each `feedback` times the last."""
    d = int(delay_s * RATE)
    out = np.zeros((stereo.shape[0] + d * repeats, 2))
    out[:stereo.shape[0]] += stereo
    for k in range(1, repeats + 1):
        copy = stereo * feedback ** k
        if k % 2:
            copy = copy[:, ::-1]
        out[k * d:k * d + stereo.shape[0]] += copy
    return out


def reverb(stereo, rng, seconds_rt60=2.2):
    """Convolution with two decaying noise tails, darker as they fade."""
    n = int(seconds_rt60 * RATE)
    t = seconds(n)
    tail = rng.normal(0, 1, (n, 2)) * np.exp(-6.9 * t / seconds_rt60)[:, None]
    tail = fft_filter(tail, lowpass(5000)) * 0.5 + fft_filter(tail, lowpass(1500)) * 0.5
    tail[: int(0.015 * RATE)] = 0.0  # pre-delay
    tail /= np.sqrt(np.sum(tail ** 2, axis=0))
    size = 1 << int(np.ceil(np.log2(stereo.shape[0] + n)))
    out = np.fft.irfft(np.fft.rfft(stereo, size, axis=0) * np.fft.rfft(tail, size, axis=0), size, axis=0)
    return out[:stereo.shape[0]]


# --- arranging ---------------------------------------------------------------------------

def bass_pitch(root):
    """The chord's root moved into the bass octave, MIDI 36 to 47 (65 to
    123 Hz): low enough to carry, high enough for small speakers."""
    return 36 + (root - 36) % 12


def chords_of(bar):
    """The chords of a bar with their start (beats) and length (beats)."""
    chord = BARS[bar][0]
    if isinstance(chord, tuple):
        return [(chord[0], 0, 2), (chord[1], 2, 2)]
    return [(chord, 0, 4)]


def pad_brightness(bar):
    """The pad's filter opens through the intro and the drive, closes for
    the theme and opens fully for the last two phases."""
    if bar < 8:
        return 0.15 + 0.6 * bar / 7
    if bar < 12:
        return 0.45
    return 0.85


def lay_drums(buses, kit, bar, kick_p, snare_p, hats_p, riser):
    """One bar of drums from the step patterns, with the crash on the
    downbeats of phases and the swell into the next one. The kick also dips
    `duck`, with which the pads and bass make room for it."""
    drums, send, duck = buses["drums"], buses["send"], buses["duck"]
    start = bar * BAR
    for part, name in (("kick", kick_p), ("snare", snare_p), ("hats", hats_p)):
        if name is None:
            continue
        for step, mark in enumerate(PATTERNS[(part, name)]):
            if mark == ".":
                continue
            level = int(mark) / 9.0
            at = start + step * STEP
            if part == "kick":
                add(drums, at, pan(kit["kick"] * level * 0.9, 0.0))
                i = int(at * RATE)
                dip = 1.0 - 0.45 * np.exp(-seconds(int(0.3 * RATE)) / 0.08)
                dip = dip[:duck.size - i]
                duck[i:i + dip.size] = np.minimum(duck[i:i + dip.size], dip)
            elif part == "snare":
                hit = kit["clap"] if name == "back" else kit["snare"]
                add(drums, at, pan(hit * level, 0.05))
                add(send, at, pan(hit * level * 0.5, 0.0))
            else:
                hat = kit["open"] if (name == "run" and step == 14) else kit["closed"]
                add(drums, at, pan(hat * level * 0.5, 0.3))
    if bar in CRASH_BARS:
        add(drums, start, kit["crash"])
        add(send, start, kit["crash"] * 0.3)
    if riser:
        add(drums, start, kit["rise"])
        add(send, start, kit["rise"] * 0.5)


def lay_harmony(buses, bar, bass_p, arp):
    """The pad chords of one bar, the bass under them and, when asked, the
    arpeggio over them. The last bar's chord and bass ring out."""
    music, send = buses["music"], buses["send"]
    final = bar == len(BARS) - 1
    for name, beat, beats in chords_of(bar):
        notes, root = CHORDS[name]
        at = bar * BAR + beat * BEAT
        if final:
            chord = pad_chord(notes, 3.0, 0.6) * 1.3
        else:
            chord = pad_chord(notes, beats * BEAT - 0.05, pad_brightness(bar))
        add(music, at, chord)
        add(send, at, chord * 0.6)

        bass = bass_pitch(root)
        if bass_p == "pulse":  # eighths, every fourth an octave up
            for k in range(int(beats * 2)):
                octave = 12 if k % 4 == 3 else 0
                add(music, at + k * BEAT / 2, bass_note(bass + octave, BEAT / 2 - 0.04, True))
        elif bass_p == "long":
            add(music, at, bass_note(bass, beats * BEAT - 0.05, False))
        elif bass_p == "hit":
            note = bass_note(bass, 2.5, False)
            add(music, at, note * np.linspace(1, 0, note.shape[0])[:, None])

        if arp:  # up the chord for a beat, then leaping by thirds of it
            tones = [notes[1] + 12, notes[2] + 12, notes[3] + 12, notes[1] + 24]
            for k in range(int(beats * 4)):
                note = tones[(k * 3) % 4] if k % 8 >= 4 else tones[k % 4]
                sound = pan(arp_note(note), 0.6 if k % 2 else -0.6) * (1.0 if k % 4 == 0 else 0.7)
                add(music, at + k * STEP, sound)
                add(send, at + k * STEP, sound * 0.5)


def lay_lead(buses, bar, phrase, phrase_bar):
    """The notes of one bar of a lead phrase, with their echoes."""
    for beat, beats, note in PHRASES[phrase]:
        if int(beat // 4) != phrase_bar:
            continue
        at = bar * BAR + (beat - 4 * phrase_bar) * BEAT
        wet = echo(pan(lead_note(note, beats * BEAT), 0.0), 3 * STEP, 0.35, 4)
        add(buses["music"], at, wet)
        add(buses["send"], at, wet * 0.7)


def render(rng):
    """Lays every bar of the score into the buses and mixes them: drums
    dry, pads, bass and lead ducked under the kick, all through one reverb."""
    buses = {"drums": new_bus(), "music": new_bus(), "send": new_bus()}
    buses["duck"] = np.ones(buses["drums"].shape[0])
    kit = {"kick": make_kick(rng), "snare": make_snare(rng), "clap": make_clap(rng),
           "closed": make_hat(rng, 0.03), "open": make_hat(rng, 0.2),
           "crash": make_crash(rng), "rise": make_rise(rng)}

    for bar, (_, kick_p, snare_p, hats_p, bass_p, lead_p, arp, riser) in enumerate(BARS):
        lay_drums(buses, kit, bar, kick_p, snare_p, hats_p, riser)
        lay_harmony(buses, bar, bass_p, arp)
        if lead_p is not None:
            lay_lead(buses, bar, *lead_p)

    music = buses["music"] * buses["duck"][:, None]
    mix = buses["drums"] + music + reverb(buses["send"], rng) * 0.55
    return fft_filter(mix, highpass(28))


# --- loudness ----------------------------------------------------------------------------

def write_wav(path, stereo):
    pcm = np.clip(np.round(stereo * 32767.0), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(pcm.tobytes())


def measure(path):
    """Integrated loudness (LUFS) and true peak (dBFS) by ffmpeg's ebur128."""
    run = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-i", path,
                          "-af", "ebur128=peak=true", "-f", "null", "-"],
                         capture_output=True, text=True, check=True)
    summary = run.stderr[run.stderr.rfind("Summary:"):]
    loudness = float(re.search(r"I:\s+(-?[\d.]+) LUFS", summary).group(1))
    peak = float(re.search(r"True peak:\s+Peak:\s+(-?[\d.]+|-inf) dBFS", summary).group(1))
    return loudness, peak


def limit(stereo, ceiling):
    """Look-ahead peak limiter: gain computed per 2.5 ms block so no sample
    exceeds the ceiling, spread over 10 ms each side and smoothed."""
    block = 110
    n = stereo.shape[0]
    blocks = -(-n // block)
    peaks = np.zeros(blocks * block)
    peaks[:n] = np.abs(stereo).max(axis=1)
    peaks = peaks.reshape(blocks, block).max(axis=1)
    gain = np.minimum(1.0, ceiling / np.maximum(peaks, 1e-9))
    spread = 4
    padded = np.pad(gain, spread, mode="edge")
    gain = np.min(np.stack([padded[k:k + blocks] for k in range(2 * spread + 1)]), axis=0)
    kernel = np.hanning(2 * spread + 3)
    kernel /= kernel.sum()
    smooth = np.convolve(np.pad(gain, spread + 1, mode="edge"), kernel, mode="valid")
    gain = np.minimum(gain, smooth)
    per_sample = np.interp(np.arange(n), np.arange(blocks) * block + block / 2, gain)
    out = stereo * per_sample[:, None]
    return np.clip(out, -ceiling, ceiling)


def encode(wav, mp3):
    subprocess.run(["lame", "--silent", "-b", str(BITRATE_KBPS), "-q", "2",
                    "--tt", "But tonight", "--ta", "Ambrelune", wav, mp3], check=True)


def master(mix, workdir):
    """Gain to the loudness target, then the limiter, then the encoder;
    measured on the encoded file and repeated until it is on target, since
    limiting and encoding both move the loudness a little."""
    ceiling = 10 ** (CEILING_DB / 20)
    gain = 1.0
    wav = os.path.join(workdir, "master.wav")
    for _ in range(5):
        out = limit(mix * gain, ceiling)
        write_wav(wav, out)
        encode(wav, OUTPUT)
        loudness, peak = measure(OUTPUT)
        if abs(loudness - TARGET_LUFS) < 0.1:
            break
        gain *= 10 ** ((TARGET_LUFS - loudness) / 20)
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--wav", metavar="FILE", help="also keep the mastered WAV here")
    args = parser.parse_args()

    rng = np.random.default_rng(43)
    mix = render(rng)
    fade = int(1.0 * RATE)  # the tail's last second fades to silence
    mix[-fade:] *= np.linspace(1, 0, fade)[:, None] ** 2

    with tempfile.TemporaryDirectory() as workdir:
        out = master(mix, workdir)
    if args.wav:
        write_wav(args.wav, out)
    loudness, peak = measure(OUTPUT)
    print(f"{os.path.relpath(OUTPUT, ROOT)}: {loudness:.1f} LUFS integrated, true peak "
          f"{peak:.1f} dBFS, {out.shape[0] / RATE:.2f} s, {os.path.getsize(OUTPUT) / 1e6:.2f} MB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
