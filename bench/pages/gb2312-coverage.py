#!/usr/bin/python3
"""How many of GB 2312's 6,763 Chinese characters each font file covers, by fontconfig's charset.

    bench/pages/gb2312-coverage.py FONT[:INDEX]...
    bench/pages/gb2312-coverage.py /usr/share/fonts/truetype/cwtex/cwfs.ttf \\
        /usr/share/fonts/truetype/arphic/ukai.ttc:0

Prints, per font, the characters covered and the first missing ones. Needs fontconfig (fc-query).
"""
import subprocess
import sys


def gb2312_hanzi():
    chars = []
    for high in range(0xB0, 0xF8):
        for low in range(0xA1, 0xFF):
            try:
                chars.append(ord(bytes([high, low]).decode("gb2312")))
            except UnicodeDecodeError:
                pass
    return chars


def charset(path, index):
    out = subprocess.run(["fc-query", "-i", str(index), "--format", "%{charset}", path],
                         capture_output=True, text=True, check=True).stdout
    points = set()
    for part in out.split():
        first, _, last = part.partition("-")
        points.update(range(int(first, 16), int(last or first, 16) + 1))
    return points


def main():
    chars = gb2312_hanzi()
    print("GB 2312 Chinese characters:", len(chars))
    for argument in sys.argv[1:]:
        path, _, index = argument.partition(":")
        covered = charset(path, int(index or 0))
        missing = [c for c in chars if c not in covered]
        print("%s: %d covered, %d missing %s" % (argument, len(chars) - len(missing), len(missing),
                                                 "".join(chr(c) for c in missing[:12])))


if __name__ == "__main__":
    main()
