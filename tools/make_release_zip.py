#!/usr/bin/env python3
"""Writes a release zip whose bytes depend only on what goes in and one time.

    make_release_zip.py OUTPUT.zip EPOCH FOLDER NAME=FILE [NAME=FILE ...]

Each FILE is stored as FOLDER/NAME. Entries are sorted by name, every entry
carries the time EPOCH (seconds since 1970, UTC; the commit's time), fixed
permissions and the same compression, so two runs give identical bytes.
Names ending in .txt are stored with CR LF line ends, for Notepad.
"""
import sys
import time
import zipfile


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__)
    output, epoch, folder = argv[1], int(argv[2]), argv[3]
    # Zip times are local times from 1980 on, without a time zone: UTC it is.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    entries = []
    for pair in argv[4:]:
        name, _, source = pair.partition("=")
        if not name or not source:
            sys.exit(f"not NAME=FILE: {pair}")
        with open(source, "rb") as f:
            data = f.read()
        if name.endswith(".txt"):
            data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        entries.append((f"{folder}/{name}", data))
    entries.sort()
    with zipfile.ZipFile(output, "w") as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so that the mode below is kept as given
            info.external_attr = (0o100755 if name.endswith(".exe") else 0o100644) << 16
            archive.writestr(info, data, compresslevel=9)


if __name__ == "__main__":
    main(sys.argv)
