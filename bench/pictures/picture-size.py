#!/usr/bin/env python3
"""Prints WIDTHxHEIGHT of a JPEG or PNG from its header (file(1) reads JPEG heights over 32767
as negative numbers); nothing for other formats."""
import struct
import sys

with open(sys.argv[1], "rb") as picture:
    data = picture.read(1 << 20)
if data[:8] == b"\x89PNG\r\n\x1a\n":
    width, height = struct.unpack(">II", data[16:24])
elif data[:2] == b"\xff\xd8":
    at = 2
    while at < len(data):
        marker, length = data[at + 1], struct.unpack(">H", data[at + 2:at + 4])[0]
        if 0xC0 <= marker <= 0xC2:
            height, width = struct.unpack(">HH", data[at + 5:at + 9])
            break
        at += 2 + length
else:
    sys.exit(0)
print(f"{width}x{height}")
