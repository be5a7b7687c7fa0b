#!/usr/bin/env python3
"""Synthesises the local game's day sounds into assets/sounds/ as 16-bit mono WAV files.

Every sound is made of plain tones with envelopes, so the output is the same on every run:
  timerStart  two rising chime notes: the word timer starts
  timerEnd    a falling three-note bell: the word timer has run out
  horn        a short brass-like blast: a vote for the accused
  tenSeconds  ten seconds of clock ticks, the last three higher: the accusation's countdown

Run from the repository root: python3 tools/sounds/generate.py
"""

import math
import struct
import sys
import wave
from pathlib import Path

RATE = 22050
PEAK = 0.8 * 32767


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def note(frequency, seconds, harmonics=((1, 1.0),), attack=0.005, decay=4.0):
    """A tone with the given overtones (multiple, weight), a short attack and an exponential decay."""
    total = sum(weight for _, weight in harmonics)
    samples = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        envelope = min(1.0, t / attack) * math.exp(-decay * t)
        value = sum(weight * math.sin(2 * math.pi * frequency * multiple * t) for multiple, weight in harmonics)
        samples.append(envelope * value / total)
    return samples


def mix_at(base, sound, start_seconds):
    start = int(start_seconds * RATE)
    end = start + len(sound)
    if end > len(base):
        base.extend([0.0] * (end - len(base)))
    for i, value in enumerate(sound):
        base[start + i] += value
    return base


BELL = ((1, 1.0), (2, 0.45), (3, 0.2), (4.2, 0.1))


def timer_start():
    sound = silence(0.0)
    mix_at(sound, note(660, 0.45, BELL, decay=6), 0.0)
    mix_at(sound, note(990, 0.6, BELL, decay=5), 0.16)
    return sound


def timer_end():
    sound = silence(0.0)
    for k, frequency in enumerate((880, 740, 587)):
        mix_at(sound, note(frequency, 0.9, BELL, decay=3.5), 0.22 * k)
    return sound


def horn():
    """A sawtooth-like stack of overtones with a slow swell and a slight drop in pitch."""
    seconds = 0.7
    overtones = [(n, 1.0 / n) for n in range(1, 9)]
    total = sum(weight for _, weight in overtones)
    samples = []
    phase = 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        frequency = 233 - 12 * t
        phase += 2 * math.pi * frequency / RATE
        swell = min(1.0, t / 0.06) * min(1.0, (seconds - t) / 0.15)
        samples.append(swell * sum(w * math.sin(n * phase) for n, w in overtones) / total)
    return samples


def ten_seconds():
    sound = silence(10.0)
    for second in range(10):
        high = second >= 7
        tick = note(1760 if high else 1200, 0.06, ((1, 1.0), (2.7, 0.3)), attack=0.001, decay=70)
        mix_at(sound, tick, float(second))
    return sound[: int(10.0 * RATE)]


def write(path, samples):
    loudest = max((abs(v) for v in samples), default=0.0) or 1.0
    frames = b"".join(struct.pack("<h", int(round(v / loudest * PEAK))) for v in samples)
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "assets" / "sounds"
    folder.mkdir(parents=True, exist_ok=True)
    for name, make in (("timerStart", timer_start), ("timerEnd", timer_end), ("horn", horn),
                       ("tenSeconds", ten_seconds)):
        write(folder / (name + ".wav"), make())
        print(folder / (name + ".wav"))


if __name__ == "__main__":
    main()
