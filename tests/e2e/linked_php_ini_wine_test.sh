#!/usr/bin/env bash
# The Windows build on a php.ini that is a symbolic link of the host, which wine shows as a plain
# file: the file the link names is patched where it lives and the link stays a link, for a link
# into another directory and for one to a file beside it. A plain php.ini reached through a path in
# other letter case, or through a linked directory, is patched in place as before.
# Usage: linked_php_ini_wine_test.sh <velmora.exe>   (WINEPREFIX in the environment)
set -euo pipefail
exe=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-wine-link-XXXXXX")
trap 'rm -rf "$work"' EXIT
original=$'[PHP]\r\nmemory_limit = 128M\r\n[curl]\r\ncurl.cainfo = "C:\\old\\cacert.pem"\r\n'

fail() { echo "$1"; ls -la "$work"/*; exit 1; }

# Runs the tool at the Windows path $1 and prints the cert path its [OK] line names.
run() {
  local out
  out=$(cd "$work" && WINEDEBUG=-all LANG=C.UTF-8 /usr/lib/wine/wine64 "$1" | tr -d '\r' | tail -n 1)
  case $out in
    "[OK] Patched php.ini with cert path: "*) printf '%s' "${out#"[OK] Patched php.ini with cert path: "}" ;;
    *) fail "the run of $1 ended with: $out" ;;
  esac
}

# Checks that the file $1 holds both settings as $2 and keeps its other line.
patched() {
  local lines
  lines=$(tr -d '\r' <"$1")
  grep -qxF "curl.cainfo=$2" <<<"$lines" && grep -qxF "openssl.cafile=$2" <<<"$lines" &&
    grep -qxF "memory_limit=128M" <<<"$lines" || fail "$1 is not patched for $2: $lines"
}

windows() { printf 'Z:%s' "${1//\//\\}"; }

# A link into another directory, and a link to a file beside it.
mkdir "$work/php" "$work/conf" "$work/beside"
printf '%s' "$original" >"$work/conf/real.ini"
ln -s ../conf/real.ini "$work/php/php.ini"
printf '%s' "$original" >"$work/beside/php-8.2.ini"
ln -s php-8.2.ini "$work/beside/php.ini"
for dir in php beside; do
  cp "$exe" "$work/$dir/velmora.exe"
  cert=$(run "$(windows "$work/$dir/velmora.exe")")
  [ -L "$work/$dir/php.ini" ] || fail "$dir/php.ini is no longer a link"
  patched "$work/$dir/php.ini" "$cert"
  cmp -s "$work/$dir/php.ini.bak" <(printf '%s' "$original") || fail "$dir/php.ini.bak is not the original"
done
[ "$(readlink "$work/php/php.ini")" = ../conf/real.ini ] || fail "php/php.ini links elsewhere"
[ "$(readlink "$work/beside/php.ini")" = php-8.2.ini ] || fail "beside/php.ini links elsewhere"
[ "$(find "$work" -name '*.velmora-*' | wc -l)" -eq 0 ] || fail "temporary files were left"

# A plain php.ini, reached in other letter case and through a linked directory.
mkdir "$work/plain"
cp "$exe" "$work/plain/velmora.exe"
ln -s plain "$work/via"
for path in "$(windows "$work/PLAIN/velmora.exe")" "$(windows "$work/via/velmora.exe")"; do
  printf '%s' "$original" >"$work/plain/php.ini"
  cert=$(run "$path")
  [ ! -L "$work/plain/php.ini" ] || fail "plain/php.ini became a link"
  patched "$work/plain/php.ini" "$cert"
done
echo "linked php.ini files are patched where they live and stay links"
