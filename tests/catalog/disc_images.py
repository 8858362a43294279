#!/usr/bin/env python3
"""Discs read from ISO 9660 images, catalogued by a whole unattended check.

Images are made here with xorriso and genisoimage from one sample tree (long
names, deep paths, a name outside ASCII, old dates, a dot file and a dot
directory), with and without Rock Ridge and Joliet. Each image is a drive of
its own; after `quennet /C` every catalogue is read with dbfread and compared
with what isoinfo lists for that image (names as a mounted disc shows them,
directory order, sizes, dates) and, where the names are the tree's own (Rock
Ridge), with the tree itself. Then a folder of images is catalogued as a
changer, with a damaged image and one cut short among them.

The volume labels the images carry come out in quenfind's lines.

usage: disc_images.py QUENNET KORVETT QUENFIND
"""
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import calendar

from dbfread import DBF

QUENNET, KORVETT, QUENFIND = sys.argv[1], sys.argv[2], sys.argv[3]
os.environ["TZ"] = "UTC"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def set_time(path, year, month, day, hours=12, minutes=0, seconds=0):
    stamp = calendar.timegm((year, month, day, hours, minutes, seconds))
    os.utime(path, (stamp, stamp), follow_symlinks=False)


def write(path, text="", year=2001, month=2, day=3):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    set_time(path, year, month, day)


def sample_tree(root):
    write(f"{root}/README.TXT", "read me\n", 1994, 3, 15)
    write(f"{root}/A Long File Name With Spaces, Commas and More.text", "x" * 1000)
    write(f"{root}/\u00fcmlaut.txt", "u")
    write(f"{root}/OLD.TXT", "old", 1985, 5, 6)
    write(f"{root}/ANCIENT.TXT", "older than the packed dates", 1975, 1, 1)
    write(f"{root}/LATE.TXT", "", 2099, 12, 31)
    write(f"{root}/.profile", "dot file")
    write(f"{root}/.cache/skipped.txt", "below a dot directory")
    os.makedirs(f"{root}/EMPTY")
    deep = root
    for level in range(1, 11):
        deep = f"{deep}/level{level:02d}"
    write(f"{deep}/deep.txt", "deep")
    write(f"{root}/DOCS/B.TXT", "b" * 70000)
    write(f"{root}/DOCS/a.txt", "a")
    for directory, _, _ in os.walk(root):
        set_time(directory, 2002, 2, 2)


def run(arguments, **kwargs):
    return subprocess.run(arguments, check=True, capture_output=True, **kwargs)


MONTHS = {m: i for i, m in enumerate(calendar.month_abbr) if m}


def packed_date(year, month, day):
    return "" if year < 1980 or year > 2107 else f"{year:04d}{month:02d}{day:02d}"


def mounted_name(raw, style):
    """A directory record's name as isoinfo prints it, as Linux shows it."""
    if style == "plain":
        name = raw.lower()
        if name.endswith(".;1"):
            name = name[:-3]
        elif name.endswith(";1"):
            name = name[:-2]
        return name.replace(";", ".")
    return raw[:-2] if raw.endswith(";1") else raw


def isoinfo_tree(image, style):
    """{directory: [(name, is_dir, size, date)]} in directory order."""
    # isoinfo knows no UTF-8 for Joliet names: Latin-1 holds the sample's.
    option = {"rr": ["-R"], "joliet": ["-J", "-j", "iso8859-1"], "plain": []}[style]
    encoding = "latin-1" if style == "joliet" else "utf-8"
    out = run(["isoinfo", *option, "-l", "-i", image]).stdout.decode(encoding, "replace")
    tree, current = {}, None
    line_form = re.compile(r"^([d-])\S+\s+\d+\s+\d+\s+\d+\s+(\d+)\s+(\w{3})\s+(\d+)\s+(\d{4})\s+\[[^\]]*\]\s\s(.*?) ?$")
    for line in out.splitlines():
        if line.startswith("Directory listing of "):
            current = line[len("Directory listing of "):].rstrip()
            tree[current] = []
            continue
        m = line_form.match(line)
        if not m or current is None:
            continue
        raw = m.group(6)
        if raw in (".", ".."):
            continue
        is_dir = m.group(1) == "d"
        date = packed_date(int(m.group(5)), MONTHS[m.group(3)], int(m.group(4)))
        tree[current].append((mounted_name(raw, style), is_dir, 0 if is_dir else int(m.group(2)), date))
    return tree


def expected_records(image, style):
    """The catalogue's records in scan order: depth first, dot directories skipped."""
    tree = isoinfo_tree(image, style)
    raw_dirs = list(tree.keys())
    records = []

    def walk(raw_path, shown_path):
        for name, is_dir, size, date in tree.get(raw_path, []):
            if is_dir:
                if name.startswith("."):
                    continue
                # A plain disc's directories are listed by their raw (capital) names.
                child = [d for d in raw_dirs if d.lower() == (raw_path + name + "/").lower()]
                walk(child[0] if child else raw_path + name + "/", shown_path + name + "\\")
            else:
                records.append((name[:12].rstrip(), shown_path[:45].rstrip(), str(size) if size < 10**8 else "********", date))

    walk("/", "\\")
    return records


def tree_records(root):
    """The tree's own files as the catalogue keeps them, as a sorted list."""
    records = []
    for directory, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith(".")]
        rel = os.path.relpath(directory, root)
        shown = "\\" if rel == "." else "\\" + rel.replace("/", "\\") + "\\"
        for name in files:
            info = os.stat(os.path.join(directory, name))
            t = __import__("time").gmtime(info.st_mtime)
            records.append((name[:12].rstrip(), shown[:45].rstrip(), str(info.st_size),
                            packed_date(t.tm_year, t.tm_mon, t.tm_mday)))
    return sorted(records)


def catalogue_records(data, name):
    table = DBF(os.path.join(data, "DISKINFO", name), encoding="cp437", char_decode_errors="replace")
    rows = []
    for r in table:
        date = r["DATE"].strftime("%Y%m%d") if r["DATE"] else ""
        size = "********" if r["SIZE"] is None else str(int(r["SIZE"]))
        rows.append((r["FILENAME"], r["PATH"], size, date))
    return rows


def changer_names(data):
    return [(r["DRIVELTR"], int(r["DISKNUM"]), r["NDXFILE"]) for r in DBF(os.path.join(data, "CTL", "_MDC.DBF"))]


def as_cp437(text):
    return text.encode("cp437", "replace").decode("cp437").replace("?", "_")


def main():
    work = tempfile.mkdtemp(prefix="quennet-images-")
    try:
        tree = os.path.join(work, "tree")
        sample_tree(tree)
        images = os.path.join(work, "images")
        os.makedirs(images)
        makers = {
            "xorriso_rr_joliet": (["xorriso", "-as", "mkisofs", "-R", "-J", "-joliet-long", "-V", "RR_AND_JOLIET"], "rr"),
            "xorriso_joliet": (["xorriso", "-as", "mkisofs", "--norock", "-J", "-joliet-long"], "joliet"),
            "xorriso_plain": (["xorriso", "-as", "mkisofs", "--norock"], "plain"),
            "genisoimage_rr": (["genisoimage", "-quiet", "-R", "-D", "-V", "GENISO_RR"], "rr"),
            "genisoimage_joliet": (["genisoimage", "-quiet", "-D", "-J", "-joliet-long"], "joliet"),
            "genisoimage_plain": (["genisoimage", "-quiet", "-D"], "plain"),
        }
        letters = "EFGHIJ"
        drives = []
        tree_sets = {}
        for letter, (name, (command, style)) in zip(letters, makers.items()):
            # A file named after the maker gives each image a root listing
            # of its own; equal listings would be one disc.
            marker = os.path.join(tree, name.upper()[:8] + "." + name[-3:].upper())
            write(marker, name)
            image = os.path.join(images, name + ".iso")
            run([*command, "-o", image, tree])
            tree_sets[name] = [tuple(as_cp437(x) for x in r) for r in tree_records(tree)]
            os.remove(marker)
            drives.append((letter, name, image, style))

        # A file over 4 GB (several extents on the disc), from a sparse source.
        # The image is written only up to its directories and small files;
        # the rest, that file's zeros, is left a hole of the same length.
        big_tree = os.path.join(work, "big")
        write(os.path.join(big_tree, "SMALL.TXT"), "small", 2003, 4, 5)
        with open(os.path.join(big_tree, "ZZ_HUGE.BIN"), "wb") as f:
            f.truncate(4_700_000_000)
        set_time(os.path.join(big_tree, "ZZ_HUGE.BIN"), 2004, 5, 6)
        big_image = os.path.join(images, "big.iso")
        maker = subprocess.Popen(["xorriso", "-as", "mkisofs", "-R", "-J", "-iso-level", "3", "-V", "BIG", "-o", "-",
                                  big_tree], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        with open(big_image, "wb") as f:
            f.write(maker.stdout.read(4 * 1024 * 1024))
            f.truncate(4_800_000_000)
        maker.kill()
        maker.wait()

        # genisoimage records local times with their offset from UTC: made in
        # Tokyo (+9 hours), 20:00 UTC on 3 February is 05:00 on the 4th there.
        zone_tree = os.path.join(work, "zone")
        write(os.path.join(zone_tree, "EVENING.TXT"), "late", 2001, 2, 3)
        set_time(os.path.join(zone_tree, "EVENING.TXT"), 2001, 2, 3, 20, 0, 0)
        zone_image = os.path.join(images, "tokyo.iso")
        run(["genisoimage", "-quiet", "-R", "-o", zone_image, zone_tree], env=dict(os.environ, TZ="Asia/Tokyo"))

        data = os.path.join(work, "data")
        run([KORVETT, *sum((["--drive", f"{l}={img}"] for l, _, img, _ in drives), []), "--drive", f"L={big_image}",
             "--drive", f"M={zone_image}", data])
        out = run([QUENNET, "/C"], cwd=data, stdin=subprocess.DEVNULL).stdout.decode("cp437")
        check("(" not in out, f"no drive problem told: {out!r}")
        seen = {letter: catalogue for letter, _, catalogue in changer_names(data)}
        for letter, name, image, style in drives:
            tree_set = tree_sets[name]
            got = catalogue_records(data, seen[letter])
            want = [tuple(as_cp437(x) for x in r) for r in expected_records(image, style)]
            check(got == want, f"{name}: catalogue\n  got  {got}\n  want {want}")
            if style == "rr":
                check(sorted(got) == tree_set, f"{name}: against the tree\n  got  {sorted(got)}\n  want {tree_set}")
            elif style == "joliet":
                check(len(got) == len(tree_set), f"{name}: {len(got)} records for {len(tree_set)} files")
        # Files dated before 1980 keep an empty date; the rest their own.
        rr = catalogue_records(data, seen["E"])
        check(("ANCIENT.TXT", "\\", "27", "") in rr, "a file of 1975 has an empty date")
        check(("OLD.TXT", "\\", "3", "19850506") in rr, "a file of 1985 keeps its date")

        big = catalogue_records(data, seen["L"])
        check(big == [("SMALL.TXT", "\\", "5", "20030405"), ("ZZ_HUGE.BIN", "\\", "********", "20040506")],
              f"a file over 4 GB: {big}")
        zone = catalogue_records(data, seen["M"])
        check(zone == [("EVENING.TXT", "\\", "4", "20010203")], f"the disc's own offset applied: {zone}")
        # The library keeps the whole size, and the label.
        with sqlite3.connect(os.path.join(data, "LIBRARY.DB")) as library:
            sizes = library.execute("SELECT size FROM file WHERE name = 'ZZ_HUGE.BIN'").fetchall()
            label = library.execute("SELECT label FROM disc WHERE catalogue = ?", (seen["L"],)).fetchall()
        check(sizes == [(4_700_000_000,)], f"the library's size of the big file: {sizes}")
        check(label == [("BIG",)], f"disc.label of the big image: {label}")

        # Each disc's volume label, kept by the library, follows its matches.
        found = subprocess.run([QUENFIND, "README.TXT"], cwd=data, capture_output=True,
                               stdin=subprocess.DEVNULL).stdout.decode("utf-8", "replace")
        labels = {"E": "RR_AND_JOLIET", "F": "ISOIMAGE", "G": "ISOIMAGE", "H": "GENISO_RR", "I": "CDROM",
                  "J": "CDROM"}
        for letter, catalogue in seen.items():
            if letter not in labels:
                continue
            lines = [l for l in found.splitlines() if l.startswith(catalogue)]
            check(lines and lines[0].endswith(f"[{labels[letter]}]"), f"drive {letter} label in {lines}")
        csv = subprocess.run([QUENFIND, "--csv", "README.TXT"], cwd=data, capture_output=True,
                             stdin=subprocess.DEVNULL).stdout.decode("utf-8", "replace")
        check(f"{seen['E']},E,0,\\README.TXT,8,1994-03-15,RR_AND_JOLIET\r\n" in csv, f"label in CSV: {csv!r}")

        # A second check knows every disc again.
        again = run([QUENNET, "/C"], cwd=data, stdin=subprocess.DEVNULL).stdout.decode("cp437")
        check(again.count(" - verified.") == len(drives) + 2, f"second check verifies every image: {again!r}")

        # A folder of images as a changer of six slots: a good image, one cut
        # short, one of garbage, one more good image, a UDF-only image, and a
        # slot past the last image. Slots run in name order.
        folder = os.path.join(work, "changer")
        os.makedirs(folder)
        shutil.copy(os.path.join(images, "xorriso_rr_joliet.iso"), os.path.join(folder, "1-first.iso"))
        with open(os.path.join(images, "genisoimage_rr.iso"), "rb") as f:
            whole = f.read()
        with open(os.path.join(folder, "2-cut-short.iso"), "wb") as f:
            f.write(whole[:36 * 1024])
        with open(os.path.join(folder, "3-garbage.ISO"), "wb") as f:
            f.write(bytes((i * 7919) % 251 for i in range(300000)))
        shutil.copy(os.path.join(images, "xorriso_plain.iso"), os.path.join(folder, "4-last.iso"))
        udf = os.path.join(folder, "5-udf.iso")
        with open(udf, "wb") as f:
            f.truncate(4 * 1024 * 1024)
        run(["mkudffs", "--media-type=hd", "--blocksize=2048", "--label=UDFONLY", udf])
        changer = os.path.join(work, "changer-data")
        run([KORVETT, "--changer", f"K:6={folder}", changer])
        out = run([QUENNET, "/C"], cwd=changer, stdin=subprocess.DEVNULL).stdout.decode("cp437")
        lines = out.splitlines()
        check(lines[4] == "Indexing K:\\", f"slot 1 catalogued: {lines[:5]}")
        cut = [l for l in lines if l.startswith("Checking drive K: Disk 2")]
        garbage = [l for l in lines if l.startswith("Checking drive K: Disk 3")]
        check(cut and "2-cut-short.iso: not a readable ISO 9660 disc" in cut[0], f"cut short told: {cut}")
        check(garbage and "3-garbage.ISO: not a readable ISO 9660 disc" in garbage[0], f"garbage told: {garbage}")
        udf_line = [l for l in lines if l.startswith("Checking drive K: Disk 5")]
        check(udf_line and "5-udf.iso: a UDF disc; only ISO 9660 discs are read" in udf_line[0], f"UDF told: {udf_line}")
        slots = changer_names(changer)
        check([s[1] for s in slots] == [1, 2, 3, 4, 5, 6], f"six slots: {slots}")
        check(slots[1][2] == slots[2][2] == slots[4][2] == slots[5][2],
              f"damaged and UDF images and the empty slot are one empty disc: {slots}")
        check(catalogue_records(changer, slots[1][2]) == [], "the empty disc has no records")
        first = catalogue_records(changer, slots[0][2])
        check(first == [tuple(as_cp437(x) for x in r) for r in expected_records(os.path.join(folder, "1-first.iso"), "rr")],
              f"slot 1 as its image: {first}")
        last = catalogue_records(changer, slots[3][2])
        check(last == [tuple(as_cp437(x) for x in r) for r in expected_records(os.path.join(folder, "4-last.iso"), "plain")],
              f"slot 4 as its image: {last}")
        # Lines of the drive file that are not understood are told once, by
        # their numbers, and the rest of the file still serves.
        with open(os.path.join(changer, "CTL", "DRIVES"), "a") as f:
            f.write("Q /nowhere\nk images=/elsewhere\n")
        lines_before = sum(1 for _ in open(os.path.join(changer, "CTL", "DRIVES"))) - 2
        again = run([QUENNET, "/C"], cwd=changer, stdin=subprocess.DEVNULL).stdout.decode("cp437")
        check(again.count(" - verified.") == 6, f"second changer check verifies every slot: {again!r}")
        told = re.findall(r"\(CTL/DRIVES line (\d+): ([^)]*)\)", again)
        check([int(n) for n, _ in told] == [lines_before + 1, lines_before + 2], f"bad lines told once: {told}")

        # A real changer's command as the README gives it: the changer table
        # counts slots from 1, "eject -c" from 0.
        bin_dir = os.path.join(work, "bin")
        os.makedirs(bin_dir)
        log = os.path.join(work, "eject.log")
        with open(os.path.join(bin_dir, "eject"), "w") as f:
            f.write(f"#!/bin/sh\necho \"$*\" >> '{log}'\n")
        os.chmod(os.path.join(bin_dir, "eject"), 0o755)
        device_data = os.path.join(work, "device-data")
        run([KORVETT, "--command", "eject -c $((%DISKNUM% - 1)) /dev/sr0", "--changer", "E:3", device_data])
        env = dict(os.environ, PATH=bin_dir + ":" + os.environ["PATH"])
        run([QUENNET, "/C"], cwd=device_data, stdin=subprocess.DEVNULL, env=env)
        with open(log) as f:
            check(f.read() == "-c 0 /dev/sr0\n-c 1 /dev/sr0\n-c 2 /dev/sr0\n", "eject -c takes slots from 0")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} failures")
        sys.exit(1)
    print("all images catalogued as their trees")


main()
