#!/usr/bin/env bash
# zlv serve end to end, as players reach it: curl, ffprobe/ffmpeg and a headless browser against
# the real server on 127.0.0.1.
#   zlv_serve.sh SECTION
# Environment: ZLV the program; ZLV_RUNNER what runs it (tools/wine-run for zlv.exe, else
# empty); ZLV_CTRL_C, under Wine, console_ctrl_c.exe, which gives zlv.exe Ctrl+C as Windows does
# (Wine's own SIGINT handler now and then hangs the process). Exit status 77 means the section
# was skipped (CTest shows it as skipped), with the reason.
set -euo pipefail

section=${1:?section}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zlv-serve.XXXXXX")
server=
cleanup() {
  [ -z "$server" ] || kill -KILL "$server" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
cd "$scratch"

fail() { echo "FAIL: $*" >&2; [ -f serve.err ] && sed 's/^/  serve: /' serve.err >&2; exit 1; }
skip() { echo "SKIP: $*" >&2; exit 77; }
need() { command -v "$1" >/dev/null || skip "$1 is not installed (${2:-Debian package $1})"; }
need curl

under_wine() { [ -n "${ZLV_RUNNER:-}" ]; }
# zlv serve as it can be given Ctrl+C: natively a SIGINT, under Wine through console_ctrl_c.exe
# once the file ctrl-c.now appears. A direct command, so that $! is what runs zlv.
if under_wine; then
  [ -n "${ZLV_CTRL_C:-}" ] || fail "ZLV_CTRL_C does not name console_ctrl_c.exe"
  interruptible_zlv=("$ZLV_RUNNER" "$ZLV_CTRL_C" ctrl-c.now "Z:${ZLV//\//\\}")
else
  interruptible_zlv=("$ZLV")
fi

# Starts zlv serve on the given containers (password "secret"), with any options before them,
# and waits for its links: $urls holds them, one a line, the index last (the one that ends in /).
start_server() {
  printf 'secret\n' >pw
  # The new process truncates serve.out only once it runs: a second server in one section would
  # else find the first one's links there.
  rm -f ctrl-c.now serve.out serve.err
  "${interruptible_zlv[@]}" serve -q --password-file pw "$@" >serve.out 2>serve.err &
  server=$!
  local deadline=$((SECONDS + 60)) printed
  # A whole line that ends in /: a link still being written may stop at a / of its own.
  until printed=$(tr -d '\r' 2>/dev/null <serve.out; echo .) && [[ $printed == *$'/\n'* ]]; do
    kill -0 "$server" 2>/dev/null || fail "zlv serve ended before printing its index link"
    [ "$SECONDS" -lt "$deadline" ] || fail "no index link (a line that ends in /) from zlv serve after 60 s"
    sleep 0.1
  done
  urls=$(printf %s "${printed%.}")
}

# Ctrl+C ends the server within 30 s with status 0; then nothing answers on its port.
stop_server() {
  local url=$1 status=0 deadline=$((SECONDS + 30))
  if under_wine; then : >ctrl-c.now; else kill -INT "$server"; fi
  while kill -0 "$server" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "zlv serve still ran 30 s after Ctrl+C"
    sleep 0.1
  done
  wait "$server" || status=$?
  server=
  [ "$status" = 0 ] || fail "exit status $status after Ctrl+C, not 0"
  curl -s -m 5 -o /dev/null "$url" && fail "something still answers after Ctrl+C"
  return 0
}

# code URL [CURL OPTIONS...]: the status code of a GET.
code() {
  local url=$1
  shift
  curl -s -m 30 -o /dev/null -w '%{http_code}' "$@" "$url"
}

# raw_status PORT REQUEST: the status code the server answers to a request written byte for byte.
# REQUEST holds no body: bytes the server leaves unread when it closes would reset the connection,
# and the answer could be lost with them.
raw_status() {
  exec 3<>"/dev/tcp/127.0.0.1/$1"
  printf '%b' "$2" >&3
  local line
  line=$(timeout 30 head -n 1 <&3 | tr -d '\r') || true
  exec 3<&-
  line=${line#HTTP/1.1 }
  echo "${line%% *}"
}

# Plain bytes [first, last] of a file.
slice() { dd if="$1" iflag=skip_bytes,count_bytes skip="$2" count=$(($3 - $2 + 1)) status=none; }

http() {
  head -c 3000017 /dev/urandom >movie.mp4
  : >empty.webm
  printf 'secret\n' >pw
  mkdir shelf
  ${ZLV_RUNNER:+"$ZLV_RUNNER"} "$ZLV" encrypt -q --password-file pw -o shelf movie.mp4 empty.webm
  start_server shelf
  local movie empty index
  movie=$(grep 'movie\.mp4$' <<<"$urls") || fail "no link for movie.mp4 in: $urls"
  empty=$(grep 'empty\.webm$' <<<"$urls") || fail "no link for empty.webm"
  index=$(tail -n 1 <<<"$urls")
  [[ $movie == http://127.0.0.1:*/????????????????????????????????/movie.mp4 ]] || fail "unexpected link $movie"

  curl -s -m 60 "$movie" | cmp - movie.mp4 || fail "the whole file differs"
  local ranges=("0-0" "0-99" "1048570-1048600" "131071-131072" "2999990-" "3000016-3000016" "2999000-9999999")
  for range in "${ranges[@]}"; do
    local first=${range%-*} last=${range#*-}
    [ -n "$last" ] && [ "$last" -lt 3000017 ] || last=3000016
    curl -s -m 30 -D head.txt -r "$range" "$movie" -o part.bin
    grep -q '^HTTP/1.1 206' head.txt || fail "range $range: $(head -1 head.txt)"
    grep -qi "^Content-Range: bytes $first-$last/3000017" head.txt || fail "range $range: wrong Content-Range"
    slice movie.mp4 "$first" "$last" | cmp - part.bin || fail "range $range differs"
  done
  curl -s -m 30 -H 'Range: bytes=-100' "$movie" | cmp - <(tail -c 100 movie.mp4) || fail "suffix range differs"
  curl -s -m 30 -H 'Range: bytes=-9999999' "$movie" | cmp - movie.mp4 || fail "long suffix range differs"

  curl -s -m 30 -I "$movie" | tr -d '\r' >head.txt
  grep -q '^HTTP/1.1 200' head.txt || fail "HEAD: $(head -1 head.txt)"
  grep -qx 'Content-Length: 3000017' head.txt || fail "HEAD: no Content-Length"
  grep -qx 'Accept-Ranges: bytes' head.txt || fail "HEAD: no Accept-Ranges"
  grep -qx 'Content-Type: video/mp4' head.txt || fail "HEAD: wrong Content-Type"
  local etag
  etag=$(sed -n 's/^ETag: //p' head.txt)
  [[ $etag == \"*\" ]] || fail "HEAD: no strong ETag"
  [ "$(curl -s -m 30 -r 0-9 -H "If-Range: $etag" "$movie" | wc -c)" = 10 ] || fail "If-Range with the ETag"
  [ "$(curl -s -m 30 -r 0-9 -H 'If-Range: "stale"' "$movie" | wc -c)" = 3000017 ] || fail "If-Range stale"

  [ "$(code "$movie" -r 3000017-)" = 416 ] || fail "a range past the end is not 416"
  curl -s -m 30 -D head.txt -o /dev/null -r 3000017- "$movie"
  grep -qi '^Content-Range: bytes \*/3000017' head.txt || fail "416 without Content-Range"
  [ "$(code "$empty")" = 200 ] || fail "the empty file"
  [ "$(code "$empty" -r 0-)" = 416 ] || fail "a range of the empty file is not 416"

  local port=${movie#http://127.0.0.1:}
  port=${port%%/*}
  [ "$(code "${movie%/*}/other.mp4")" = 404 ] || fail "unknown name"
  [ "$(code "http://127.0.0.1:$port/movie.mp4")" = 404 ] || fail "no token"
  [ "$(code "http://127.0.0.1:$port/00000000000000000000000000000000/movie.mp4")" = 404 ] || fail "wrong token"
  [ "$(code "$movie" -H 'Host: rebound.example')" = 421 ] || fail "a foreign Host is not 421"
  [ "$(code "${movie/127.0.0.1/localhost}")" = 200 ] || fail "localhost is refused"
  [ "$(code "$movie" -X POST)" = 405 ] || fail "POST is not 405"
  [ "$(code "$movie" -H "X-Long: $(head -c 9000 /dev/zero | tr '\0' a)")" = 431 ] || fail "oversized header"
  local path=${movie#http://127.0.0.1:"$port"}
  [ "$(raw_status "$port" "GET $path HTTP/1.1\r\nHost: 127.0.0.1:$port\r\nHost: 127.0.0.1:$port\r\n\r\n")" = 400 ] ||
    fail "a request with two Host headers is not 400"
  [ "$(raw_status "$port" "GET $path HTTP/1.1\r\nHost: 127.0.0.1:$port\r\nTransfer-Encoding: chunked\r\n\r\n")" = 501 ] ||
    fail "a request with Transfer-Encoding is not 501"

  # Nothing may stay in a browser's cache or be taken for another type: every answer says so.
  for target in "$movie" "$index" "${movie%/*}/other.mp4" "http://127.0.0.1:$port/"; do
    curl -s -m 30 -D - -o /dev/null "$target" | tr -d '\r' >head.txt
    grep -qix 'Cache-Control: no-store' head.txt || fail "no Cache-Control: no-store for $target: $(head -1 head.txt)"
    grep -qix 'X-Content-Type-Options: nosniff' head.txt || fail "no X-Content-Type-Options: nosniff for $target"
  done

  curl -s -m 30 "$index" >index.html
  grep -q '<video' index.html || fail "the index page has no <video>"
  grep -q 'movie.mp4' index.html && grep -q '2.9 MiB' index.html || fail "the index page lacks name or size"
  stop_server "$movie"
}

http_refusals() {
  printf 'secret\n' >pw
  local status=0
  ${ZLV_RUNNER:+"$ZLV_RUNNER"} "$ZLV" serve --listen example.com --password-file pw x.zlv 2>err.txt || status=$?
  [ "$status" = 2 ] || fail "--listen with a name gave status $status, not 2"
  mkdir empty
  status=0
  ${ZLV_RUNNER:+"$ZLV_RUNNER"} "$ZLV" serve --password-file pw empty 2>err.txt || status=$?
  [ "$status" = 1 ] || fail "an empty folder gave status $status, not 1"
  grep -q 'zlv: .*empty: ' err.txt || fail "no message naming the empty folder"
  # A container the password does not open, in each language: said so, and said not to be served
  # (not "not mounted", which is zlv mount's word).
  head -c 1000 /dev/urandom >clip.mp4
  printf 'other\n' >other
  ${ZLV_RUNNER:+"$ZLV_RUNNER"} "$ZLV" encrypt -q --password-file other clip.mp4
  local locale wrong left_out
  while IFS='|' read -r locale wrong left_out; do
    status=0
    env -u LC_ALL -u LC_MESSAGES LANG="$locale" ZELVOR_WINE_LOCALE="$locale" ${ZLV_RUNNER:+"$ZLV_RUNNER"} "$ZLV" \
      serve --password-file pw clip.mp4.zlv </dev/null 2>err.txt || status=$?
    tr -d '\r' <err.txt >said.txt
    [ "$status" = 1 ] || fail "$locale: a wrong password gave status $status, not 1"
    grep -q "clip.mp4.zlv: $wrong\$" said.txt && grep -q "clip.mp4.zlv: $left_out\$" said.txt ||
      fail "$locale: a wrong password was said as: $(cat said.txt)"
  done <<'LANGUAGES'
C.UTF-8|wrong password|not served
zh_CN.UTF-8|密码错误|该文件不提供
LANGUAGES
}

# A real video whose index sits at its end: duration and a frame after a seek must match.
media() {
  need ffmpeg
  need ffprobe ffmpeg
  ffmpeg -v error -f lavfi -i testsrc=duration=6:size=320x240:rate=25 -c:v mpeg4 -q:v 5 clip.mp4
  printf 'secret\n' >pw
  "$ZLV" encrypt -q --password-file pw clip.mp4
  start_server clip.mp4.zlv
  local url
  url=$(head -n 1 <<<"$urls")
  local plain served
  plain=$(ffprobe -v error -show_entries format=duration -of csv=p=0 clip.mp4)
  served=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$url")
  [ -n "$plain" ] && [ "$plain" = "$served" ] || fail "duration $served over HTTP, $plain from the file"
  plain=$(ffmpeg -v error -ss 4.2 -i clip.mp4 -frames:v 1 -f md5 -)
  served=$(ffmpeg -v error -ss 4.2 -i "$url" -frames:v 1 -f md5 -)
  [ "$plain" = "$served" ] || fail "the frame at 4.2 s differs"
  stop_server "$url"
}

# A real browser: headless Chromium shows the index page, then plays the WebM video from a seek
# point at 5 s until its currentTime passes 5.5 s, with no error. The player page runs on the real
# clock (headless Chromium's virtual clock does not run media time) and writes its state into its
# title, which the test reads from Chromium's DevTools list of pages. Every wait ends by one
# deadline, 270 s from the section's start, below its CTest limit of 300 s.
browser() {
  local deadline=$((SECONDS + 270))
  left() { local rest=$((deadline - SECONDS)); echo $((rest > 1 ? rest : 1)); }
  need ffmpeg
  local chromium
  chromium=$(command -v chromium || command -v chromium-browser || true)
  [ -n "$chromium" ] || skip "chromium is not installed (Debian package chromium)"
  local encoders  # read whole: grep -q ending the pipe early would fail it under pipefail
  encoders=$(ffmpeg -hide_banner -encoders 2>/dev/null) || true
  grep -q ' libvpx-vp9 ' <<<"$encoders" || skip "this ffmpeg has no VP9 encoder (libvpx-vp9)"
  ffmpeg -v error -f lavfi -i testsrc=duration=8:size=160x120:rate=25 -c:v libvpx-vp9 -deadline realtime \
    -cpu-used 8 -b:v 200k clip.webm || fail "ffmpeg could not encode the VP9 WebM clip"
  printf 'secret\n' >pw
  "$ZLV" encrypt -q --password-file pw clip.webm
  start_server clip.webm.zlv
  local url index
  url=$(head -n 1 <<<"$urls")
  index=$(tail -n 1 <<<"$urls")
  local options=(--headless --no-sandbox --disable-gpu --no-first-run --user-data-dir="$scratch/profile"
    --autoplay-policy=no-user-gesture-required)
  timeout "$(left)" "$chromium" "${options[@]}" --virtual-time-budget=30000 --dump-dom "$index" >index.dom 2>>browser.err ||
    fail "chromium did not show the index page before the section's deadline (270 s from its start)"
  grep -q '<video[^>]*clip.webm' index.dom || fail "the index page in the browser lacks the video"
  cat >player.html <<EOF
<!DOCTYPE html><html><head><title>pending</title></head><body><video id="v" muted src="$url"></video>
<script>
const v = document.getElementById('v');
let seeked = false;
const report = text => { if (!document.title.startsWith('error')) document.title = text; };
v.addEventListener('error', () => { document.title = 'error ' + (v.error && v.error.code); });
v.addEventListener('loadedmetadata', () => { v.currentTime = 5; });
v.addEventListener('seeked', () => { seeked = true; v.play().catch(e => report('error in play(): ' + e.name)); });
v.addEventListener('timeupdate', () => { if (seeked && v.currentTime > 5.5) report('passed ' + v.currentTime); });
</script></body></html>
EOF
  rm -rf "$scratch/profile"
  timeout "$(left)" "$chromium" "${options[@]}" --remote-debugging-port=0 "file://$scratch/player.html" 2>>browser.err &
  local browser_pid=$! port='' title=''
  until port=$(head -n 1 "$scratch/profile/DevToolsActivePort" 2>/dev/null) && [ -n "$port" ]; do
    [ "$SECONDS" -lt "$deadline" ] ||
      { kill "$browser_pid"; fail "chromium did not open its DevTools port before the section's deadline"; }
    sleep 0.1
  done
  until [[ $title == *'"passed'* || $title == *'"error'* ]]; do
    [ "$SECONDS" -lt "$deadline" ] || break
    sleep 0.5
    title=$(curl -s -m 5 "http://127.0.0.1:$port/json/list" | grep -o '"title": *"\(passed\|error\|pending\)[^"]*"' || true)
  done
  kill "$browser_pid" 2>/dev/null || true
  wait "$browser_pid" 2>/dev/null || true
  [[ $title == *'"passed'* ]] ||
    fail "the browser did not play past 5.5 s from the seek point before the section's deadline: ${title:-no page title}"
  stop_server "$url"
}

# A container rewritten in place while served (same size, same inode, a new time): another
# container of the same password is not found, never served as bytes of neither; the same
# container written back is served whole again, with a new entity tag.
rewritten() {
  head -c 1000003 /dev/urandom >a.mp4
  head -c 1000003 /dev/urandom >b.mp4
  printf 'secret\n' >pw
  mkdir other
  ${ZLV_RUNNER:+"$ZLV_RUNNER"} "$ZLV" encrypt -q --password-file pw a.mp4
  ${ZLV_RUNNER:+"$ZLV_RUNNER"} "$ZLV" encrypt -q --password-file pw -o other b.mp4
  cp a.mp4.zlv kept.zlv
  [ "$(stat -c %s a.mp4.zlv)" = "$(stat -c %s other/b.mp4.zlv)" ] || fail "the two containers differ in size"
  start_server a.mp4.zlv
  local url etag before
  url=$(head -n 1 <<<"$urls")
  curl -s -m 60 "$url" | cmp - a.mp4 || fail "the container as served first differs"
  etag=$(curl -s -m 30 -I "$url" | tr -d '\r' | sed -n 's/^ETag: //p')
  before=$(stat -c %i a.mp4.zlv)
  cat other/b.mp4.zlv >a.mp4.zlv
  [ "$(stat -c %i a.mp4.zlv)" = "$before" ] || fail "the rewrite made a new file"
  local got
  got=$(code "$url")
  [ "$got" = 404 ] || fail "another container in place of the served one: $got, not 404"
  got=$(code "$url" -r 10-19 -H "If-Range: $etag")
  [ "$got" = 404 ] || fail "a range of the other container: $got, not 404"
  cat kept.zlv >a.mp4.zlv
  curl -s -m 60 -D head.txt "$url" -o got.mp4
  cmp got.mp4 a.mp4 || fail "the container written back is served with other bytes: $(head -1 head.txt)"
  local again
  again=$(tr -d '\r' <head.txt | sed -n 's/^ETag: //p')
  [ -n "$again" ] && [ "$again" != "$etag" ] || fail "the container written back kept its entity tag $etag"
  [ "$(curl -s -m 30 -r 0-9 -H "If-Range: $etag" "$url" | wc -c)" = 1000003 ] || fail "If-Range with the old tag still ranged"
  stop_server "$url"
}

# A format-2 container with one byte changed in its second chunk: a response never carries a
# byte of that chunk. The whole file ends short of its length after at most the first chunk's
# plain bytes; a range inside the first chunk is served whole; one inside the second gets none.
damaged_strong() {
  head -c 200000 /dev/urandom >a.mp4
  printf 'secret\n' >pw
  ${ZLV_RUNNER:+"$ZLV_RUNNER"} "$ZLV" encrypt -q --format 2 --cost 1,64,1 --password-file pw a.mp4
  # The header and the enciphered name take 132 + 5 bytes, the first chunk 65,552: 70,000 is in the second.
  # Every bit of the byte flipped: a byte written over it could be the one already there.
  local byte
  byte=$(od -An -tu1 -j 70000 -N 1 a.mp4.zlv)
  printf "\\$(printf %03o $((255 - byte)))" | dd of=a.mp4.zlv bs=1 seek=70000 conv=notrunc status=none
  start_server a.mp4.zlv
  local url status=0 given
  url=$(head -n 1 <<<"$urls")
  : >whole.bin
  curl -s -m 60 "$url" -o whole.bin || status=$?
  [ "$status" != 0 ] || fail "the damaged container was served whole"
  given=$(stat -c %s whole.bin)
  ((given <= 65536)) && cmp -s whole.bin <(head -c "$given" a.mp4) ||
    fail "the response carried $given bytes, not only plain bytes of the first chunk"
  curl -s -m 60 -r 100-60099 "$url" | cmp - <(slice a.mp4 100 60099) || fail "a range in the first chunk differs"
  status=0
  : >range.bin
  curl -s -m 60 -r 70000-70099 "$url" -o range.bin || status=$?
  [ "$status" != 0 ] && [ ! -s range.bin ] || fail "a range in the damaged chunk gave $(stat -c %s range.bin) bytes (curl $status)"
  stop_server "$url"
}

# zlv serve's token is new on every run.
tokens() {
  head -c 1000 /dev/urandom >x.mp4
  printf 'secret\n' >pw
  ${ZLV_RUNNER:+"$ZLV_RUNNER"} "$ZLV" encrypt -q --password-file pw x.mp4
  local first second
  start_server x.mp4.zlv
  first=$(head -n 1 <<<"$urls")
  stop_server "$first"
  start_server x.mp4.zlv
  second=$(head -n 1 <<<"$urls")
  stop_server "$second"
  local token='/[0-9a-f]\{32\}/'
  first=$(grep -o "$token" <<<"$first") && second=$(grep -o "$token" <<<"$second") ||
    fail "no 32-digit token in the links $first and $second"
  [ "$first" != "$second" ] || fail "two runs gave the same token $first"
}

# On loopback only the serving user is served: another user of this machine, who could read the
# link from a player's command line, finds the connection closed without an answer.
other_user() {
  [ "$(id -u)" = 0 ] || skip "a second user needs root here (setpriv); this runs as $(id -un)"
  need setpriv util-linux
  head -c 1000 /dev/urandom >x.mp4
  printf 'secret\n' >pw
  ${ZLV_RUNNER:+"$ZLV_RUNNER"} "$ZLV" encrypt -q --password-file pw x.mp4
  local listen url got
  for listen in 127.0.0.1 '[::1]'; do
    start_server --listen "$listen" x.mp4.zlv
    url=$(head -n 1 <<<"$urls")
    [ "$(code "$url")" = 200 ] || fail "the serving user was refused on $listen"
    got=$(setpriv --reuid=65534 --regid=65534 --clear-groups curl -s -m 30 -o /dev/null -w '%{http_code}' "$url" || true)
    [ "$got" = 000 ] || fail "another user got $got on $listen, not a closed connection"
    [ "$(code "$url")" = 200 ] || fail "the serving user was refused on $listen after another user tried"
    stop_server "$url"
  done
}

# --listen on an address beyond loopback, end to end, in a network namespace of the test's own
# (that address on its loopback device): zlv warns that anyone who reaches it can watch, serves
# the bytes, and the token is the only gate, for other users too.
non_loopback() {
  [ "$(id -u)" = 0 ] || skip "a network namespace needs root here; this runs as $(id -un)"
  need unshare util-linux
  need ip iproute2
  unshare -n true 2>/dev/null || skip "this system does not let the test make a network namespace"
  local status=0
  unshare -n bash "${BASH_SOURCE[0]}" non_loopback_inside || status=$?
  exit "$status"
}
non_loopback_inside() {
  ip link set lo up
  ip addr add 10.213.0.1/32 dev lo
  head -c 300007 /dev/urandom >x.mp4
  printf 'secret\n' >pw
  "$ZLV" encrypt -q --password-file pw x.mp4
  start_server --listen 10.213.0.1 x.mp4.zlv
  local url
  url=$(head -n 1 <<<"$urls")
  [[ $url == http://10.213.0.1:*/x.mp4 ]] || fail "unexpected link $url"
  # The warning follows the links, so it may still be on its way.
  local deadline=$((SECONDS + 30))
  until grep -q 'serving on 10\.213\.0\.1:[0-9]*: anyone who can reach this address' serve.err; do
    [ "$SECONDS" -lt "$deadline" ] || fail "no warning within 30 s that anyone who reaches the address can watch"
    sleep 0.1
  done
  curl -s -m 60 "$url" | cmp - x.mp4 || fail "the file served on 10.213.0.1 differs"
  if command -v setpriv >/dev/null; then
    [ "$(setpriv --reuid=65534 --regid=65534 --clear-groups curl -s -m 30 -o /dev/null -w '%{http_code}' "$url")" = 200 ] ||
      fail "another user with the link was refused beyond loopback, where the token is the only gate"
  fi
  stop_server "$url"
}

# zlv play starts the player on the link and stops serving when it exits: curl stands in for
# a player, from --player and from ZLV_PLAYER.
play() {
  head -c 1000003 /dev/urandom >song.mp3
  printf 'secret\n' >pw
  "$ZLV" encrypt -q --password-file pw song.mp3
  timeout 120 "$ZLV" play --password-file pw --player "curl -s -m 60 -o 'got 1.mp3'" song.mp3.zlv 2>play.err ||
    fail "zlv play with --player ended with status $?: $(cat play.err)"
  cmp song.mp3 'got 1.mp3' || fail "the player got other bytes"
  grep -q 'playing in curl' play.err || fail "no word of the player: $(cat play.err)"
  ZLV_PLAYER="curl -s -m 60 -r 10-19 -o got2.mp3" timeout 120 "$ZLV" play -q --password-file pw song.mp3.zlv ||
    fail "zlv play with ZLV_PLAYER ended with status $?"
  slice song.mp3 10 19 | cmp - got2.mp3 || fail "ZLV_PLAYER's range differs"
  local status=0
  timeout 120 "$ZLV" play --password-file pw --player ./no-such-player song.mp3.zlv 2>play.err || status=$?
  [ "$status" = 1 ] || fail "a missing player gave status $status, not 1"
  grep -q 'cannot start the player' play.err || fail "no word of the missing player"
}

case $section in
  http | http_refusals | media | browser | play | rewritten | tokens | other_user | non_loopback | non_loopback_inside | \
    damaged_strong)
    "$section" ;;
  *) fail "unknown section $section" ;;
esac
