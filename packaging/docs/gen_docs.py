#!/usr/bin/python3
"""Makes the documents that list the program's settings from packaging/docs/settings.txt, their
one source, so that the README, the manual page and the example config.ini cannot drift apart.

  gen_docs.py readme README.md [--check]   rewrite (or check) the README's table of settings
  gen_docs.py man OUT.1.gz VERSION         the manual page Qm_ripper(1), gzip-compressed
  gen_docs.py example OUT                  config.ini.example
"""
import gzip
import re
import sys
from pathlib import Path

SOURCE = Path(__file__).with_name("settings.txt")
README_BEGIN = "<!-- settings table: made by packaging/docs/gen_docs.py from packaging/docs/settings.txt -->"
README_END = "<!-- end of the settings table -->"
CODE = re.compile(r"`([^`]*)`")


def read_source():
    """{section: [fields, ...]} from settings.txt."""
    sections, current = {}, None
    for number, line in enumerate(SOURCE.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        if line.startswith("@section "):
            current = sections.setdefault(line.split(None, 1)[1].strip(), [])
            continue
        if current is None:
            sys.exit(f"{SOURCE}:{number}: a line before any @section")
        current.append([field.strip() for field in line.split(" | ")])
    expected = {"Param": 4, "Environment": 2, "Files": 2}
    for name, count in expected.items():
        for fields in sections.get(name, []):
            if len(fields) != count:
                sys.exit(f"{SOURCE}: [{name}] {fields[0]!r} has {len(fields)} fields, not {count}")
    return sections


def readme_table(sections):
    rows = ["| Key | Default | Meaning |", "|---|---|---|"]
    for key, _, shown, meaning in sections["Param"]:
        rows.append(f"| `{key}` | {shown} | {meaning} |")
    return "\n".join(rows)


def readme(path, check):
    text = Path(path).read_text(encoding="utf-8")
    begin, end = text.find(README_BEGIN), text.find(README_END)
    if begin < 0 or end < begin:
        sys.exit(f"{path}: the settings table's markers are missing")
    made = text[: begin + len(README_BEGIN)] + "\n" + readme_table(read_source()) + "\n" + text[end:]
    if check:
        if made != text:
            sys.exit(f"{path}: the settings table differs from {SOURCE}; run: {sys.argv[0]} readme {path}")
        return
    Path(path).write_text(made, encoding="utf-8")


def roff_text(text):
    """Plain roff text: backslashes escaped, code in bold, other than ASCII as \\[uXXXX]."""
    text = text.replace("\\", "\\e")
    text = CODE.sub(lambda m: "\\fB" + m.group(1) + "\\fR", text)
    text = "".join(c if ord(c) < 128 else f"\\[u{ord(c):04X}]" for c in text)
    return "\\&" + text if text[:1] in (".", "'") else text


def man_page(sections, version):
    lines = [
        f'.TH QM_RIPPER 1 "" "Quavermill Ripper {version}" "User Commands"',
        ".SH NAME",
        "Qm_ripper \\- put audio CDs into a Quavermill catalogue server",
        ".SH SYNOPSIS",
        ".B Qm_ripper",
        ".SH DESCRIPTION",
        roff_text("Quavermill Ripper is the desktop tool with which a media library's staff put audio "
                  "CDs into its Quavermill catalogue. An operator inserts a CD and works through the "
                  "three steps of one window: scan (CDDB and MusicBrainz identification, catalogue "
                  "search), rip (every track to MP3 through `lame`, with AccurateRip verification), "
                  "send (ID3 tags written into each file, upload to the chosen catalogue album, then "
                  "the album made available)."),
        ".PP",
        roff_text("The program needs the catalogue server's address: without `adresse_serveur_qm` in "
                  "config.ini it shows where the file is expected and ends. "
                  "/usr/share/doc/quavermill-ripper/config.ini.example lists every setting."),
        ".SH SETTINGS",
        roff_text("Section `[Param]` of config.ini. Integers that are flags are on when not zero."),
    ]
    for key, _, shown, meaning in sections["Param"]:
        lines += [".TP", ".B " + key, roff_text(f"{meaning}. Default: {shown}.")]
    lines.append(".SH ENVIRONMENT")
    for name, meaning in sections["Environment"]:
        lines += [".TP", ".B " + name, roff_text(meaning + ".")]
    lines.append(".SH FILES")
    for name, meaning in sections["Files"]:
        lines += [".TP", ".I " + roff_text(name), roff_text(meaning + ".")]
    lines += [".SH SEE ALSO", ".BR lame (1)"]
    return "\n".join(lines) + "\n"


def man(out, version):
    page = man_page(read_source(), version).encode("ascii")
    # No name and no time in the gzip header, so that the file is the same at every build.
    with open(out, "wb") as raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw,
                                               compresslevel=9, mtime=0) as packed:
        packed.write(page)


def example(out):
    lines = [
        "; config.ini of Quavermill Ripper.",
        "; An installed program reads ~/.config/quavermill-ripper/config.ini; a program run from",
        "; its own folder (or with QM_RIPPER_HOME set) reads the config.ini of that folder.",
        "; Every setting is shown below with its default value, commented out: remove the \";\" in",
        "; front of a line to set it. adresse_serveur_qm must be set.",
        "",
        "[Param]",
    ]
    for key, value, shown, meaning in read_source()["Param"]:
        plain = CODE.sub(lambda m: m.group(1), f"{meaning} (default: {shown})")
        lines += ["", "; " + plain, f";{key}={value}"]
    Path(out).write_text("\n".join(lines) + "\n", encoding="utf-8")


def main(argv):
    if len(argv) >= 2 and argv[0] == "readme":
        readme(argv[1], "--check" in argv[2:])
    elif len(argv) == 3 and argv[0] == "man":
        man(argv[1], argv[2])
    elif len(argv) == 2 and argv[0] == "example":
        example(argv[1])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
