#!/usr/bin/env bash
# The Windows build's error lines for faults only the host can make under wine: a disk that fills
# up while the new php.ini is written (a small tmpfs), and a folder that cannot be written to
# (immutable), beside a php.ini and a backup that are fine. Each line is checked whole, and
# php.ini must be byte for byte as before. Needs root (mount, chattr): skipped otherwise.
# Usage: error_lines_wine_test.sh <velmora.exe>   (WINEPREFIX in the environment)
set -euo pipefail
exe=$1
[ "$(id -u)" -eq 0 ] || { echo "needs root for mount and chattr"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-wine-errors-XXXXXX")
cleanup() {
  chattr -i "$work/locked" 2>/dev/null || true
  umount "$work/full" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "$1"; exit 1; }
windows() { printf 'Z:%s' "${1//\//\\}"; }

# A php.ini whose new layout is about as large as itself: one long comment line.
original=$'[PHP]\r\n;'$(head -c 60000 /dev/zero | tr '\0' 'x')$'\r\n[curl]\r\n'

# prepare <dir>: the tool, php.ini, its backup and the cert folder in <dir>.
prepare() {
  cp "$exe" "$1/velmora.exe"
  printf '%s' "$original" >"$1/php.ini"
  cp "$1/php.ini" "$1/php.ini.bak"
  mkdir "$1/cert"
}

# expect <dir> <reason>: the run in <dir> ends with the error line for <reason>, php.ini unchanged.
expect() {
  local out
  out=$(cd / && WINEDEBUG=-all LANG=C.UTF-8 /usr/lib/wine/wine64 "$(windows "$1/velmora.exe")" |
    tr -d '\r' | tail -n 1)
  [ "$out" = "[ERROR] Failed to patch php.ini: $2" ] || fail "in $1: $out"$'\n'"expected: $2"
  cmp -s "$1/php.ini" <(printf '%s' "$original") || fail "php.ini in $1 changed"
}

# The disk is full half-way through the new php.ini: room for the tool, php.ini and its backup,
# and less than the new php.ini needs.
mkdir "$work/full"
size=$(( $(stat -c %s "$exe") + 4 * ${#original} ))
mount -t tmpfs -o size=$size tmpfs "$work/full" || { echo "cannot mount a small disk"; exit 77; }
prepare "$work/full"
free=$(df --output=avail -B1 "$work/full" | tail -n 1)
head -c $(( free - ${#original} / 2 )) /dev/zero >"$work/full/filler"
expect "$work/full" \
  "Stream write error on \"$(windows "$work/full/php.ini")\": Disk full."

# The folder cannot be written to, php.ini can: the folder is named.
mkdir "$work/locked"
prepare "$work/locked"
chattr +i "$work/locked" || { echo "cannot make a folder immutable"; exit 77; }
expect "$work/locked" \
  "Unable to create file \"$(windows "$work/locked/php.ini")\": Access denied. The folder \"$(windows "$work/locked")\" cannot be written to: allow writing in it, or run as a user who may, and run again"
echo "error lines as expected"
