#!/usr/bin/env python3
"""Checks a release's setup program against the release's zip:
    check_setup.py vornak-<version>-setup.exe vornak-<version>-win32.zip
The setup is a 32-bit (PE32, i386) Windows GUI program that runs asInvoker (it installs per user,
with no administrator), names the version of its file name, and carries exactly vornak.exe,
README.md and LICENSE, each byte for byte the zip's, beside its uninstall.exe (a program of the same
kind and version) and the plugin it calls the shell with. Reads the setup's contents with 7z.
Exits 1 with every problem found."""
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zipfile

import check_package
from check_package import check, problems

CARRIED = ["vornak.exe", "README.md", "LICENSE"]
# What the setup makes itself: uninstall.exe (made from the same script), and the plugin that calls
# SHChangeNotify.
OWN = ["uninstall.exe", "$PLUGINSDIR/System.dll"]


def check_setup_image(data, version, what="the setup"):
    try:
        image = check_package.Image(data)
    except ValueError as error:
        check(False, "%s is not a PE file: %s" % (what, error))
        return
    check(image.machine == check_package.IMAGE_FILE_MACHINE_I386, "%s's machine is 0x%x, not i386" % (what, image.machine))
    if not check(image.magic == check_package.PE32_MAGIC, "%s is not PE32" % what):
        return
    check(image.subsystem == check_package.IMAGE_SUBSYSTEM_WINDOWS_GUI, "%s is no Windows GUI program" % what)
    manifests = image.resources(check_package.RT_MANIFEST)
    if check(check_package.CREATEPROCESS_MANIFEST_RESOURCE_ID in manifests, "%s has no manifest" % what):
        root = ElementTree.fromstring(manifests[check_package.CREATEPROCESS_MANIFEST_RESOURCE_ID])
        levels = [e.get("level") for e in root.iter() if check_package.local(e.tag) == "requestedExecutionLevel"]
        check(levels == ["asInvoker"], "%s asks for the execution levels %s, not asInvoker" % (what, levels))
    versions = image.file_versions()
    if check(versions is not None, "%s has no version resource" % what):
        parts = [int(p) for p in version.split(".")]
        check(versions[1] == tuple(parts + [0] * (4 - len(parts))),
              "%s's product version %s is not %s" % (what, versions[1], version))


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    setup, package = argv[1], argv[2]
    match = re.fullmatch(r"vornak-(\d+(?:\.\d+){0,3})-setup\.exe", os.path.basename(setup))
    if not match:
        sys.exit("check_setup.py: %s is not named vornak-<version>-setup.exe" % setup)
    version = match.group(1)
    check(os.path.basename(package) == "vornak-%s-win32.zip" % version,
          "%s is not the zip of version %s" % (package, version))
    with open(setup, "rb") as f:
        check_setup_image(f.read(), version)

    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["7z", "x", "-y", "-o" + folder, setup], check=True, stdout=subprocess.DEVNULL)
        found = sorted(os.path.relpath(os.path.join(d, n), folder).replace(os.sep, "/")
                       for d, _, names in os.walk(folder) for n in names)
        check(found == sorted(CARRIED + OWN), "the setup carries %s, not %s" % (found, sorted(CARRIED + OWN)))
        uninstaller = os.path.join(folder, "uninstall.exe")
        if os.path.isfile(uninstaller):
            with open(uninstaller, "rb") as f:
                check_setup_image(f.read(), version, "the setup's uninstall.exe")
        with zipfile.ZipFile(package) as archive:
            for name in CARRIED:
                path = os.path.join(folder, name)
                if check(os.path.isfile(path), "the setup carries no %s" % name):
                    with open(path, "rb") as f:
                        check(f.read() == archive.read(name), "the setup's %s is not the zip's" % name)

    for problem in problems:
        print("check_setup.py: %s" % problem, file=sys.stderr)
    if problems:
        sys.exit(1)
    print("%s: a per-user setup carrying the zip's %s" % (os.path.basename(setup), ", ".join(CARRIED)))


if __name__ == "__main__":
    main(sys.argv)
