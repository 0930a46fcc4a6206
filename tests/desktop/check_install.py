#!/usr/bin/python3
"""Checks that the calculator installs, and packages, where the desktop looks.

    check_install.py install BUILD_DIR SCRATCH SOURCE_DIR
        cmake --install BUILD_DIR into the empty folder SCRATCH (as DESTDIR,
        prefix /usr), then checks the tree.
    check_install.py make-deb BUILD_DIR OUT_DIR
        makes the Debian package with CPack into the empty folder OUT_DIR,
        twice, the generated files remade in between, and checks that the
        two are the same to the bit (SOURCE_DATE_EPOCH set as a packager
        sets it).
    check_install.py deb OUT_DIR SCRATCH SOURCE_DIR VERSION
        unpacks the package in OUT_DIR into the empty folder SCRATCH
        (dpkg-deb -x), checks the tree and the package's control fields
        (among them what it depends on and recommends).

The tree must hold exactly: the program in usr/bin, the desktop entry in
usr/share/applications, the AppStream metainfo in usr/share/metainfo, the
icon in the hicolor theme (the window's own SVG as the scalable icon, and
32x32 and 64x64 PNGs drawn from it), the manual page, the copyright and the
changelog. The desktop entry and the metainfo must validate in place, say
what they must (ENTRY_VALUES, the metainfo's values), and point at each
other, at the program and at the icon; compressed files carry no name nor
time of their own.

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
import time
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

# What the desktop entry must say, key by key: the menu starts the program
# as a window of its own (no terminal beside it), shows it among the
# calculators, and knows its windows by their class.
ENTRY_VALUES = {
    "Type": "Application",
    "Name": "Calcolatrice",
    "Exec": PROGRAM,
    "Icon": APP_ID,
    "Terminal": "false",
    "Categories": "Utility;Calculator;",
    "StartupWMClass": PROGRAM,
}
# Keys that would hide it from the menu, or show it only on some desktops.
ENTRY_FORBIDDEN = ("NoDisplay", "Hidden", "OnlyShowIn", "NotShowIn", "DBusActivatable")

# A fixed time for the package's files, as a packager gives it.
SOURCE_DATE_EPOCH = "1700000000"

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
    for key, value in ENTRY_VALUES.items():
        check(keys.get(key) == value, f"the desktop entry's {key} is {keys.get(key)!r}, not {value!r}")
    for key in ENTRY_FORBIDDEN:
        check(key not in keys, f"the desktop entry has {key}={keys.get(key)!r}")
    check(keys.get("Comment") and keys.get("Comment[en]"), "the desktop entry has no Comment in Italian and English")

    # validate-tree also checks that the metainfo's launchable is installed.
    run("appstreamcli", "validate-tree", "--no-net", "--strict", root)
    metainfo = ET.parse(os.path.join(root, "usr/share/metainfo", APP_ID + ".metainfo.xml")).getroot()
    check(metainfo.findtext("id") == APP_ID, f"metainfo id is {metainfo.findtext('id')!r}")
    check(metainfo.findtext("launchable[@type='desktop-id']") == APP_ID + ".desktop",
          "the metainfo does not launch the desktop entry")
    check(metainfo.findtext("provides/binary") == PROGRAM, "the metainfo does not provide the program")
    check(metainfo.get("type") == "desktop-application", f"the metainfo's type is {metainfo.get('type')!r}")
    check(metainfo.findtext("name") == "Calcolatrice", f"the metainfo's name is {metainfo.findtext('name')!r}")
    categories = [c.text for c in metainfo.findall("categories/category")]
    check(categories == ["Utility", "Calculator"], f"the metainfo's categories are {categories}")
    # The summary in English, the default language, and in Italian, each
    # marked as what it is.
    lang = "{http://www.w3.org/XML/1998/namespace}lang"
    summaries = {element.get(lang): element.text for element in metainfo.findall("summary")}
    check(summaries == {None: "Exact pocket calculator", "it": "Calcolatrice tascabile esatta"},
          f"the metainfo's summaries by language are {summaries}")
    releases = [r.get("version") for r in metainfo.findall("releases/release")]
    check(releases[:1] == [version_of(source_dir)], f"the metainfo's newest release is {releases[:1]}, "
          f"not the project's version {version_of(source_dir)}")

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
        manual = f.read()
    check(manual.startswith(".TH CALCOLATRICE 1"), "the manual page does not start as one")
    # What the two clear keys do, which a user looks up: C everything, AC the number keyed.
    for said in ("\nC clears everything", "AC clears the number being keyed"):
        check(said in manual, f"the manual page does not say {said.strip()!r}")
    for name in sorted(found):
        if name.endswith(".gz"):
            check_gzip_plain(os.path.join(root, name))


def check_gzip_plain(path):
    """A gzip file whose header holds neither a file name nor a time, so
    that it depends on its content alone (gzip -n)."""
    with open(path, "rb") as f:
        header = f.read(10)
    check(header[:3] == b"\x1f\x8b\x08", f"{path} is not gzip")
    flags, mtime = header[3], struct.unpack("<I", header[4:8])[0]
    check(not flags & 0x08, f"{path} carries the name of the file it was made from")
    check(mtime == 0, f"{path} carries a time ({mtime})")


def version_of(source_dir):
    with open(os.path.join(source_dir, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(calcolatrice VERSION (\S+)", f.read()).group(1)


def install(build_dir, scratch, source_dir):
    fresh(scratch)
    run(os.environ.get("CMAKE", "cmake"), "--install", build_dir, "--prefix", "/usr", env=dict(os.environ, DESTDIR=scratch))
    check_tree(scratch, source_dir)
    print(f"installed into {scratch}: everything in place")


def make_deb(build_dir, out_dir):
    """Makes the package twice, each time from files generated afresh, a
    second apart at least, and keeps the first once the two are the same."""
    made = []
    for attempt in ("first", "second"):
        if made:
            time.sleep(1.1)  # a later second, for anything that would stamp the time
        remake_generated_files(build_dir)
        folder = out_dir if attempt == "first" else out_dir + ".again"
        fresh(folder)
        run(os.environ.get("CPACK", "cpack"), "-G", "DEB", "--config", os.path.join(build_dir, "CPackConfig.cmake"),
            "-B", folder, env=dict(os.environ, SOURCE_DATE_EPOCH=SOURCE_DATE_EPOCH))
        debs = glob.glob(os.path.join(folder, "*.deb"))
        check(len(debs) == 1, f"expected one package in {folder}, found {debs}")
        with open(debs[0], "rb") as f:
            made.append(f.read())
    check(made[0] == made[1], "the package is not reproducible: made twice from the same sources, "
          "with the same SOURCE_DATE_EPOCH, the two differ")
    shutil.rmtree(out_dir + ".again")
    print(f"made {glob.glob(os.path.join(out_dir, '*.deb'))[0]}, twice the same")


def remake_generated_files(build_dir):
    """Removes what the build generated for the package (compressed manual
    page and changelog, icons) and has the build make it again."""
    data = os.path.join(build_dir, "data")
    for path in glob.glob(os.path.join(data, "*.gz")) + glob.glob(os.path.join(data, "icons", "*", "*.png")):
        os.remove(path)
    run(os.environ.get("CMAKE", "cmake"), "--build", build_dir, "--target", "calc_desktop_data")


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
