#!/usr/bin/env python3
"""Writes the emoji keyboard's list, resources/EmojisList.plist, from the
Unicode emoji test data (Debian package unicode-data).

The keyboard has five categories; the Unicode groups fold into them:
  People   Smileys & Emotion, People & Body
  Nature   Animals & Nature
  Objects  Food & Drink, Activities, Objects
  Places   Travel & Places
  Symbols  Symbols, Flags
"People_5" is the People list cut to the single-code-point emoji of the
first emoji release (E0.6), for systems that draw no later ones.

Only fully-qualified emoji are kept, in the data's order; skin-tone and
hair components and every sequence carrying a skin-tone modifier are left
out, so one face or person is one key.

Usage: make_emojis_list.py [emoji-test.txt] [output.plist]
"""

import plistlib
import re
import sys

GROUPS = {
    "Smileys & Emotion": "People",
    "People & Body": "People",
    "Animals & Nature": "Nature",
    "Food & Drink": "Objects",
    "Activities": "Objects",
    "Objects": "Objects",
    "Travel & Places": "Places",
    "Symbols": "Symbols",
    "Flags": "Symbols",
}
SKIN_TONES = range(0x1F3FB, 0x1F400)
LINE = re.compile(r"^([0-9A-F ]+?)\s*;\s*fully-qualified\s*#\s*\S+\s+E(\d+\.\d+)")


def read(path):
    lists = {key: [] for key in ("People", "Objects", "Nature", "Places", "Symbols", "People_5")}
    category = None
    with open(path, encoding="utf-8") as data:
        for line in data:
            if line.startswith("# group:"):
                category = GROUPS.get(line.split(":", 1)[1].strip())
                continue
            match = LINE.match(line)
            if not match or category is None:
                continue
            points = [int(p, 16) for p in match.group(1).split()]
            if any(p in SKIN_TONES for p in points):
                continue
            emoji = "".join(chr(p) for p in points)
            lists[category].append(emoji)
            if category == "People" and match.group(2) == "0.6" and len(points) == 1:
                lists["People_5"].append(emoji)
    return lists


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode/emoji/emoji-test.txt"
    target = sys.argv[2] if len(sys.argv) > 2 else "resources/EmojisList.plist"
    lists = read(source)
    if any(not items for items in lists.values()):
        sys.exit("make_emojis_list: a category came out empty; is %s the emoji test data?" % source)
    with open(target, "wb") as out:
        plistlib.dump(lists, out, fmt=plistlib.FMT_XML, sort_keys=True)
    print("; ".join("%s %d" % (key, len(items)) for key, items in lists.items()))


if __name__ == "__main__":
    main()
