#!/usr/bin/env bash
# The point of the tool, end to end: PHP refuses a TLS server whose certificate it cannot verify,
# and after the tool has pointed php.ini at a bundle holding that certificate, PHP's curl and its
# ssl:// streams both connect with verification on. The server runs on loopback, bounded in time.
# Usage: tls_handshake_test.sh <built tool>
set -euo pipefail
tool=$1
. "$(dirname "$0")/tls_server.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-tls-XXXXXX")
cleanup() {
  stop_tls_server
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/php"
cp "$tool" "$work/php/velmora"
cp /usr/lib/php/8.2/php.ini-production "$work/php/php.ini"

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=localhost" \
  -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
  -keyout "$work/server.key" -out "$work/server.pem" 2>/dev/null
start_tls_server "$work/server.pem" "$work/server.key"
probe=$(tls_probe)

before=$(php -c "$work/php/php.ini" -r "$probe" 2>&1)
echo "before the tool: $before"
grep -q "^curl failed" <<<"$before" || { echo "curl verified an unknown certificate"; exit 1; }
grep -q "^stream failed" <<<"$before" || { echo "the stream verified an unknown certificate"; exit 1; }

mkdir "$work/php/cert"
cp "$work/server.pem" "$work/php/cert/cert.pem"
"$work/php/velmora" | tail -n 1

after=$(php -c "$work/php/php.ini" -r "$probe" 2>&1)
echo "after the tool: $after"
[ "$after" = $'curl ok\nstream ok' ] || { echo "PHP still cannot verify the server"; exit 1; }
echo "TLS verification works after the patch"
