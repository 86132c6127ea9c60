#!/usr/bin/env python3
"""Writes an INI file of at least SIZE bytes in one of three shapes, the same bytes on every run.

Usage: make_ini.py SIZE OUTPUT [SHAPE]    (SIZE in bytes, or with a suffix: 1M = 1,000,000 bytes)

SHAPE php (the default): what a real php.ini has: a [PHP] section first, then [curl] (with its
key commented out, as shipped), then many module sections of comment paragraphs, settings,
commented-out settings and blank lines, in about the proportions of PHP's own php.ini-production.
There is no [openssl] section, so a run has to add one at the end.
SHAPE section: one huge [PHP] section of settings and nothing else, so a run adds both sections.
SHAPE tiny: a [PHP] section of two-byte lines ("a" and a line feed), the most lines per byte.
"""
import sys

WORDS = ("the value of this directive is used when a request arrives and the module has not "
         "been told otherwise; see the manual for details about limits paths timeouts buffers "
         "and the way each setting interacts with the server and the command line").split()

VALUES = ("On", "Off", "0", "1", "128M", "-1", "\"UTF-8\"", "/var/lib/php/sessions", "E_ALL",
          "\"GPCS\"", "30", "localhost", "\"\"", "2048", "C:\\php\\ext", "\"text/html\"")


def comment_paragraph(seed, lines):
    out = []
    for i in range(lines):
        start = (seed * 7 + i * 13) % len(WORDS)
        count = 6 + (seed + i) % 9
        words = [WORDS[(start + k) % len(WORDS)] for k in range(count)]
        out.append("; " + " ".join(words).capitalize() + ("." if i == lines - 1 else ""))
    return out


def module_section(index):
    name = f"module_{index:06d}"
    out = [f"[{name}]"]
    for block in range(3 + index % 4):
        seed = index * 31 + block
        out += comment_paragraph(seed, 2 + seed % 5)
        key = f"{name}.setting_{block:02d}"
        value = VALUES[seed % len(VALUES)]
        # About one setting in three is shipped commented out, as in php.ini-production.
        out.append(f";{key} = {value}" if seed % 3 == 0 else f"{key} = {value}")
        if seed % 4 == 0:
            out.append(f"{key}_limit={seed % 1000}")
        out.append("")
    return out


def head():
    return (["[PHP]", "", ";;;;;;;;;;;;;;;;;;;", "; About php.ini   ;", ";;;;;;;;;;;;;;;;;;;"]
            + comment_paragraph(1, 12) + ["", "engine = On", "short_open_tag = Off",
                                           "memory_limit = 128M", "error_reporting = E_ALL", "",
                                           "[curl]"]
            + comment_paragraph(2, 2) + [";curl.cainfo =", ""])


def parse_size(text):
    units = {"K": 10**3, "M": 10**6, "G": 10**9}
    if text[-1:].upper() in units:
        return int(text[:-1]) * units[text[-1].upper()]
    return int(text)


def php_chunks():
    yield head()
    index = 0
    while True:
        index += 1
        yield module_section(index)


def section_chunks():
    yield ["[PHP]"]
    index = 0
    while True:
        yield [f"setting_{index + i:08d} = {VALUES[(index + i) % len(VALUES)]}" for i in range(1000)]
        index += 1000


def tiny_chunks():
    yield ["[PHP]"]
    while True:
        yield ["a"] * 10000


SHAPES = {"php": php_chunks, "section": section_chunks, "tiny": tiny_chunks}


def main():
    if len(sys.argv) not in (3, 4) or (len(sys.argv) == 4 and sys.argv[3] not in SHAPES):
        sys.exit(__doc__.strip().splitlines()[2])
    target = parse_size(sys.argv[1])
    chunks = SHAPES[sys.argv[3] if len(sys.argv) == 4 else "php"]()
    written = 0
    with open(sys.argv[2], "w", encoding="ascii", newline="\n") as out:
        for lines in chunks:
            chunk = "\n".join(lines) + "\n"
            out.write(chunk)
            written += len(chunk)
            if written >= target:
                break


if __name__ == "__main__":
    main()
