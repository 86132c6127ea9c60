#!/usr/bin/env bash
# The Windows build against real PHP: velmora.exe, run under wine on PHP's php.ini-production with
# the fix most users have tried by hand appended (a curl.cainfo line at the end, in [ffi]), leaves
# a file in which PHP reads both settings as the path the tool printed and every other setting as
# before. PHP reads the file the wine build wrote, as a file.
# Usage: php_client_wine_test.sh <velmora.exe>   (WINEPREFIX in the environment)
set -euo pipefail
exe=$1
production=/usr/lib/php/8.2/php.ini-production
if [ ! -x /usr/bin/php ] || [ ! -f "$production" ]; then
  echo "needs PHP 8.2"
  exit 77  # reported as skipped
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-wine-php-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$exe" "$work/velmora.exe"
{ cat "$production"; printf 'curl.cainfo = "C:\\old\\cacert.pem"\n'; } >"$work/php.ini"

# Every setting PHP knows, one per line, sorted.
settings() {
  php -c "$1" -r '$a = ini_get_all(null, false); ksort($a);
    foreach ($a as $k => $v) { echo $k, "=", str_replace("\n", "\\n", (string)$v), "\n"; }' 2>&1
}
settings "$work/php.ini" >"$work/before"
grep -q '^curl.cainfo=C:\\old\\cacert.pem$' "$work/before" || {
  echo "PHP does not read the hand-made setting before the run:"; grep '^curl' "$work/before"; exit 1; }

# Run from another directory than the tool's (not the file system's root, which wine shows as a
# reparse point, so that the drive check of the cert directory would fail there).
mkdir "$work/elsewhere"
out=$(cd "$work/elsewhere" && WINEDEBUG=-all LANG=C.UTF-8 /usr/lib/wine/wine64 "$work/velmora.exe" | tr -d '\r')
ok=$(printf '%s\n' "$out" | tail -n 1)
case $ok in
  "[OK] Patched php.ini with cert path: "*) cert=${ok#"[OK] Patched php.ini with cert path: "} ;;
  *) echo "the run did not end with [OK]:"; printf '%s\n' "$out"; exit 1 ;;
esac

settings "$work/php.ini" >"$work/after"
for key in curl.cainfo openssl.cafile; do
  grep -qxF "$key=$cert" "$work/after" || {
    echo "PHP reads $key as:"; grep "^$key=" "$work/after"; echo "expected: $cert"; exit 1; }
done
if ! diff <(grep -v -e '^curl.cainfo=' -e '^openssl.cafile=' "$work/before") \
          <(grep -v -e '^curl.cainfo=' -e '^openssl.cafile=' "$work/after"); then
  echo "other settings changed (above)"
  exit 1
fi
echo "PHP reads both settings as $cert, and every other setting as before"
