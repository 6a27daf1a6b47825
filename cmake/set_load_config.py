#!/usr/bin/env python3
"""Points a linked 32-bit image's load configuration directory at its _load_config_used record.

GNU ld (2.40) links the record (app/load_config.cpp) but leaves data directory 10 empty, so
Windows would never read it. This step, run after every link of vornak.exe:
  set_load_config.py IMAGE MAP_FILE
finds the record's address in the linker's map, checks that the bytes there are the record
(its Size covers DependentLoadFlags, which asks for the system folder), writes the directory
(the record's address and its Size) and, when the linker wrote a checksum, the image's checksum
anew. It fails, changing nothing, on anything it does not expect; run again, it finds the
directory already right and writes the same bytes, so the build stays reproducible.
"""
import re
import struct
import sys

LOAD_CONFIG_DIRECTORY = 10
LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x800
DEPENDENT_LOAD_FLAGS_OFFSET = 54  # in IMAGE_LOAD_CONFIG_DIRECTORY32
PE32_MAGIC = 0x10B


def fail(message):
    sys.exit(f"set_load_config: {message}")


def record_address(map_path):
    # GNU ld's map names C symbols without the i386 underscore: "0x00430080   _load_config_used".
    pattern = re.compile(r"^\s+0x([0-9a-fA-F]+)\s+_{1,2}load_config_used\s*$")
    found = set()
    with open(map_path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            match = pattern.match(line)
            if match:
                found.add(int(match.group(1), 16))
    if len(found) != 1:
        fail(f"{map_path} names _load_config_used {len(found)} times, not once")
    return found.pop()


def pe_checksum(image, checksum_offset):
    # The sum of the image's 16-bit words with the carry folded in, the checksum field taken as 0,
    # plus the file's length (what imagehlp's CheckSumMappedFile computes).
    data = bytearray(image)
    data[checksum_offset:checksum_offset + 4] = b"\0\0\0\0"
    if len(data) % 2:
        data.append(0)
    total = 0
    for (word,) in struct.iter_unpack("<H", bytes(data)):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    total = (total & 0xFFFF) + (total >> 16)
    return (total + len(image)) & 0xFFFFFFFF


def main():
    if len(sys.argv) != 3:
        fail("usage: set_load_config.py IMAGE MAP_FILE")
    image_path, map_path = sys.argv[1:]
    with open(image_path, "rb") as f:
        image = bytearray(f.read())

    if image[:2] != b"MZ":
        fail(f"{image_path} is no PE image")
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        fail(f"{image_path} has no PE signature")
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    if struct.unpack_from("<H", image, optional)[0] != PE32_MAGIC:
        fail(f"{image_path} is not a 32-bit image")
    image_base = struct.unpack_from("<I", image, optional + 28)[0]
    checksum_offset = optional + 64
    directory_count = struct.unpack_from("<I", image, optional + 92)[0]
    if directory_count <= LOAD_CONFIG_DIRECTORY:
        fail(f"{image_path} has {directory_count} data directories")
    directory_offset = optional + 96 + 8 * LOAD_CONFIG_DIRECTORY

    rva = record_address(map_path) - image_base
    section_table = optional + optional_size
    record = None
    for index in range(sections):
        virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from(
            "<IIII", image, section_table + 40 * index + 8)
        if virtual_address <= rva < virtual_address + min(virtual_size, raw_size):
            record = raw_offset + rva - virtual_address
            section_end = raw_offset + min(virtual_size, raw_size)
            break
    if record is None:
        fail(f"_load_config_used (RVA {rva:#x}) lies in no section's bytes")
    size = struct.unpack_from("<I", image, record)[0]
    if size < DEPENDENT_LOAD_FLAGS_OFFSET + 2 or record + size > section_end:
        fail(f"_load_config_used has the size {size}")
    flags = struct.unpack_from("<H", image, record + DEPENDENT_LOAD_FLAGS_OFFSET)[0]
    if flags != LOAD_LIBRARY_SEARCH_SYSTEM32:
        fail(f"_load_config_used asks for DependentLoadFlags {flags:#x}")

    old = struct.unpack_from("<II", image, directory_offset)
    if old not in ((0, 0), (rva, size)):
        fail(f"the load configuration directory already holds {old[0]:#x}, {old[1]}")
    struct.pack_into("<II", image, directory_offset, rva, size)
    if struct.unpack_from("<I", image, checksum_offset)[0] != 0:
        struct.pack_into("<I", image, checksum_offset, pe_checksum(image, checksum_offset))
    with open(image_path, "r+b") as f:
        f.write(image)


if __name__ == "__main__":
    main()
