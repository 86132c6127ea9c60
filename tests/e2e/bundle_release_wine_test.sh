#!/usr/bin/env bash
# The release zip with the certificate bundle, as a user takes it: its cert\cert.pem holds exactly
# the certificates of Debian's ca-certificates package (the files of its mozilla folder, each named
# by the comment line before it, in name order, with CR LF line ends); unpacked into a folder that
# holds PHP's php.ini-production, velmora.exe run there under wine ends with [OK] and leaves the
# bundle as it was. Then PHP, pointed at that bundle, refuses a loopback server whose chain ends at
# a root of an organisation's own, with PHP's "unable to get local issuer certificate", and accepts
# it once that root is appended to cert.pem as USAGE.txt tells.
# Usage: bundle_release_wine_test.sh <velmora-...-with-bundle.zip>   (WINEPREFIX in the environment)
set -euo pipefail
zip=$(realpath -- "$1")
. "$(dirname "$0")/tls_server.sh"
production=/usr/lib/php/8.2/php.ini-production
mozilla=/usr/share/ca-certificates/mozilla
if [ ! -x /usr/bin/php ] || [ ! -f "$production" ]; then
  echo "needs PHP 8.2"
  exit 77  # reported as skipped
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-bundle-XXXXXX")
cleanup() {
  stop_tls_server
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$*"; exit 1; }

mkdir "$work/php"
cp "$production" "$work/php/php.ini"
(cd "$work/php" && cmake -E tar xf "$zip")
bundle=$work/php/cert/cert.pem

# The bundle against the package's files: split into its certificates, each written to
# split/<n>.pem with its comment line's name in split/names; anything else in it fails the split.
# Name order is the byte order of the names.
! grep -q -v $'\r$' "$bundle" || fail "cert.pem has a line that does not end with CR LF"
mkdir "$work/split" && : >"$work/split/names"
tr -d '\r' <"$bundle" | awk -v dir="$work/split" '
  BEGIN { state = "name" }
  state == "name" && /^# / { name = substr($0, 3); state = "begin"; next }
  state == "begin" && $0 == "-----BEGIN CERTIFICATE-----" { n++; state = "body" }
  state == "body" {
    print > (dir "/" n ".pem")
    if ($0 == "-----END CERTIFICATE-----") {
      close(dir "/" n ".pem")
      print name > (dir "/names")
      state = "name"
    }
    next
  }
  { print "cert.pem line " NR " is out of place: " $0; bad = 1; exit }
  END {
    if (!bad && state != "name") { print "cert.pem ends inside a certificate"; bad = 1 }
    exit bad
  }
' || fail "cert.pem is not a list of named certificates"
(cd "$mozilla" && ls -1 -- *.crt | LC_ALL=C sort) >"$work/package-names"
diff "$work/package-names" "$work/split/names" >"$work/names.diff" ||
  fail "cert.pem names other certificates than the package's, or in another order (< package," \
    "> cert.pem): $(cat "$work/names.diff")"
# Each certificate as the package has it, to the byte (so with its fingerprint); and each one read
# by OpenSSL.
count=0
while IFS= read -r name; do
  count=$((count + 1))
  cmp -s "$work/split/$count.pem" "$mozilla/$name" ||
    fail "certificate $count in cert.pem is not $name"
done <"$work/split/names"
[ "$count" -gt 100 ] || fail "cert.pem holds only $count certificates"
parsed=$(openssl storeutl -noout -certs "$bundle" 2>&1) ||
  fail "OpenSSL cannot read cert.pem: $parsed"
[ "$(tail -n 1 <<<"$parsed")" = "Total found: $count" ] || fail "OpenSSL reads in cert.pem: $parsed"
echo "cert.pem holds the $count certificates of $mozilla, in name order"

# The tool from the zip, run from another directory than its own.
sha256sum "$bundle" >"$work/bundle.sum"
mkdir "$work/elsewhere"
out=$(cd "$work/elsewhere" &&
  WINEDEBUG=-all LANG=C.UTF-8 /usr/lib/wine/wine64 "$work/php/velmora.exe" | tr -d '\r')
case $(printf '%s\n' "$out" | tail -n 1) in
  "[OK] Patched php.ini with cert path: "*'\php\cert\cert.pem') ;;
  *) fail "the run did not end with [OK] for the bundle: $out" ;;
esac
sha256sum --quiet -c "$work/bundle.sum" || fail "the run changed cert.pem"
echo "velmora.exe from the zip patched php.ini and left the bundle as it was"

# A root of the organisation's own, and a server certificate it issued.
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Velmora Test Root" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign" \
  -keyout "$work/root.key" -out "$work/root.pem" 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=localhost" \
  -CA "$work/root.pem" -CAkey "$work/root.key" \
  -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" -addext "basicConstraints=CA:FALSE" \
  -keyout "$work/server.key" -out "$work/server.pem" 2>/dev/null
start_tls_server "$work/server.pem" "$work/server.key"
probe=$(tls_probe)
connect() {
  php -c "$production" -d "curl.cainfo=$bundle" -d "openssl.cafile=$bundle" -r "$probe" 2>&1
}

before=$(connect)
echo "with the bundle alone: $before"
refused=$'curl failed: SSL certificate problem: unable to get local issuer certificate\nstream failed'
[ "$before" = "$refused" ] ||
  fail "PHP did not refuse the server for want of its root"
cat "$work/root.pem" >>"$bundle"
after=$(connect)
echo "with the root appended: $after"
[ "$after" = $'curl ok\nstream ok' ] || fail "PHP does not verify the server with its root appended"
echo "the bundle, with an organisation's root appended, verifies that organisation's servers"
