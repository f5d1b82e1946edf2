#!/usr/bin/env bash
# zlv serve end to end, as players reach it: curl, ffprobe/ffmpeg and a headless browser against
# the real server on 127.0.0.1.
#   zlv_serve.sh SECTION
# Environment: ZLV the program; ZLV_RUNNER what runs it (tools/wine-run for zlv.exe, else
# empty). Exit status 77 means the section was skipped (CTest shows it as skipped), with the reason.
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

# Starts zlv serve on the given containers (password "secret") and waits for its links:
# $urls holds them, one a line, the index last.
start_server() {
  printf 'secret\n' >pw
  ${ZLV_RUNNER:+"$ZLV_RUNNER"} "$ZLV" serve -q --password-file pw "$@" >serve.out 2>serve.err &
  server=$!
  for _ in $(seq 600); do
    [ "$(wc -l <serve.out)" -gt "$#" ] && break
    kill -0 "$server" 2>/dev/null || fail "zlv serve ended before printing its links"
    sleep 0.1
  done
  [ "$(wc -l <serve.out)" -gt "$#" ] || fail "no links from zlv serve after 60 s"
  urls=$(tr -d '\r' <serve.out)
}

# Ctrl+C ends the server within 30 s with status 0; then nothing answers on its port.
stop_server() {
  local url=$1 status=0
  kill -INT "$server"
  for _ in $(seq 300); do
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$server" 2>/dev/null && fail "zlv serve went on after Ctrl+C"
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
# title, which the test reads from Chromium's DevTools list of pages.
browser() {
  need ffmpeg
  local chromium
  chromium=$(command -v chromium || command -v chromium-browser || true)
  [ -n "$chromium" ] || skip "chromium is not installed (Debian package chromium)"
  ffmpeg -v error -f lavfi -i testsrc=duration=8:size=160x120:rate=25 -c:v libvpx-vp9 -deadline realtime \
    -cpu-used 8 -b:v 200k clip.webm || skip "this ffmpeg cannot write VP9 WebM"
  printf 'secret\n' >pw
  "$ZLV" encrypt -q --password-file pw clip.webm
  start_server clip.webm.zlv
  local url index
  url=$(head -n 1 <<<"$urls")
  index=$(tail -n 1 <<<"$urls")
  local options=(--headless --no-sandbox --disable-gpu --no-first-run --user-data-dir="$scratch/profile"
    --autoplay-policy=no-user-gesture-required)
  timeout 120 "$chromium" "${options[@]}" --virtual-time-budget=30000 --dump-dom "$index" >index.dom 2>>browser.err ||
    fail "chromium could not open the index page"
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
  timeout 180 "$chromium" "${options[@]}" --remote-debugging-port=0 "file://$scratch/player.html" 2>>browser.err &
  local browser_pid=$! port='' title=''
  for _ in $(seq 600); do
    port=$(head -n 1 "$scratch/profile/DevToolsActivePort" 2>/dev/null) && [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { kill "$browser_pid"; fail "chromium did not open its DevTools port in 60 s"; }
  for _ in $(seq 240); do
    title=$(curl -s -m 5 "http://127.0.0.1:$port/json/list" | grep -o '"title": *"\(passed\|error\|pending\)[^"]*"' || true)
    [[ $title == *'"passed'* || $title == *'"error'* ]] && break
    sleep 0.5
  done
  kill "$browser_pid" 2>/dev/null || true
  wait "$browser_pid" 2>/dev/null || true
  [[ $title == *'"passed'* ]] || fail "the browser did not play on from the seek point: ${title:-no page after 120 s}"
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
  http | http_refusals | media | browser | play) "$section" ;;
  *) fail "unknown section $section" ;;
esac
