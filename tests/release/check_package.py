#!/usr/bin/env python3
"""Checks a release package as a user's machine would take it:
    check_package.py vornak-<version>-win32.zip
The archive holds exactly the files a release ships, each stamped with SOURCE_DATE_EPOCH; its
vornak.exe is a 32-bit (PE32, i386) Windows GUI program with the version of the archive's name,
no link time stamp, no debug info, a correct checksum, imports from Windows' own DLLs only, and
an application manifest that asks for common controls 6, runs asInvoker, names the Windows
versions from Vista to 11 and declares no DPI awareness. Prints what the program imports. Exits 1
with every problem found."""
import os
import re
import struct
import sys
import time
import xml.etree.ElementTree as ElementTree
import zipfile

ENTRIES = ["vornak.exe", "README.md", "LICENSE", "docs/file-format.md", "docs/main-window.png"]

# DLLs that come with every Windows the program runs on. The C runtime is msvcrt.dll, which
# Windows has carried since Windows 95 OSR2; libstdc++ and libgcc are linked in.
ALLOWED_DLLS = {
    "KERNEL32.DLL", "USER32.DLL", "GDI32.DLL", "COMCTL32.DLL", "COMDLG32.DLL", "ADVAPI32.DLL",
    "SHELL32.DLL", "OLE32.DLL", "MSVCRT.DLL",
    "OLEACC.DLL", "OLEAUT32.DLL",  # the controls' names for screen readers
}

IMAGE_FILE_MACHINE_I386 = 0x14C
IMAGE_FILE_EXECUTABLE_IMAGE = 0x0002
IMAGE_FILE_32BIT_MACHINE = 0x0100
PE32_MAGIC = 0x10B
IMAGE_SUBSYSTEM_WINDOWS_GUI = 2
DIRECTORY_IMPORT, DIRECTORY_RESOURCE, DIRECTORY_DEBUG, DIRECTORY_DELAY_IMPORT = 1, 2, 6, 13
RT_MANIFEST = 24
CREATEPROCESS_MANIFEST_RESOURCE_ID = 1

# The compatibility section's IDs of the Windows versions the program is made for.
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Windows Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
COMMON_CONTROLS = {"type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
                   "publicKeyToken": "6595b64144ccf1df"}
VS_FIXEDFILEINFO_SIGNATURE = 0xFEEF04BD
FILE_ATTRIBUTE_ARCHIVE = 0x20

problems = []


def check(condition, problem):
    if not condition:
        problems.append(problem)
    return condition


class Image:
    """The headers and sections of a PE file, enough to follow RVAs."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        self.pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[self.pe:self.pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        (self.machine, section_count, self.timestamp, _, _, optional_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, self.pe + 4)
        self.optional = self.pe + 24
        self.magic = struct.unpack_from("<H", data, self.optional)[0]
        if self.magic != PE32_MAGIC:
            return
        self.checksum_at = self.optional + 64
        self.checksum, self.subsystem = struct.unpack_from("<IH", data, self.checksum_at)
        directory_count = struct.unpack_from("<I", data, self.optional + 92)[0]
        self.directories = [struct.unpack_from("<II", data, self.optional + 96 + 8 * i)
                            for i in range(directory_count)]
        self.sections = []
        table = self.optional + optional_size
        for i in range(section_count):
            name, virtual_size, rva, raw_size, raw_at = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((name.rstrip(b"\0").decode("ascii", "replace"), rva,
                                  max(virtual_size, raw_size), raw_at, raw_size))

    def offset(self, rva):
        for _, start, size, raw_at, raw_size in self.sections:
            if start <= rva < start + size and rva - start < raw_size:
                return raw_at + rva - start
        raise ValueError("RVA 0x%x lies in no section" % rva)

    def text_at(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode("ascii", "replace")

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def imported_dlls(self):
        dlls = []
        rva, size = self.directory(DIRECTORY_IMPORT)
        if rva and size:
            at = self.offset(rva)
            while True:
                descriptor = struct.unpack_from("<IIIII", self.data, at)
                if descriptor == (0, 0, 0, 0, 0):
                    break
                dlls.append(self.text_at(descriptor[3]))
                at += 20
        return dlls

    def delay_imported_dlls(self):
        dlls = []
        rva, size = self.directory(DIRECTORY_DELAY_IMPORT)
        if rva and size:
            at = self.offset(rva)
            while True:
                descriptor = struct.unpack_from("<8I", self.data, at)
                if not any(descriptor):
                    break
                dlls.append(self.text_at(descriptor[1]))
                at += 32
        return dlls

    def resources(self, type_id):
        """{id: bytes} of the resources of one numbered type, every language's (the last wins)."""
        rva, size = self.directory(DIRECTORY_RESOURCE)
        if not (rva and size):
            return {}
        root = self.offset(rva)

        def entries(at):
            named, numbered = struct.unpack_from("<HH", self.data, at + 12)
            for i in range(named + numbered):
                name, target = struct.unpack_from("<II", self.data, at + 16 + 8 * i)
                yield name, target

        def leaf(target):
            # Down through the language level to the first data entry.
            while target & 0x80000000:
                target = next(entries(root + (target & 0x7FFFFFFF)))[1]
            data_rva, data_size = struct.unpack_from("<II", self.data, root + target)
            at = self.offset(data_rva)
            return self.data[at:at + data_size]

        found = {}
        for name, target in entries(root):
            if name == type_id and target & 0x80000000:
                for item, item_target in entries(root + (target & 0x7FFFFFFF)):
                    found[item] = leaf(item_target)
        return found

    def computed_checksum(self):
        # The sum of the file's 16-bit words with end-around carry, the checksum field read as
        # zero, plus the file's length.
        data = self.data + b"\0" * (len(self.data) % 2)
        total = 0
        for (word,) in struct.iter_unpack("<H", data):
            total += word
        for (word,) in struct.iter_unpack("<H", self.data[self.checksum_at:self.checksum_at + 4]):
            total -= word
        while total >> 16:
            total = (total & 0xFFFF) + (total >> 16)
        return total + len(self.data)

    def file_versions(self):
        """(major, minor, patch, tweak) of the file and product version of VS_FIXEDFILEINFO."""
        rsrc = [s for s in self.sections if s[0] == ".rsrc"]
        if not rsrc:
            return None
        _, _, _, raw_at, raw_size = rsrc[0]
        at = self.data.find(struct.pack("<I", VS_FIXEDFILEINFO_SIGNATURE), raw_at, raw_at + raw_size)
        if at < 0:
            return None
        _, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", self.data, at)
        split = lambda ms, ls: (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
        return split(file_ms, file_ls), split(product_ms, product_ls)


def local(tag):
    return tag.rsplit("}", 1)[-1]


def check_manifest(image):
    manifests = image.resources(RT_MANIFEST)
    if not check(list(manifests) == [CREATEPROCESS_MANIFEST_RESOURCE_ID],
                 "the program carries manifests %s, not exactly resource %d of type RT_MANIFEST"
                 % (sorted(manifests), CREATEPROCESS_MANIFEST_RESOURCE_ID)):
        return
    try:
        root = ElementTree.fromstring(manifests[CREATEPROCESS_MANIFEST_RESOURCE_ID])
    except ElementTree.ParseError as error:
        check(False, "the manifest is no XML: %s" % error)
        return
    check(root.tag == "{urn:schemas-microsoft-com:asm.v1}assembly" and root.get("manifestVersion") == "1.0",
          "the manifest's root is %s, not an assembly of manifest version 1.0" % root.tag)
    elements = list(root.iter())

    levels = [e.get("level") for e in elements if local(e.tag) == "requestedExecutionLevel"]
    check(levels == ["asInvoker"], "the manifest asks for the execution levels %s, not asInvoker" % levels)
    ui_access = [e.get("uiAccess", "false") for e in elements if local(e.tag) == "requestedExecutionLevel"]
    check(ui_access in ([], ["false"]), "the manifest asks for uiAccess")

    systems = [e.get("Id", "").lower() for e in elements if local(e.tag) == "supportedOS"]
    check(sorted(systems) == sorted(SUPPORTED_OS),
          "the manifest names the Windows versions %s, not %s"
          % ([SUPPORTED_OS.get(s, s) for s in systems], list(SUPPORTED_OS.values())))

    dependencies = [identity.attrib for e in elements if local(e.tag) == "dependentAssembly"
                    for identity in e if local(identity.tag) == "assemblyIdentity"]
    controls = [d for d in dependencies if all(d.get(k, "").lower() == v.lower() for k, v in COMMON_CONTROLS.items())
                and d.get("processorArchitecture") in ("x86", "*")]
    check(len(controls) == 1 and len(dependencies) == 1,
          "the manifest depends on %s, not on common controls 6 alone" % dependencies)

    # The layout is measured for 96 DPI: Windows must scale the program whole.
    aware = [local(e.tag) for e in elements if local(e.tag) in ("dpiAware", "dpiAwareness")]
    check(not aware, "the manifest declares DPI awareness (%s)" % ", ".join(aware))


def check_exe(data, version):
    try:
        image = Image(data)
    except ValueError as error:
        check(False, "vornak.exe is not a PE file: %s" % error)
        return
    check(image.machine == IMAGE_FILE_MACHINE_I386, "machine is 0x%x, not i386" % image.machine)
    check(image.characteristics & IMAGE_FILE_EXECUTABLE_IMAGE, "not marked as an executable")
    check(image.characteristics & IMAGE_FILE_32BIT_MACHINE, "not marked as a 32-bit program")
    if not check(image.magic == PE32_MAGIC, "optional header magic 0x%x is not PE32" % image.magic):
        return
    check(image.subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI, "subsystem %d is not the Windows GUI" % image.subsystem)
    check(image.timestamp == 0, "the link time stamp is set (0x%08x)" % image.timestamp)
    check(image.directory(DIRECTORY_DEBUG) == (0, 0), "the program has a debug directory")
    debug_sections = [s[0] for s in image.sections if s[0].startswith((".debug", "/"))]
    check(not debug_sections, "debug info is left in: %s" % ", ".join(debug_sections))
    check(image.checksum == image.computed_checksum(),
          "the header checksum 0x%08x is not the file's 0x%08x" % (image.checksum, image.computed_checksum()))

    dlls = image.imported_dlls()
    delayed = image.delay_imported_dlls()
    print("vornak.exe imports: %s" % ", ".join(dlls))
    if delayed:
        print("vornak.exe delay-imports: %s" % ", ".join(delayed))
    check(dlls, "the program imports nothing: the import table was not found")
    for dll in dlls + delayed:
        check(dll.upper() in ALLOWED_DLLS, "imports %s, which is not one of Windows' own DLLs" % dll)

    check_manifest(image)

    versions = image.file_versions()
    if check(versions is not None, "no version resource"):
        parts = [int(p) for p in version.split(".")]
        want = tuple(parts + [0] * (4 - len(parts)))
        check(versions[0] == want, "file version %s is not the package's %s" % (versions[0], version))
        check(versions[1] == want, "product version %s is not the package's %s" % (versions[1], version))
    text = ("FileVersion\0".encode("utf-16-le"), version.encode("utf-16-le") + b"\0\0")
    check(re.search(re.escape(text[0]) + b"(\0\0)*" + re.escape(text[1]), data) is not None,
          "the version text \"%s\" is not the FileVersion string" % version)


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    path = argv[1]
    match = re.fullmatch(r"vornak-(\d+(?:\.\d+){0,3})-win32\.zip", os.path.basename(path))
    if not match:
        sys.exit("check_package.py: %s is not named vornak-<version>-win32.zip" % path)
    version = match.group(1)

    with zipfile.ZipFile(path) as archive:
        check(archive.testzip() is None, "an entry's CRC does not match")
        entries = archive.infolist()
        names = [e.filename for e in entries]
        check(names == ENTRIES, "the archive holds %s, not %s" % (names, ENTRIES))
        epoch = os.environ.get("SOURCE_DATE_EPOCH")
        if epoch:
            stamp = time.gmtime(max(int(epoch), 315532800))[:6]
            stamp = stamp[:5] + (stamp[5] // 2 * 2,)  # zip times step by two seconds
            for entry in entries:
                check(entry.date_time == stamp, "%s is dated %s, not %s" % (entry.filename, entry.date_time, stamp))
        for entry in entries:
            check(entry.external_attr == FILE_ATTRIBUTE_ARCHIVE and entry.create_system == 0,
                  "%s carries the building machine's file mode" % entry.filename)
        if "vornak.exe" in names:
            check_exe(archive.read("vornak.exe"), version)

    for problem in problems:
        print("check_package.py: %s" % problem, file=sys.stderr)
    if problems:
        sys.exit(1)
    print("%s: the archive and its vornak.exe %s are as released" % (os.path.basename(path), version))


if __name__ == "__main__":
    main(sys.argv)
