#!/usr/bin/env python3
"""Makes the chat's voice beep: a 0.2 s 1 kHz sine, faded in and out over
10 ms so it starts and ends without a click, mono 22.05 kHz, encoded to MP3
at 32 kbit/s with the `lame` command-line encoder (Debian package lame).

    python3 tools/voice_beep/make_voice_beep.py resources/voicemsg_beep.mp3
"""

import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
SECONDS = 0.2
FREQUENCY = 1000.0
FADE_SECONDS = 0.01
AMPLITUDE = 0.6


def beep_samples():
    count = int(RATE * SECONDS)
    fade = int(RATE * FADE_SECONDS)
    for i in range(count):
        envelope = min(1.0, i / fade, (count - 1 - i) / fade)
        value = AMPLITUDE * envelope * math.sin(2 * math.pi * FREQUENCY * i / RATE)
        yield int(round(value * 32767))


def main():
    if len(sys.argv) != 2:
        print(f"usage: {sys.argv[0]} OUTPUT.mp3", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory() as folder:
        wav_path = os.path.join(folder, "beep.wav")
        with wave.open(wav_path, "wb") as wav:
            wav.setnchannels(1)
            wav.setsampwidth(2)
            wav.setframerate(RATE)
            wav.writeframes(b"".join(struct.pack("<h", s) for s in beep_samples()))
        # No ID3 tag and no encoder-info frame: the file is only the sound.
        subprocess.run(["lame", "--quiet", "-m", "m", "-b", "32", "--resample", "22.05", "--noreplaygain",
                        "-t", wav_path, sys.argv[1]], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
