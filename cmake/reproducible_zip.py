#!/usr/bin/env python3
"""Writes a zip archive that depends only on the files' names and contents.

usage: reproducible_zip.py EPOCH ARCHIVE FILE...

Entries are stored in the order given, each with the time EPOCH (seconds, UTC), mode 0644 and no
extra fields (no owner, no access or change time); names are UTF-8 and flagged as such, so
Windows shows Chinese names correctly.
"""
import os
import sys
import time
import zipfile


def main(argv):
    epoch, archive, paths = int(argv[1]), argv[2], argv[3:]
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # zip times start in 1980
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as out:
        for path in paths:
            entry = zipfile.ZipInfo(os.path.basename(path), date_time=stamp)
            entry.create_system = 3  # Unix, so the mode below is read
            entry.external_attr = 0o100644 << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as data:
                out.writestr(entry, data.read())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
