#!/usr/bin/env bash
# The point of the tool, end to end: PHP refuses a TLS server whose certificate it cannot verify,
# and after the tool has pointed php.ini at a bundle holding that certificate, PHP's curl and its
# ssl:// streams both connect with verification on. The server runs on loopback, bounded in time.
# Usage: tls_handshake_test.sh <built tool>
set -euo pipefail
tool=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-tls-XXXXXX")
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/php"
cp "$tool" "$work/php/velmora"
cp /usr/lib/php/8.2/php.ini-production "$work/php/php.ini"

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=localhost" \
  -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
  -keyout "$work/server.key" -out "$work/server.pem" 2>/dev/null

# Find a free port: s_server exits at once when it cannot bind.
for attempt in $(seq 1 20); do
  port=$((20000 + RANDOM % 30000))
  timeout 120 openssl s_server -accept "127.0.0.1:$port" -cert "$work/server.pem" \
    -key "$work/server.key" -www -quiet </dev/null >/dev/null 2>&1 &
  server_pid=$!
  for wait in $(seq 1 50); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break 2; fi
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$server_pid" 2>/dev/null || true
  server_pid=
done
[ -n "$server_pid" ] || { echo "could not start a TLS server"; exit 1; }

probe='
$ch = curl_init("https://localhost:'"$port"'/");
curl_setopt($ch, CURLOPT_RETURNTRANSFER, true);
curl_setopt($ch, CURLOPT_RESOLVE, ["localhost:'"$port"':127.0.0.1"]);
curl_setopt($ch, CURLOPT_TIMEOUT, 10);
$curl = curl_exec($ch) !== false ? "curl ok" : "curl failed: " . curl_error($ch);
$ctx = stream_context_create(["ssl" => ["verify_peer" => true, "peer_name" => "localhost"]]);
$s = @stream_socket_client("ssl://127.0.0.1:'"$port"'", $no, $str, 10, STREAM_CLIENT_CONNECT, $ctx);
$stream = $s !== false ? "stream ok" : "stream failed";
echo $curl, "\n", $stream, "\n";
'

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
