#!/usr/bin/env bash
# The synchronisation's speed against a local Radicale, Release build: the
# first pass of 1,000 reminders into an empty calendar, beside vdirsyncer
# uploading the same events into a second calendar of the same server, then a
# pass with nothing changed beside vdirsyncer's, each as the whole process
# (hyperfine for the last). Installs what it needs through scripts/deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
for tool in hyperfine curl; do
  command -v "$tool" >/dev/null || {
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "$tool"
  }
done
cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DKRAV_BENCH=ON -DKRAV_TESTS=OFF >/dev/null
cmake --build build-rel -j"$(nproc)" --target messctl messctl-full make_compare_data
work=$(mktemp -d /tmp/krav-sync-timing-XXXXXX)
port=$((20000 + RANDOM % 20000))
user=test
# SERVER=xandikos or SERVER=davical times against Xandikos (no
# authentication there) or DAViCal (PostgreSQL and Apache of its own) instead.
if [ "${SERVER:-radicale}" = davical ]; then
  chmod 755 "$work"
  tests/servers/davical.sh start "$work/davical" "$port" secret
  server=""
  trap 'tests/servers/davical.sh stop "$work/davical"; rm -rf "$work"' EXIT
  user=admin
  base="http://127.0.0.1:$port/caldav.php/admin"
elif [ "${SERVER:-radicale}" = xandikos ]; then
  /usr/bin/xandikos --defaults -d "$work/store" -l 127.0.0.1 -p "$port" >"$work/server.log" 2>&1 &
  base="http://127.0.0.1:$port/user/calendars"
else
  echo "test:secret" > "$work/users"
  /usr/bin/radicale --server-hosts "127.0.0.1:$port" --storage-filesystem-folder "$work/store" \
    --auth-type htpasswd --auth-htpasswd-filename "$work/users" --auth-htpasswd-encryption plain \
    >"$work/server.log" 2>&1 &
  base="http://127.0.0.1:$port/test"
fi
[ "${SERVER:-radicale}" = davical ] || {
  server=$!
  trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$work"' EXIT
}
for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$port/" && break; sleep 0.1; done
url="$base/cal/"
curl -s -o /dev/null -u "$user:secret" -X MKCALENDAR "$url"
count=${REMINDERS:-1000}
build-rel/bench/make_compare_data reminders "$work/root" "$count" /dev/null
dir="$work/root/Users/bench"
printf '[Sync]\r\nUrl=%s\r\nLogin=%s\r\n' "$url" "$user" > "$dir/krav2000.ini"
printf 'secret\n' > "$dir/sync.pass"
chmod 600 "$dir/sync.pass"
echo "first pass of $count reminders into an empty calendar:"
start=$(date +%s%N)
# 3: done, with something left undone (a generated record with no event form).
build-rel/tools/messctl sync --root "$work/root" --user bench || [ $? -eq 3 ]
end=$(date +%s%N)
ours=$(( (end - start) / 1000000 ))
echo "  messctl: $ours ms"

# The same events, as the server gives them, uploaded by vdirsyncer into a
# second calendar of the same server.
url2="$base/cal2/"
curl -s -o /dev/null -u "$user:secret" -X MKCALENDAR "$url2"
mkdir -p "$work/vd/ics" "$work/vd/status"
for href in $(curl -s -u "$user:secret" -X PROPFIND -H "Depth: 1" "$url" | grep -o '<[a-zA-Z0-9]*:\?href>[^<]*\.ics<' |
              sed 's/<[^>]*>//; s/<$//'); do
  curl -s -u "$user:secret" -o "$work/vd/ics/$(basename "$href")" "http://127.0.0.1:$port$href"
done
printf '%s\n' '[general]' "status_path = \"$work/vd/status/\"" '[pair cal]' 'a = "remote"' 'b = "local"' \
  'collections = null' 'conflict_resolution = "b wins"' '[storage remote]' 'type = "caldav"' \
  "url = \"$url2\"" "username = \"$user\"" 'password = "secret"' '[storage local]' 'type = "filesystem"' \
  "path = \"$work/vd/ics/\"" 'fileext = ".ics"' > "$work/vd/config"
vdirsyncer -c "$work/vd/config" discover >/dev/null </dev/null
start=$(date +%s%N)
vdirsyncer -c "$work/vd/config" sync >/dev/null </dev/null
end=$(date +%s%N)
theirs=$(( (end - start) / 1000000 ))
echo "  vdirsyncer, $(ls "$work/vd/ics" | wc -l) events: $theirs ms"
echo "  messctl / vdirsyncer: $(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')"

hyperfine --warmup 1 --runs "${RUNS:-10}" -N -i \
  -n "messctl, nothing changed ($count reminders)" "build-rel/tools/messctl sync --root $work/root --user bench" \
  -n "vdirsyncer, nothing changed" "vdirsyncer -c $work/vd/config sync"
