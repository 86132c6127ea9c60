#!/usr/bin/env bash
# The Windows build where the system stops replacing php.ini half-way: renames fail in the wine
# server, which makes them for every wine program, by strace's fault injection on that server,
# limited to the renames of this test's php.ini files. ReplaceFileW then moves php.ini away under
# php.ini.velmora-old and fails to move the new file in (1177).
# - The old file goes back at the third try: "[ERROR]", php.ini byte for byte as before.
# - Nothing can be moved: "[ERROR]" says php.ini is missing and where its content is; no file
#   with either content is deleted; the next run puts php.ini back and patches it.
# Usage: interrupted_replace_wine_test.sh <velmora.exe>   (WINEPREFIX in the environment, with its
# server running: the CTest fixture starts it). Exits 77 where the server cannot be traced.
set -euo pipefail
exe=$1
command -v strace >/dev/null || { echo "no strace"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-wine-replace-XXXXXX")
tracer=
cleanup() {
  if [ -n "$tracer" ]; then kill -INT "$tracer" 2>/dev/null || true; wait "$tracer" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
original=$'[PHP]\r\nmemory_limit = 128M\r\n[curl]\r\ncurl.cainfo = "C:\\old\\cacert.pem"\r\n'
windows() { printf 'Z:%s' "${1//\//\\}"; }
win_work=$(windows "$work")

fail() { echo "$1"; ls -la "$work"; exit 1; }

# The server of this prefix: it works in a directory named after the prefix's device and inode.
server_dir=$(stat -c '%d %i' "$WINEPREFIX" | awk '{ printf "server-%x-%x", $1, $2 }')
server=
for pid in $(pgrep wineserver || true); do
  [ "$(basename "$(readlink "/proc/$pid/cwd" 2>/dev/null)")" = "$server_dir" ] && server=$pid
done
[ -n "$server" ] || { echo "no wine server runs for $WINEPREFIX"; exit 77; }

# Starts failing, with EIO, the renames of php.ini, php.ini.velmora-new and php.ini.velmora-old
# (from, in wine's calls, the file's own path) numbered $1 (strace's "when": 3+, 3..14) among them.
fail_renames() {
  strace -qq -p "$server" -o /dev/null -e trace=rename \
    -P "$work/php.ini" -P "$work/php.ini.velmora-new" -P "$work/php.ini.velmora-old" \
    -e "inject=rename:error=EIO:when=$1" &
  tracer=$!
  for _ in $(seq 100); do
    [ "$(awk '/^TracerPid:/ { print $2 }' "/proc/$server/status")" = "$tracer" ] && return 0
    kill -0 "$tracer" 2>/dev/null || { tracer=; echo "cannot trace the wine server"; exit 77; }
    sleep 0.05
  done
  fail "the tracer did not attach to the wine server"
}

stop_failing() {
  kill -INT "$tracer"
  wait "$tracer" || true
  tracer=
}

# The last line of a run of the tool.
run() {
  (cd "$work" && WINEDEBUG=-all LANG=C.UTF-8 /usr/lib/wine/wine64 "$win_work\\velmora.exe" |
    tr -d '\r' | tail -n 1)
}

entries() { (cd "$work" && ls | grep -v '^velmora\.exe$' | tr '\n' ' '); }

cp "$exe" "$work/velmora.exe"
cert="$win_work\\cert\\cert.pem"
ok="[OK] Patched php.ini with cert path: $cert"

# The first two renames are ReplaceFileW's: php.ini to php.ini.velmora-old, done; the new file to
# php.ini, failed (1177). The nine tries to finish that move in about a second fail, then two
# tries to put the old file back; the third puts it back.
printf '%s' "$original" >"$work/php.ini"
fail_renames 2..13
out=$(run)
stop_failing
case $out in
  "[ERROR] Failed to patch php.ini: Unable to create file \"$win_work\\php.ini\": "*) ;;
  *) fail "restored: the run ended with: $out" ;;
esac
cmp -s "$work/php.ini" <(printf '%s' "$original") || fail "restored: php.ini is not as before"
[ "$(entries)" = "cert php.ini php.ini.bak " ] || fail "restored: left $(entries)"

# Every rename of the new file and the old one fails: php.ini is missing, both contents are kept.
rm -rf "$work/cert" "$work/php.ini.bak"
fail_renames 2+
out=$(run)
stop_failing
missing="[ERROR] Failed to patch php.ini: php.ini is missing: its content is in \"$win_work\\php.ini.velmora-old\"; run the tool again to put it back, or rename that file to php.ini"
[ "$out" = "$missing" ] || fail "missing: the run ended with: $out"
[ ! -e "$work/php.ini" ] || fail "missing: php.ini is there"
cmp -s "$work/php.ini.velmora-old" <(printf '%s' "$original") || fail "missing: the old content is lost"
grep -qxF "curl.cainfo=$cert" <(tr -d '\r' <"$work/php.ini.velmora-new") || fail "missing: the new content is lost"

# The next run puts php.ini back first, then patches it.
out=$(run)
[ "$out" = "$ok" ] || fail "second run: ended with: $out"
tr -d '\r' <"$work/php.ini" | grep -qxF "curl.cainfo=$cert" || fail "second run: php.ini is not patched"
tr -d '\r' <"$work/php.ini" | grep -qxF "memory_limit=128M" || fail "second run: a setting is lost"
cmp -s "$work/php.ini.bak" <(printf '%s' "$original") || fail "second run: php.ini.bak is not the original"
[ "$(entries)" = "cert php.ini php.ini.bak " ] || fail "second run: left $(entries)"
echo "a replace stopped half-way leaves php.ini as before or says where it is; the next run puts it back"
