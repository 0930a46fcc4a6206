#!/usr/bin/python3
"""Checks that the calculator installs, and packages, where the desktop looks.

    check_install.py install BUILD_DIR SCRATCH SOURCE_DIR
        cmake --install BUILD_DIR into the empty folder SCRATCH (as DESTDIR,
        prefix /usr), then checks the tree.
    check_install.py make-deb BUILD_DIR OUT_DIR
        makes the Debian package with CPack into the empty folder OUT_DIR.
    check_install.py deb OUT_DIR SCRATCH SOURCE_DIR VERSION
        unpacks the package in OUT_DIR into the empty folder SCRATCH
        (dpkg-deb -x), checks the tree and the package's control fields
        (among them what it depends on and recommends).

The tree must hold exactly: the program in usr/bin, the desktop entry in
usr/share/applications, the AppStream metainfo in usr/share/metainfo, the
icon in the hicolor theme (the window's own SVG as the scalable icon, and
32x32 and 64x64 PNGs drawn from it), the manual page, the copyright and the
changelog. The desktop entry and the metainfo must validate in place and
point at each other, at the program and at the icon.

CMAKE and CPACK in the environment name the cmake and cpack to run.
"""

import configparser
import glob
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

APP_ID = "it.calcolatrice.Calcolatrice"
PROGRAM = "calcolatrice"
HICOLOR = "usr/share/icons/hicolor"

EXPECTED_FILES = {
    f"usr/bin/{PROGRAM}",
    f"usr/share/applications/{APP_ID}.desktop",
    f"usr/share/metainfo/{APP_ID}.metainfo.xml",
    f"{HICOLOR}/scalable/apps/{APP_ID}.svg",
    f"{HICOLOR}/32x32/apps/{APP_ID}.png",
    f"{HICOLOR}/64x64/apps/{APP_ID}.png",
    f"usr/share/man/man1/{PROGRAM}.1.gz",
    f"usr/share/doc/{PROGRAM}/copyright",
    f"usr/share/doc/{PROGRAM}/changelog.gz",
}

# Points of the icon (in its 32x32 drawing) and their colours: the middle of
# the yellow display and of the red clear key.
ICON_POINTS = [((16.5, 7.0), "FFFF40"), ((9.0, 26.5), "C00000")]

# What the package must depend on: the libraries it links (found by
# dpkg-shlibdeps) and what it loads at run time.
REQUIRED_DEPENDS = {"libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6",
                    "libqt6svg6", "fonts-dseg", "fonts-dejavu-core"}
# What it recommends: Qt's Wayland platform, to run natively on a Wayland desktop.
REQUIRED_RECOMMENDS = {"qt6-wayland"}


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(*argv, **kwargs):
    result = subprocess.run(argv, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        raise Failure(f"{' '.join(argv)} failed ({result.returncode}):\n{result.stdout}{result.stderr}")
    return result.stdout


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def pixel(path, x, y):
    """The colour of one pixel as RRGGBB, read by ImageMagick."""
    text = run("convert", path, "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-")
    match = re.search(r"#([0-9A-Fa-f]{6})", text)
    check(match is not None, f"cannot read pixel {x},{y} of {path}: {text}")
    return match.group(1).upper()


def check_tree(root, source_dir):
    found = set()
    for folder, _, files in os.walk(root):
        for name in files:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    check(found == EXPECTED_FILES,
          f"installed files differ: missing {sorted(EXPECTED_FILES - found)}, "
          f"unexpected {sorted(found - EXPECTED_FILES)}")

    program = os.path.join(root, "usr/bin", PROGRAM)
    with open(program, "rb") as f:
        check(f.read(4) == b"\x7fELF", f"{program} is not an ELF program")
    check(os.access(program, os.X_OK), f"{program} is not executable")

    desktop = os.path.join(root, "usr/share/applications", APP_ID + ".desktop")
    run("desktop-file-validate", desktop)
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(desktop, encoding="utf-8")
    keys = entry["Desktop Entry"]
    check(keys.get("Exec", "").split()[:1] == [PROGRAM], f"Exec is {keys.get('Exec')!r}, not {PROGRAM!r}")
    check(keys.get("Icon") == APP_ID, f"Icon is {keys.get('Icon')!r}, not {APP_ID!r}")

    # validate-tree also checks that the metainfo's launchable is installed.
    run("appstreamcli", "validate-tree", "--no-net", "--strict", root)
    metainfo = ET.parse(os.path.join(root, "usr/share/metainfo", APP_ID + ".metainfo.xml")).getroot()
    check(metainfo.findtext("id") == APP_ID, f"metainfo id is {metainfo.findtext('id')!r}")
    check(metainfo.findtext("launchable[@type='desktop-id']") == APP_ID + ".desktop",
          "the metainfo does not launch the desktop entry")
    check(metainfo.findtext("provides/binary") == PROGRAM, "the metainfo does not provide the program")

    with open(os.path.join(source_dir, "window/resources/icon.svg"), "rb") as f:
        own_icon = f.read()
    with open(os.path.join(root, HICOLOR, "scalable/apps", APP_ID + ".svg"), "rb") as f:
        check(f.read() == own_icon, "the scalable icon is not the window's icon")
    for size in (32, 64):
        png = os.path.join(root, HICOLOR, f"{size}x{size}/apps", APP_ID + ".png")
        check(png_size(png) == (size, size), f"{png} is {png_size(png)}, not {size}x{size}")
        for (x, y), colour in ICON_POINTS:
            px, py = int(x * size / 32), int(y * size / 32)
            got = pixel(png, px, py)
            check(got == colour, f"{png} at {px},{py} is #{got}, not #{colour} as the icon draws it")

    with gzip.open(os.path.join(root, "usr/share/man/man1", PROGRAM + ".1.gz"), "rt", encoding="utf-8") as f:
        check(f.readline().startswith(".TH CALCOLATRICE 1"), "the manual page does not start as one")


def install(build_dir, scratch, source_dir):
    fresh(scratch)
    run(os.environ.get("CMAKE", "cmake"), "--install", build_dir, "--prefix", "/usr", env=dict(os.environ, DESTDIR=scratch))
    check_tree(scratch, source_dir)
    print(f"installed into {scratch}: everything in place")


def make_deb(build_dir, out_dir):
    fresh(out_dir)
    run(os.environ.get("CPACK", "cpack"), "-G", "DEB", "--config", os.path.join(build_dir, "CPackConfig.cmake"), "-B", out_dir)
    debs = glob.glob(os.path.join(out_dir, "*.deb"))
    check(len(debs) == 1, f"expected one package in {out_dir}, found {debs}")
    print(f"made {debs[0]}")


def check_deb(out_dir, scratch, source_dir, version):
    debs = glob.glob(os.path.join(out_dir, "*.deb"))
    check(len(debs) == 1, f"expected one package in {out_dir}, found {debs}")
    deb = debs[0]
    fresh(scratch)
    run("dpkg-deb", "-x", deb, scratch)
    check_tree(scratch, source_dir)

    fields = {}
    for name in ("Package", "Version", "Architecture", "Section", "Maintainer", "Description", "Depends",
                 "Recommends"):
        fields[name] = run("dpkg-deb", "-f", deb, name).strip()
    arch = run("dpkg", "--print-architecture").strip()
    expected = {"Package": PROGRAM, "Version": version, "Architecture": arch, "Section": "utils"}
    for name, value in expected.items():
        check(fields[name] == value, f"control field {name} is {fields[name]!r}, not {value!r}")
    check(re.fullmatch(r".+ <[^@<>\s]+@[^@<>\s]+>", fields["Maintainer"]),
          f"Maintainer {fields['Maintainer']!r} is not 'Name <address>'")
    check(len(fields["Description"].splitlines()) > 1, "the description has no long part")
    for name, required in (("Depends", REQUIRED_DEPENDS), ("Recommends", REQUIRED_RECOMMENDS)):
        named = {re.split(r"[\s(]", alternative.strip())[0]
                 for clause in fields[name].split(",") for alternative in clause.split("|")}
        check(required <= named, f"{name} lacks {sorted(required - named)}: {fields[name]!r}")
    print(f"{os.path.basename(deb)}: files in place; Depends: {fields['Depends']}; "
          f"Recommends: {fields['Recommends']}")


def main():
    commands = {"install": (install, 3), "make-deb": (make_deb, 2), "deb": (check_deb, 4)}
    if len(sys.argv) < 2 or sys.argv[1] not in commands or len(sys.argv) - 2 != commands[sys.argv[1]][1]:
        print(__doc__, file=sys.stderr)
        return 2
    function, _ = commands[sys.argv[1]]
    try:
        function(*sys.argv[2:])
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
