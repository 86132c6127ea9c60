# Sourced by the TLS tests: a TLS server on loopback, bounded in time, and the PHP code that
# connects to it with verification on. Needs openssl.

tls_server_pid=
tls_port=

# start_tls_server <certificate chain PEM> <key PEM>: starts openssl s_server on a free port of
# 127.0.0.1 for at most 120 s; sets tls_port and tls_server_pid. Fails if none could start.
start_tls_server() {
  local attempt wait
  # Find a free port: s_server exits at once when it cannot bind.
  for attempt in $(seq 1 20); do
    tls_port=$((20000 + RANDOM % 30000))
    timeout 120 openssl s_server -accept "127.0.0.1:$tls_port" -cert "$1" -key "$2" -www -quiet \
      </dev/null >/dev/null 2>&1 &
    tls_server_pid=$!
    for wait in $(seq 1 50); do
      if (exec 3<>"/dev/tcp/127.0.0.1/$tls_port") 2>/dev/null; then return 0; fi
      kill -0 "$tls_server_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$tls_server_pid" 2>/dev/null || true
    tls_server_pid=
  done
  echo "could not start a TLS server"
  return 1
}

stop_tls_server() {
  [ -z "$tls_server_pid" ] || kill "$tls_server_pid" 2>/dev/null || true
  tls_server_pid=
}

# tls_probe: PHP code that connects to the server as localhost, once with curl and once with an
# ssl:// stream, and prints "curl ok" or "curl failed: <curl's error>", then "stream ok" or
# "stream failed".
tls_probe() {
  printf '%s' '
$ch = curl_init("https://localhost:'"$tls_port"'/");
curl_setopt($ch, CURLOPT_RETURNTRANSFER, true);
curl_setopt($ch, CURLOPT_RESOLVE, ["localhost:'"$tls_port"':127.0.0.1"]);
curl_setopt($ch, CURLOPT_TIMEOUT, 10);
$curl = curl_exec($ch) !== false ? "curl ok" : "curl failed: " . curl_error($ch);
$ctx = stream_context_create(["ssl" => ["verify_peer" => true, "peer_name" => "localhost"]]);
$s = @stream_socket_client("ssl://127.0.0.1:'"$tls_port"'", $no, $str, 10, STREAM_CLIENT_CONNECT, $ctx);
$stream = $s !== false ? "stream ok" : "stream failed";
echo $curl, "\n", $stream, "\n";
'
}
