#!/usr/bin/env python3
"""Packs a staged folder into the portable zip, under one top folder of the same name.

    make-zip.py STAGE_DIR ZIP_FILE

Names outside ASCII are flagged as UTF-8 in the zip (general purpose bit 11), which
Windows' own unpacker reads; without the flag it would read them in the DOS code
page. Entries are sorted and dated from the files, so a zip of the same files is
the same zip.
"""
import os
import sys
import zipfile


def main(stage, target):
    stage = os.path.abspath(stage)
    top = os.path.basename(stage)
    paths = []
    for folder, folders, files in os.walk(stage):
        folders.sort()
        paths += [os.path.join(folder, name) for name in sorted(files)]
    partial = target + ".part"
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for path in paths:
            name = top + "/" + os.path.relpath(path, stage).replace(os.sep, "/")
            archive.write(path, name)
    os.replace(partial, target)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
