"""The job as a user would script it with Python's configparser: set both keys, write the file.

Usage: python3 configparser_set.py PHP_INI VALUE
"""
import configparser
import sys

path, value = sys.argv[1], sys.argv[2]
# php.ini holds '%' in values and repeats names across its sections; keep key case as written.
config = configparser.ConfigParser(interpolation=None, strict=False)
config.optionxform = str
with open(path, encoding="utf-8") as source:
    config.read_file(source)
for section, key in (("curl", "curl.cainfo"), ("openssl", "openssl.cafile")):
    if not config.has_section(section):
        config.add_section(section)
    config.set(section, key, value)
with open(path, "w", encoding="utf-8") as target:
    config.write(target)
