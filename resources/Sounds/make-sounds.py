#!/usr/bin/env python3
"""Synthesises the app's three sound effects into this folder.

questionok.wav   a rising two-note chime (right answer)
questionfail.wav a soft low "bonk" (wrong answer)
levelok.wav      a short three-note fanfare (level completed)

16-bit PCM, mono, 44100 Hz, each well under one second. Only the standard library is used, and
the output is the same on every run, so the files can be rebuilt and compared at any time:
    python3 resources/Sounds/make-sounds.py
"""
import math
import os
import struct
import wave

RATE = 44100
PEAK = 0.7  # about -3 dBFS: loud enough on a phone speaker, no clipping after mixing


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def envelope(i, n, attack, decay):
    """Short linear attack, then exponential decay; the last 8 ms fade to zero (no click)."""
    t = i / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    tail = n - i
    fade = min(1.0, tail / (0.008 * RATE))
    return a * math.exp(-t / decay) * fade


def bell(freq, seconds, decay):
    """A chime: the fundamental with two soft, faster-fading upper partials."""
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        e = envelope(i, n, 0.004, decay)
        s = (math.sin(2 * math.pi * freq * t)
             + 0.35 * math.exp(-t / (decay * 0.5)) * math.sin(2 * math.pi * 2 * freq * t)
             + 0.12 * math.exp(-t / (decay * 0.3)) * math.sin(2 * math.pi * 3.01 * freq * t))
        out.append(e * s)
    return out


def bonk(seconds):
    """A muted low knock: pitch falls from 190 to 110 Hz, mostly fundamental, quick decay."""
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        freq = 110 + 80 * math.exp(-t / 0.05)
        phase += 2 * math.pi * freq / RATE
        e = envelope(i, n, 0.006, 0.09)
        out.append(e * (math.sin(phase) + 0.18 * math.sin(2 * phase)))
    return out


def brass(freq, seconds, decay):
    """A soft horn-like note: odd and even harmonics falling off, with a gentle vibrato."""
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq * (1 + 0.004 * math.sin(2 * math.pi * 5.5 * t) * min(1.0, t / 0.15))
        phase += 2 * math.pi * f / RATE
        e = envelope(i, n, 0.015, decay)
        s = sum(math.sin(k * phase) / (k * k) for k in range(1, 6))
        out.append(e * s)
    return out


def mix_at(base, part, start):
    """Adds part into base from second start, growing base as needed."""
    offset = int(start * RATE)
    if len(base) < offset + len(part):
        base.extend([0.0] * (offset + len(part) - len(base)))
    for i, v in enumerate(part):
        base[offset + i] += v
    return base


def write(name, samples):
    top = max(abs(v) for v in samples) or 1.0
    scale = PEAK / top
    frames = b"".join(struct.pack("<h", int(round(v * scale * 32767))) for v in samples)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), name)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    print(f"{name}: {len(samples) / RATE:.2f} s")


def main():
    # E6 then A6: a bright upward fourth that reads as "yes".
    ok = mix_at(silence(0.0), bell(1318.5, 0.30, 0.12), 0.0)
    ok = mix_at(ok, bell(1760.0, 0.38, 0.15), 0.09)
    write("questionok.wav", ok)

    write("questionfail.wav", bonk(0.30))

    # C5, E5, G5 rising, the last note held a little: a small "well done".
    fan = mix_at(silence(0.0), brass(523.25, 0.16, 0.20), 0.0)
    fan = mix_at(fan, brass(659.25, 0.16, 0.20), 0.12)
    fan = mix_at(fan, brass(783.99, 0.50, 0.25), 0.24)
    write("levelok.wav", fan)


if __name__ == "__main__":
    main()
