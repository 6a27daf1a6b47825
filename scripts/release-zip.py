#!/usr/bin/env python3
"""Writes a zip archive whose bytes depend on nothing but its inputs:
    release-zip.py OUT.zip NAME=FILE [NAME=FILE ...]
Entries come in the order given, each stamped with the time in SOURCE_DATE_EPOCH (seconds since
1970, UTC) and without owner or permission bits."""
import os
import sys
import time
import zipfile

# A zip time cannot lie before 1980.
EARLIEST_ZIP_TIME = 315532800
FILE_ATTRIBUTE_ARCHIVE = 0x20


def main(argv):
    if len(argv) < 3 or any("=" not in pair for pair in argv[2:]):
        sys.exit(__doc__)
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if not epoch or not epoch.isdigit():
        sys.exit("release-zip.py: SOURCE_DATE_EPOCH must hold the commit's time in seconds")
    # Zip times are calendar times without a zone; UTC keeps the building machine's zone out.
    stamp = time.gmtime(max(int(epoch), EARLIEST_ZIP_TIME))[:6]

    out = argv[1]
    partial = out + ".part"
    with zipfile.ZipFile(partial, "w") as archive:
        for pair in argv[2:]:
            name, path = pair.split("=", 1)
            with open(path, "rb") as source:
                data = source.read()
            entry = zipfile.ZipInfo(name, date_time=stamp)
            # Made by MS-DOS with the archive attribute alone, as Windows' own zip writes it: no
            # Unix mode or owner of the building machine.
            entry.create_system = 0
            entry.external_attr = FILE_ATTRIBUTE_ARCHIVE
            entry.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(entry, data, compresslevel=9)
    os.replace(partial, out)


if __name__ == "__main__":
    main(sys.argv)
