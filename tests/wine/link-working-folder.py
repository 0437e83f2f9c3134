"""Prints the working folder a Windows shell link (.lnk) names, or fails.

   python3 link-working-folder.py FILE.lnk

The layout is that of the Shell Link Binary File Format: a 76-byte header whose
flags say which parts follow, an optional item ID list and link info, then the
string data in a fixed order, each a 16-bit count of characters and the characters.
"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR = 0x1, 0x2, 0x4, 0x8, 0x10
IS_UNICODE = 0x80

data = open(sys.argv[1], "rb").read()
(flags,) = struct.unpack_from("<I", data, 0x14)
offset = 0x4C
if flags & HAS_ID_LIST:
    (size,) = struct.unpack_from("<H", data, offset)
    offset += 2 + size
if flags & HAS_LINK_INFO:
    (size,) = struct.unpack_from("<I", data, offset)
    offset += size
width = 2 if flags & IS_UNICODE else 1
for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR):
    if not flags & flag:
        continue
    (count,) = struct.unpack_from("<H", data, offset)
    text = data[offset + 2 : offset + 2 + count * width]
    offset += 2 + count * width
    if flag == HAS_WORKING_DIR:
        print(text.decode("utf-16-le" if width == 2 else "latin-1"))
        sys.exit(0)
sys.exit("no working folder in the link")
