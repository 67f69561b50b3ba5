#!/usr/bin/env python3
"""Synthesizes the application's three short sound effects as 16-bit mono WAVs.

    python3 resources/tools/make-sounds.py resources/sounds

Funk: a low, soft double knock (a conflict or a failure).
Tink: a short, bright bell (an import or export is done).
empty_trash: a brief papery rustle falling away (a delete is done).
The output is the same on every run (the noise has a fixed seed).
"""
import math
import random
import struct
import sys
import wave
from pathlib import Path

RATE = 22050


def write(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.7 * 32767 / peak
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(s * scale)) for s in samples))


def fade_edges(samples, ms=4):
    n = int(RATE * ms / 1000)
    for i in range(min(n, len(samples))):
        samples[i] *= i / n
        samples[-1 - i] *= i / n
    return samples


def funk():
    samples = [0.0] * int(RATE * 0.32)
    for start, freq in ((0.0, 196.0), (0.12, 147.0)):
        first = int(start * RATE)
        for i in range(int(0.2 * RATE)):
            t = i / RATE
            envelope = math.exp(-t * 22)
            tone = math.sin(2 * math.pi * freq * t) + 0.35 * math.sin(2 * math.pi * freq * 2 * t)
            if first + i < len(samples):
                samples[first + i] += envelope * tone
    return fade_edges(samples)


def tink():
    samples = []
    for i in range(int(RATE * 0.18)):
        t = i / RATE
        envelope = math.exp(-t * 30)
        samples.append(envelope * (math.sin(2 * math.pi * 2093.0 * t) + 0.4 * math.sin(2 * math.pi * 5274.0 * t)))
    return fade_edges(samples)


def empty_trash():
    noise = random.Random(7)
    samples = []
    low = 0.0
    for i in range(int(RATE * 0.45)):
        t = i / RATE
        # Crackles that thin out, through a gentle low-pass.
        crackle = noise.uniform(-1, 1) * (1.0 if noise.random() < 0.6 - t else 0.3)
        low += 0.35 * (crackle - low)
        envelope = min(1.0, t / 0.02) * math.exp(-t * 7)
        samples.append(envelope * low)
    return fade_edges(samples)


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "resources/sounds")
    folder.mkdir(parents=True, exist_ok=True)
    for name, make in (("Funk", funk), ("Tink", tink), ("empty_trash", empty_trash)):
        write(folder / f"{name}.wav", make())


if __name__ == "__main__":
    main()
