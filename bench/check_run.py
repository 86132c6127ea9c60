"""Checks that a contender's run did its part of the job, so a broken one cannot score.

Usage: check_run.py CONTENDER PHP_DIR SOURCE OUTPUT

PHP_DIR is the directory it ran on, SOURCE the php.ini it was given, OUTPUT what it printed.
Exits non-zero with the reason when the run fell short.
"""
import os
import sys


def settings(path):
    """The (section, key) -> value pairs of an INI file as PHP would take them, quotes removed."""
    found, section = {}, ""
    with open(path, encoding="latin-1") as text:
        for line in text:
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                section = line[1:-1]
            elif line and not line.startswith(";") and "=" in line:
                key, value = (part.strip() for part in line.split("=", 1))
                if len(value) >= 2 and value[0] == value[-1] == '"':
                    value = value[1:-1]
                found[section, key] = value
    return found


def same_bytes(a, b):
    with open(a, "rb") as first, open(b, "rb") as second:
        return first.read() == second.read()


def main():
    contender, directory, source, output = sys.argv[1:]
    ini = os.path.join(directory, "php.ini")
    cert = os.path.join(directory, "cert", "cert.pem")
    problems = []
    if contender in ("floor", "velmora", "cp"):
        if not same_bytes(os.path.join(directory, "php.ini.bak"), source):
            problems.append("php.ini.bak does not hold the original php.ini")
    if contender in ("floor", "velmora") and not os.path.isdir(os.path.dirname(cert)):
        problems.append("no cert directory")
    if contender in ("velmora", "configparser", "crudini"):
        found = settings(ini)
        for key in (("curl", "curl.cainfo"), ("openssl", "openssl.cafile")):
            if found.get(key) != cert:
                problems.append(f"[{key[0]}] {key[1]} is {found.get(key)!r}, not {cert!r}")
    if contender == "velmora":
        with open(output, encoding="utf-8", errors="replace") as printed:
            lines = printed.read().splitlines()
        if not lines or not lines[-1].startswith("[OK] "):
            problems.append(f"its last line is {lines[-1] if lines else '(nothing)'!r}")
    if problems:
        sys.exit(f"{contender} did not do the job: " + "; ".join(problems))


if __name__ == "__main__":
    main()
